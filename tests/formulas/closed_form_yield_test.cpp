// The closed-form pairs: each yield twin inverts its price formula, and their edge values.
#include <gtest/gtest.h>

#include <cmath>

#include "formulas/closed_form_yield.h"

namespace {

// Odd short last period: 100 of 180 days accrued, 150 days to maturity, a last coupon of
// 140 days.
calc_state short_last() {
    calc_state s;
    s.M = 2; s.R = 0.08; s.RV = 100.0; s.E = 180; s.A = 100; s.DLC = 140; s.DSR = 150;
    return s;
}

// Odd long last period of two quasi periods, settled 50 days into the first.
calc_state long_last() {
    calc_state s;
    s.M = 2; s.R = 0.05; s.RV = 100.0; s.NCL = 2;
    s.DLCi[1] = 181; s.NLLi[1] = 181; s.Ai[1] = 50; s.DSCi[1] = 131;
    s.DLCi[2] = 70;  s.NLLi[2] = 184; s.Ai[2] = 0;  s.DSCi[2] = 70;
    return s;
}

calc_state zero_short() {
    calc_state s;
    s.M = 2; s.RV = 100.0; s.E = 182; s.DSR = 120;
    return s;
}

calc_state zero_long() {
    calc_state s;
    s.M = 4; s.RV = 100.0; s.E = 91; s.DSC = 40; s.Nq = 37;
    return s;
}

struct pair_row {
    const char* label;
    calc_state (*make)();
    void (*price)(calc_state&);
    void (*yield)(calc_state&);
};

void price_11(calc_state& s) { formula_11(s, s.Y); }

const pair_row pairs[] = {
    {"11/10", short_last, price_11, formula_10},
    {"13/12", long_last, formula_13, formula_12},
    {"21/20", zero_short, formula_21, formula_20},
    {"23/22", zero_long, formula_23, formula_22},
};

}  // namespace

TEST(ClosedFormYield, TwinsInvertTheirPriceFormulas) {
    for (const pair_row& pair : pairs) {
        for (double y : {-0.05, 0.0, 0.0001, 0.045, 0.11, 0.6}) {
            calc_state s = pair.make();
            s.Y = y;
            pair.price(s);
            const double price = s.P;
            const double accrued = s.accrued_interest;
            s.Y = 123.0;
            pair.yield(s);
            EXPECT_NEAR(s.Y, y, 1e-13) << pair.label << " yield " << y << " price " << price;
            EXPECT_EQ(s.P, price) << pair.label;
            EXPECT_EQ(s.accrued_interest, accrued) << pair.label;
        }
    }
}

TEST(ClosedFormYield, EdgeValues) {
    calc_state s = short_last();
    formula_11(s, 0.0);
    const double accrued = 4.0 * 100.0 / 180.0;
    EXPECT_NEAR(s.P, 4.0 * 140.0 / 180.0 + 100.0 - accrued, 1e-12) << "11 at a zero yield";
    EXPECT_NEAR(s.accrued_interest, accrued, 1e-14);
    formula_10(s);
    EXPECT_NEAR(s.Y, 0.0, 1e-15) << "10 on the undiscounted price";
    s.P += 0.5;
    formula_10(s);
    EXPECT_LT(s.Y, 0.0) << "10 above it";

    calc_state z = zero_short();
    z.DSR = z.E;
    z.Y = 0.08;
    formula_21(z);
    EXPECT_NEAR(z.P, 100.0 / 1.04, 1e-12);
    z.P = z.RV;
    formula_20(z);
    EXPECT_EQ(z.Y, 0.0);

    calc_state l = zero_long();
    l.DSC = l.E;
    l.Nq = 3;
    l.Y = 0.08;
    formula_23(l);
    EXPECT_NEAR(l.P, 100.0 / std::pow(1.02, 3), 1e-12) << "23 over exactly three periods";
    l.P = l.RV;
    formula_22(l);
    EXPECT_EQ(l.Y, 0.0);

    // No time left to compound over: no yield exists.
    calc_state none = zero_long();
    none.DSC = 0;
    none.Nq = 1;
    none.P = 99.0;
    formula_22(none);
    EXPECT_TRUE(std::isnan(none.Y));
}
