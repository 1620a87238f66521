// Timing of the whole --batch path per row on the example file of regular bonds.
//
// Bounded memory on a large file is checked by hand, not here (it takes a minute): ten
// million rows, the example's 2000 repeated, and the peak resident set of the batch:
//   f=examples/regular-bonds.csv
//   { head -1 $f; for i in $(seq 5000); do tail -n +2 $f; done; } > /tmp/10m.csv
//   /usr/bin/time -v calvorin-cli --batch /tmp/10m.csv --output /tmp/10m-out.csv
// "Maximum resident set size" stays near 10 MB whatever the number of rows.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "batch/batch.h"
#include "batch/csv.h"

namespace {

const std::filesystem::path example_file =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "examples" /
    "regular-bonds.csv";

struct example {
    std::string text;
    std::size_t rows = 0;
};

// The sample portfolio of the repository: passed-through columns, face amounts, derived
// coupon dates.
const std::filesystem::path portfolio_file =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "examples" / "portfolio.csv";

// The example file, its rows repeated `copies` times under one header.
example load(int copies, const std::filesystem::path& file = example_file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    const std::size_t body = text.find('\n') + 1;
    example e;
    e.text = text.substr(0, body);
    for (int i = 0; i < copies; ++i) e.text += text.substr(body);
    for (std::size_t i = body; i < e.text.size(); ++i) e.rows += e.text[i] == '\n';
    return e;
}

byte_source memory_source(const std::string& text, std::size_t& at) {
    at = 0;
    return [&text, &at](char* buffer, std::size_t size) {
        const std::size_t n = std::min(size, text.size() - at);
        text.copy(buffer, n, at);
        at += n;
        return static_cast<std::ptrdiff_t>(n);
    };
}

// The whole batch, output counted and dropped; one item per row. Real time, since the rows
// are calculated on worker threads.
void batch(benchmark::State& state, int copies, unsigned jobs) {
    const example e = load(copies);
    if (e.rows == 0) {
        state.SkipWithError("the example file is missing");
        return;
    }
    std::size_t written = 0, at = 0;
    for (auto _ : state) {
        std::string message;
        const int status = run_batch_stream(
            memory_source(e.text, at),
            [&](const char*, std::size_t size) {
                written += size;
                return true;
            },
            jobs, message);
        if (status != batch_all_calculated) state.SkipWithError("a row did not calculate");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * e.rows));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * e.text.size()));
    state.counters["jobs"] = jobs;
    benchmark::DoNotOptimize(written);
}

// The sample portfolio repeated, with its positions and the summary line: what the columns
// beyond the calculation's cost.
void portfolio(benchmark::State& state) {
    const example e = load(100, portfolio_file);
    if (e.rows == 0) {
        state.SkipWithError("the sample portfolio is missing");
        return;
    }
    std::size_t written = 0, at = 0;
    batch_options options;
    options.summary = true;
    for (auto _ : state) {
        const batch_outcome outcome = calculate_batch(
            memory_source(e.text, at),
            [&](const char*, std::size_t size) {
                written += size;
                return true;
            },
            options);
        if (outcome.status != batch_all_calculated) state.SkipWithError("a row did not calculate");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * e.rows));
    benchmark::DoNotOptimize(written);
}

// The CSV reader alone, the part of the batch that runs on one thread whatever the jobs.
void csv_read(benchmark::State& state) {
    const example e = load(10);
    std::size_t at = 0;
    for (auto _ : state) {
        csv_reader reader(memory_source(e.text, at), batch_field_limit);
        csv_block block;
        while (reader.read_record(block, 64) == csv_read::record)
            if (block.records() == 4096) block.clear();
        benchmark::DoNotOptimize(block.text.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * e.rows));
}

const int registered = [] {
    const unsigned all = std::max(1u, std::thread::hardware_concurrency());
    benchmark::RegisterBenchmark("batch/regular-bonds", batch, 1, 1u)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("batch/regular-bonds/x50/jobs:1", batch, 50, 1u)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("batch/regular-bonds/x50/jobs:" + std::to_string(all)).c_str(),
                                 batch, 50, all)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("batch/portfolio/x100/jobs:1", portfolio)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("batch/csv-read", csv_read)->Unit(benchmark::kMillisecond);
    return 0;
}();

}  // namespace
