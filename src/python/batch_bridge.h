// Rows of field texts through the batch engine, and its result columns read back.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "batch/curve_source.h"

// One result column. Numbers are read back exactly (the batch writes each as the shortest
// text of its double). A text column keeps every cell's text; another column keeps, beside
// its numbers, the text of any cell that is not a number.
struct result_column {
    std::string name;
    bool text = false;
    std::vector<double> numbers;               // NaN where empty or not a number
    std::vector<std::uint32_t> text_index;     // text columns: 1 + index into `texts`, 0 empty
    std::vector<std::string> texts;            // text columns: the distinct texts
    std::vector<std::pair<std::uint32_t, std::string>> others;   // cells that are no number
};

struct result_table {
    std::vector<result_column> columns;
    std::size_t rows = 0;
};

// Appends the CSV line of row `row` (its cells and a line end) to `out`. Called from the
// runner's threads, several at a time.
using row_writer = std::function<void(std::string& out, std::size_t row)>;

// The rows that have warnings: how many, the first (from 1) and its warning.
struct batch_warnings {
    std::uint64_t rows = 0, first_row = 0;
    std::string first;
};

// Rows run through the batch in pieces, each piece a batch of its own on one thread of a
// pool: the piece's rows are written as CSV lines as its batch reads them, and its output is
// read back as it is written. Every row is calculated exactly as the batch calculates it; the
// result is the same for any number of threads and any cut into pieces.
class batch_runner {
public:
    // `header` the batch column names as a CSV line; `text_columns` the result columns to
    // read as texts; `jobs` threads, each running one piece at a time (at least one).
    // `curve`, when given, is every row's curve (the spread columns).
    batch_runner(std::string header, row_writer rows, std::vector<std::string> text_columns,
                 unsigned jobs, std::shared_ptr<const curve_source> curve = {});
    ~batch_runner();
    batch_runner(const batch_runner&) = delete;
    batch_runner& operator=(const batch_runner&) = delete;

    // The next piece: rows `first` to `first + count - 1`.
    void add(std::size_t first, std::size_t count);
    // Waits for every piece and joins them into `table` (rows numbered from 1 across the
    // pieces) and their warnings into `warnings`. Returns the batch's exit status: 0, 3 when
    // some row did not calculate, 2 (with `message`) when the batch refused its input.
    int finish(result_table& table, std::string& message, batch_warnings& warnings);

private:
    struct piece;
    void work();
    // The next piece: one handed back first, else the next added; null once the runner is
    // closed and none is left.
    piece* take_piece();
    // The piece's batch run and read back; false when it could not start its thread and was
    // handed back to the others.
    bool run_piece(piece& p);

    struct shared;
    std::unique_ptr<shared> shared_;
};
