// The yield solver: bracketing from 4 % and 7 %, Brent's method, and its fatal endings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formulas/formula_table.h"
#include "formulas/periodic_price.h"
#include "formulas/yield_solver.h"

namespace {

calc_state ten_year_bond() {
    calc_state s;
    s.formula = 7;
    s.M = 2;
    s.R = 0.055;
    s.RV = 100.0;
    s.E = 180;
    s.A = 30;
    s.DSC = 150;
    s.N = 20;
    return s;
}

double price_at(double yield) {
    calc_state s = ten_year_bond();
    formula_7(s, yield);
    return s.P;
}

template <class Step>
std::string fatal_text(calc_state& s, const Step& step) {
    try {
        step(s);
    } catch (const fatal_error& e) {
        return e.what();
    }
    return "no fatal error";
}

// The yield step with a memo of its own.
void yield_alone(calc_state& s) {
    price_memo memo;
    yield_value(s, memo);
}

// Roots at fixed places, for the routines' own contracts: "prices" that reach the target 0
// there.
double falls_through_half(calc_state&, double x) { return 0.5 - x; }
double step_at_half(calc_state&, double x) { return x < 0.5 ? 1.0 : -1.0; }

// The bracketing of the yield calculation from [x1, x2] at `target`: 1 when bracketed.
int bracket_from(calc_state& s, root_function root, double target, double& x1, double& x2,
                 price_memo& memo) {
    double f1, f2;
    memo.prices_of(root);
    return yield_solver_detail::bracket(s, root, target, x1, x2, f1, f2, memo);
}

// Brent's method alone from [x1, x2], the ends priced first.
double brent_from(calc_state& s, root_function root, double target, double x1, double x2) {
    price_memo memo;
    const double f1 = yield_solver_detail::evaluate(s, root, x1, target, memo);
    const double f2 = yield_solver_detail::evaluate(s, root, x2, target, memo);
    return yield_solver_detail::brent(s, root, target, x1, f1, x2, f2, 1e-12, memo);
}

}  // namespace

TEST(YieldSolver, FindsTheYieldOfEveryKindOfPrice) {
    struct row { const char* label; double yield; };
    const row rows[] = {
        {"inside the first range", 0.055}, {"deep discount", 0.35}, {"premium", 0.01},
        {"negative yield", -0.03}, {"exactly at 7 %", 0.07}, {"exactly at 4 %", 0.04},
        {"far below zero", -1.0},
    };
    for (const row& r : rows) {
        calc_state s = ten_year_bond();
        s.P = price_at(r.yield);
        yield_alone(s);
        EXPECT_NEAR(s.Y, r.yield, 1e-11) << r.label << " price " << price_at(r.yield);
        EXPECT_EQ(s.target_price, price_at(r.yield)) << r.label;
        // The price stays the one matched, not that of the solver's last trial yield.
        EXPECT_EQ(s.P, price_at(r.yield)) << r.label;
    }
}

// A target price far from any ordinary yield: the solver's last trial price can differ from
// it in the shown decimals, the price kept is the one typed.
TEST(YieldSolver, KeepsTheTypedPriceAtExtremeYields) {
    for (double typed : {9999999999.0, 0.0001}) {
        calc_state s = ten_year_bond();
        s.P = typed;
        yield_alone(s);
        EXPECT_EQ(s.P, typed);
        EXPECT_TRUE(std::isfinite(s.Y)) << typed;
    }
}

TEST(YieldSolver, WideningMovesTheEndWithTheLargerDifference) {
    struct row { const char* label; double yield; double x1; double x2; };
    const row rows[] = {
        {"inside: no widening", 0.05, 0.04, 0.07},
        {"at 7 %: upper end once", 0.07, 0.04, 0.07 + 1.6 * 0.03},
        {"discount: upper end twice", 0.2, 0.04, 0.118 + 1.6 * 0.078},
        {"at 4 %: lower end once", 0.04, 0.04 - 1.6 * 0.03, 0.07},
        {"premium: lower end twice", -0.1, -0.008 - 1.6 * 0.078, 0.07},
    };
    for (const row& r : rows) {
        calc_state s = ten_year_bond();
        double x1 = 0.04, x2 = 0.07;
        price_memo memo;
        EXPECT_EQ(bracket_from(s, formula_7, price_at(r.yield), x1, x2, memo), 1) << r.label;
        EXPECT_NEAR(x1, r.x1, 1e-15) << r.label;
        EXPECT_NEAR(x2, r.x2, 1e-15) << r.label;
    }
}

// The bracketing prices its first range once; Brent's method then starts from the
// differences it left at the ends, and a second solve in the same calculation finds the
// bracketing's yields in the memo.
TEST(YieldSolver, FirstRangeIsPricedOnce) {
    calc_state s = ten_year_bond();
    const double target = price_at(0.05);
    double x1 = 0.04, x2 = 0.07;
    price_memo memo;
    bracket_from(s, formula_7, target, x1, x2, memo);
    EXPECT_EQ(memo.evaluations, 2u);
    price_memo solve;
    yield_calc(s, formula_7, target, solve);
    const unsigned long first = solve.evaluations;
    EXPECT_GE(first, 3u);
    EXPECT_LE(first, 14u);
    calc_state t = ten_year_bond();
    yield_calc(t, formula_7, target, solve);
    EXPECT_EQ(t.Y, s.Y);
    EXPECT_EQ(solve.evaluations - first, first - 2) << "the first range is remembered";
}

TEST(YieldSolver, BrentReturnsAnExactUpperRootAtOnce) {
    calc_state s;
    // At 2.0 the "price" 2 meets the target exactly.
    const auto at_two = [](calc_state&, double x) { return x == 2.0 ? 2.0 : x; };
    price_memo memo;
    EXPECT_EQ(yield_solver_detail::brent(s, at_two, 2.0, 1.0, -1.0, 2.0, 0.0, 1e-12, memo), 2.0);
    EXPECT_EQ(memo.evaluations, 0u);
    EXPECT_NEAR(brent_from(s, falls_through_half, 0.0, 0.0, 3.0), 0.5, 1e-12);
}

// Impossible targets end in the solver's own message after a bounded number of tries: a
// price below minus the accrued interest (no yield makes the clean price that low) and a
// price above the bound that trial yields at or below -M stand for.
TEST(YieldSolver, FatalEndings) {
    struct row { const char* label; double target; };
    for (const row& r : {row{"below any price", -50.0}, row{"above the bound", 1e200}}) {
        calc_state s = ten_year_bond();
        s.P = r.target;
        EXPECT_EQ(fatal_text(s, yield_alone), "Unable to bracket estimated yield in yield_calc()")
            << r.label;
    }
    // Solved side by side, a target that cannot be bracketed ends the calculation too,
    // whichever of the two it is.
    const double impossible[2][2] = {{99.0, -50.0}, {-50.0, 99.0}};
    for (const auto& targets : impossible) {
        calc_state t = ten_year_bond();
        price_memo memo;
        double yields[2];
        try {
            yield_values(t, targets, yields, 2, memo);
            ADD_FAILURE() << "no fatal error for " << targets[0] << ", " << targets[1];
        } catch (const fatal_error& e) {
            EXPECT_STREQ(e.what(), "Unable to bracket estimated yield in yield_calc()");
        }
    }
    calc_state s;
    // A "price" that never reaches the target: the widening gives up after its 50 tries.
    auto never = [](calc_state& t) { price_memo memo; yield_calc(t, step_at_half, 5.0, memo); };
    EXPECT_EQ(fatal_text(s, never), "Unable to bracket estimated yield in yield_calc()");
    auto equal_range = [](calc_state& t) {
        double a = 0.05, b = 0.05;
        price_memo memo;
        bracket_from(t, falls_through_half, 0.0, a, b, memo);
    };
    EXPECT_EQ(fatal_text(s, equal_range), "Bad initial range in WQZBRAC()");
    auto not_bracketed = [](calc_state& t) { brent_from(t, falls_through_half, 0.0, 0.6, 0.9); };
    EXPECT_EQ(fatal_text(s, not_bracketed), "Root must be bracketed in WQZBRENT");
    // A jump over a range so wide that halving cannot reach 1e-12 in 100 steps.
    auto too_wide = [](calc_state& t) { brent_from(t, step_at_half, 0.0, -1e300, 1e300); };
    EXPECT_EQ(fatal_text(s, too_wide), "Maximum number of iterations exceeded in WQZBRENT");
    for (int formula : {0, 1, 3, 5, 10, 12, 20, 22, 24, 26, -7}) {
        calc_state t = ten_year_bond();
        t.formula = formula;
        t.P = 99.0;
        EXPECT_EQ(fatal_text(t, yield_alone), formula == 0 ? "No price calculation formula assigned"
                                                           : "Invalid price calculation formula assigned")
            << "formula " << formula;
    }
}

namespace {

// One solve of trial_yields.txt, written by trial_yields.py from the published method.
struct published_solve {
    std::string label;
    calc_state s;
    double target = 0.0;
    std::size_t bracketing = 0;
    double yield = 0.0;
    std::vector<double> trials;
};

std::vector<published_solve> read_trial_yields() {
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "trial_yields.txt");
    std::vector<published_solve> out;
    std::string line;
    std::getline(in, line);   // the heading
    published_solve p;
    while (std::getline(in, p.label)) {
        p.s = calc_state{};
        p.s.formula = 7;
        in >> p.s.M >> p.s.R >> p.s.RV >> p.s.E >> p.s.A >> p.s.DSC >> p.s.N >> p.target >>
            p.bracketing >> p.yield;
        std::getline(in, line);
        std::getline(in, line);
        std::istringstream trials(line);
        p.trials.clear();
        for (double t; trials >> t;) p.trials.push_back(t);
        out.push_back(p);
    }
    return out;
}

}  // namespace

// The solver takes the published method's trial yields: the bracketing's exactly (they are
// the same arithmetic on 4 % and 7 %), Brent's iterates to within what the two price
// evaluations' last digits move them, and the yield to the solver's tolerance.
TEST(YieldSolver, TakesThePublishedTrialYields) {
    const std::vector<published_solve> solves = read_trial_yields();
    ASSERT_EQ(solves.size(), 3u);
    for (const published_solve& p : solves) {
        calc_state s = p.s;
        std::vector<double> trials;
        price_memo memo;
        yield_calc(s, [&](calc_state& st, double y) {
            trials.push_back(y);
            return formula_7(st, y);
        }, p.target, memo);
        // Once within the tolerance, whether one more step is taken rests on the last digits
        // of the differences: the two may end one trial apart, that trial at the yield.
        const std::size_t common = std::min(trials.size(), p.trials.size());
        EXPECT_LE(std::max(trials.size(), p.trials.size()) - common, 1u) << p.label;
        for (std::size_t k = 0; k < common; ++k) {
            if (k < p.bracketing)
                EXPECT_EQ(trials[k], p.trials[k]) << p.label << " trial " << k;
            else
                EXPECT_NEAR(trials[k], p.trials[k], 1e-12) << p.label << " trial " << k;
        }
        for (std::size_t k = common; k < trials.size(); ++k)
            EXPECT_NEAR(trials[k], p.yield, 1e-11) << p.label << " last trial";
        for (std::size_t k = common; k < p.trials.size(); ++k)
            EXPECT_NEAR(p.trials[k], p.yield, 1e-11) << p.label << " last published trial";
        EXPECT_NEAR(s.Y, p.yield, 1e-12) << p.label;
        EXPECT_EQ(s.P, p.target) << p.label;
    }
}
