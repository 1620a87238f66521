// The batch engine: the header, then windows of rows read, calculated and written in turn.
#include "batch/batch.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

#include "batch/batch_columns.h"
#include "batch/batch_lines.h"
#include "batch/batch_positions.h"
#include "batch/batch_workers.h"

namespace {

using namespace batch_detail;

batch_outcome stopped(batch_outcome outcome, batch_stop stop, std::string message = {}) {
    outcome.status = batch_unreadable;
    outcome.stop = stop;
    outcome.message = std::move(message);
    return outcome;
}

// The header read into the layout, with the outputs the options ask for; false, with the
// outcome stopped, where the header stops the batch.
bool read_layout(csv_reader& reader, const batch_options& options, column_layout& layout,
                 batch_outcome& outcome) {
    csv_block header;
    switch (reader.read_record(header, batch_column_limit)) {
    case csv_read::end: outcome = stopped(outcome, batch_stop::no_header, "the input has no header"); return false;
    case csv_read::failed: outcome = stopped(outcome, batch_stop::read_failed); return false;
    case csv_read::open_quote:
        outcome = stopped(outcome, batch_stop::open_quote,
                          "header, column " + std::to_string(reader.open_quote_field() + 1) +
                              ": a quoted cell runs on without its closing quote");
        return false;
    case csv_read::too_many_fields:
        outcome = stopped(outcome, batch_stop::bad_header,
                          "the header has " + std::to_string(reader.field_count()) +
                              " columns; a row holds at most " + std::to_string(batch_column_limit));
        return false;
    case csv_read::record: break;
    }
    std::string message;
    if (!read_header(header, layout, message, options.strict_columns)) {
        outcome = stopped(outcome, batch_stop::bad_header, message);
        return false;
    }
    // With a `convention` column in the input, the output names each row's convention after
    // `security`; the passed-through columns follow `row`, the position figures the
    // calculation's, and `warning` ends a line of an input with a column beyond the classic
    // ones. Without any of them the output is as it always was.
    layout.summary = options.summary;
    layout.totals = options.summary || options.summary_apart;
    layout.positions = layout.positions || layout.totals;
    layout.jsonl = options.format == batch_format::jsonl;
    layout.iso_dates = options.iso_dates;
    layout.holidays = options.holidays;
    layout.curve = options.curve.get();
    return true;
}

bool write_text(const byte_sink& out, const std::string& text) {
    return out(text.data(), text.size());
}

// Reads the input a window at a time. Reading ends at the end of the input, or where the
// file stops the batch (`stop`, with its message).
class window_reader {
public:
    window_reader(csv_reader& reader, const column_layout& layout, const batch_window& limits)
        : reader_(reader), layout_(layout), limits_(limits) {}

    void fill(window& w) {
        w.block.clear();
        w.rows.clear();
        while (!ended_ && w.block.records() < limits_.rows && w.block.text.size() < limits_.bytes) {
            const csv_read read = reader_.read_record(w.block, layout_.size());
            if (read == csv_read::record) {
                // A record spanning lines takes their row numbers: the rows after it keep
                // the numbers of their lines.
                w.rows.push_back(next_row_);
                next_row_ += w.block.record_lines.back();
                continue;
            }
            ended_ = true;
            end_at(read, w);
        }
    }
    batch_stop stop() const { return stop_; }
    const std::string& message() const { return message_; }
    std::uint64_t bytes_read() const { return reader_.bytes_read(); }

private:
    // The stop, if any, of a read that found no record.
    void end_at(csv_read read, window& w) {
        switch (read) {
        case csv_read::failed: stop_ = batch_stop::read_failed; break;
        case csv_read::too_many_fields:
            w.block.drop_last();
            stop_ = batch_stop::too_many_fields;
            message_ = "row " + std::to_string(next_row_) + " has " +
                       std::to_string(reader_.field_count()) + " fields, the header names " +
                       std::to_string(layout_.size());
            break;
        case csv_read::open_quote: {
            const std::size_t field = reader_.open_quote_field();
            stop_ = batch_stop::open_quote;
            message_ = "row " + std::to_string(next_row_) + ", column " + std::to_string(field + 1);
            if (field < layout_.size() && layout_[field] != nullptr)
                message_ += std::string(" (") + layout_[field]->column + ')';
            message_ += ": a quoted cell runs on without its closing quote";
            break;
        }
        default: break;
        }
    }

    csv_reader& reader_;
    const column_layout& layout_;
    const batch_window limits_;
    std::uint64_t next_row_ = 1;
    bool ended_ = false;
    batch_stop stop_ = batch_stop::none;
    std::string message_;
};

bool write_window(const byte_sink& out, const window& w) {
    for (const std::string& lines : w.lines)
        if (!write_text(out, lines)) return false;
    return true;
}

// What the windows written add up to.
struct written {
    portfolio_totals totals;
    std::uint64_t data_lines = 0;   // the file lines the records written span
};

// A window written: its rows, failures and warnings into the outcome, its totals summed.
void account(window& w, batch_outcome& outcome, written& sums) {
    outcome.rows += w.block.records();
    for (const std::uint32_t lines : w.block.record_lines) sums.data_lines += lines;
    for (const std::uint32_t f : w.failed) outcome.failed += f;
    for (std::size_t run = 0; run < w.warned.size(); ++run) {
        if (w.warned[run] != 0 && outcome.warned == 0)
            std::tie(outcome.first_warned, outcome.first_warning) = std::move(w.first_warning[run]);
        outcome.warned += w.warned[run];
    }
    for (const portfolio_totals& run : w.totals) sums.totals.add(run);
}

// The windows in turn, the first already read: one calculates while the next is read and
// the previous written. False, with the outcome stopped, where memory or the output fails.
bool calculate_windows(worker_pool& pool, window_reader& input, window (&windows)[2],
                       const byte_sink& out, const batch_options& options,
                       batch_outcome& outcome, written& sums) {
    window* calculating = &windows[0];
    window* other = &windows[1];
    pool.start(*calculating);
    for (;;) {
        if (pool.threads() != 0) input.fill(*other);
        pool.wait();
        if (pool.threads() == 0) input.fill(*other);
        if (pool.out_of_memory()) {
            outcome = stopped(outcome, batch_stop::no_memory, "out of memory (fewer --jobs need less)");
            return false;
        }
        const bool next = other->block.records() != 0;
        if (next) pool.start(*other);
        if (!write_window(out, *calculating)) {
            if (next) pool.wait();
            outcome = stopped(outcome, batch_stop::write_failed);
            return false;
        }
        account(*calculating, outcome, sums);
        if (options.progress) options.progress(outcome.rows, input.bytes_read());
        if (!next) return true;
        std::swap(calculating, other);
    }
}

// After the last window: the file's stop, else the summary and the status.
batch_outcome finish(batch_outcome outcome, const window_reader& input, const written& sums,
                     const column_layout& layout, const batch_options& options,
                     const byte_sink& out) {
    if (input.stop() != batch_stop::none) return stopped(outcome, input.stop(), input.message());
    if (options.summary && !write_text(out, summary_line(sums.totals, layout, sums.data_lines)))
        return stopped(outcome, batch_stop::write_failed);
    if (options.summary_apart) outcome.summary = summary_file_text(sums.totals, layout);
    outcome.status = outcome.failed != 0 ? batch_some_failed : batch_all_calculated;
    return outcome;
}

batch_outcome run_windows(csv_reader& reader, const byte_sink& out,
                          const batch_options& options) {
    batch_outcome outcome;
    column_layout layout;
    if (!read_layout(reader, options, layout, outcome)) return outcome;
    if (!layout.jsonl && !write_text(out, result_header(layout)))
        return stopped(outcome, batch_stop::write_failed);
    window_reader input(reader, layout, options.window);
    written sums;
    // No more workers start than the first window has runs for: a short file needs few.
    window windows[2];
    input.fill(windows[0]);
    const unsigned wanted = static_cast<unsigned>(std::min<std::size_t>(
        std::max(options.jobs, 1u), std::max<std::size_t>(windows[0].runs(), 1)));
    worker_pool pool(wanted, layout);
    outcome.threads = pool.threads();
    if (!calculate_windows(pool, input, windows, out, options, outcome, sums)) return outcome;
    return finish(std::move(outcome), input, sums, layout, options, out);
}

}  // namespace

std::string warnings_line(std::uint64_t warned, std::uint64_t first_row,
                          const std::string& first_warning) {
    if (warned == 0) return {};
    return std::to_string(warned) + (warned == 1 ? " row has warnings" : " rows have warnings") +
           "; row " + std::to_string(first_row) + ": " + first_warning;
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
    batch_options options;
    options.jobs = jobs;
    options.window = window;
    options.progress = progress;
    const batch_outcome outcome = calculate_batch(in, out, options);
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
    fill_request(record(cells), 0, layout, known, request);
    return true;
}
