// The output's buffered writer: any pieces, of any sizes against its buffer, come out whole
// and in order, through the page cache or past it.
#include "cli/fd_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Writes `count` pieces of random letters, from empty to three buffers long (so that some
// fill the buffer exactly, some overflow a partly filled one, some are whole buffers on
// their own), each write expected to succeed, and returns them joined.
std::string write_pieces(fd_writer& writer, std::mt19937& random, std::size_t buffer, int count) {
    std::string expected;
    std::uniform_int_distribution<std::size_t> length(0, 3 * buffer + 3);
    for (int piece = 0; piece < count; ++piece) {
        std::string text(length(random), '\0');
        for (char& c : text) c = static_cast<char>('a' + random() % 26);
        EXPECT_TRUE(writer.write(text.data(), text.size()));
        expected += text;
    }
    return expected;
}

TEST(FdWriter, PiecesOfAnySizeComeOutWholeAndInOrder) {
    std::mt19937 random(2027);
    for (const std::size_t buffer : {0u, 1u, 7u, 64u, 4096u}) {
        for (int trial = 0; trial < 20; ++trial) {
            FILE* file = std::tmpfile();
            ASSERT_NE(file, nullptr);
            fd_writer writer(::fileno(file), buffer);
            const std::string expected = write_pieces(writer, random, buffer, 50);
            ASSERT_TRUE(writer.flush());
            EXPECT_EQ(contents(file), expected) << "buffer " << buffer << ", trial " << trial;
            std::fclose(file);
        }
    }
}

// Whether the file system of the temporary files takes a write past the page cache: one
// aligned block written into a file of its own.
bool takes_direct() {
    FILE* probe = std::tmpfile();
    if (probe == nullptr) return false;
    const int fd = ::fileno(probe);
    const int flags = ::fcntl(fd, F_GETFL);
    void* block = std::aligned_alloc(4096, 4096);
    bool taken = false;
    if (block != nullptr && flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_DIRECT) == 0) {
        std::memset(block, 'd', 4096);
        taken = ::write(fd, block, 4096) == 4096;
    }
    std::free(block);
    std::fclose(probe);
    return taken;
}

// Past its threshold a writer into a regular file writes whole buffers past the page cache:
// the file holds the same bytes whatever the pieces, where the threshold falls inside a
// block of the file or a buffer, and the last part of a block is written through the cache
// at the end; the descriptor is left as it was given.
TEST(FdWriter, PastTheCacheTheFileHoldsTheSameBytes) {
    std::mt19937 random(2028);
    constexpr std::size_t buffer = 4 * 4096;
    const bool direct = takes_direct();
    for (const std::size_t after : {0u, 1u, 4096u, 5000u, 3u * 4096u + 17u}) {
        for (int trial = 0; trial < 8; ++trial) {
            FILE* file = std::tmpfile();
            ASSERT_NE(file, nullptr);
            const int flags = ::fcntl(::fileno(file), F_GETFL);
            fd_writer writer(::fileno(file), buffer, after);
            const std::string expected = write_pieces(writer, random, buffer, 30);
            ASSERT_TRUE(writer.flush());
            EXPECT_EQ(::fcntl(::fileno(file), F_GETFL), flags);
            if (direct) {
                EXPECT_TRUE(writer.wrote_direct()) << "after " << after;
            }
            EXPECT_EQ(contents(file), expected) << "after " << after << ", trial " << trial;
            std::fclose(file);
        }
    }
}

// A pipe is never switched (O_DIRECT would make it a pipe of packets), nor a buffer that
// is not of whole blocks.
TEST(FdWriter, OnlyARegularFileGoesPastTheCache) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    {
        fd_writer writer(ends[1], 2 * 4096, 0);
        const std::string text(3 * 4096 + 5, 'p');
        ASSERT_TRUE(writer.write(text.data(), text.size()));
        ASSERT_TRUE(writer.flush());
        EXPECT_FALSE(writer.wrote_direct());
        EXPECT_EQ(::fcntl(ends[1], F_GETFL) & O_DIRECT, 0);
    }
    ::close(ends[1]);
    std::string got(4 * 4096, '\0');
    std::size_t total = 0;
    for (ssize_t n; (n = ::read(ends[0], got.data() + total, got.size() - total)) > 0;) total += n;
    EXPECT_EQ(total, 3u * 4096u + 5u);
    ::close(ends[0]);

    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    fd_writer odd(::fileno(file), 4096 + 512, 0);
    const std::string text(5 * 4096, 'q');
    ASSERT_TRUE(odd.write(text.data(), text.size()));
    ASSERT_TRUE(odd.flush());
    EXPECT_FALSE(odd.wrote_direct());
    EXPECT_EQ(contents(file), text);
    std::fclose(file);
}

// A write that fails on the writer's own thread (here the file grows past the process's
// limit) fails the writes after it and the flush, with its error.
TEST(FdWriter, AWriteThatFailsBehindFailsTheWriter) {
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous;
    limit.rlim_cur = 40 * 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    bool written = true;
    {
        fd_writer writer(::fileno(file), 4 * 4096, 0);
        const std::string text(4096 + 7, 'f');
        for (int piece = 0; piece < 100 && written; ++piece)
            written = writer.write(text.data(), text.size());
        if (written) written = writer.flush();
        EXPECT_EQ(writer.error(), EFBIG);
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, signal);
    EXPECT_FALSE(written);
    std::fclose(file);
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
