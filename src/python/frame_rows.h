// A frame's columns through the batch engine's rows, its results written into arrays: no
// CSV text in between, each row calculated exactly as the batch calculates its line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batch/curve_source.h"

// One input column, read without the GIL. An array column is read in place (`data`, with
// `stride` bytes between rows) and each cell turned into the text the batch would read for
// it; a text column holds each row's field text.
struct frame_column {
    enum class kind { numbers, integers, booleans, days, texts };
    kind type = kind::texts;
    const char* data = nullptr;   // double, int64, bool or int64 days since 1970-01-01
    std::ptrdiff_t stride = 0;
    int shift = 0;                // a number's digits moved this many places (percent)
    std::size_t rows = 0;
    std::vector<std::string_view> texts;
};

// How a result column is filled: a figure (NaN where empty), the formula (a whole number,
// NaN where empty), a text that is empty or not (the security, the error, the warning) or a
// cell that the batch writes as a text beside figures (the convention, the worst date).
enum class result_kind { figure, whole, text, mixed };

struct output_column {
    std::string name;
    result_kind kind;
    std::size_t slot;   // into the figures (figure, whole) or the texts (text, mixed)
};

// The texts of one run of rows: each cell's text in one buffer. Aligned so that the runs
// of different workers share no cache line.
struct alignas(64) run_texts {
    struct cell {
        std::uint32_t row;     // within the frame
        std::uint32_t slot;    // the text column
        std::uint32_t begin, end;
    };
    std::string buffer;
    std::vector<cell> cells;
    std::uint64_t warned = 0;        // rows with a warning
    std::uint64_t first_warned = 0;  // the first of them (from 0 in the frame)
    std::string first_warning;
};

// The result of a frame's rows: the figures written into the caller's arrays, the texts
// one run at a time.
struct frame_outcome {
    bool interrupted = false;
    std::vector<run_texts> runs;
    std::uint64_t warned = 0, first_warned = 0;   // the first from 0
    std::string first_warning;
};

// The result columns of a batch input with the columns `names`; false, with the reason,
// where the batch refuses them as a header.
bool frame_result_columns(const std::vector<std::string>& names, const curve_source* curve,
                          std::vector<output_column>& outputs, std::string& message);

// Rows 0 to rows - 1 of `columns` (named `names`) through the engine on `jobs` threads;
// `figures[k]` the array of figure slot k (rows long); `curve`, when given, every row's
// curve (the spread columns). `interrupted` is asked about every
// tenth of a second by the calling thread; when it says so, the workers stop.
frame_outcome run_frame(const std::vector<std::string>& names,
                        const std::vector<frame_column>& columns, std::size_t rows,
                        unsigned jobs, const std::vector<double*>& figures,
                        const curve_source* curve, const std::function<bool()>& interrupted);
