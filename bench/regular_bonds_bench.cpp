// The whole calculation for each of 2000 regular semi-annual bonds (1 to 30 years, 30/360 and
// Actual/Actual), against two baselines measured in the same run: the same analytics in closed
// form with Halley's method, and with the engine's own bracketing and Brent's method over the
// cheapest closed-form price (the floor for this solver).
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "calvorin.h"
#include "batch/request.h"
#include "calculation/driver.h"
#include "formulas/discounting.h"
#include "formulas/yield_solver.h"

#ifndef CALVORIN_EXAMPLES_DIR
#define CALVORIN_EXAMPLES_DIR "examples"
#endif

namespace {

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    std::string cell;
    while (std::getline(in, cell, ',')) cells.push_back(cell);
    return cells;
}

// The example file's rows, validated once: the states the pipeline starts from.
const std::vector<calc_state>& validated_rows() {
    static const std::vector<calc_state> rows = [] {
        std::vector<calc_state> out;
        std::ifstream file(CALVORIN_EXAMPLES_DIR "/regular-bonds.csv");
        std::string line;
        std::getline(file, line);
        const std::vector<std::string> header = split(line);
        while (std::getline(file, line)) {
            const std::vector<std::string> cells = split(line);
            calc_request request;
            for (std::size_t i = 0; i < cells.size() && i < header.size(); ++i) {
                std::string name = header[i];
                for (char& c : name)
                    if (c == '_') c = '-';
                if (name == "security") request.security = cells[i];
                else if (name == "coupons" || name == "basis") request.choices[name] = cells[i];
                else request.fields[name] = cells[i];
            }
            auto s = std::make_unique<calc_state>();
            if (validate_request(request, *s).kind == outcome_kind::ok) out.push_back(*s);
        }
        return out;
    }();
    return rows;
}

void pipeline_regular_bonds(benchmark::State& state) {
    const std::vector<calc_state>& rows = validated_rows();
    if (rows.empty()) {
        state.SkipWithError("regular-bonds.csv not found");
        return;
    }
    auto work = std::make_unique<calc_state>();
    unsigned long evaluations = 0;
    for (auto _ : state) {
        for (const calc_state& row : rows) {
            *work = row;
            price_memo memo;
            compute_control(*work, memo);
            evaluations += memo.evaluations;
            benchmark::DoNotOptimize(work->convexity_value);
        }
    }
    const auto items = state.iterations() * static_cast<std::int64_t>(rows.size());
    state.SetItemsProcessed(items);
    state.counters["evaluations"] =
        static_cast<double>(evaluations) / items;
}
BENCHMARK(pipeline_regular_bonds)->Name("pipeline/regular-bonds")->Unit(benchmark::kMillisecond);

// Copying a validated state, which the pipeline benchmark does for every row.
void state_copy(benchmark::State& state) {
    const std::vector<calc_state>& rows = validated_rows();
    auto work = std::make_unique<calc_state>();
    for (auto _ : state) {
        for (const calc_state& row : rows) {
            *work = row;
            benchmark::DoNotOptimize(work->P);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(state_copy)->Name("pipeline/state-copy")->Unit(benchmark::kMillisecond);

// The baseline: a value with its first two derivatives, carried through the price formula
// so that Halley's method and the durations come from one evaluation.
struct jet {
    double v, d, dd;
};
jet operator+(jet a, jet b) { return {a.v + b.v, a.d + b.d, a.dd + b.dd}; }
jet operator-(jet a, jet b) { return {a.v - b.v, a.d - b.d, a.dd - b.dd}; }
jet operator*(jet a, jet b) {
    return {a.v * b.v, a.d * b.v + a.v * b.d, a.dd * b.v + 2 * a.d * b.d + a.v * b.dd};
}
jet operator*(double k, jet a) { return {k * a.v, k * a.d, k * a.dd}; }
jet operator/(jet a, jet b) {
    const double q = a.v / b.v;
    const double dq = (a.d - q * b.d) / b.v;
    const double ddq = (a.dd - 2 * dq * b.d - q * b.dd) / b.v;
    return {q, dq, ddq};
}
jet exp_of(jet a) {
    const double e = std::exp(a.v);
    return {e, e * a.d, e * (a.dd + a.d * a.d)};
}

struct bond {
    double cpn, RV, f, accrued;
    int N, M;
};

// Full price: the coupons as a geometric series and the redemption, at yield y.
jet full_price(const bond& b, double y) {
    const double L = std::log1p(y / b.M);
    const jet Lj{L, 1.0 / (b.M + y), -1.0 / ((b.M + y) * (b.M + y))};
    const jet one{1, 0, 0};
    const jet vf = exp_of(-b.f * Lj);
    const jet vN = exp_of(-static_cast<double>(b.N) * Lj);
    const jet v1 = exp_of(-1.0 * Lj);
    const jet annuity = (one - vN) / (one - v1);
    const jet redemption = exp_of(-(b.N - 1 + b.f) * Lj);
    return b.cpn * (vf * annuity) + b.RV * redemption;
}

double halley_yield(const bond& b, double target_clean, double y) {
    for (int i = 0; i < 20; ++i) {
        const jet p = full_price(b, y);
        const double g = p.v - b.accrued - target_clean;
        const double step = 2 * g * p.d / (2 * p.d * p.d - g * p.dd);
        y -= step;
        if (std::fabs(step) < 1e-13) break;
    }
    return y;
}

// The bonds of the example file with their counts as the pipeline derives them, and their
// yields.
struct bond_set {
    std::vector<bond> bonds;
    std::vector<double> yields;
};

const bond_set& bonds_of_the_file() {
    static const bond_set set = [] {
        bond_set out;
        for (const calc_state& row : validated_rows()) {
            auto s = std::make_unique<calc_state>(row);
            compute_control(*s);
            const double cpn = 100.0 * s->R / s->M;
            out.bonds.push_back({cpn, s->RV, static_cast<double>(s->DSC) / s->E,
                                 cpn * s->A / s->E, s->N, s->M});
            out.yields.push_back(row.Y);
        }
        return out;
    }();
    return set;
}

void baseline_closed_form(benchmark::State& state) {
    const std::vector<bond>& bonds = bonds_of_the_file().bonds;
    const std::vector<double>& yields = bonds_of_the_file().yields;
    for (auto _ : state) {
        for (std::size_t k = 0; k < bonds.size(); ++k) {
            const bond& b = bonds[k];
            const double y = yields[k];
            const jet p = full_price(b, y);
            const double clean = p.v - b.accrued;
            const double solved = halley_yield(b, clean, y);
            const double pvbp = clean - (full_price(b, y + 1e-4).v - b.accrued);
            const double yv8 = (y - halley_yield(b, clean + 0.125, y)) * 100;
            const double yv32 = (y - halley_yield(b, clean + 0.03125, y)) * 100;
            const double modified = -p.d / p.v;
            const double macaulay = modified * (1 + y / b.M);
            const double convexity = p.dd / p.v;
            benchmark::DoNotOptimize(solved + pvbp + yv8 + yv32 + macaulay + convexity);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(bonds.size()));
}
BENCHMARK(baseline_closed_form)->Name("baseline/closed-form-halley")->Unit(benchmark::kMillisecond);

// The clean price of formula 7 in closed form with one library call: v^f by one pow, v^N by
// repeated squaring, the coupons as a geometric series. As a root function for the engine's
// solver it stores the price and returns it, like the pipeline's.
struct one_call_price {
    const bond& b;
    double clean(double y) const {
        const double g = y / b.M;
        if (!(1.0 + g > 0.0)) return unbounded_price;
        const double v = 1.0 / (1.0 + g);
        const double vf = std::pow(v, b.f);
        double vn = 1.0, square = v;
        for (int n = b.N; n != 0; n >>= 1, square *= square)
            if (n & 1) vn *= square;
        const double annuity = g == 0.0 ? b.N : (1.0 - vn) * (1.0 + g) / g;
        return bounded_price(vf * (b.cpn * annuity + b.RV * vn * (1.0 + g)) - b.accrued);
    }
    double operator()(calc_state& s, double y) const {
        s.P = clean(y);
        return s.P;
    }
};

// The floor for the binding solver: the analytics of the Halley baseline, but each yield by
// the engine's bracketing from 4 % and 7 % and Brent's method (its constants, its memo, one
// per bond across the three solves) over the one-call price; price value of a basis point
// from that price, durations from the baseline's one evaluation with derivatives.
void baseline_brent_floor(benchmark::State& state) {
    const std::vector<bond>& bonds = bonds_of_the_file().bonds;
    const std::vector<double>& yields = bonds_of_the_file().yields;
    auto s = std::make_unique<calc_state>();
    unsigned long evaluations = 0;
    for (auto _ : state) {
        for (std::size_t k = 0; k < bonds.size(); ++k) {
            const bond& b = bonds[k];
            const one_call_price price{b};
            const double y = yields[k];
            price_memo memo;
            price(*s, y);
            const double clean = s->P;
            yield_calc(*s, price, clean, memo);
            const double solved = s->Y;
            price(*s, y + 1e-4);
            const double pvbp = clean - s->P;
            yield_calc(*s, price, clean + 0.125, memo);
            const double yv8 = (y - s->Y) * 100;
            yield_calc(*s, price, clean + 0.03125, memo);
            const double yv32 = (y - s->Y) * 100;
            const jet p = full_price(b, y);
            const double modified = -p.d / p.v;
            const double macaulay = modified * (1 + y / b.M);
            const double convexity = p.dd / p.v;
            evaluations += memo.evaluations;
            benchmark::DoNotOptimize(solved + pvbp + yv8 + yv32 + macaulay + convexity);
        }
    }
    const auto items = state.iterations() * static_cast<std::int64_t>(bonds.size());
    state.SetItemsProcessed(items);
    state.counters["evaluations"] = static_cast<double>(evaluations) / items;
}
BENCHMARK(baseline_brent_floor)->Name("baseline/brent-floor")->Unit(benchmark::kMillisecond);

// The same floor with its three solves side by side, as the pipeline takes them.
void baseline_brent_floor_side_by_side(benchmark::State& state) {
    const std::vector<bond>& bonds = bonds_of_the_file().bonds;
    const std::vector<double>& yields = bonds_of_the_file().yields;
    auto s = std::make_unique<calc_state>();
    for (auto _ : state) {
        for (std::size_t k = 0; k < bonds.size(); ++k) {
            const bond& b = bonds[k];
            const one_call_price price{b};
            const auto clean_price = [&price](const calc_state&, double yield) {
                return price.clean(yield);
            };
            const double y = yields[k];
            price_memo memo;
            const double clean = clean_price(*s, y);
            const double targets[3] = {clean, clean + 0.125, clean + 0.03125};
            double solved[3];
            yield_calc_side_by_side(*s, clean_price, targets, solved, 3, memo);
            const double pvbp = clean - clean_price(*s, y + 1e-4);
            const double yv8 = (solved[0] - solved[1]) * 100;
            const double yv32 = (solved[0] - solved[2]) * 100;
            const jet p = full_price(b, y);
            const double modified = -p.d / p.v;
            const double macaulay = modified * (1 + y / b.M);
            const double convexity = p.dd / p.v;
            benchmark::DoNotOptimize(solved[0] + pvbp + yv8 + yv32 + macaulay + convexity);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(bonds.size()));
}
BENCHMARK(baseline_brent_floor_side_by_side)
    ->Name("baseline/brent-floor-side-by-side")
    ->Unit(benchmark::kMillisecond);

}  // namespace
