// Rows of field texts through the batch engine, and its result columns read back.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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

// Rows run through the batch in pieces, each piece a batch of its own on one worker thread
// of a pool, so that a piece is calculated and its output read back while the caller is
// still adding the next. Every row is calculated exactly as the batch calculates it; the
// result is the same for any number of threads and any cut into pieces.
class batch_runner {
public:
    // `header` the batch column names as a CSV line; `text_columns` the result columns to
    // read as texts; `jobs` worker threads (at least one).
    batch_runner(std::string header, std::vector<std::string> text_columns, unsigned jobs);
    ~batch_runner();
    batch_runner(const batch_runner&) = delete;
    batch_runner& operator=(const batch_runner&) = delete;

    // The next piece: `rows` CSV lines, one per row.
    void add(std::string lines, std::size_t rows);
    // Waits for every piece and joins them into `table` (rows numbered from 1 across the
    // pieces). Returns the batch's exit status: 0, 3 when some row did not calculate, 2
    // (with `message`) when the batch refused its input.
    int finish(result_table& table, std::string& message);

private:
    struct piece;
    void work();

    struct shared;
    std::unique_ptr<shared> shared_;
};
