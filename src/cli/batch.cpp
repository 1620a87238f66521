// The batch engine of calvorin-cli: columns, one row through run_request, workers, windows.
#include "cli/batch.h"

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <vector>

#include "calvorin.h"
#include "cli/inputs.h"
#include "cli/json_output.h"
#include "cli/messages.h"
#include "cli/results.h"

namespace {

using column_layout = std::vector<const input_column*>;

// The header's columns, or false with the reason.
bool read_header(const csv_block& block, column_layout& layout, std::string& message) {
    layout.clear();
    for (std::size_t i = 0; i < block.field_count(0); ++i) {
        const std::string_view name = block.field(0, i);
        const input_column* column = input_by_column(name);
        if (!column) {
            message = "unknown column '" + shown(name) + "' in the header";
            return false;
        }
        if (std::find(layout.begin(), layout.end(), column) != layout.end()) {
            message = "column '" + std::string(column->column) + "' appears twice in the header";
            return false;
        }
        layout.push_back(column);
    }
    return true;
}

// The security texts a worker has met, with their numbers: a file names a few securities
// over and over, and matching a name against the catalogue costs more than the rest of
// reading a row. Each worker owns one.
class security_names {
public:
    // The security text as run_request is given it: for a known security its number.
    std::string lookup(std::string_view text) {
        const auto it = std::find_if(seen_.begin(), seen_.end(),
                                     [&](const auto& entry) { return entry.first == text; });
        int number;
        if (it != seen_.end()) {
            number = it->second;
        } else {
            number = find_security(std::string(text));
            if (number < 0) return std::string(text);
            if (seen_.size() < 64) seen_.emplace_back(text, number);
        }
        return std::to_string(number);
    }

private:
    std::vector<std::pair<std::string, int>> seen_;
};

// An empty cell is an option not given: an empty field, the preselected choice, no steps.
calc_request row_request(const csv_block& block, std::size_t record, const column_layout& layout,
                         security_names& names) {
    calc_request request;
    const std::size_t count = block.field_count(record);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view cell = block.field(record, i);
        if (cell.empty()) continue;
        const input_column& column = *layout[i];
        switch (column.kind) {
        case input_kind::security: request.security = names.lookup(cell); break;
        case input_kind::field: request.fields[column.option] = cell; break;
        case input_kind::choice: request.choices[column.option] = cell; break;
        case input_kind::steps:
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

void append_number(std::string& out, std::uint64_t value) {
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Rows are handed to the workers in runs of this many, each run's lines in one string.
constexpr std::size_t run_rows = 32;

// A window of rows: read by the reading thread, calculated by the workers, written in order.
struct window {
    csv_block block;
    std::uint64_t first_row = 0;
    std::vector<std::string> lines;        // one per run
    std::vector<std::uint32_t> failed;     // rows that did not calculate, one count per run
    std::size_t runs() const { return (block.records() + run_rows - 1) / run_rows; }
};

// A worker's stack: a row needs a few kilobytes (its calculation state is two), and many
// workers under a small address-space limit must not exhaust it with the default 8 MB.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t worker_stack = 0;   // the sanitizer's own default
#else
constexpr std::size_t worker_stack = 2 << 20;
#endif

// Worker threads calculating the runs of one window at a time. Threads that cannot be
// started are done without; with none at all, the calling thread calculates each window.
class worker_pool {
public:
    worker_pool(unsigned jobs, const column_layout& layout, bool convention_column)
        : layout_(layout), convention_column_(convention_column) {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        if constexpr (worker_stack != 0) {
            // Under a limit on the address space, the stacks take at most a quarter of it.
            struct rlimit space {};
            if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY)
                jobs = static_cast<unsigned>(
                    std::min<rlim_t>(jobs, space.rlim_cur / 4 / worker_stack));
            pthread_attr_setstacksize(&attributes, worker_stack);
        }
        threads_.reserve(jobs);
        for (unsigned i = 0; i < jobs; ++i) {
            pthread_t thread;
            if (pthread_create(&thread, &attributes, &worker_pool::start_work, this) != 0) break;
            threads_.push_back(thread);
        }
        pthread_attr_destroy(&attributes);
    }
    ~worker_pool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (const pthread_t thread : threads_) pthread_join(thread, nullptr);
    }

    unsigned threads() const { return static_cast<unsigned>(threads_.size()); }
    bool out_of_memory() const { return out_of_memory_; }

    void start(window& w) {
        w.lines.resize(w.runs());
        w.failed.assign(w.runs(), 0);
        std::lock_guard lock(mutex_);
        current_ = &w;
        next_run_ = 0;
        if (threads_.empty()) return;   // wait() calculates it
        busy_ = static_cast<unsigned>(threads_.size());
        ++generation_;
        wake_.notify_all();
    }
    void wait() {
        if (threads_.empty()) {
            if (current_) calculate(*current_, own_names_);
            current_ = nullptr;
            return;
        }
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return busy_ == 0; });
    }

private:
    static void* start_work(void* pool) {
        static_cast<worker_pool*>(pool)->work();
        return nullptr;
    }
    void work() {
        security_names names;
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
            calculate(*w, names);
            std::lock_guard lock(mutex_);
            if (--busy_ == 0) done_.notify_one();
        }
    }

    void calculate(window& w, security_names& names) {
        try {
            for (std::size_t run; (run = next_run_.fetch_add(1)) < w.runs();) {
                std::string& out = w.lines[run];
                out.clear();
                const std::size_t last = std::min(w.block.records(), (run + 1) * run_rows);
                for (std::size_t r = run * run_rows; r < last; ++r)
                    if (!append_result_line(out, w.first_row + r,
                                            row_request(w.block, r, layout_, names),
                                            convention_column_))
                        ++w.failed[run];
            }
        } catch (const std::bad_alloc&) {
            out_of_memory_ = true;
        }
    }

    const column_layout& layout_;
    const bool convention_column_;
    std::vector<pthread_t> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    window* current_ = nullptr;
    unsigned generation_ = 0, busy_ = 0;
    bool stopping_ = false;
    std::atomic<bool> out_of_memory_{false};
    std::atomic<std::size_t> next_run_{0};
    security_names own_names_;
};

batch_outcome stopped(batch_outcome outcome, batch_stop stop, std::string message = {}) {
    outcome.status = batch_unreadable;
    outcome.stop = stop;
    outcome.message = std::move(message);
    return outcome;
}

batch_outcome run_windows(csv_reader& reader, const byte_sink& out,
                          const batch_options& options) {
    batch_outcome outcome;
    column_layout layout;
    {
        csv_block header;
        switch (reader.read_record(header, input_count)) {
        case csv_read::end: return stopped(outcome, batch_stop::no_header, "the input has no header");
        case csv_read::failed: return stopped(outcome, batch_stop::read_failed);
        case csv_read::open_quote:
            return stopped(outcome, batch_stop::open_quote,
                           "header, column " + std::to_string(reader.open_quote_field() + 1) +
                               ": a quoted cell runs on without its closing quote");
        case csv_read::record:
        case csv_read::too_many_fields: break;   // more than every column: one is wrong
        }
        std::string message;
        if (!read_header(header, layout, message))
            return stopped(outcome, batch_stop::bad_header, message);
    }
    // With a `convention` column in the input, the output names each row's convention after
    // `security`; without one it is as it always was.
    const bool convention_column =
        std::find(layout.begin(), layout.end(), input_by_column("convention")) != layout.end();
    const std::string header_line = batch_result_header(convention_column);
    if (!out(header_line.data(), header_line.size()))
        return stopped(outcome, batch_stop::write_failed);

    // Reads the next window; reading ends at the end of the input, or where the file
    // stops the batch (`stop`).
    std::uint64_t next_row = 1;
    bool ended = false;
    batch_stop stop = batch_stop::none;
    std::string message;
    auto fill = [&](window& w) {
        w.block.clear();
        w.first_row = next_row;
        while (!ended && w.block.records() < options.window.rows &&
               w.block.text.size() < options.window.bytes) {
            const csv_read read = reader.read_record(w.block, layout.size());
            if (read == csv_read::record) {
                ++next_row;
                continue;
            }
            ended = true;
            switch (read) {
            case csv_read::failed: stop = batch_stop::read_failed; break;
            case csv_read::too_many_fields:
                w.block.drop_last();
                stop = batch_stop::too_many_fields;
                message = "row " + std::to_string(next_row) + " has " +
                          std::to_string(reader.field_count()) + " fields, the header names " +
                          std::to_string(layout.size());
                break;
            case csv_read::open_quote: {
                const std::size_t field = reader.open_quote_field();
                stop = batch_stop::open_quote;
                message = "row " + std::to_string(next_row) + ", column " +
                          std::to_string(field + 1);
                if (field < layout.size()) message += std::string(" (") + layout[field]->column + ')';
                message += ": a quoted cell runs on without its closing quote";
                break;
            }
            default: break;
            }
        }
    };
    auto write = [&](const window& w) {
        for (const std::string& lines : w.lines)
            if (!out(lines.data(), lines.size())) return false;
        return true;
    };

    // One window calculates while the next is read and the previous written. No more
    // workers start than the first window has runs for: a short file needs few.
    window windows[2];
    window* calculating = &windows[0];
    window* other = &windows[1];
    fill(*calculating);
    const unsigned wanted = static_cast<unsigned>(
        std::min<std::size_t>(std::max(options.jobs, 1u), std::max<std::size_t>(calculating->runs(), 1)));
    worker_pool pool(wanted, layout, convention_column);
    outcome.threads = pool.threads();
    pool.start(*calculating);
    for (;;) {
        if (pool.threads() != 0) fill(*other);
        pool.wait();
        if (pool.threads() == 0) fill(*other);
        if (pool.out_of_memory())
            return stopped(outcome, batch_stop::no_memory, "out of memory (fewer --jobs need less)");
        const bool next = other->block.records() != 0;
        if (next) pool.start(*other);
        if (!write(*calculating)) {
            if (next) pool.wait();
            return stopped(outcome, batch_stop::write_failed);
        }
        outcome.rows += calculating->block.records();
        for (const std::uint32_t f : calculating->failed) outcome.failed += f;
        if (options.progress) options.progress(outcome.rows, reader.bytes_read());
        if (!next) break;
        std::swap(calculating, other);
    }
    if (stop != batch_stop::none) return stopped(outcome, stop, message);
    outcome.status = outcome.failed != 0 ? batch_some_failed : batch_all_calculated;
    return outcome;
}

}  // namespace

std::string batch_result_header(bool convention_column) {
    std::string line = convention_column ? "row,security,convention,formula" : "row,security,formula";
    for (const result_figure& figure : result_figures) line += std::string(",") + figure.name;
    return line + ",error\n";
}

bool append_result_line(std::string& out, std::uint64_t row, const calc_request& request,
                        bool convention_column) {
    calc_state s;
    calc_outcome outcome;
    try {
        outcome = run_request(request, s);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {   // the engine's own failures end in run_request
        outcome.kind = outcome_kind::fatal;
        outcome.message = e.what();
    }
    append_number(out, row);
    out.push_back(',');
    append_csv_field(out, s.security_name[0] ? std::string_view(s.security_name)
                                             : std::string_view(request.security));
    if (convention_column) {
        out.push_back(',');
        if (outcome.kind == outcome_kind::ok) out.append(convention_name(s.convention));
    }
    if (outcome.kind != outcome_kind::ok) {
        // No formula and no figures.
        out.append(1 + result_figures.size(), ',');
        out.push_back(',');
        append_csv_field(out, row_error(outcome));
        out.push_back('\n');
        return false;
    }
    out.push_back(',');
    append_number(out, static_cast<std::uint64_t>(s.formula));
    for (const result_figure& figure : result_figures) {
        out.push_back(',');
        if (figure.applies(s)) append_csv_number(out, figure.value(s));
    }
    out.append(",\n");
    return true;
}

batch_outcome calculate_batch(const byte_source& in, const byte_sink& out,
                              const batch_options& options) {
    try {
        csv_reader reader(in, batch_field_limit);
        return run_windows(reader, out, options);
    } catch (const std::bad_alloc&) {
        return stopped({}, batch_stop::no_memory, "out of memory (fewer --jobs need less)");
    }
}

int run_batch_stream(const byte_source& in, const byte_sink& out, unsigned jobs,
                     std::string& message, const batch_window& window,
                     const batch_progress& progress) {
    const batch_outcome outcome = calculate_batch(in, out, {jobs, window, progress});
    switch (outcome.stop) {
    case batch_stop::read_failed: message = "cannot read the input"; break;
    case batch_stop::write_failed: message = "cannot write the output"; break;
    default: message = outcome.message; break;
    }
    return outcome.status;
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
    column_layout layout;
    if (!read_header(record(names), layout, message)) return false;
    security_names known;
    request = row_request(record(cells), 0, layout, known);
    return true;
}
