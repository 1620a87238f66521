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

// Runs calvorin-cli in child processes and checks how each one ends, what it prints and which
// files it leaves behind. A launch describes one run: spawn turns it into a command line, file
// actions and signal settings, finish waits for the child and reads its streams back into a ran,
// and run does both in turn. The streams go to fixed names in the test's folder, so runs must
// follow one another, and finish needs the same launch that spawn was given. A ran holds its own
// copy of the text, so a check may start another run and still use the earlier result. Two tests
// walk tables of cases, and the others loop over signals or repeated runs.
extern char** environ;

namespace {

namespace fs = std::filesystem;

using file_support::slurp;
using file_support::write_file;

// Counts newlines, so a last line without one is not counted: "a\nb" gives 1.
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
    // The program's own path is not among these; spawn puts it in front.
    std::vector<std::string> args = {};
    // Set by bash just before it becomes the program. bash counts -v and -d in units of 1024
    // bytes, so "-v 1000000" is about a gigabyte.
    std::string limit = {};         // a shell `ulimit` before it ("-v 1000000"), or empty
    // Without root this changes nothing: the program then runs as the tests' own user.
    bool as_nobody = false;         // run as user nobody (when the tests run as root)
    std::string stdin_path = {};    // empty for /dev/null
    // Wins over stdin_path: descriptor 0 is then not open at all, which differs from an empty
    // input.
    bool stdin_closed = false;
    // When a path is given, `out` stays empty, so such a case can check only the status and
    // standard error.
    std::string stdout_path = {};   // empty for a file read back into `out`
};

// After a wait that succeeds, one of status and signal is set: exit 2 gives {2, 0}, death by
// SIGKILL gives {-1, 9}. A child that never started leaves {-1, 0}, a status no case expects.
struct ran {
    int status = -1;     // exit status, or -1
    int signal = 0;      // the signal that ended it, or 0
    std::string out, err;
};

class Failures : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/calvorin-failures-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        // Open to user nobody, for the cases that run as nobody, with a copy of the program
        // (the build folder may be closed to others).
        fs::permissions(dir, fs::perms::all);
        // entries() leaves this folder out, so the copy does not count as something a run left
        // behind.
        fs::create_directory(dir / "bin");
        fs::copy_file(CALVORIN_CLI_PATH, dir / "bin" / "calvorin-cli");
        // Set outright because create_directory is subject to the umask, which could keep nobody
        // from entering.
        fs::permissions(dir / "bin", fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
    }
    // The error_code form keeps a file that cannot be removed from throwing out of the teardown.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Builds the command from the outside in: setpriv, then bash with its ulimit, then the
    // program, with the first two only when asked for. Each replaces itself with the next by exec,
    // so the returned pid is the program's own, and signals sent to it and its wait status are not
    // a wrapper's. Returns -1 if nothing could be started.
    pid_t spawn(const launch& how) {
        std::vector<std::string> words;
        const bool nobody = how.as_nobody && ::geteuid() == 0;
        // setpriv comes before the ulimit because the limit on processes does not hold root back;
        // it has to bind the user the program runs as. Clearing the groups drops root's
        // supplementary ones, which could still open files to it.
        if (nobody) words = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        // bash takes the first word after the script as $0 and the rest as "$@", so the program's
        // path and arguments pass through without being split or expanded. With &&, a ulimit that
        // fails ends the run instead of letting the program start without its limit.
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
            // /dev/null gives end of file at once, which is what the case with nothing on standard
            // input relies on.
            const std::string in = how.stdin_path.empty() ? "/dev/null" : how.stdin_path;
            // The call copies the path, so `in` may go out of scope before the spawn.
            posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        }
        const std::string out = how.stdout_path.empty() ? (dir / "stdout").string()
                                                        : how.stdout_path;
        // File actions are carried out before setpriv starts, so the stream files are opened with
        // the tests' own rights even when the program runs as nobody. O_TRUNC clears what the
        // previous run wrote under the same name.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0666);
        posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0666);
        // The signals the program handles reach it as they would from a terminal.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults, none;
        sigemptyset(&defaults);
        // An ignored signal stays ignored across exec. If the tests were started with SIGHUP
        // ignored, for instance, the program would inherit that unless it is reset here.
        for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, sig);
        // A blocked signal is inherited too, so the child starts with an empty mask.
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        // Without these flags, posix_spawn disregards both sets given above.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

        std::vector<char*> argv;
        // argv points into the strings of `words`, so `words` must not change from here until the
        // spawn.
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        // The p form searches PATH, which the bare names setpriv and bash need; a path with a
        // slash is used as it stands. Failure comes back as the return value, and pid is then
        // unspecified, hence the reset to -1.
        if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        return pid;
    }

    // Waits first and reads the streams afterwards, since only then are they complete. A failed
    // spawn's pid of -1 must not reach waitpid, where it would mean any child.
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

    // Both streams go to files and not to pipes, so the program cannot block on output that nobody
    // reads while this waits for it.
    ran run(const launch& how) { return finish(spawn(how), how); }

    // The files in the folder, but for the standard streams' own.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name != "stdout" && name != "stderr" && name != "bin") names.push_back(name);
        }
        // Directory order is unspecified; sorting lets a test compare the result with a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The size of the output a running program `pid` is writing in the folder: its unnamed
    // temporary file, or a named one; 0 for none yet.
    std::uintmax_t unfinished_output(pid_t pid) const {
        // Looks through the process's open descriptors in /proc, because an unnamed file cannot be
        // found in the folder. If the process is already gone, the iteration is empty and the size
        // stays 0.
        std::uintmax_t size = 0;
        std::error_code ignored;
        const fs::path fds = fs::path("/proc") / std::to_string(pid) / "fd";
        for (const auto& e : fs::directory_iterator(fds, ignored)) {
            const std::string target = fs::read_symlink(e.path(), ignored).string();
            // rfind from position 0 asks whether the target starts with the folder's path. The
            // input file and the stream files are open there too, but they are neither marked
            // "(deleted)" nor have ".tmp." in their names, so they are passed over.
            if (target.rfind(dir.string(), 0) != 0 ||
                (target.find("(deleted)") == std::string::npos &&
                 target.find(".tmp.") == std::string::npos))
                continue;
            // Asked through the /proc link, which leads to the open file itself; the path it
            // prints may no longer exist.
            const std::uintmax_t bytes = fs::file_size(e.path(), ignored);
            // On an error, file_size returns the largest possible value, which max would keep, so
            // a descriptor closed in the meantime must be skipped.
            if (!ignored) size = std::max(size, bytes);
        }
        return size;
    }
    // Sees only named temporary files directly in the folder; an unnamed one vanishes with its
    // process.
    bool temporary_left() const {
        for (const std::string& name : entries())
            if (name.find(".tmp.") != std::string::npos) return true;
        return false;
    }

    fs::path dir;
};

const fs::path example = fs::path(CALVORIN_EXAMPLES_DIR) / "regular-bonds.csv";

// Six columns, the number the refusal of the wide row quotes. The cases split this text at its
// first newline to put a row between the header and the data.
const std::string bills =
    "security,deal,settlement,maturity,redemption,discount_rate\n"
    "Treasury Bill,1/1/2001,1/1/2001,4/2/2001,100,5\n"
    "Commercial Paper,1/1/2001,1/1/2001,3/2/2001,100,4.5\n";

// The first row of `bills` as arguments for a single calculation.
const std::vector<std::string> bill = {"Treasury Bill", "--deal", "1/1/2001", "--settlement",
                                       "1/1/2001", "--maturity", "4/2/2001", "--redemption",
                                       "100", "--discount-rate", "5"};

// Takes `a` by value, so the shared `bill` is not changed by adding to it.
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
    // The baseline: runs with other job counts and limits must give exactly these bytes.
    const ran plain = run({{"--batch", file}});
    const std::string expected = plain.out;
    // One header and 2000 rows. It stops the test here because, with an empty baseline, the
    // comparisons further down would prove nothing.
    ASSERT_EQ(count_lines(expected), 2001u) << plain.status << " " << plain.signal << " " << plain.err;
    {
        std::istringstream lines(slurp(example));
        std::string text, line;
        for (int n = 1; std::getline(lines, line); ++n) {
            // The inner find gives the first comma, the outer one the second, and the quote goes
            // in after it: in "a,b,c" they are at 1 and 3, and the quote lands at 4, giving
            // a,b,"c.
            if (n == 6) line.insert(line.find(',', line.find(',') + 1) + 1, "\"");
            text += line + "\n";
        }
        write_file(dir / "stray.csv", text);
    }
    // Twenty million commas separate 20000001 fields, the number the error message must name.
    write_file(dir / "wide.csv", bills.substr(0, bills.find('\n') + 1) +
                                     std::string(20'000'000, ',') + "\n" +
                                     bills.substr(bills.find('\n') + 1));
    write_file(dir / "empty.csv", "");
    write_file(dir / "blank.csv", "\n\r\n\n");
    write_file(dir / "bills.csv", bills);
    // Written before it is made read-only. Root may write whatever the mode says, so the case
    // using it runs as nobody.
    write_file(dir / "read-only.csv", "earlier\n");
    fs::permissions(dir / "read-only.csv",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // A relative target is resolved from the link's own folder, so writing through it creates
    // linked.csv beside the link.
    fs::create_symlink("linked.csv", dir / "dangling.csv");

    struct failure_case {
        const char* label;
        launch how;
        int status;
        // Empty does not mean unchecked: standard error must then be empty as well.
        std::string err;                            // a part of standard error
        std::function<void(const ran&)> check;     // more, or null
        // For limits that a sanitizer build could not run under; the loop skips these cases there.
        bool needs_unsanitized = false;
    };
    const std::string bills_file = (dir / "bills.csv").string();
    // The launches are filled by position: arguments, limit, as_nobody, stdin_path, stdin_closed,
    // stdout_path. A field added to launch anywhere but at its end would shift the values here.
    // The checks capture locals by reference and are called only while those still exist.
    const std::vector<failure_case> cases = {
        {"a stray quote stops the batch where it opened",
         {{"--batch", (dir / "stray.csv").string()}}, 2,
         "row 5, column 3 (issue): a quoted cell runs on",
         [&](const ran& r) {
             EXPECT_EQ(count_lines(r.out), 5u);   // the header and rows 1 to 4
             // The rows written before the stop must match those of the unbroken file.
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
             // The link itself must survive: putting a new file in its place would leave
             // linked.csv missing.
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
        // Checked apart from the status so that a crash is reported as its signal. These are
        // EXPECTs, so one failing case does not hide those after it.
        EXPECT_EQ(r.signal, 0) << c.label << ": " << r.err;
        EXPECT_EQ(r.status, c.status) << c.label << ": " << r.err;
        if (c.err.empty())
            EXPECT_EQ(r.err, "") << c.label;
        else
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.label << ": " << r.err;
        if (c.check) c.check(r);
        // Holds for refused and successful runs alike.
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
        // The example's 2000 rows, 150 times over, under a single header.
        for (int i = 0; i < 150; ++i) text += rows;
        write_file(dir / "large.csv", text);
    }
    const fs::path target = dir / "results.csv";
    // SIGKILL cannot be handled: the unnamed temporary file leaves nothing behind it.
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        // Written anew for each signal, so no round depends on how the one before it ended.
        write_file(target, "earlier results\n");
        const launch how{{"--batch", (dir / "large.csv").string(), "--output", target.string(),
                          "--jobs", "1"}};
        const pid_t pid = spawn(how);
        // Must stop the test here: kill with a pid of -1 would signal every process this user may
        // signal.
        ASSERT_GT(pid, 0);
        // Halfway: once the temporary output has grown.
        bool started = false;
        // Waits at most 2000 times 5 ms, about ten seconds.
        for (int i = 0; i < 2000 && !started; ++i) {
            // More than 1048576 bytes shows that rows are being written, so the signal does not
            // arrive before there is anything to clean up.
            started = unfinished_output(pid) > (1 << 20);
            if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Only an EXPECT, because leaving the test at this point would leave the child running and
        // never waited for.
        EXPECT_TRUE(started) << "signal " << sig;
        ::kill(pid, sig);
        // Until this wait the pid cannot be reused, so the kill above reaches no other process
        // even if the child had already ended.
        const ran r = finish(pid, how);
        // The program has to die of the signal itself; cleaning up and then exiting with a code
        // would leave signal at 0.
        EXPECT_EQ(r.signal, sig) << r.err;
        EXPECT_EQ(slurp(target), "earlier results\n") << "signal " << sig;
        EXPECT_FALSE(temporary_left()) << "signal " << sig;
        // Names everything that may remain, so a leftover under any other name is caught too.
        EXPECT_EQ(entries(), (std::vector<std::string>{"large.csv", "results.csv"})) << "signal " << sig;
    }
}

// Hostile input: each is refused with its own word, or read as meant; never a different
// number with exit 0.
TEST_F(Failures, HostileInputIsRefusedOrReadAsMeant) {
    using namespace std::string_literals;
    const std::string header = "security,settlement,maturity,rate,yield,redemption\n";
    const std::string note = "Treasury Coupon,2/15/2008,11/15/2017,5,6.5,100\n";
    // An octal escape takes up to three digits, so \000 followed by 7 is a NUL and then the digit
    // 7. The s suffix keeps the bytes after the NUL, where a plain literal would end at it.
    write_file(dir / "nul.csv", header + "Treasury Coupon,2/15/2008,11/15/2017,5\0007,6.5,100\n"s +
                                    "Treasury Coupon,2/15/2008,11/15/2017,5,6.5,100\0junk\n"s);
    // A stray quote on line 3 closed on line 5: lines 3 to 5 are one record.
    write_file(dir / "stray.csv", header + note +
                                      "Treasury Coupon,2/15/2008,\"11/15/2017,5,6.5,100\n" + note +
                                      "Treasury Coupon,2/15/2008,11/15/2017\",5,6.5,100\n" + note);
    // Both dates of the second row lie within 1900 to 2150, yet the issue date derived from them
    // is 12/31/1899, just outside.
    write_file(dir / "dates.csv", header + "Treasury Coupon,,11/15/2017,5,6.5,100\n" +
                                      "Treasury Coupon,1/1/1900,12/31/2149,5,6.5,100\n");
    // Adds the same number of columns to the header and to the row, so that only the width is
    // unusual: 600 columns means c6 to c599 after the six real ones.
    auto wide = [&](std::size_t columns) {
        std::string head = header.substr(0, header.size() - 1), row = note.substr(0, note.size() - 1);
        for (std::size_t i = 6; i < columns; ++i) {
            head += ",c" + std::to_string(i);
            row += ",x";
        }
        return head + "\n" + row + "\n";
    };
    write_file(dir / "wide600.csv", wide(600));
    write_file(dir / "wide70000.csv", wide(70000));
    // The file is never created; only its name matters, and the error message must show the escape
    // byte as the four characters \x1b.
    const std::string escaped_name = (dir / "a\x1b[31m.csv").string();
    fs::create_directory(dir / "locked");
    write_file(dir / "locked" / "kept.csv", "earlier\n");
    // The file is open to everyone while its folder takes no new entries, so only creating a
    // temporary file beside it can fail. The file has to be written before the folder is closed.
    fs::permissions(dir / "locked" / "kept.csv", fs::perms::all);
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    // Only the maturity varies, so a refusal can be laid to it alone.
    auto single = [](const std::string& maturity) {
        return std::vector<std::string>{"Treasury Coupon", "--settlement", "2/15/2008", "--maturity",
                                        maturity, "--rate", "5", "--yield", "6.5", "--redemption", "100"};
    };
    // Counts from 0, so 0 is the header and 1 the first row. Asking past the end of text that ends
    // in a newline gives an empty string, which fails the checks made on it.
    auto line = [](const std::string& text, std::size_t n) {
        std::istringstream in(text);
        std::string l;
        for (std::size_t i = 0; i <= n && std::getline(in, l); ++i) {
        }
        return l;
    };
    struct hostile_case {
        const char* label;
        launch how;
        // In this table, 2 goes with a refusal explained on standard error, and 3 with a batch
        // that ran to its end with rows that did not calculate, whose errors stand in the output.
        int status;
        std::string err;                          // a part of standard error, or empty
        std::function<void(const ran&)> check = nullptr;   // more, or null
    };
    const std::vector<hostile_case> cases = {
        {"a NUL inside a numeric cell is no end of it", {{"--batch", (dir / "nul.csv").string()}}, 3, "",
         [&](const ran& r) {
             EXPECT_NE(line(r.out, 1).find("Non-numeric data entered in a numeric field (field rate)"),
                       std::string::npos) << r.out;
             EXPECT_NE(line(r.out, 2).find("(field redemption)"), std::string::npos) << r.out;
         }},
        {"a letter O in the day", {single("12/3O/2008")}, 2, "Invalid Day for Month and Year (field maturity)"},
        {"a letter l in the month", {single("1l/15/2017")}, 2, "Invalid Month (field maturity)"},
        {"a letter after the year", {single("1/15/2017x")}, 2, "Invalid Year"},
        {"a sign before the month", {single("+1/15/2017")}, 2, "Invalid Month (field maturity)"},
        {"blanks around the digits are read", {single(" 1/15/2017")}, 0, "",
         [&](const ran& r) { EXPECT_EQ(r.out, run({single("1/15/2017")}).out); }},
        {"leading zeros are read", {single("01/15/2017")}, 0, "",
         [&](const ran& r) { EXPECT_EQ(r.out, run({single("1/15/2017")}).out); }},
        {"rows after a record spanning lines keep their line numbers",
         {{"--batch", (dir / "stray.csv").string(), "--summary"}}, 3, "",
         [&](const ran& r) {
             EXPECT_EQ(line(r.out, 1).substr(0, 2), "1,");
             EXPECT_EQ(line(r.out, 2).substr(0, 2), "2,");
             EXPECT_NE(line(r.out, 2).find("(lines 3 to 5 of the file are one record: a stray "
                                           "quote is the likely cause)"),
                       std::string::npos) << r.out;
             EXPECT_EQ(line(r.out, 3).substr(0, 2), "5,");
             EXPECT_NE(line(r.out, 4).find("1 row did not calculate; 5 lines read as 3 records"),
                       std::string::npos) << r.out;
         }},
        {"a header of 600 columns is taken", {{"--batch", (dir / "wide600.csv").string()}}, 0, "",
         [&](const ran& r) { EXPECT_EQ(count_lines(r.out), 2u); }},
        {"a header wider than a row may be is refused naming the limit",
         {{"--batch", (dir / "wide70000.csv").string()}}, 2,
         "the header has 70000 columns; a row holds at most 65536",
         [&](const ran& r) { EXPECT_EQ(r.out, ""); }},
        {"an empty settlement is named, not the deal date it gives",
         {{"--batch", (dir / "dates.csv").string()}}, 3, "",
         [&](const ran& r) {
             EXPECT_NE(line(r.out, 1).find("Incorrect Format. Date Format MM/DD/YYYY (field settlement)"),
                       std::string::npos) << r.out;
             EXPECT_NE(line(r.out, 2).find("Invalid Year. Permissible Range 1900 - 2150: --issue is "
                                           "derived from the settlement and maturity dates as "
                                           "12/31/1899 (field settlement)"),
                       std::string::npos) << r.out;
         }},
        {"a file name is escaped as cell text is", {{"--batch", escaped_name}}, 2,
         "cannot read " + (dir / "a\\x1b[31m.csv").string() + ": No such file or directory",
         [&](const ran& r) { EXPECT_EQ(r.err.find('\x1b'), std::string::npos); }},
        {"a writable file in a folder that takes no temporary file",
         {{"--batch", (dir / "stray.csv").string(), "--output", (dir / "locked" / "kept.csv").string()},
          "", true},
         2, "Permission denied (the file may be written, but its folder must take a temporary file beside it)",
         [&](const ran&) { EXPECT_EQ(slurp(dir / "locked" / "kept.csv"), "earlier\n"); }},
    };
    for (const hostile_case& c : cases) {
        const ran r = run(c.how);
        EXPECT_EQ(r.signal, 0) << c.label << ": " << r.err;
        EXPECT_EQ(r.status, c.status) << c.label << ": " << r.err;
        if (c.err.empty())
            EXPECT_EQ(r.err, "") << c.label;
        else
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.label << ": " << r.err;
        if (c.check) c.check(r);
    }
}

// Many workers under a small address space: the allocator's arenas would reserve far more
// than the run needs. Not in the sanitizer build, whose shadow memory alone is larger than any
// such limit.
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(Failures, FifteenJobsRunInOneHundredAndFiftyMegabytes) {
    // An ifstream that fails to open would just give no rows, so a missing example is named here
    // first.
    ASSERT_TRUE(fs::exists(example)) << example;
    {
        std::ifstream in(example, std::ios::binary);
        std::string header, rows, line;
        std::getline(in, header);
        while (std::getline(in, line)) rows += line + "\n";
        std::string text = header + "\n";
        for (int i = 0; i < 20; ++i) text += rows;
        write_file(dir / "bonds.csv", text);
    }
    const std::string expected = run({{"--batch", (dir / "bonds.csv").string()}}).out;
    // Twenty copies of 2000 rows and one header.
    ASSERT_EQ(count_lines(expected), 40001u);
    // Workers interleave differently from run to run, so a single success under the limit would
    // show little.
    for (int i = 0; i < 10; ++i) {
        const ran r = run({{"--batch", (dir / "bonds.csv").string(), "--jobs", "15"}, "-v 150000"});
        EXPECT_EQ(r.status, 0) << "run " << i << ": " << r.err;
        // Compared inside EXPECT_TRUE so that a failure does not print two texts of 40001 lines.
        EXPECT_TRUE(r.out == expected) << "run " << i;
    }
}
#endif

}  // namespace
