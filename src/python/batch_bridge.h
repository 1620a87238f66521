// Rows of field texts through the batch engine, and its result columns read back.
#pragma once
#include <cstdint>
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

// Runs `csv` (a header of batch column names, then one line per row, as a batch file holds
// them) through the batch on `jobs` worker threads and reads its output into `table`; the
// columns named in `text_columns` are read as texts. Returns the batch's exit status; for
// status 2, `message` says why.
int run_batch_rows(const std::string& csv, unsigned jobs,
                   const std::vector<std::string>& text_columns, result_table& table,
                   std::string& message);
