// calvorin-cli where things go wrong: broken files, small limits, signals, targets that
// cannot be written, closed and full standard streams. Each case runs the real program.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/file_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using file_support::slurp;
using file_support::write_file;

std::size_t count_lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer needs what some limits take away: far more address space, and a thread of
// its own at the exit.
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// How a case runs the program.
struct launch {
    std::vector<std::string> args = {};
    std::string limit = {};         // a shell `ulimit` before it ("-v 1000000"), or empty
    bool as_nobody = false;         // run as user nobody (when the tests run as root)
    std::string stdin_path = {};    // empty for /dev/null
    bool stdin_closed = false;
    std::string stdout_path = {};   // empty for a file read back into `out`
};

struct ran {
    int status = -1;     // exit status, or -1
    int signal = 0;      // the signal that ended it, or 0
    std::string out, err;
};

class Failures : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/calvorin-failures-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        // Open to user nobody, for the cases that run as nobody, with a copy of the program
        // (the build folder may be closed to others).
        fs::permissions(dir, fs::perms::all);
        fs::create_directory(dir / "bin");
        fs::copy_file(CALVORIN_CLI_PATH, dir / "bin" / "calvorin-cli");
        fs::permissions(dir / "bin", fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    pid_t spawn(const launch& how) {
        std::vector<std::string> words;
        const bool nobody = how.as_nobody && ::geteuid() == 0;
        if (nobody) words = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        if (!how.limit.empty())
            words.insert(words.end(),
                         {"bash", "-c", "ulimit " + how.limit + " && exec \"$0\" \"$@\""});
        words.push_back(nobody ? (dir / "bin" / "calvorin-cli").string() : CALVORIN_CLI_PATH);
        words.insert(words.end(), how.args.begin(), how.args.end());

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (how.stdin_closed) {
            posix_spawn_file_actions_addclose(&actions, 0);
        } else {
            const std::string in = how.stdin_path.empty() ? "/dev/null" : how.stdin_path;
            posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        }
        const std::string out = how.stdout_path.empty() ? (dir / "stdout").string()
                                                        : how.stdout_path;
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0666);
        posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0666);
        // The signals the program handles reach it as they would from a terminal.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults, none;
        sigemptyset(&defaults);
        for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, sig);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        return pid;
    }

    ran finish(pid_t pid, const launch& how) {
        ran result;
        int status = 0;
        if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
            if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
            if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
        }
        if (how.stdout_path.empty()) result.out = slurp(dir / "stdout");
        result.err = slurp(dir / "stderr");
        return result;
    }

    ran run(const launch& how) { return finish(spawn(how), how); }

    // The files in the folder, but for the standard streams' own.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name != "stdout" && name != "stderr" && name != "bin") names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    bool temporary_left() const {
        for (const std::string& name : entries())
            if (name.find(".tmp.") != std::string::npos) return true;
        return false;
    }

    fs::path dir;
};

const fs::path example = fs::path(CALVORIN_EXAMPLES_DIR) / "regular-bonds.csv";

const std::string bills =
    "security,deal,settlement,maturity,redemption,discount_rate\n"
    "Treasury Bill,1/1/2001,1/1/2001,4/2/2001,100,5\n"
    "Commercial Paper,1/1/2001,1/1/2001,3/2/2001,100,4.5\n";

const std::vector<std::string> bill = {"Treasury Bill", "--deal", "1/1/2001", "--settlement",
                                       "1/1/2001", "--maturity", "4/2/2001", "--redemption",
                                       "100", "--discount-rate", "5"};

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(Failures, EachCaseEndsAsItShould) {
    // The example file, readable by nobody; a quote put before the third cell of its line 6
    // (data row 5); a header and one row of twenty million commas.
    const std::string file = (dir / "bonds.csv").string();
    fs::copy_file(example, file);
    fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    const ran plain = run({{"--batch", file}});
    const std::string expected = plain.out;
    ASSERT_EQ(count_lines(expected), 2001u) << plain.status << " " << plain.signal << " " << plain.err;
    {
        std::istringstream lines(slurp(example));
        std::string text, line;
        for (int n = 1; std::getline(lines, line); ++n) {
            if (n == 6) line.insert(line.find(',', line.find(',') + 1) + 1, "\"");
            text += line + "\n";
        }
        write_file(dir / "stray.csv", text);
    }
    write_file(dir / "wide.csv", bills.substr(0, bills.find('\n') + 1) +
                                     std::string(20'000'000, ',') + "\n" +
                                     bills.substr(bills.find('\n') + 1));
    write_file(dir / "empty.csv", "");
    write_file(dir / "blank.csv", "\n\r\n\n");
    write_file(dir / "bills.csv", bills);
    write_file(dir / "read-only.csv", "earlier\n");
    fs::permissions(dir / "read-only.csv",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_symlink("linked.csv", dir / "dangling.csv");

    struct failure_case {
        const char* label;
        launch how;
        int status;
        std::string err;                            // a part of standard error
        std::function<void(const ran&)> check;     // more, or null
        bool needs_unsanitized = false;
    };
    const std::string bills_file = (dir / "bills.csv").string();
    const std::vector<failure_case> cases = {
        {"a stray quote stops the batch where it opened",
         {{"--batch", (dir / "stray.csv").string()}}, 2,
         "row 5, column 3 (issue): a quoted cell runs on",
         [&](const ran& r) {
             EXPECT_EQ(count_lines(r.out), 5u);   // the header and rows 1 to 4
             EXPECT_EQ(r.out, expected.substr(0, r.out.size()));
         }},
        {"4096 jobs in a gigabyte of address space",
         {{"--batch", file, "--jobs", "4096", "--output", (dir / "many.csv").string()},
          "-v 1000000"},
         0, "",
         [&](const ran&) { EXPECT_EQ(slurp(dir / "many.csv"), expected); },
         true},
        {"500 jobs where a hundred processes are allowed",
         {{"--batch", file, "--jobs", "500"}, "-u 100", true}, 0, "",
         [&](const ran& r) { EXPECT_TRUE(r.out == expected); }},
        {"no worker where no more processes are allowed",
         {{"--batch", file, "--jobs", "8"}, "-u 1", true}, 0, "",
         [&](const ran& r) { EXPECT_TRUE(r.out == expected); }, true},
        // Read whole, the row would take some 100 MB of heap.
        {"a row of twenty million cells is refused in bounded memory",
         {{"--batch", (dir / "wide.csv").string(), "--jobs", "2"}, "-d 60000"}, 2,
         "row 1 has 20000001 fields, the header names 6",
         [&](const ran& r) { EXPECT_EQ(count_lines(r.out), 1u); }, true},
        {"closed standard input",
         {{"--batch", "-", "--output", (dir / "from-closed.csv").string()}, "", false, "", true},
         2, "cannot read standard input",
         [&](const ran&) { EXPECT_FALSE(fs::exists(dir / "from-closed.csv")); }},
        {"a read-only target is refused and kept",
         {{"--batch", bills_file, "--output", (dir / "read-only.csv").string()}, "", true}, 2,
         "cannot write " + (dir / "read-only.csv").string() + ": Permission denied",
         [&](const ran&) { EXPECT_EQ(slurp(dir / "read-only.csv"), "earlier\n"); }},
        {"a dangling link is written through",
         {{"--batch", bills_file, "--output", (dir / "dangling.csv").string()}}, 0, "",
         [&](const ran&) {
             EXPECT_TRUE(fs::is_symlink(dir / "dangling.csv"));
             EXPECT_EQ(slurp(dir / "linked.csv"), run({{"--batch", bills_file}}).out);
         }},
        {"an empty file has no header", {{"--batch", (dir / "empty.csv").string()}}, 2,
         "has no header", [](const ran& r) { EXPECT_EQ(r.out, ""); }},
        {"blank lines are no header", {{"--batch", (dir / "blank.csv").string()}}, 2,
         "has no header", [](const ran& r) { EXPECT_EQ(r.out, ""); }},
        {"nothing on standard input is no header", {{"--batch", "-"}}, 2, "has no header",
         nullptr},
        {"--output - is standard output", {{"--batch", bills_file, "--output", "-"}}, 0, "",
         [&](const ran& r) {
             EXPECT_EQ(r.out, run({{"--batch", bills_file}}).out);
             EXPECT_FALSE(fs::exists(dir / "-"));
         }},
        {"--list onto a full disk", {{"--list"}, "", false, "", false, "/dev/full"}, 2,
         "cannot write standard output: No space left on device", nullptr},
        {"--json onto a full disk", {plus(bill, {"--json"}), "", false, "", false, "/dev/full"},
         2, "cannot write standard output", nullptr},
        {"a report onto a full disk", {bill, "", false, "", false, "/dev/full"}, 2,
         "cannot write standard output", nullptr},
        {"--help onto a full disk", {{"--help"}, "", false, "", false, "/dev/full"}, 2,
         "cannot write standard output", nullptr},
        {"a batch onto a full disk", {{"--batch", bills_file}, "", false, "", false, "/dev/full"},
         2, "cannot write standard output: No space left on device", nullptr},
    };
    for (const failure_case& c : cases) {
        if (c.needs_unsanitized && sanitized) continue;
        const ran r = run(c.how);
        EXPECT_EQ(r.signal, 0) << c.label << ": " << r.err;
        EXPECT_EQ(r.status, c.status) << c.label << ": " << r.err;
        if (c.err.empty())
            EXPECT_EQ(r.err, "") << c.label;
        else
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.label << ": " << r.err;
        if (c.check) c.check(r);
        EXPECT_FALSE(temporary_left()) << c.label;
    }
}

TEST_F(Failures, ASignalRemovesTheUnfinishedOutputAndKeepsTheOldOne) {
    // 300 000 rows: long enough to be stopped halfway.
    {
        std::ifstream in(example, std::ios::binary);
        std::string header, rows, line;
        std::getline(in, header);
        while (std::getline(in, line)) rows += line + "\n";
        std::string text = header + "\n";
        for (int i = 0; i < 150; ++i) text += rows;
        write_file(dir / "large.csv", text);
    }
    const fs::path target = dir / "results.csv";
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        write_file(target, "earlier results\n");
        const launch how{{"--batch", (dir / "large.csv").string(), "--output", target.string(),
                          "--jobs", "1"}};
        const pid_t pid = spawn(how);
        ASSERT_GT(pid, 0);
        // Halfway: once the temporary output has grown.
        bool started = false;
        for (int i = 0; i < 2000 && !started; ++i) {
            for (const auto& e : fs::directory_iterator(dir))
                if (e.path().filename().string().find(".tmp.") != std::string::npos &&
                    fs::file_size(e.path()) > (1 << 20))
                    started = true;
            if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(started) << "signal " << sig;
        ::kill(pid, sig);
        const ran r = finish(pid, how);
        EXPECT_EQ(r.signal, sig) << r.err;
        EXPECT_EQ(slurp(target), "earlier results\n") << "signal " << sig;
        EXPECT_FALSE(temporary_left()) << "signal " << sig;
    }
}

}  // namespace
