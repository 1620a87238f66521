// The command line's --batch: a file or standard input to standard output or a file.
#include "cli/batch_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "batch/batch.h"
#include "batch/messages.h"

namespace {

// The progress bar on standard error: only on a terminal that is not also showing the
// results, only once a second has passed, at most ten updates a second, erased at the end.
class progress_bar {
public:
    progress_bar(bool results_on_stdout, std::uint64_t total_bytes)
        : enabled_(isatty(STDERR_FILENO) == 1 &&
                   !(results_on_stdout && isatty(STDOUT_FILENO) == 1)),
          total_(total_bytes),
          start_(std::chrono::steady_clock::now()) {}
    ~progress_bar() {
        if (shown_) std::fputs("\r\033[K", stderr);
    }

    void update(std::uint64_t rows, std::uint64_t bytes) {
        if (!enabled_) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - start_ < std::chrono::seconds(1) ||
            (shown_ && now - last_ < std::chrono::milliseconds(100)))
            return;
        last_ = now;
        shown_ = true;
        if (total_ != 0) {
            constexpr int width = 30;
            const double done = std::min(1.0, static_cast<double>(bytes) / total_);
            const int filled = static_cast<int>(done * width);
            std::fprintf(stderr, "\r[%.*s%*s] %3d%%  %llu rows", filled,
                         "##############################", width - filled, "",
                         static_cast<int>(done * 100), static_cast<unsigned long long>(rows));
        } else {
            std::fprintf(stderr, "\r%llu rows", static_cast<unsigned long long>(rows));
        }
        std::fflush(stderr);
    }

private:
    bool enabled_;
    bool shown_ = false;
    std::uint64_t total_;
    std::chrono::steady_clock::time_point start_, last_;
};

int fail(const std::string& message) {
    std::fprintf(stderr, "calvorin-cli: %s\n", message.c_str());
    return batch_unreadable;
}

// The input file, closed at the end unless it is standard input.
struct input_file {
    int fd = -1;
    bool owned = false;
    ~input_file() {
        if (owned) ::close(fd);
    }
};

}  // namespace

int run_batch(const std::string& input, const std::string& output, batch_options options,
              const standard_streams& streams, const std::string& summary_output) {
    if (options.jobs == 0) options.jobs = std::max(1u, std::thread::hardware_concurrency());

    const bool from_stdin = input == "-";
    // File names in messages are escaped as cell text is, never cut.
    const std::string input_name =
        from_stdin ? std::string("standard input") : shown(input, std::string::npos);
    if (from_stdin && streams.input_closed)
        return fail("cannot read standard input: " + std::string(std::strerror(EBADF)));
    input_file in;
    in.fd = from_stdin ? STDIN_FILENO : ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    in.owned = !from_stdin && in.fd >= 0;
    if (in.fd < 0) return fail("cannot read " + input_name + ": " + std::strerror(errno));
    struct stat in_stat {};
    const std::uint64_t in_size =
        ::fstat(in.fd, &in_stat) == 0 && S_ISREG(in_stat.st_mode) ? in_stat.st_size : 0;
    int read_errno = 0;
    const byte_source source = [&](char* buffer, std::size_t size) -> std::ptrdiff_t {
        for (;;) {
            const ssize_t got = ::read(in.fd, buffer, size);
            if (got >= 0) return got;
            if (errno != EINTR) {
                read_errno = errno;
                return -1;
            }
        }
    };

    std::string message;
    output_file out;
    if (!out.open(output, streams, message)) return fail(message);
    output_file summary_out;
    options.summary_apart = !summary_output.empty();
    if (options.summary_apart && !summary_out.open(summary_output, streams, message))
        return fail(message);
    const std::string output_name =
        output.empty() || output == "-" ? std::string("standard output")
                                        : shown(output, std::string::npos);

    batch_outcome outcome;
    try {
        // Whole windows of lines go out in a few large writes.
        fd_writer writer(out.fd());
        const byte_sink sink = [&](const char* data, std::size_t size) {
            return writer.write(data, size);
        };
        {
            progress_bar bar(out.fd() == STDOUT_FILENO, in_size);
            options.progress = [&](std::uint64_t rows, std::uint64_t bytes) {
                bar.update(rows, bytes);
            };
            outcome = calculate_batch(source, sink, options);
        }
        // The rows before a stop are written too (to standard output, a device or a pipe;
        // a temporary file is removed).
        if (!writer.flush() && outcome.status != batch_unreadable) {
            outcome.status = batch_unreadable;
            outcome.stop = batch_stop::write_failed;
        }
        switch (outcome.stop) {
        case batch_stop::read_failed:
            message = "cannot read " + input_name;
            if (read_errno != 0) message += std::string(": ") + std::strerror(read_errno);
            break;
        case batch_stop::write_failed:
            message = "cannot write " + output_name;
            if (writer.error() != 0) message += std::string(": ") + std::strerror(writer.error());
            break;
        default: message = outcome.message; break;
        }
    } catch (const std::bad_alloc&) {
        outcome.status = batch_unreadable;
        message = "out of memory";
    }
    // Every row's warning is in its line (with a `warning` column); the count and the first
    // always reach standard error.
    const std::string warned =
        warnings_line(outcome.warned, outcome.first_warned, outcome.first_warning);
    if (!warned.empty()) std::fprintf(stderr, "calvorin-cli: warning: %s\n", warned.c_str());
    if (outcome.status != batch_unreadable && options.summary_apart) {
        fd_writer writer(summary_out.fd(), 1 << 12);
        if (!writer.write(outcome.summary.data(), outcome.summary.size()) || !writer.flush()) {
            message = "cannot write " + summary_output;
            if (writer.error() != 0) message += std::string(": ") + std::strerror(writer.error());
            outcome.status = batch_unreadable;
        } else if (!summary_out.commit(message)) {
            outcome.status = batch_unreadable;
        }
    }
    if (outcome.status != batch_unreadable && !out.commit(message))
        outcome.status = batch_unreadable;
    if (outcome.status == batch_unreadable) return fail(message);   // out removes its file
    return outcome.status;
}
