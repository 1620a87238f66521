// The periodic price formulas as root functions: odd periods of regular length reduce to
// the regular formula, explicit cash flows, and the contract the solver relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "formulas/discounting.h"
#include "formulas/periodic_price.h"
#include "formulas/stepped_coupon.h"
#include "formulas/yield_solver.h"

namespace {

// A regular semi-annual 7 % bond, 40 of 180 days into its period, ten coupons left.
calc_state regular_bond() {
    calc_state s;
    s.M = 2;
    s.R = 0.07;
    s.RV = 100.0;
    s.E = 180;
    s.A = 40;
    s.DSC = 140;
    s.N = 10;
    return s;
}

// The same bond written as each odd-period formula would see it when the odd periods
// happen to be exactly regular: one quasi-coupon period of full length at each odd end.
struct reduction_row {
    int formula;
    root_function price;
    bool odd_first_long, odd_first_short, odd_last_long, odd_last_short;
};

calc_state as_odd(const reduction_row& row) {
    calc_state s = regular_bond();
    int N = s.N;
    if (row.odd_first_short) s.DFC = s.E;
    if (row.odd_first_long) {
        s.NCF = 1;
        s.DFCi[1] = s.NLFi[1] = s.E;
        s.Ai[1] = s.A;
        s.Nqf = 0;
        --N;   // periods are counted from the first coupon date
    }
    if (row.odd_last_short) {
        s.DLC = s.NLL = s.E;
        --N;   // and to the final coupon date
    }
    if (row.odd_last_long) {
        s.NCL = 1;
        s.DLCi[1] = s.NLLi[1] = s.E;
        s.DLQ = s.LQL = s.E;
        s.Nql = 0;
        --N;
    }
    s.N = N;
    return s;
}

const reduction_row reductions[] = {
    {8, formula_8, false, true, false, false},   {9, formula_9, true, false, false, false},
    {14, formula_14, false, false, false, true}, {15, formula_15, false, false, true, false},
    {16, formula_16, false, true, false, true},  {17, formula_17, true, false, false, true},
    {18, formula_18, false, true, true, false},  {19, formula_19, true, false, true, false},
};

const double trial_yields[] = {-0.5, -0.02, 0.0, 0.035, 0.07, 0.12, 0.4};

}  // namespace

TEST(PeriodicPrice, RegularOddPeriodsGiveTheRegularPrice) {
    for (const reduction_row& row : reductions) {
        for (double y : trial_yields) {
            calc_state regular = regular_bond();
            formula_7(regular, y);
            calc_state odd = as_odd(row);
            row.price(odd, y);
            EXPECT_NEAR(odd.P, regular.P, 1e-11) << "formula " << row.formula << " yield " << y;
            EXPECT_NEAR(odd.accrued_interest, regular.accrued_interest, 1e-14)
                << "formula " << row.formula;
        }
    }
}

// Odd long first and last periods of two quasi-coupon periods each, settled in the first
// quasi period of three before the first coupon, against the flows written out by hand.
TEST(PeriodicPrice, LongOddPeriodsDiscountTheirFlowsAtTheirTimes) {
    calc_state s;
    s.M = 2;
    s.R = 0.06;
    s.RV = 100.0;
    s.E = 181;
    s.DSC = 100;              // f = 100/181
    s.NCF = 2;                // dated 60 days into a quasi period of 180 days, then 181 days
    s.DFCi[1] = 120; s.NLFi[1] = 180; s.Ai[1] = 81;
    s.DFCi[2] = 181; s.NLFi[2] = 181; s.Ai[2] = 0;
    s.Nqf = 1;                // one more whole quasi period before the first coupon
    s.N = 4;                  // regular coupons after the first one, to the final coupon
    s.NCL = 2;                // last period: a full quasi period and 90 of 184 days
    s.DLCi[1] = 182; s.NLLi[1] = 182; s.DLCi[2] = 90; s.NLLi[2] = 184;
    s.DLQ = 90; s.LQL = 184; s.Nql = 1;
    const double f = 100.0 / 181.0;
    const double cpn = 3.0;
    const double first = cpn * (120.0 / 180.0 + 1.0);
    const double last = cpn * (1.0 + 90.0 / 184.0);
    const double end = 1 + f + 4 + 1 + 90.0 / 184.0;   // the redemption's time in periods
    for (double y : trial_yields) {
        const double v = 1.0 + y / 2.0;
        double flows = first / std::pow(v, 1 + f) + (last + 100.0) / std::pow(v, end);
        for (int k = 1; k <= 4; ++k) flows += cpn / std::pow(v, 1 + f + k);
        const double accrued = cpn * 81.0 / 180.0;
        formula_19(s, y);
        EXPECT_NEAR(s.P, flows - accrued, 1e-10) << "yield " << y;
        EXPECT_NEAR(s.accrued_interest, accrued, 1e-14);
    }
}

// Formula 8 with one coupon left has no regular term.
TEST(PeriodicPrice, ShortFirstWithOneCouponLeft) {
    calc_state s = regular_bond();
    s.N = 1;
    s.DFC = 120;
    formula_8(s, 0.05);
    const double f = 140.0 / 180.0;
    const double expected = (3.5 * 120.0 / 180.0 + 100.0) / std::pow(1.025, f) - 3.5 * 40.0 / 180.0;
    EXPECT_NEAR(s.P, expected, 1e-12);
}

TEST(PeriodicPrice, RegularBondAtItsCouponRateOnACouponDateIsPar) {
    calc_state s = regular_bond();
    s.A = 0;
    s.DSC = s.E;
    formula_7(s, s.R);
    EXPECT_NEAR(s.P, 100.0, 1e-12);
    EXPECT_EQ(s.accrued_interest, 0.0);
}

TEST(PeriodicPrice, MunicipalAccruedOnlyAfterRebasing) {
    calc_state s = regular_bond();
    s.A_municipal = 60;
    s.municipal_accrued = -1.0;
    formula_7(s, 0.05);
    EXPECT_EQ(s.municipal_accrued, -1.0) << "not re-based: left alone";
    s.municipal_issue.month = 3;
    formula_7(s, 0.05);
    EXPECT_NEAR(s.municipal_accrued, 3.5 * 60.0 / 180.0, 1e-14);
    for (const reduction_row& row : reductions) {
        calc_state odd = as_odd(row);
        odd.municipal_issue.month = 3;
        odd.municipal_accrued = -1.0;
        row.price(odd, 0.05);
        EXPECT_EQ(odd.municipal_accrued, -1.0) << "formula " << row.formula;
    }
}

// Every root function: it returns the price it stores, whatever the target the solver is
// after, the accrued interest does not move with the yield, the price falls as the yield
// rises, and a trial yield at or below -M gives the bounded price instead of a non-number.
TEST(PeriodicPrice, RootFunctionContract) {
    struct root_row { int formula; root_function price; };
    std::vector<root_row> roots = {{7, formula_7}};
    for (const reduction_row& row : reductions) roots.push_back({row.formula, row.price});
    roots.push_back({25, formula_25});
    for (const root_row& root : roots) {
        calc_state s = regular_bond();
        for (const reduction_row& row : reductions)
            if (row.formula == root.formula) s = as_odd(row);
        if (root.formula == 25) {
            s.nc = 1;
            s.Ri[1] = 0.07; s.Ri[2] = 0.09;
            s.Ni[1] = 4; s.Ni[2] = 6;
        }
        s.target_price = 0.0;
        const double at_zero_target = root.price(s, 0.05);
        EXPECT_EQ(at_zero_target, s.P) << "formula " << root.formula;
        s.target_price = 97.0;
        EXPECT_EQ(root.price(s, 0.05), at_zero_target) << "formula " << root.formula;
        const double accrued = s.accrued_interest;
        double previous = root.price(s, -2.0);   // at -M exactly
        EXPECT_EQ(s.P, unbounded_price) << "formula " << root.formula;
        EXPECT_EQ(previous, unbounded_price);
        EXPECT_EQ(root.price(s, -7.5), previous) << "formula " << root.formula << " below -M";
        for (double y = -1.999999; y < 3.0; y += 0.0625) {
            const double price = root.price(s, y);
            EXPECT_TRUE(std::isfinite(price)) << "formula " << root.formula << " yield " << y;
            EXPECT_EQ(price, s.P);
            EXPECT_LE(price, previous) << "formula " << root.formula << " yield " << y;
            EXPECT_EQ(s.accrued_interest, accrued) << "formula " << root.formula;
            previous = price;
        }
    }
}
