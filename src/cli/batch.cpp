// The batch mode of calvorin-cli: columns, one row through run_request, workers, windows.
#include "cli/batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "calvorin.h"
#include "cli/json_output.h"
#include "cli/request.h"

namespace {

enum class column_kind { security, field, choice, steps };

struct batch_column {
    const char* name;     // in the header
    column_kind kind;
    const char* option;   // the single mode's option name
};

const batch_column columns[] = {
    {"security", column_kind::security, "security"},
    {"deal", column_kind::field, "deal"},
    {"issue", column_kind::field, "issue"},
    {"settlement", column_kind::field, "settlement"},
    {"next_coupon", column_kind::field, "next-coupon"},
    {"final_coupon", column_kind::field, "final-coupon"},
    {"maturity", column_kind::field, "maturity"},
    {"redemption", column_kind::field, "redemption"},
    {"price", column_kind::field, "price"},
    {"yield", column_kind::field, "yield"},
    {"discount_rate", column_kind::field, "discount-rate"},
    {"rate", column_kind::field, "rate"},
    {"steps", column_kind::steps, "step"},
    {"solve_for", column_kind::choice, "solve-for"},
    {"basis", column_kind::choice, "basis"},
    {"eom", column_kind::choice, "eom"},
    {"decimals", column_kind::choice, "decimals"},
    {"rounding", column_kind::choice, "rounding"},
    {"price_format", column_kind::choice, "price-format"},
    {"coupons", column_kind::choice, "coupons"},
    {"convention", column_kind::choice, "convention"},
};

// ORDER RESULT: the output header, kept in step with the values append_result writes.
constexpr const char* result_header =
    "row,security,formula,P,dollar_price,Y,DR,accrued_interest,Y360,Y_actual_year,BEY,"
    "current_yield,annual_effective_yield,semi_equiv_yield,quarterly_equiv_yield,"
    "monthly_equiv_yield,continuous_equiv_yield,pvbp,yv8,yv32,macaulay_duration,"
    "modified_duration,convexity_value,error\n";

// With a `convention` column in the input, the output names each row's convention after
// `security` (empty for a row that did not calculate); without one it is as it always was.
constexpr std::size_t convention_result_column = sizeof "row,security" - 1;

bool has_convention_column(const std::vector<const batch_column*>& layout) {
    return std::any_of(layout.begin(), layout.end(), [](const batch_column* c) {
        return std::string_view(c->name) == "convention";
    });
}

// A header or cell text fit for a message: at most 40 bytes, control bytes as \xNN.
std::string shown(std::string_view text) {
    std::string out;
    for (const char c : text.substr(0, 40)) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
            out += escaped;
        } else {
            out.push_back(c);
        }
    }
    if (text.size() > 40) out += "...";
    return out;
}

// The header's columns, or false with the reason.
bool read_header(const csv_block& block, std::vector<const batch_column*>& layout,
                 std::string& message) {
    layout.clear();
    for (std::size_t i = 0; i < block.field_count(0); ++i) {
        std::string_view name = block.field(0, i);
        if (i == 0 && name.substr(0, 3) == "\xEF\xBB\xBF") name.remove_prefix(3);   // UTF-8 mark
        const auto* column = std::find_if(std::begin(columns), std::end(columns),
                                          [&](const batch_column& c) { return name == c.name; });
        if (column == std::end(columns)) {
            message = "unknown column '" + shown(name) + "' in the header";
            return false;
        }
        if (std::find(layout.begin(), layout.end(), column) != layout.end()) {
            message = "column '" + std::string(column->name) + "' appears twice in the header";
            return false;
        }
        layout.push_back(column);
    }
    return true;
}

// The security text as run_request is given it: for a known security its number, looked
// up once per thread for each text (a file names a few securities over and over), since
// matching a name against the catalogue costs more than the rest of reading a row.
std::string known_security(std::string_view text) {
    thread_local std::vector<std::pair<std::string, int>> seen;
    auto it = std::find_if(seen.begin(), seen.end(),
                           [&](const auto& entry) { return entry.first == text; });
    int number;
    if (it != seen.end()) {
        number = it->second;
    } else {
        number = find_security(std::string(text));
        if (number < 0) return std::string(text);
        if (seen.size() < 64) seen.emplace_back(text, number);
    }
    return std::to_string(number);
}

// An empty cell is an option not given: an empty field, the preselected choice, no steps.
calc_request row_request(const csv_block& block, std::size_t record,
                         const std::vector<const batch_column*>& layout) {
    calc_request request;
    const std::size_t count = block.field_count(record);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view cell = block.field(record, i);
        if (cell.empty()) continue;
        const batch_column& column = *layout[i];
        switch (column.kind) {
        case column_kind::security: request.security = known_security(cell); break;
        case column_kind::field: request.fields[column.option] = cell; break;
        case column_kind::choice: request.choices[column.option] = cell; break;
        case column_kind::steps:
            for (std::size_t from = 0;;) {
                const std::size_t semicolon = cell.find(';', from);
                request.steps.emplace_back(cell.substr(from, semicolon - from));
                if (semicolon == std::string_view::npos) break;
                from = semicolon + 1;
            }
            break;
        }
    }
    return request;
}

// The message of a row that did not calculate, as the single mode prints it.
std::string row_error(const calc_outcome& outcome) {
    std::string text = outcome.error_text();
    if (outcome.kind == outcome_kind::input) {
        const std::string name = field_name(outcome.field);
        text += " (field " + (name.empty() ? std::to_string(outcome.field) : name) + ')';
    }
    return text;
}

// Calculates one row and appends its result line; false when it did not calculate.
bool append_result(std::string& out, std::uint64_t row, const calc_request& request,
                   bool convention_column) {
    calc_state s;
    calc_outcome outcome;
    try {
        outcome = run_request(request, s);
    } catch (const std::exception& e) {   // the engine's own failures end in run_request
        outcome.kind = outcome_kind::fatal;
        outcome.message = e.what();
    }
    char number[24];
    out.append(number, std::to_chars(number, number + sizeof number, row).ptr);
    out.push_back(',');
    append_csv_field(out, s.security_name[0] ? std::string_view(s.security_name)
                                             : std::string_view(request.security));
    if (convention_column) {
        out.push_back(',');
        if (outcome.kind == outcome_kind::ok) out.append(convention_names[s.convention]);
    }
    if (outcome.kind != outcome_kind::ok) {
        out.append(",,,,,,,,,,,,,,,,,,,,,,");
        append_csv_field(out, row_error(outcome));
        out.push_back('\n');
        return false;
    }
    out.push_back(',');
    out.append(number, std::to_chars(number, number + sizeof number, s.formula).ptr);
    const double values[] = {
        s.P, s.dollar_price, s.Y, s.DR, s.accrued_interest, s.Y360, s.Y_actual_year, s.BEY,
        s.current_yield, s.annual_effective_yield, s.semi_equiv_yield, s.quarterly_equiv_yield,
        s.monthly_equiv_yield, s.continuous_equiv_yield, s.pvbp, s.yv8, s.yv32,
        s.macaulay_duration, s.modified_duration, s.convexity_value,
    };
    for (const double value : values) {
        out.push_back(',');
        append_csv_number(out, value);
    }
    out.append(",\n");
    return true;
}

// Rows are handed to the workers in runs of this many, each run's lines in one string.
constexpr std::size_t run_rows = 32;

// A window of rows: read by the reading thread, calculated by the workers, written in order.
struct window {
    csv_block block;
    std::uint64_t first_row = 0;
    std::vector<std::string> lines;   // one per run
    std::vector<char> failed;         // one per run
    std::size_t runs() const { return (block.records() + run_rows - 1) / run_rows; }
};

// Worker threads calculating the runs of one window at a time.
class worker_pool {
public:
    worker_pool(unsigned jobs, const std::vector<const batch_column*>& layout)
        : layout_(layout), convention_column_(has_convention_column(layout)) {
        for (unsigned i = 0; i < jobs; ++i) threads_.emplace_back([this] { work(); });
    }
    ~worker_pool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    void start(window& w) {
        w.lines.resize(w.runs());
        w.failed.assign(w.runs(), 0);
        std::lock_guard lock(mutex_);
        current_ = &w;
        next_run_ = 0;
        busy_ = static_cast<unsigned>(threads_.size());
        ++generation_;
        wake_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return busy_ == 0; });
    }

private:
    void work() {
        unsigned seen = 0;
        for (;;) {
            window* w;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
                if (stopping_) return;
                seen = generation_;
                w = current_;
            }
            for (std::size_t run; (run = next_run_.fetch_add(1)) < w->runs();) {
                std::string& out = w->lines[run];
                out.clear();
                const std::size_t last = std::min(w->block.records(), (run + 1) * run_rows);
                for (std::size_t r = run * run_rows; r < last; ++r)
                    if (!append_result(out, w->first_row + r, row_request(w->block, r, layout_),
                                       convention_column_))
                        w->failed[run] = 1;
            }
            std::lock_guard lock(mutex_);
            if (--busy_ == 0) done_.notify_one();
        }
    }

    const std::vector<const batch_column*>& layout_;
    const bool convention_column_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    window* current_ = nullptr;
    unsigned generation_ = 0, busy_ = 0;
    bool stopping_ = false;
    std::atomic<std::size_t> next_run_{0};
};

}  // namespace

int run_batch_stream(const byte_source& in, const byte_sink& out, unsigned jobs,
                     std::string& message, const batch_window& limits,
                     const batch_progress& progress) {
    csv_reader reader(in, batch_field_limit);
    std::vector<const batch_column*> layout;
    {
        csv_block header;
        if (reader.read_record(header) && !read_header(header, layout, message))
            return batch_unreadable;
    }
    if (reader.failed()) {
        message = "cannot read the input";
        return batch_unreadable;
    }
    std::string header = result_header;
    if (has_convention_column(layout)) header.insert(convention_result_column, ",convention");
    if (!out(header.data(), header.size())) {
        message = "cannot write the output";
        return batch_unreadable;
    }

    // Reads the next window; reading ends at the end of the input, a read error or a row
    // with too many fields (the last two are `broken`).
    std::uint64_t next_row = 1;
    bool ended = false, broken = false;
    auto fill = [&](window& w) {
        w.block.clear();
        w.first_row = next_row;
        while (!ended && w.block.records() < limits.rows && w.block.text.size() < limits.bytes) {
            if (!reader.read_record(w.block)) {
                ended = true;
                if (reader.failed()) {
                    broken = true;
                    message = "cannot read the input";
                }
                break;
            }
            const std::size_t count = w.block.field_count(w.block.records() - 1);
            if (count > layout.size()) {
                w.block.drop_last();
                ended = broken = true;
                message = "row " + std::to_string(next_row) + " has " + std::to_string(count) +
                          " fields, the header names " + std::to_string(layout.size());
                break;
            }
            ++next_row;
        }
    };
    auto write = [&](const window& w) {
        for (const std::string& lines : w.lines)
            if (!out(lines.data(), lines.size())) return false;
        return true;
    };

    // One window calculates while the next is read and the previous written.
    worker_pool pool(std::max(jobs, 1u), layout);
    window windows[2];
    window* calculating = &windows[0];
    window* other = &windows[1];
    bool any_failed = false;
    fill(*calculating);
    pool.start(*calculating);
    for (;;) {
        fill(*other);
        pool.wait();
        const bool next = other->block.records() != 0;
        if (next) pool.start(*other);
        if (!write(*calculating)) {
            if (next) pool.wait();
            message = "cannot write the output";
            return batch_unreadable;
        }
        for (const char f : calculating->failed) any_failed = any_failed || f != 0;
        if (progress) progress(calculating->first_row + calculating->block.records() - 1,
                               reader.bytes_read());
        if (!next) break;
        std::swap(calculating, other);
    }
    if (broken) return batch_unreadable;
    return any_failed ? batch_some_failed : batch_all_calculated;
}

bool batch_row_request(const std::vector<std::string>& names,
                       const std::vector<std::string>& cells, calc_request& request,
                       std::string& message) {
    if (cells.size() > names.size()) {
        message = "a row has " + std::to_string(cells.size()) + " cells for " +
                  std::to_string(names.size()) + " names";
        return false;
    }
    auto record = [](const std::vector<std::string>& texts) {
        csv_block block;
        block.record_first.push_back(0);
        for (const std::string& text : texts) {
            block.text += text;
            block.field_end.push_back(static_cast<std::uint32_t>(block.text.size()));
        }
        return block;
    };
    std::vector<const batch_column*> layout;
    if (!read_header(record(names), layout, message)) return false;
    request = row_request(record(cells), 0, layout);
    return true;
}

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

}  // namespace

int run_batch(const std::string& input, const std::string& output, unsigned jobs) {
    if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());

    const bool from_stdin = input == "-";
    const int in_fd = from_stdin ? STDIN_FILENO : ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (in_fd < 0) return fail("cannot read " + input + ": " + std::strerror(errno));
    struct stat in_stat {};
    const std::uint64_t in_size =
        ::fstat(in_fd, &in_stat) == 0 && S_ISREG(in_stat.st_mode) ? in_stat.st_size : 0;
    int read_errno = 0;
    const byte_source source = [&](char* buffer, std::size_t size) -> std::ptrdiff_t {
        for (;;) {
            const ssize_t got = ::read(in_fd, buffer, size);
            if (got >= 0) return got;
            if (errno != EINTR) {
                read_errno = errno;
                return -1;
            }
        }
    };

    // The output: standard output; a temporary file beside OUTPUT renamed at the end (beside
    // the file a symbolic link names, so that the link stays); or, when OUTPUT is no
    // regular file (a device, a pipe), OUTPUT itself.
    std::string temporary, target = output;
    std::FILE* out = stdout;
    if (!output.empty()) {
        struct stat out_stat {};
        const bool exists = ::stat(output.c_str(), &out_stat) == 0;
        int fd;
        if (exists && !S_ISREG(out_stat.st_mode)) {
            fd = ::open(output.c_str(), O_WRONLY | O_CLOEXEC);
        } else {
            std::error_code ignored;
            if (exists) target = std::filesystem::canonical(output, ignored).string();
            if (target.empty()) target = output;
            temporary = target + ".tmp.XXXXXX";
            fd = ::mkstemp(temporary.data());
            if (fd >= 0) {
                const mode_t mask = ::umask(0);
                ::umask(mask);
                ::fchmod(fd, exists ? out_stat.st_mode & 07777 : 0666 & ~mask);
            }
        }
        if (fd < 0) {
            if (!from_stdin) ::close(in_fd);
            return fail("cannot write " + output + ": " + std::strerror(errno));
        }
        out = ::fdopen(fd, "wb");
    }
    // Whole windows of lines go out in a few large writes (the buffer outlives the stream).
    static char out_buffer[1 << 20];
    std::setvbuf(out, out_buffer, _IOFBF, sizeof out_buffer);
    int write_errno = 0;
    const byte_sink sink = [&](const char* data, std::size_t size) {
        if (std::fwrite(data, 1, size, out) == size) return true;
        write_errno = errno;
        return false;
    };

    std::string message;
    int status;
    {
        progress_bar bar(output.empty(), in_size);
        status = run_batch_stream(source, sink, jobs, message, batch_window{},
                                  [&](std::uint64_t rows, std::uint64_t bytes) {
                                      bar.update(rows, bytes);
                                  });
    }
    if (!from_stdin) ::close(in_fd);
    if (status != batch_unreadable && (std::fflush(out) != 0 || std::ferror(out))) {
        write_errno = errno;
        status = batch_unreadable;
        message = "cannot write the output";
    }
    if (message == "cannot read the input" && !from_stdin) message = "cannot read " + input;
    if (read_errno != 0) message += ": " + std::string(std::strerror(read_errno));
    else if (write_errno != 0) message += ": " + std::string(std::strerror(write_errno));
    if (message.rfind("cannot write the output", 0) == 0 && !output.empty())
        message.replace(0, 23, "cannot write " + output);

    if (!output.empty()) {
        const bool closed = std::fclose(out) == 0;
        if (status != batch_unreadable && !closed) {
            status = batch_unreadable;
            message = "cannot write " + output;
        }
        if (!temporary.empty()) {
            if (status != batch_unreadable &&
                std::rename(temporary.c_str(), target.c_str()) != 0) {
                status = batch_unreadable;
                message = "cannot write " + output + ": " + std::strerror(errno);
            }
            if (status == batch_unreadable) std::remove(temporary.c_str());
        }
    }
    if (status == batch_unreadable) fail(message);
    return status;
}
