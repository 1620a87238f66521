// The batch engine: a CSV of securities in, a CSV of results out, in order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "batch/csv.h"
#include "batch/curve_source.h"
#include "batch/request.h"

// Exit statuses of a batch.
constexpr int batch_all_calculated = 0;
constexpr int batch_unreadable = 2;   // unreadable input or output, bad header, broken file
constexpr int batch_some_failed = 3;

// Why a batch stopped.
enum class batch_stop {
    none,              // it ran to the end of the input
    no_header,         // the input holds no header
    bad_header,        // an unknown column (with strict columns), one twice, too many
    read_failed,       // the source reported an error
    write_failed,      // the sink refused the output
    too_many_fields,   // a row with more fields than the header
    open_quote,        // a quoted cell with no plausible end
    no_memory,         // memory ran out
};

// Takes `size` bytes of output; false when they could not be written.
using byte_sink = std::function<bool(const char* data, std::size_t size)>;

// Called by the reading thread after each window of rows: rows done, bytes read.
using batch_progress = std::function<void(std::uint64_t rows, std::uint64_t bytes)>;

// How many rows are in flight. A window ends at whichever limit it reaches first; two
// windows are alive at a time (one calculating, one being read or written).
struct batch_window {
    std::size_t rows = 4096;
    std::size_t bytes = 1 << 20;
};

enum class batch_format { csv, jsonl };

struct batch_options {
    unsigned jobs = 1;   // worker threads; those that cannot be started are done without
    batch_window window = {};
    batch_progress progress = {};
    // A last line (csv) or summary object (jsonl) with the portfolio's totals.
    bool summary = false;
    // The same summary apart, in batch_outcome::summary: a JSON object (jsonl), or a CSV
    // header and line of its figures by name.
    bool summary_apart = false;
    batch_format format = batch_format::csv;
    // Refuse columns the batch does not know rather than pass them through after `row`.
    bool strict_columns = false;
    bool iso_dates = false;   // the dates of jsonl as YYYY-MM-DD
    // Closes added to every row's calendar (--holidays), ascending Julian day numbers.
    std::vector<std::int32_t> holidays;
    // The curve every row's spreads and key rates are figured to (--curve), or null.
    std::shared_ptr<const curve_source> curve;
};

struct batch_outcome {
    int status = batch_all_calculated;
    batch_stop stop = batch_stop::none;
    std::string message;        // why it stopped, for a stop other than read or write
    std::uint64_t rows = 0;     // result rows written
    std::uint64_t failed = 0;   // of them, rows that did not calculate
    unsigned threads = 0;       // worker threads that ran
    std::uint64_t warned = 0;          // rows with a warning
    std::uint64_t first_warned = 0;    // the first of them, and its warning
    std::string first_warning;
    std::string summary;               // with summary_apart
};

// One line for the rows that have warnings, the count and the first ("3 rows have warnings;
// row 2: yield 0.0395 is read as 0.0395 %; ..."); empty without any.
std::string warnings_line(std::uint64_t warned, std::uint64_t first_row,
                          const std::string& first_warning);

// The longest field text the reader keeps (longer ones cannot be valid and stay invalid).
constexpr std::size_t batch_field_limit = 1024;
// The most cells a row holds, and so the most columns a header may name.
constexpr std::size_t batch_column_limit = 65536;

// The whole batch from `in` to `out`. Rows before a row that stops it are written; nothing
// after it.
batch_outcome calculate_batch(const byte_source& in, const byte_sink& out,
                              const batch_options& options = {});

// The same, for its status alone; for status 2, `message` says why ("cannot read the
// input" and "cannot write the output" for the source and the sink).
int run_batch_stream(const byte_source& in, const byte_sink& out, unsigned jobs,
                     std::string& message, const batch_window& window = {},
                     const batch_progress& progress = {});

// The face amount of a position: 100 for an empty text; a number, with thousands separators
// in groups of three or without them (5,000,000 or 5000000). False for a text that is no
// amount.
bool read_face(std::string_view text, double& face);
// The position figures of a calculated state held at `face` (par amount), as a batch row in
// JSON gives them: face, market_value, accrued_amount, dirty_value, dv01, duration_weight.
void add_position_figures(nlohmann::json& j, const calc_state& s, double face);

// One row as a batch file gives it, cells under their header names, read into the request
// the batch runs for it. False, with the reason, when a name is no batch column or repeats.
bool batch_row_request(const std::vector<std::string>& names,
                       const std::vector<std::string>& cells, calc_request& request,
                       std::string& message);
