// A frame's columns through the batch engine's rows, its results written into arrays.
#include "python/frame_rows.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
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
#include "python/frame_cells.h"

using namespace batch_detail;

namespace {

// Rows a worker takes at a time: few enough that the threads share the rows evenly, enough
// that the figures of two workers' runs seldom meet in one cache line.
constexpr std::size_t frame_run_rows = 64;


// Asks the processor for the memory [begin, begin + size) ahead of its use.
void prefetch(const void* begin, std::size_t size) {
    const char* p = static_cast<const char*>(begin);
    for (std::size_t at = 0; at < size; at += 64) __builtin_prefetch(p + at);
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
    cell_writer cells;   // where the worker writes its runs' cells itself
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

    // Takes runs until none is left or the job is stopped; `check` between runs. With a
    // pipeline, the one worker takes each run's cells from it, in order.
    void work(const std::function<void()>& check = {}, cell_pipeline* cells = nullptr) {
        try {
            const auto worker = std::make_unique<frame_worker>();
            for (std::size_t run; !stop_ && (run = next_run_.fetch_add(1)) < runs_;) {
                const cell_writer* written = &worker->cells;
                if (cells == nullptr)
                    write_cells(columns_, first_row(run), last_row(run), worker->cells);
                else if ((written = cells->take(run)) == nullptr)
                    break;
                calculate(run, *written, *worker);
                if (cells != nullptr) cells->release();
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
    std::size_t first_row(std::size_t run) const { return run * frame_run_rows; }
    std::size_t last_row(std::size_t run) const { return std::min(rows_, first_row(run) + frame_run_rows); }

    // The run's rows from `written`.
    void calculate(std::size_t run, const cell_writer& written, frame_worker& worker) {
        const std::size_t first = first_row(run), last = last_row(run);
        run_texts texts;   // written here, moved to the run's place once
        for (std::size_t r = first; r < last; ++r) {
            // Cells written by a pipeline were written on another core: the next row's are
            // fetched while this row is calculated.
            if (r + 1 < last) prefetch_row(written.block, r + 1 - first);
            fill_request(written.block, r - first, layout_, worker.names, worker.request);
            calc_state& s = worker.state;
            s = calc_state{};
            calc_outcome outcome = run_row(s, worker.request, worker.space);
            write(r, outcome, s, worker.request, texts);
            if (!outcome.warning.empty() && texts.warned++ == 0) {
                texts.first_warned = r;
                texts.first_warning = std::move(outcome.warning);
            }
        }
        outcome_.runs[run] = std::move(texts);
    }

    // The texts of record `k` of `block`.
    static void prefetch_row(const csv_block& block, std::size_t k) {
        const std::uint32_t field = block.record_first[k];
        const std::uint32_t begin = field == 0 ? 0 : block.field_end[field - 1];
        const std::uint32_t end = k + 1 < block.records() ? block.field_end[block.record_first[k + 1] - 1]
                                                          : static_cast<std::uint32_t>(block.text.size());
        prefetch(block.text.data() + begin, end - begin);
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

    // One worker has its runs' cells written ahead of it by a thread of their own, as the
    // batch reads its file beside its workers.
    cell_pipeline pipeline(columns, rows, frame_run_rows, figures);
    cell_pipeline* cells = jobs == 1 && runs > 1 && pipeline.start() ? &pipeline : nullptr;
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
                job.work({}, cells);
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
        job.work(
            [&] {
                if (std::chrono::steady_clock::now() < next) return;
                next = std::chrono::steady_clock::now() + tick;
                if (interrupted()) {
                    outcome.interrupted = true;
                    job.stop();
                }
            },
            cells);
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
    pipeline.stop();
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
