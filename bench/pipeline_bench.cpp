// Timing of the whole calculation pipeline for one security of each formula family, and
// the root-function evaluations each yield solve costs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "calvorin.h"
#include "calculation/driver.h"
#include "core/calendar.h"
#include "core/catalogue.h"
#include "formulas/yield_solver.h"

namespace {


struct case_row {
    const char* label;
    int type;
    const char* name;
    int basis;
    double rate;
    double yield;   // or discount rate
    date_st issue, settle, next, final_coupon, maturity;
    int nc;
};

// Settlement 2/10/2010 throughout; coupons semi-annual on the 15th.
const case_row cases[] = {
    {"f2 discount", class_discount, "Treasury Bill", 3, 0.0, 0.05, {}, make_date(2, 10, 2010),
     {}, {}, make_date(8, 10, 2010), 0},
    {"f4 at maturity", class_interest_at_maturity, "Certificate of Deposit", 3, 0.06, 0.055,
     make_date(11, 10, 2009), make_date(2, 10, 2010), {}, {}, make_date(9, 10, 2010), 0},
    {"f6 final period", class_periodic, "Agency Coupon", 1, 0.06, 0.055, make_date(11, 15, 2009),
     make_date(2, 10, 2010), make_date(5, 15, 2010), make_date(5, 15, 2010),
     make_date(5, 15, 2010), 0},
    {"f7 two years", class_periodic, "Treasury Coupon", 2, 0.06, 0.055, make_date(11, 15, 2009),
     make_date(2, 10, 2010), make_date(5, 15, 2010), make_date(11, 15, 2011),
     make_date(11, 15, 2011), 0},
    {"f7 thirty years", class_periodic, "Treasury Coupon", 2, 0.06, 0.055,
     make_date(11, 15, 2009), make_date(2, 10, 2010), make_date(5, 15, 2010),
     make_date(11, 15, 2039), make_date(11, 15, 2039), 0},
    {"f8 short first", class_periodic, "Agency Coupon", 1, 0.06, 0.055, make_date(12, 1, 2009),
     make_date(2, 10, 2010), make_date(5, 15, 2010), make_date(11, 15, 2019),
     make_date(11, 15, 2019), 0},
    {"f9 long first", class_periodic, "Federal Home Loan Bank Coupon", 1, 0.06, 0.055,
     make_date(9, 1, 2009), make_date(2, 10, 2010), make_date(5, 15, 2010),
     make_date(11, 15, 2019), make_date(11, 15, 2019), 0},
    {"f11 short last, settled in it", class_periodic, "Agency Coupon", 1, 0.06, 0.055,
     make_date(11, 15, 2009), make_date(2, 10, 2010), make_date(4, 1, 2010),
     make_date(11, 15, 2009), make_date(4, 1, 2010), 0},
    {"f13 long last, settled in it", class_periodic, "Agency Coupon", 1, 0.06, 0.055,
     make_date(11, 15, 2009), make_date(2, 10, 2010), make_date(8, 1, 2010),
     make_date(11, 15, 2009), make_date(8, 1, 2010), 0},
    {"f14 short last", class_periodic, "Agency Coupon", 1, 0.06, 0.055, make_date(11, 15, 2009),
     make_date(2, 10, 2010), make_date(5, 15, 2010), make_date(11, 15, 2019),
     make_date(4, 1, 2020), 0},
    {"f15 long last", class_periodic, "Agency Coupon", 1, 0.06, 0.055, make_date(11, 15, 2009),
     make_date(2, 10, 2010), make_date(5, 15, 2010), make_date(11, 15, 2019),
     make_date(8, 1, 2020), 0},
    {"f16 short first, short last", class_periodic, "Agency Coupon", 1, 0.06, 0.055,
     make_date(12, 1, 2009), make_date(2, 10, 2010), make_date(5, 15, 2010),
     make_date(11, 15, 2019), make_date(4, 1, 2020), 0},
    {"f17 long first, short last", class_periodic, "Agency Coupon", 1, 0.06, 0.055,
     make_date(9, 1, 2009), make_date(2, 10, 2010), make_date(5, 15, 2010),
     make_date(11, 15, 2019), make_date(4, 1, 2020), 0},
    {"f18 short first, long last", class_periodic, "Agency Coupon", 1, 0.06, 0.055,
     make_date(12, 1, 2009), make_date(2, 10, 2010), make_date(5, 15, 2010),
     make_date(11, 15, 2019), make_date(8, 1, 2020), 0},
    {"f19 long first, long last", class_periodic, "Agency Coupon", 1, 0.06, 0.055,
     make_date(9, 1, 2009), make_date(2, 10, 2010), make_date(5, 15, 2010),
     make_date(11, 15, 2019), make_date(8, 1, 2020), 0},
    {"f21 zero within a period", class_zero, "Corporate Zero Coupon", 1, 0.0, 0.055, {},
     make_date(2, 10, 2010), {}, {}, make_date(5, 15, 2010), 0},
    {"f23 zero ten years", class_zero, "Corporate Zero Coupon", 1, 0.0, 0.055, {},
     make_date(2, 10, 2010), {}, {}, make_date(11, 15, 2019), 0},
    {"f25 stepped, three steps", class_stepped, "Agency Stepped Coupon", 1, 0.04, 0.055, {},
     make_date(2, 10, 2010), {}, {}, make_date(11, 15, 2019), 3},
};

// The catalogue's row of the security named `name`, so that its facts (municipal,
// Treasury) hold for the case.
int security_named(const char* name) {
    for (int i = 0; i < security_count; ++i)
        if (std::strcmp(securities[i].name, name) == 0) return i;
    std::fprintf(stderr, "%s is no security of the catalogue\n", name);
    std::abort();
}

calc_state prepared(const case_row& c) {
    calc_state s;
    s.security_type = c.type;
    std::strncpy(s.security_name, c.name, sizeof s.security_name - 1);
    s.security_number = security_named(c.name);
    s.day_count_basis = c.basis;
    s.eom_rule = 1;
    s.price_accuracy = 6;
    s.price_format = 10;
    s.M = (c.type == class_discount || c.type == class_interest_at_maturity) ? 0 : 2;
    s.R = c.rate;
    s.RV = 100.0;
    if (c.type == class_discount) s.DR = c.yield;
    else s.Y = c.yield;
    s.issue = c.issue;
    s.settle = c.settle;
    s.next_coupon = c.next;
    s.final_coupon = c.final_coupon;
    s.maturity = c.maturity;
    s.nc = c.nc;
    for (int k = 1; k <= c.nc; ++k) {
        s.Ri[k] = 0.04 + 0.01 * k;
        s.conversion_date[k] = make_date(11, 15, 2011 + 2 * k);
    }
    return s;
}

// The whole pipeline from a target yield; the counter reports the root-function
// evaluations of one calculation (its iterative solves: the yield step, the two yield
// values; zero for the closed forms).
void pipeline(benchmark::State& state, const case_row* c) {
    const calc_state input = prepared(*c);
    unsigned long evaluations = 0;
    int formula = 0;
    for (auto _ : state) {
        calc_state s = input;
        price_memo memo;
        compute_control(s, memo);
        evaluations = memo.evaluations;
        formula = s.formula;
        benchmark::DoNotOptimize(s.P);
    }
    state.counters["evals_per_calc"] = static_cast<double>(evaluations);
    state.counters["formula"] = formula;
}

// One yield solve from a target price, alone.
void yield_solve(benchmark::State& state, const case_row* c) {
    calc_state priced = prepared(*c);
    compute_control(priced);
    calc_state solved = prepared(*c);
    solved.P = priced.dollar_price;
    compute_control(solved);   // sets the formula and the variables
    unsigned long evaluations = 0;
    for (auto _ : state) {
        solved.P = priced.dollar_price;
        price_memo memo;
        yield_value(solved, memo);
        evaluations = memo.evaluations;
        benchmark::DoNotOptimize(solved.Y);
    }
    state.counters["evals_per_solve"] = static_cast<double>(evaluations);
}

const int registered = [] {
    for (const case_row& c : cases) {
        benchmark::RegisterBenchmark((std::string("pipeline/") + c.label).c_str(), pipeline, &c);
        benchmark::RegisterBenchmark((std::string("yield_solve/") + c.label).c_str(), yield_solve, &c);
    }
    return 0;
}();

}  // namespace
