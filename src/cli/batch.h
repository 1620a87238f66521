// The batch mode of calvorin-cli: a CSV of securities in, a CSV of results out, in order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/csv.h"
#include "cli/request.h"

// Exit statuses of a batch.
constexpr int batch_all_calculated = 0;
constexpr int batch_unreadable = 2;   // unreadable input or output, bad header, too many fields
constexpr int batch_some_failed = 3;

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

// The longest field text the reader keeps (longer ones cannot be valid and stay invalid).
constexpr std::size_t batch_field_limit = 1024;

// The whole batch from `in` to `out` over `jobs` worker threads (at least one). Returns the
// exit status; for status 2, `message` says why. Rows before a row with too many fields are
// written; nothing after it.
int run_batch_stream(const byte_source& in, const byte_sink& out, unsigned jobs,
                     std::string& message, const batch_window& window = {},
                     const batch_progress& progress = {});

// The command line's --batch: FILE ("-" for standard input) to OUTPUT (empty for standard
// output, else a temporary file beside it renamed at the end), `jobs` 0 for the machine's
// hardware threads. Messages go to standard error, with a progress bar when it is a terminal.
int run_batch(const std::string& input, const std::string& output, unsigned jobs);

// One row as a batch file gives it, cells under their header names, read into the request
// the batch runs for it. False, with the reason, when a name is no batch column or repeats.
bool batch_row_request(const std::vector<std::string>& names,
                       const std::vector<std::string>& cells, calc_request& request,
                       std::string& message);
