// The output's buffered writer: any pieces, of any sizes against its buffer, come out whole
// and in order.
#include "cli/output_file.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>

namespace {

// What the writer put in the file.
std::string contents(FILE* file) {
    std::string text;
    std::rewind(file);
    char part[4096];
    for (std::size_t got; (got = std::fread(part, 1, sizeof part, file)) > 0;) text.append(part, got);
    return text;
}

TEST(FdWriter, PiecesOfAnySizeComeOutWholeAndInOrder) {
    std::mt19937 random(2027);
    for (const std::size_t buffer : {0u, 1u, 7u, 64u, 4096u}) {
        for (int trial = 0; trial < 20; ++trial) {
            FILE* file = std::tmpfile();
            ASSERT_NE(file, nullptr);
            fd_writer writer(::fileno(file), buffer);
            std::string expected;
            // Pieces from empty to three buffers long, so that some fill the buffer exactly,
            // some overflow a partly filled one, some are whole buffers on their own.
            std::uniform_int_distribution<std::size_t> length(0, 3 * buffer + 3);
            for (int piece = 0; piece < 50; ++piece) {
                std::string text(length(random), '\0');
                for (char& c : text) c = static_cast<char>('a' + random() % 26);
                ASSERT_TRUE(writer.write(text.data(), text.size()));
                expected += text;
            }
            ASSERT_TRUE(writer.flush());
            EXPECT_EQ(contents(file), expected) << "buffer " << buffer << ", trial " << trial;
            std::fclose(file);
        }
    }
}

TEST(FdWriter, AFailedWriteIsKept) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);   // no reader: the write fails
    // Ignored for this test alone: the programs other tests start would inherit it.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    fd_writer writer(ends[1], 16);
    const std::string text(40, 'x');
    EXPECT_FALSE(writer.write(text.data(), text.size()));
    EXPECT_EQ(writer.error(), EPIPE);
    EXPECT_FALSE(writer.write("y", 1));
    ::close(ends[1]);
    std::signal(SIGPIPE, previous);
}

}  // namespace
