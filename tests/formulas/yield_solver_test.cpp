// The yield solver: bracketing from 4 % and 7 %, Brent's method, and its fatal endings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

std::string fatal_text(calc_state& s, void (*step)(calc_state&)) {
    try {
        step(s);
    } catch (const fatal_error& e) {
        return e.what();
    }
    return "no fatal error";
}

// Roots at fixed places, for the routines' own contracts.
double falls_through_half(calc_state&, double x) { return 0.5 - x; }
double step_at_half(calc_state&, double x) { return x < 0.5 ? 1.0 : -1.0; }
double zero_at_two(calc_state&, double x) { return x == 2.0 ? 0.0 : 2.0 - x; }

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
        yield_value(s);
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
        yield_value(s);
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
        s.target_price = price_at(r.yield);
        double x1 = 0.04, x2 = 0.07;
        EXPECT_EQ(wqzbrac(s, formula_7, x1, x2), 1) << r.label;
        EXPECT_NEAR(x1, r.x1, 1e-15) << r.label;
        EXPECT_NEAR(x2, r.x2, 1e-15) << r.label;
    }
}

// The bracketing prices its first range once; Brent's method then finds both ends in the
// calculation's memo, so the first range is priced only twice in all.
TEST(YieldSolver, FirstRangeIsPricedOnce) {
    calc_state s = ten_year_bond();
    s.target_price = price_at(0.05);
    double x1 = 0.04, x2 = 0.07;
    price_memo memo;
    wqzbrac(s, formula_7, x1, x2, memo);
    EXPECT_EQ(memo.evaluations, 2u);
    const unsigned long after_bracket = memo.evaluations;
    const double found = wqzbrent(s, formula_7, x1, x2, 1e-12, memo);
    EXPECT_GE(memo.evaluations - after_bracket, 1u);
    EXPECT_LE(memo.evaluations - after_bracket, 12u);
    // Without the memo Brent's method prices both ends again.
    calc_state t = ten_year_bond();
    t.target_price = price_at(0.05);
    price_memo fresh;
    EXPECT_EQ(wqzbrent(t, formula_7, 0.04, 0.07, 1e-12, fresh), found);
    EXPECT_EQ(fresh.evaluations, memo.evaluations - after_bracket + 2);
}

TEST(YieldSolver, BrentReturnsAnExactUpperRootAtOnce) {
    calc_state s;
    EXPECT_EQ(wqzbrent(s, zero_at_two, 1.0, 2.0, 1e-12), 2.0);
    EXPECT_NEAR(wqzbrent(s, falls_through_half, 0.0, 3.0, 1e-12), 0.5, 1e-12);
}

// Impossible targets end in the solver's own message after a bounded number of tries: a
// price below minus the accrued interest (no yield makes the clean price that low) and a
// price above the bound that trial yields at or below -M stand for.
TEST(YieldSolver, FatalEndings) {
    struct row { const char* label; double target; };
    for (const row& r : {row{"below any price", -50.0}, row{"above the bound", 1e200}}) {
        calc_state s = ten_year_bond();
        s.P = r.target;
        EXPECT_EQ(fatal_text(s, yield_value), "Unable to bracket estimated yield in yield_calc()")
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
    auto equal_range = [](calc_state& t) { double a = 0.05, b = 0.05; wqzbrac(t, falls_through_half, a, b); };
    EXPECT_EQ(fatal_text(s, equal_range), "Bad initial range in WQZBRAC()");
    auto not_bracketed = [](calc_state& t) { wqzbrent(t, falls_through_half, 0.6, 0.9, 1e-12); };
    EXPECT_EQ(fatal_text(s, not_bracketed), "Root must be bracketed in WQZBRENT");
    // A jump over a range so wide that halving cannot reach 1e-12 in 100 steps.
    auto too_wide = [](calc_state& t) { wqzbrent(t, step_at_half, -1e300, 1e300, 1e-12); };
    EXPECT_EQ(fatal_text(s, too_wide), "Maximum number of iterations exceeded in WQZBRENT");
    for (int formula : {0, 1, 3, 5, 10, 12, 20, 22, 24, 26, -7}) {
        calc_state t = ten_year_bond();
        t.formula = formula;
        t.P = 99.0;
        EXPECT_EQ(fatal_text(t, yield_value), formula == 0 ? "No price calculation formula assigned"
                                                           : "Invalid price calculation formula assigned")
            << "formula " << formula;
    }
}
