// calvorin-cli --batch as a user runs it: files, standard input, --output, --jobs, exit status.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/file_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct cli_result {
    int status = -1;
    std::string out, err;
};

using file_support::slurp;
using file_support::write_file;

class BatchCommand : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/calvorin-batch-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program with `args`, standard input from `stdin_path` (or /dev/null),
    // standard output to `stdout_path` (or a file read back into the result).
    cli_result run(const std::vector<std::string>& args, const fs::path& stdin_path = {},
                   const fs::path& stdout_path = {}) {
        const fs::path out = stdout_path.empty() ? dir / "stdout" : stdout_path;
        const fs::path err = dir / "stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string in = stdin_path.empty() ? "/dev/null" : stdin_path.string();
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(),
                                         O_WRONLY | O_CREAT | (stdout_path.empty() ? O_TRUNC : 0),
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        std::vector<std::string> words = {CALVORIN_CLI_PATH};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        cli_result result;
        if (posix_spawn(&pid, CALVORIN_CLI_PATH, &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        if (stdout_path.empty()) result.out = slurp(out);
        result.err = slurp(err);
        return result;
    }

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name != "stdout" && name != "stderr") names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
};

const std::string bills =
    "security,deal,settlement,maturity,redemption,discount_rate\r\n"
    "Treasury Bill,1/1/2001,1/1/2001,4/2/2001,100,5\r\n"
    "Commercial Paper,1/1/2001,1/1/2001,3/2/2001,100,4.5\r\n"
    "Treasury Bill,1/1/2001,1/1/2001,4/2/2001,100,-5";

const fs::path example = fs::path(CALVORIN_EXAMPLES_DIR) / "regular-bonds.csv";

TEST_F(BatchCommand, ExampleFileGivesTheSameOutputForOneAndEightJobs) {
    const cli_result one = run({"--batch", example.string(), "--jobs", "1"});
    const cli_result eight = run({"--batch", example.string(), "--jobs", "8"});
    const cli_result all = run({"--batch", example.string()});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.err, "");
    EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 2001);
    EXPECT_TRUE(one.out == eight.out);
    EXPECT_TRUE(one.out == all.out);
}

TEST_F(BatchCommand, StandardInputAndAFileGiveTheSameOutput) {
    write_file(dir / "bills.csv", bills);
    const cli_result from_file = run({"--batch", (dir / "bills.csv").string()});
    const cli_result from_stdin = run({"--batch", "-"}, dir / "bills.csv");
    EXPECT_EQ(from_file.status, 3);
    EXPECT_EQ(from_stdin.status, 3);
    EXPECT_EQ(from_file.out, from_stdin.out);
    EXPECT_NE(from_file.out.find("\n3,Treasury Bill,,"), std::string::npos) << from_file.out;
    EXPECT_EQ(from_file.err, "");
}

TEST_F(BatchCommand, OutputFileAppearsWhenCompleteAndOnlyThen) {
    write_file(dir / "bills.csv", bills);
    write_file(dir / "bad.csv", "security,colour\nTreasury Bill,red\n");
    const fs::path result = dir / "result.csv";
    write_file(result, "earlier results\n");

    // A failing batch leaves the earlier file as it was, and no temporary file.
    const cli_result failed = run({"--batch", (dir / "bad.csv").string(), "--strict-columns",
                                   "--output", result.string()});
    EXPECT_EQ(failed.status, 2);
    EXPECT_NE(failed.err.find("unknown column 'colour'"), std::string::npos) << failed.err;
    EXPECT_EQ(slurp(result), "earlier results\n");
    EXPECT_EQ(entries(), (std::vector<std::string>{"bad.csv", "bills.csv", "result.csv"}));

    // A batch with row errors is complete: it replaces the file.
    const cli_result done = run({"--batch", (dir / "bills.csv").string(), "--output",
                                 result.string(), "--jobs", "3"});
    EXPECT_EQ(done.status, 3);
    EXPECT_EQ(done.out, "");
    EXPECT_EQ(slurp(result), run({"--batch", (dir / "bills.csv").string()}).out);
    EXPECT_EQ(entries(), (std::vector<std::string>{"bad.csv", "bills.csv", "result.csv"}));
    struct stat info {};
    ASSERT_EQ(::stat(result.c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IRUSR, 0u);
}

TEST_F(BatchCommand, OutputThroughALinkOrIntoAPipe) {
    write_file(dir / "bills.csv", bills);
    const std::string file = (dir / "bills.csv").string();
    const std::string expected = run({"--batch", file}).out;

    // A link stays a link; the file it names gets the results and keeps its permissions.
    write_file(dir / "kept.csv", "earlier\n");
    fs::permissions(dir / "kept.csv", fs::perms::owner_read | fs::perms::owner_write |
                                          fs::perms::group_read);
    fs::create_symlink("kept.csv", dir / "link.csv");
    EXPECT_EQ(run({"--batch", file, "--output", (dir / "link.csv").string()}).status, 3);
    EXPECT_TRUE(fs::is_symlink(dir / "link.csv"));
    EXPECT_EQ(slurp(dir / "kept.csv"), expected);
    EXPECT_EQ(fs::status(dir / "kept.csv").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A pipe is written in place, not replaced.
    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string piped;
    std::thread reader([&] { piped = slurp(pipe); });
    EXPECT_EQ(run({"--batch", file, "--output", pipe.string()}).status, 3);
    const int release = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);   // if it never opened
    if (release >= 0) ::close(release);
    reader.join();
    EXPECT_EQ(piped, expected);
    EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
}

TEST_F(BatchCommand, AFullDiskIsStatusTwo) {
    write_file(dir / "bills.csv", bills);
    const cli_result r = run({"--batch", (dir / "bills.csv").string()}, {}, "/dev/full");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

TEST_F(BatchCommand, UnusableArgumentsAndFilesExitWithStatusTwo) {
    write_file(dir / "bills.csv", bills);
    const std::string file = (dir / "bills.csv").string();
    const std::vector<std::vector<std::string>> cases = {
        {"--batch", (dir / "missing.csv").string()},
        {"--batch", dir.string()},
        {"--batch", file, "--output", (dir / "no-such-dir" / "out.csv").string()},
        {"--batch", file, "Treasury Bill"},
        {"--batch", file, "--maturity", "4/2/2001"},
        {"--batch", file, "--jobs", "0"},
        {"--output", (dir / "out.csv").string()},
    };
    for (const auto& args : cases) {
        const cli_result r = run(args);
        std::string shown;
        for (const std::string& a : args) shown += a + ' ';
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_NE(r.err, "") << shown;
        EXPECT_EQ(r.out.find("row,"), std::string::npos) << shown;
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"bills.csv"});
}

}  // namespace
