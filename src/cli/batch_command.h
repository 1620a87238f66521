// The command line's --batch: a file or standard input to standard output or a file.
#pragma once
#include <string>

#include "batch/batch.h"
#include "cli/output_file.h"

// FILE ("-" for standard input) to OUTPUT ("" or "-" for standard output, else written
// whole or not at all), over `jobs` worker threads (0 for the hardware threads). Messages go
// to standard error, with a progress bar when it is a terminal. Returns the exit status.
// `options` without its progress, which this sets. With `summary_output`, the summary goes
// to that file too ("-" for standard output), written whole or not at all.
int run_batch(const std::string& input, const std::string& output, batch_options options,
              const standard_streams& streams, const std::string& summary_output = {});
