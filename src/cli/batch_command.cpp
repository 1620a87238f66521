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
#include "cli/fd_writer.h"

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

// The batch's input: the file or standard input, its size when it is a regular file, the
// name messages give it, and the error of a read that failed.
struct batch_input {
    input_file file;
    std::string name;
    std::uint64_t size = 0;
    int read_errno = 0;
};

bool open_input(const std::string& input, const standard_streams& streams, batch_input& in,
                std::string& message) {
    const bool from_stdin = input == "-";
    // File names in messages are escaped as cell text is, never cut.
    in.name = from_stdin ? std::string("standard input") : shown(input, std::string::npos);
    if (from_stdin && streams.input_closed) {
        message = "cannot read standard input: " + std::string(std::strerror(EBADF));
        return false;
    }
    in.file.fd = from_stdin ? STDIN_FILENO : ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    in.file.owned = !from_stdin && in.file.fd >= 0;
    if (in.file.fd < 0) {
        message = "cannot read " + in.name + ": " + std::strerror(errno);
        return false;
    }
    struct stat in_stat {};
    in.size = ::fstat(in.file.fd, &in_stat) == 0 && S_ISREG(in_stat.st_mode) ? in_stat.st_size : 0;
    return true;
}

// The result file and, apart, the summary file, each written whole or not at all.
struct batch_outputs {
    output_file results, summary;
    std::string name;   // the results' name in messages
};

bool open_outputs(const std::string& output, const std::string& summary_output,
                  const standard_streams& streams, bool summary_apart, batch_outputs& outs,
                  std::string& message) {
    if (!outs.results.open(output, streams, message)) return false;
    if (summary_apart && !outs.summary.open(summary_output, streams, message)) return false;
    outs.name = output.empty() || output == "-" ? std::string("standard output")
                                                : shown(output, std::string::npos);
    return true;
}

// The batch from the input to the results, with the progress bar; `message` says why it
// stopped, where it did.
batch_outcome calculate(batch_input& in, batch_outputs& outs, batch_options& options,
                        std::string& message) {
    const byte_source source = [&](char* buffer, std::size_t size) -> std::ptrdiff_t {
        for (;;) {
            const ssize_t got = ::read(in.file.fd, buffer, size);
            if (got >= 0) return got;
            if (errno != EINTR) {
                in.read_errno = errno;
                return -1;
            }
        }
    };
    batch_outcome outcome;
    try {
        // Whole windows of lines go out in a few large writes. A result file past its first
        // 64 MB goes past the page cache, in pieces of 8 MB: a transfer costs the system
        // less the larger it is, most of all at the pace of few jobs.
        const bool own_file = outs.results.own_file();
        fd_writer writer(outs.results.fd(), own_file ? 8 << 20 : 1 << 20,
                         own_file ? std::uint64_t{64} << 20 : fd_writer::never);
        const byte_sink sink = [&](const char* data, std::size_t size) {
            return writer.write(data, size);
        };
        {
            progress_bar bar(outs.results.fd() == STDOUT_FILENO, in.size);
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
            message = "cannot read " + in.name;
            if (in.read_errno != 0) message += std::string(": ") + std::strerror(in.read_errno);
            break;
        case batch_stop::write_failed:
            message = "cannot write " + outs.name;
            if (writer.error() != 0) message += std::string(": ") + std::strerror(writer.error());
            break;
        default: message = outcome.message; break;
        }
    } catch (const std::bad_alloc&) {
        outcome.status = batch_unreadable;
        message = "out of memory";
    }
    return outcome;
}

// Every row's warning is in its line (with a `warning` column); the count and the first
// always reach standard error.
void report_warnings(const batch_outcome& outcome) {
    const std::string warned =
        warnings_line(outcome.warned, outcome.first_warned, outcome.first_warning);
    if (!warned.empty()) std::fprintf(stderr, "calvorin-cli: warning: %s\n", warned.c_str());
}

bool write_summary_file(output_file& summary, const std::string& summary_output,
                        const std::string& text, std::string& message) {
    fd_writer writer(summary.fd(), 1 << 12);
    if (!writer.write(text.data(), text.size()) || !writer.flush()) {
        message = "cannot write " + summary_output;
        if (writer.error() != 0) message += std::string(": ") + std::strerror(writer.error());
        return false;
    }
    return summary.commit(message);
}

}  // namespace

int run_batch(const std::string& input, const std::string& output, batch_options options,
              const standard_streams& streams, const std::string& summary_output) {
    if (options.jobs == 0) options.jobs = std::max(1u, std::thread::hardware_concurrency());
    // Every window wakes each worker once; with many workers a window of the default size
    // is done in about a millisecond, so larger windows keep the workers from being put to
    // sleep and woken a thousand times a second (each a cost to the system). Two windows of
    // at most 8 MB of input each stay alive whatever the input's size.
    const std::size_t scale = std::clamp<std::size_t>(options.jobs / 2, 1, 8);
    options.window.rows *= scale;
    options.window.bytes *= scale;
    std::string message;
    batch_input in;
    if (!open_input(input, streams, in, message)) return fail(message);
    options.summary_apart = !summary_output.empty();
    batch_outputs outs;
    if (!open_outputs(output, summary_output, streams, options.summary_apart, outs, message))
        return fail(message);
    batch_outcome outcome = calculate(in, outs, options, message);
    report_warnings(outcome);
    if (outcome.status != batch_unreadable && options.summary_apart &&
        !write_summary_file(outs.summary, summary_output, outcome.summary, message))
        outcome.status = batch_unreadable;
    if (outcome.status != batch_unreadable && !outs.results.commit(message))
        outcome.status = batch_unreadable;
    if (outcome.status == batch_unreadable) return fail(message);   // the files are removed
    return outcome.status;
}
