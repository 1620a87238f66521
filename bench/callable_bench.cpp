// A callable bond with 10 calls against the same bond as a bullet, measured in the same run:
// the whole request (texts read, validated, calculated), from a yield and from a price. The
// callable bond should cost at most 12 times the bullet.
#include <benchmark/benchmark.h>

#include <string>

#include "calvorin.h"
#include "batch/request.h"

namespace {

calc_request bond(bool callable, bool from_price) {
    calc_request r;
    r.security = "Municipal Coupon";
    r.fields = {{"settlement", "12/22/2026"}, {"maturity", "6/1/2041"}, {"rate", "5"}};
    if (from_price) r.fields["price"] = "104.25";
    else r.fields["yield"] = "3.45";
    // A declining premium: 104 on 6/1/2029 stepping down by a half to par, and par after.
    if (callable)
        for (int k = 0; k < 10; ++k)
            r.calls.push_back(std::to_string(104.0 - 0.5 * (k < 8 ? k : 8)) + "@6/1/" +
                              std::to_string(2029 + k));
    return r;
}

void run(benchmark::State& state, bool callable, bool from_price) {
    const calc_request request = bond(callable, from_price);
    for (auto _ : state) {
        calc_state s;
        const calc_outcome outcome = run_request(request, s);
        benchmark::DoNotOptimize(s.P);
        if (outcome.kind != outcome_kind::ok) state.SkipWithError(outcome.message.c_str());
    }
}

void Bullet_FromYield(benchmark::State& state) { run(state, false, false); }
void Callable10_FromYield(benchmark::State& state) { run(state, true, false); }
void Bullet_FromPrice(benchmark::State& state) { run(state, false, true); }
void Callable10_FromPrice(benchmark::State& state) { run(state, true, true); }

BENCHMARK(Bullet_FromYield);
BENCHMARK(Callable10_FromYield);
BENCHMARK(Bullet_FromPrice);
BENCHMARK(Callable10_FromPrice);

}  // namespace
