// The batch's workers: threads calculating the runs of one window of rows at a time.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <pthread.h>

#include "calvorin.h"
#include "batch/batch_columns.h"
#include "batch/batch_positions.h"
#include "batch/csv.h"
#include "batch/request.h"

namespace batch_detail {

// One row through run_request: a failure of the engine's own becomes the row's outcome;
// running out of memory stops the batch.
template <typename... Space>
calc_outcome run_row(calc_state& s, const auto& request, Space&... space) {
    calc_outcome outcome;
    try {
        outcome = run_request(request, s, space...);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {   // the engine's own failures end in run_request
        outcome.kind = outcome_kind::fatal;
        outcome.message = e.what();
    }
    return outcome;
}

// Rows are handed to the workers in runs of this many, each run's lines in one string.
constexpr std::size_t run_rows = 32;

// A window of rows: read by the reading thread, calculated by the workers, written in order.
struct window {
    csv_block block;
    std::vector<std::uint64_t> rows;       // each record's row number
    std::vector<std::string> lines;        // one per run
    std::vector<std::uint32_t> failed;     // rows that did not calculate, one count per run
    std::vector<portfolio_totals> totals;  // one per run, with a summary
    std::vector<std::uint32_t> warned;     // rows with a warning, one count per run
    // The first row with a warning of each run that has one, and its warning.
    std::vector<std::pair<std::uint64_t, std::string>> first_warning;
    std::size_t runs() const { return (block.records() + run_rows - 1) / run_rows; }
};

// A counter that threads wait on to change: a short spin first, then asleep (a futex where
// the system has them); one that changes it wakes the sleepers alone, with a system call
// only when some thread sleeps.
class wake_counter {
public:
    unsigned load() const { return value_.load(std::memory_order_acquire); }
    // Returns once the counter is no longer `old`.
    void wait_change(unsigned old);
    void store(unsigned value);
    // Adds `delta` and returns the value it had.
    unsigned add(unsigned delta);

private:
    void wake();
    std::atomic<unsigned> value_{0};
    std::atomic<unsigned> sleepers_{0};
};

// Worker threads calculating the runs of one window at a time. Threads that cannot be
// started are done without; with none at all, the calling thread calculates each window.
class worker_pool {
public:
    worker_pool(unsigned jobs, const column_layout& layout);
    ~worker_pool();

    unsigned threads() const { return static_cast<unsigned>(threads_.size()); }
    bool out_of_memory() const { return out_of_memory_; }

    // The workers start on the window's runs; wait() returns when all are done.
    void start(window& w);
    void wait();

private:
    static void* start_work(void* pool) {
        static_cast<worker_pool*>(pool)->work();
        return nullptr;
    }
    void work();

    // What a worker keeps from row to row: its request, forms and calculation state.
    struct row_worker {
        security_names names;
        row_request request;
        request_workspace space;
        calc_state state;
        std::string lines;   // the run being written
    };

    void calculate(window& w, row_worker& worker);

    const column_layout& layout_;
    std::vector<pthread_t> threads_;
    // A window is handed over by a new generation; the workers still on it are busy_. A
    // thread waits on the one counter it needs (a futex where the system has them), and is
    // woken only when it sleeps: no lock that the woken workers would queue on.
    window* current_ = nullptr;
    wake_counter generation_, busy_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> out_of_memory_{false};
    std::atomic<std::size_t> next_run_{0};
    std::unique_ptr<row_worker> own_ = std::make_unique<row_worker>();
};

}  // namespace batch_detail
