// A frame's cells as the field texts the batch reads.
#include "python/frame_cells.h"

#include <charconv>
#include <cstring>
#include <new>
#include <system_error>

#include "batch/batch.h"
#include "python/field_text.h"

namespace {

// A day count since 1970-01-01 as MM/DD/YYYY (the civil calendar extended both ways).
void append_day(std::string& out, std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2);
    if (year < 0 || year > 9999) {
        out += std::to_string(month < 10 ? 0 : 1) + std::to_string(month % 10) + '/' +
               std::to_string(day / 10) + std::to_string(day % 10) + '/' + std::to_string(year);
        return;
    }
    const char text[10] = {char('0' + month / 10), char('0' + month % 10), '/',
                           char('0' + day / 10),   char('0' + day % 10),   '/',
                           char('0' + year / 1000), char('0' + year / 100 % 10),
                           char('0' + year / 10 % 10), char('0' + year % 10)};
    out.append(text, sizeof text);
}

// Appends the field text of a cell: what the batch would read in its line. `limit` is
// field_text_limit().
void append_cell(std::string& out, const frame_column& column, std::size_t row, std::size_t limit,
                 day_memo& memo) {
    const char* at = column.data + static_cast<std::ptrdiff_t>(row) * column.stride;
    switch (column.type) {
    case frame_column::kind::numbers: {
        double value;
        std::memcpy(&value, at, sizeof value);
        if (!append_short_number_text(out, value, column.shift, limit))
            out += number_text(value, column.shift, limit);
        return;
    }
    case frame_column::kind::integers: {
        std::int64_t value;
        std::memcpy(&value, at, sizeof value);
        if (column.shift != 0) {
            out += number_text(static_cast<double>(value), column.shift, limit);
            return;
        }
        char text[24];
        out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
        return;
    }
    case frame_column::kind::booleans: out.push_back(*at != 0 ? '1' : '0'); return;
    case frame_column::kind::days: {
        std::int64_t value;
        std::memcpy(&value, at, sizeof value);
        if (value == std::numeric_limits<std::int64_t>::min()) return;   // NaT
        if (value != memo.day) {
            memo.text.clear();
            append_day(memo.text, value);
            memo.day = value;
        }
        out += memo.text;
        return;
    }
    case frame_column::kind::texts:
        // As the batch's reader keeps a field: its first bytes, the rest dropped.
        out += column.texts[row].substr(0, batch_field_limit);
        return;
    }
}

}  // namespace

void write_cells(const std::vector<frame_column>& columns, std::size_t first, std::size_t last,
                 cell_writer& writer) {
    csv_block& block = writer.block;
    block.clear();
    writer.days.resize(columns.size());
    const std::size_t limit = field_text_limit();
    for (std::size_t r = first; r < last; ++r) {
        block.record_first.push_back(static_cast<std::uint32_t>(block.field_end.size()));
        for (std::size_t c = 0; c < columns.size(); ++c) {
            append_cell(block.text, columns[c], r, limit, writer.days[c]);
            block.field_end.push_back(static_cast<std::uint32_t>(block.text.size()));
        }
    }
}

cell_pipeline::cell_pipeline(const std::vector<frame_column>& columns, std::size_t rows,
                             std::size_t run_rows, const std::vector<double*>& figures)
    : columns_(columns), figures_(figures), rows_(rows), run_rows_(run_rows),
      runs_((rows + run_rows - 1) / run_rows) {}

void cell_pipeline::touch_figures(std::size_t first, std::size_t last) const {
    // One write a page is enough, on the pages the run begins: the worker writes every slot
    // after it. A run's first slot lies on a page an earlier run began, unless it is the
    // first run's; a line written here is one the worker must fetch from this core.
    constexpr std::uintptr_t page = 4096;
    for (double* figure : figures_) {
        if (first == 0) figure[0] = 0.0;
        auto at = (reinterpret_cast<std::uintptr_t>(figure + first) + page - 1) & ~(page - 1);
        for (; at < reinterpret_cast<std::uintptr_t>(figure + last); at += page)
            *reinterpret_cast<double*>(at) = 0.0;
    }
}

cell_pipeline::~cell_pipeline() {
    stop();
    if (thread_.joinable()) thread_.join();
}

bool cell_pipeline::start() {
    try {
        thread_ = std::thread([this] { write_all(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void cell_pipeline::write_all() {
    for (std::size_t run = 0; run < runs_; ++run) {
        {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [&] { return stopping_ || run - released_runs_ < slots; });
            if (stopping_) return;
        }
        try {
            const std::size_t first = run * run_rows_, last = std::min(rows_, first + run_rows_);
            cell_writer& writer = writers_[run % slots];
            write_cells(columns_, first, last, writer);
            touch_figures(first, last);
        } catch (const std::bad_alloc&) {
            std::lock_guard lock(mutex_);
            out_of_memory_ = true;
            written_.notify_all();
            return;
        }
        std::lock_guard lock(mutex_);
        written_runs_ = run + 1;
        written_.notify_one();
    }
}

const cell_writer* cell_pipeline::take(std::size_t run) {
    std::unique_lock lock(mutex_);
    written_.wait(lock, [&] { return stopping_ || out_of_memory_ || written_runs_ > run; });
    if (written_runs_ > run) return &writers_[run % slots];
    if (out_of_memory_) throw std::bad_alloc();
    return nullptr;
}

void cell_pipeline::release() {
    std::lock_guard lock(mutex_);
    ++released_runs_;
    // The writer waits only on a full ring: wake it when half of it is free again.
    if (written_runs_ - released_runs_ == slots / 2) released_.notify_one();
}

void cell_pipeline::stop() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    written_.notify_all();
    released_.notify_all();
}
