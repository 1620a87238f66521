// Spreads to a curve against the price from a yield, measured in the same run: the price of a
// 30-year corporate from its yield (the engine's calculation), its Z-spread (its cash flows
// and the solve), its 13 key rates and parallel duration, and the example portfolio as a
// batch with and without the curve. The Z-spread should cost at most 20 times the price, the
// key rates at most 40 times, and the batch against the curve keep a quarter of its rows per
// second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "calvorin.h"
#include "batch/batch.h"
#include "batch/curve_source.h"
#include "batch/request.h"
#include "calculation/curve_spreads.h"
#include "calculation/driver.h"

namespace {

const std::filesystem::path examples =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "examples";

std::shared_ptr<const curve_source> example_curve() {
    std::shared_ptr<const curve_source> curve;
    curve_source::from_file((examples / "par-curve.csv").string(), curve_par, curve);
    return curve;
}

// The bond validated, not yet calculated.
calc_state validated_bond() {
    calc_request r;
    r.security = "Corporate Coupon";
    r.fields = {{"settlement", "12/23/2026"}, {"maturity", "11/15/2056"}, {"rate", "5.25"},
                {"yield", "5.6"}};
    calc_state s;
    validate_request(r, s);
    return s;
}

void Price_FromYield(benchmark::State& state) {
    const calc_state validated = validated_bond();
    for (auto _ : state) {
        calc_state s = validated;
        compute_control(s);
        benchmark::DoNotOptimize(s.P);
    }
}

void ZSpread(benchmark::State& state) {
    const auto curve = example_curve();
    const curve_set* set = nullptr;
    calc_state s = validated_bond();
    compute_control(s);
    curve->at(s.settle.julian, set);
    for (auto _ : state) {
        const std::vector<timed_flow> flows = timed_flows(s);
        benchmark::DoNotOptimize(z_spread(s, set->curve, flows, dirty_price_unrounded(s)));
    }
}

void KeyRates13(benchmark::State& state) {
    const auto curve = example_curve();
    const curve_set* set = nullptr;
    calc_state s = validated_bond();
    compute_control(s);
    curve->at(s.settle.julian, set);
    const std::vector<timed_flow> flows = timed_flows(s);
    const double spread = z_spread(s, set->curve, flows, dirty_price_unrounded(s));
    double parallel = 0;
    std::vector<double> key_rates;
    for (auto _ : state) {
        curve_durations(*set, flows, spread, parallel, key_rates);
        benchmark::DoNotOptimize(key_rates.data());
    }
}

// The example portfolio 100 times over, with its summary.
void portfolio(benchmark::State& state, bool with_curve) {
    std::ifstream in(examples / "portfolio.csv", std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string file = whole.str();
    const std::size_t header = file.find('\n') + 1;
    std::string text = file.substr(0, header);
    for (int k = 0; k < 100; ++k) text += file.substr(header);
    std::size_t rows = 0;
    for (const char c : text) rows += c == '\n';
    batch_options options;
    options.summary = true;
    if (with_curve) options.curve = example_curve();
    for (auto _ : state) {
        std::size_t at = 0, written = 0;
        const batch_outcome outcome = calculate_batch(
            [&](char* buffer, std::size_t size) {
                const std::size_t n = std::min(size, text.size() - at);
                text.copy(buffer, n, at);
                at += n;
                return static_cast<std::ptrdiff_t>(n);
            },
            [&](const char*, std::size_t size) {
                written += size;
                return true;
            },
            options);
        benchmark::DoNotOptimize(written);
        if (outcome.status != batch_all_calculated) state.SkipWithError("a row did not calculate");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (rows - 1)));
}

void Portfolio_NoCurve(benchmark::State& state) { portfolio(state, false); }
void Portfolio_Curve(benchmark::State& state) { portfolio(state, true); }

BENCHMARK(Price_FromYield);
BENCHMARK(ZSpread);
BENCHMARK(KeyRates13);
BENCHMARK(Portfolio_NoCurve)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Portfolio_Curve)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
