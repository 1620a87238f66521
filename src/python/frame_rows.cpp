// A frame's columns through the batch engine's rows, its results written into arrays.
#include "python/frame_rows.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "batch/batch.h"
#include "batch/batch_columns.h"
#include "batch/batch_lines.h"
#include "batch/batch_positions.h"
#include "batch/batch_workers.h"
#include "batch/call_output.h"
#include "batch/spread_output.h"
#include "batch/results.h"
#include "input/date_entry.h"
#include "python/field_text.h"

using namespace batch_detail;

namespace {

// Rows a worker takes at a time: few enough that the threads share the rows evenly, enough
// that the figures of two workers' runs seldom meet in one cache line.
constexpr std::size_t frame_run_rows = 64;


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

// The last date a worker wrote for each column: a column of dates repeats a few days over
// and over (a settlement date, the coupon dates of a series).
struct day_memo {
    std::int64_t day = std::numeric_limits<std::int64_t>::min();
    std::string text;
};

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

// Where each result goes.
struct result_places {
    std::vector<output_column> outputs;
    std::size_t security = 0, convention = 0, worst_date = 0, error = 0, warning = 0;   // texts
    std::size_t text_count = 0;
    std::size_t figure_count = 0;   // the formula, the figures, the positions, the calls' figures
};

result_places places_for(const column_layout& layout) {
    result_places p;
    auto text = [&](const std::string& name, result_kind kind) {
        p.outputs.push_back({name, kind, p.text_count});
        return p.text_count++;
    };
    auto figure = [&](const std::string& name, result_kind kind = result_kind::figure) {
        p.outputs.push_back({name, kind, p.figure_count++});
    };
    p.security = text("security", result_kind::text);
    if (layout.convention) p.convention = text("convention", result_kind::mixed);
    figure("formula", result_kind::whole);
    for (const result_figure& f : result_figures) figure(f.name);
    if (layout.positions)
        for (const char* name : position_names) figure(name);
    if (layout.calls) {
        figure(call_column_names[0]);   // ORDER CALL COLUMN
        figure(call_column_names[1]);
        p.worst_date = text(call_column_names[2], result_kind::mixed);
        figure(call_column_names[3]);
    }
    if (layout.curve != nullptr)
        for (const std::string& name : spread_column_names(*layout.curve, layout.calls)) figure(name);
    p.error = text("error", result_kind::text);
    if (layout.warning) p.warning = text("warning", result_kind::text);
    return p;
}

bool read_layout(const std::vector<std::string>& names, const curve_source* curve,
                 column_layout& layout, std::string& message) {
    csv_block header;
    header.record_first.push_back(0);
    for (const std::string& name : names) {
        header.text += name;
        header.field_end.push_back(static_cast<std::uint32_t>(header.text.size()));
    }
    if (!read_header(header, layout, message, false)) return false;
    layout.curve = curve;
    return true;
}

// What a worker keeps from run to run.
struct frame_worker {
    security_names names;
    row_request request;
    request_workspace space;
    calc_state state;
    csv_block block;
    std::vector<day_memo> days;   // by column
};

class frame_job {
public:
    frame_job(const column_layout& layout, const result_places& places,
              const std::vector<frame_column>& columns, std::size_t rows,
              const std::vector<double*>& figures, frame_outcome& outcome)
        : layout_(layout), places_(places), columns_(columns), rows_(rows), figures_(figures),
          outcome_(outcome), runs_((rows + frame_run_rows - 1) / frame_run_rows) {
        outcome_.runs.resize(runs_);
    }

    // Takes runs until none is left or the job is stopped; `check` between runs.
    void work(const std::function<void()>& check = {}) {
        try {
            const auto worker = std::make_unique<frame_worker>();
            for (std::size_t run; !stop_ && (run = next_run_.fetch_add(1)) < runs_;) {
                calculate(run, *worker);
                if (check) check();
            }
        } catch (const std::bad_alloc&) {
            out_of_memory_ = true;
            stop_ = true;
        }
    }
    void stop() { stop_ = true; }
    bool out_of_memory() const { return out_of_memory_; }

private:
    void calculate(std::size_t run, frame_worker& worker) {
        const std::size_t first = run * frame_run_rows;
        const std::size_t last = std::min(rows_, first + frame_run_rows);
        csv_block& block = worker.block;
        block.clear();
        worker.days.resize(columns_.size());
        const std::size_t limit = field_text_limit();
        for (std::size_t r = first; r < last; ++r) {
            block.record_first.push_back(static_cast<std::uint32_t>(block.field_end.size()));
            for (std::size_t c = 0; c < columns_.size(); ++c) {
                append_cell(block.text, columns_[c], r, limit, worker.days[c]);
                block.field_end.push_back(static_cast<std::uint32_t>(block.text.size()));
            }
        }
        run_texts texts;   // written here, moved to the run's place once
        for (std::size_t r = first; r < last; ++r) {
            row_request& request = worker.request;
            fill_request(block, r - first, layout_, worker.names, request);
            calc_state& s = worker.state;
            s = calc_state{};
            calc_outcome outcome = run_row(s, request, worker.space);
            write(r, outcome, s, request, texts);
            if (!outcome.warning.empty() && texts.warned++ == 0) {
                texts.first_warned = r;
                texts.first_warning = std::move(outcome.warning);
            }
        }
        outcome_.runs[run] = std::move(texts);
    }

    void text(run_texts& texts, std::size_t row, std::size_t slot, std::string_view value) {
        if (value.empty()) return;
        const auto begin = static_cast<std::uint32_t>(texts.buffer.size());
        texts.buffer += value;
        texts.cells.push_back({static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(slot),
                               begin, static_cast<std::uint32_t>(texts.buffer.size())});
    }

    // The row's cells, as its CSV line writes them.
    void write(std::size_t row, calc_outcome& outcome, const calc_state& s,
               const row_request& request, run_texts& texts) {
        constexpr double none = std::numeric_limits<double>::quiet_NaN();
        const double face = row_face(outcome, request.face);
        const bool ok = outcome.kind == outcome_kind::ok;
        // A callable bond's position is that of the bond priced to worst.
        const calc_state& priced = ok && outcome.calls ? outcome.calls->worst_state : s;
        text(texts, row, places_.security,
             s.security_name[0] ? std::string_view(s.security_name) : request.security);
        if (layout_.convention && ok) text(texts, row, places_.convention, convention_name(s.convention));
        std::size_t k = 0;
        auto figure = [&](double value) {
            figures_[k++][row] = ok && std::isfinite(value) ? value : none;
        };
        figure(static_cast<double>(s.formula));
        for (const result_figure& f : result_figures) figure(ok && f.applies(s) ? f.value(s) : none);
        if (layout_.positions) {
            position p{};
            if (ok) p = position_of(priced, face);
            const double values[] = {p.market_value,    p.accrued_amount,  p.dirty_value,
                                     p.dv01,            p.duration_weight, p.macaulay_weight,
                                     p.bond_equivalent_yield};   // ORDER POSITION
            for (const double v : values) figure(v);
        }
        if (layout_.calls) {
            const redemption_analysis* a = ok ? outcome.calls.get() : nullptr;
            if (a != nullptr) {
                const redemption_candidate& worst = a->worst_candidate();
                figure(a->price_to_worst());
                figure(a->yield_to_worst());
                text(texts, row, places_.worst_date, date_text(worst.date, false));
                figure(worst.redemption);
            } else {
                figure(none);
                figure(none);
                figure(none);
            }
        }
        if (layout_.curve != nullptr) {
            // As the batch's spread columns: g_spread, g_spread_to_worst (with calls),
            // z_spread, curve_duration, the key rates. ORDER SPREAD COLUMN
            const spread_figures* f = ok ? outcome.spreads.get() : nullptr;
            const std::size_t count = spread_column_names(*layout_.curve, layout_.calls).size();
            if (f == nullptr) {
                for (std::size_t i = 0; i < count; ++i) figure(none);
            } else {
                figure(f->g_spread);
                if (layout_.calls) figure(f->to_worst ? f->g_spread_to_worst : none);
                figure(f->z_spread);
                figure(f->curve_duration);
                for (const double v : f->key_rates) figure(v);
            }
        }
        if (!ok) text(texts, row, places_.error, row_error(outcome));
        if (layout_.warning) text(texts, row, places_.warning, outcome.warning);
    }

    const column_layout& layout_;
    const result_places& places_;
    const std::vector<frame_column>& columns_;
    const std::size_t rows_;
    const std::vector<double*>& figures_;
    frame_outcome& outcome_;
    const std::size_t runs_;
    std::atomic<std::size_t> next_run_{0};
    std::atomic<bool> stop_{false}, out_of_memory_{false};
};

}  // namespace

bool frame_result_columns(const std::vector<std::string>& names, const curve_source* curve,
                          std::vector<output_column>& outputs, std::string& message) {
    column_layout layout;
    if (!read_layout(names, curve, layout, message)) return false;
    outputs = places_for(layout).outputs;
    return true;
}

frame_outcome run_frame(const std::vector<std::string>& names,
                        const std::vector<frame_column>& columns, std::size_t rows,
                        unsigned jobs, const std::vector<double*>& figures,
                        const curve_source* curve, const std::function<bool()>& interrupted) {
    column_layout layout;
    std::string message;
    if (!read_layout(names, curve, layout, message)) throw std::invalid_argument(message);
    const result_places places = places_for(layout);
    if (figures.size() != places.figure_count || columns.size() != names.size())
        throw std::invalid_argument("one array for each figure and one column for each name");

    frame_outcome outcome;
    frame_job job(layout, places, columns, rows, figures, outcome);
    const std::size_t runs = outcome.runs.size();
    jobs = static_cast<unsigned>(std::clamp<std::size_t>(runs, 1, std::max(jobs, 1u)));

    std::mutex mutex;
    std::condition_variable finished;
    unsigned running = 0;
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < jobs && runs != 0; ++i) {
        try {
            {
                std::lock_guard lock(mutex);
                ++running;
            }
            threads.emplace_back([&] {
                job.work();
                std::lock_guard lock(mutex);
                if (--running == 0) finished.notify_all();
            });
        } catch (const std::system_error&) {
            std::lock_guard lock(mutex);
            --running;
            break;
        }
    }
    const auto tick = std::chrono::milliseconds(100);
    if (threads.empty()) {
        // No thread at all: the calling thread calculates, asking between runs.
        auto next = std::chrono::steady_clock::now() + tick;
        job.work([&] {
            if (std::chrono::steady_clock::now() < next) return;
            next = std::chrono::steady_clock::now() + tick;
            if (interrupted()) {
                outcome.interrupted = true;
                job.stop();
            }
        });
    } else {
        std::unique_lock lock(mutex);
        while (!finished.wait_for(lock, tick, [&] { return running == 0; })) {
            lock.unlock();
            if (!outcome.interrupted && interrupted()) {
                outcome.interrupted = true;
                job.stop();
            }
            lock.lock();
        }
    }
    for (std::thread& t : threads) t.join();
    if (job.out_of_memory()) throw std::bad_alloc();
    for (const run_texts& run : outcome.runs) {
        if (run.warned != 0 && outcome.warned == 0) {
            outcome.first_warned = run.first_warned;
            outcome.first_warning = run.first_warning;
        }
        outcome.warned += run.warned;
    }
    return outcome;
}
