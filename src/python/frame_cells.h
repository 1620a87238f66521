// A frame's cells as the field texts the batch reads, a run of rows at a time; with one
// worker, written ahead of it by a thread of their own (as the batch reads its file beside
// its workers).
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_columns.h"
#include "batch/csv.h"
#include "batch/request.h"
#include "python/frame_rows.h"

// The last date written for a column: a column of dates repeats a few days over and over
// (a settlement date, the coupon dates of a series).
struct day_memo {
    std::int64_t day = std::numeric_limits<std::int64_t>::min();
    std::string text;
};

// What writes the cells of runs: the block and a memo for each column.
struct cell_writer {
    csv_block block;
    std::vector<day_memo> days;   // by column
};

// Writes the rows [first, last) of `columns` into `writer.block` (cleared first), each cell
// the text the batch would read for it in its line.
void write_cells(const std::vector<frame_column>& columns, std::size_t first, std::size_t last,
                 cell_writer& writer);

// The runs of a frame written in order by a thread of their own, a few ahead of the one
// worker that takes them in order. (The worker reads each row's request from the block
// itself: a request written on this thread's core costs the worker more to fetch than to
// read again.) The thread also
// touches the memory of each run's rows in `figures` first, so that the worker does not wait
// on the system to map fresh pages.
class cell_pipeline {
public:
    cell_pipeline(const std::vector<frame_column>& columns, std::size_t rows, std::size_t run_rows,
                  const std::vector<double*>& figures);
    ~cell_pipeline();   // stops the thread and waits for it
    cell_pipeline(const cell_pipeline&) = delete;
    cell_pipeline& operator=(const cell_pipeline&) = delete;

    // Starts the writing thread; false where none can be started.
    bool start();
    // The cells of `run` once written; null once stopped. Throws
    // std::bad_alloc where the writing ran out of memory.
    const cell_writer* take(std::size_t run);
    // The block taken last may be written over.
    void release();
    void stop();

private:
    void write_all();

    // The runs written ahead at most. A writer that has filled them all sleeps until half
    // are taken, so that it is woken once for many runs, not once for each.
    static constexpr std::size_t slots = 16;
    void touch_figures(std::size_t first, std::size_t last) const;

    const std::vector<frame_column>& columns_;
    const std::vector<double*>& figures_;
    const std::size_t rows_, run_rows_, runs_;
    cell_writer writers_[slots];
    std::mutex mutex_;
    std::condition_variable written_, released_;
    std::size_t written_runs_ = 0, released_runs_ = 0;
    bool stopping_ = false, out_of_memory_ = false;
    std::thread thread_;
};
