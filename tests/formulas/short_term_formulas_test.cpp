// Discount, interest-at-maturity and final-period formulas on their worked examples.
#include <gtest/gtest.h>

#include "formulas/short_term_formulas.h"

namespace {

// Worked example: 91-day bill at a 5 % discount rate, Actual/360.
calc_state bill() {
    calc_state s;
    s.RV = 100.0;
    s.DR = 0.05;
    s.DSM = 91;
    s.B = 360;
    s.B_DSM = s.B_DIM = s.B_A = 360.0;
    return s;
}

// Worked example: certificate of deposit at 6 %, 180 days from issue to maturity,
// settlement 30 days after issue, yield 5.5 %.
calc_state certificate() {
    calc_state s;
    s.R = 0.06;
    s.DIM = 180;
    s.A = 30;
    s.DSM = 150;
    s.B = 360;
    s.B_DSM = s.B_DIM = s.B_A = 360.0;
    s.Y = 0.055;
    return s;
}

// Worked example: an 8 % coupon in its final period, 60 days accrued of 180, 120 days to
// redemption, yield 7 %.
calc_state final_period() {
    calc_state s;
    s.RV = 100.0;
    s.R = 0.08;
    s.M = 2;
    s.E = 180;
    s.A = 60;
    s.DSR = 120;
    s.Y = 0.07;
    return s;
}

TEST(DiscountSecurity, PriceFromDiscountRateAndBack) {
    calc_state s = bill();
    formula_2(s);
    EXPECT_NEAR(s.P, 100.0 - 0.05 * 100.0 * 91.0 / 360.0, 1e-12);
    EXPECT_NEAR(s.P, 98.7361111, 5e-8);
    s.DR = 0.0;
    formula_1(s);
    EXPECT_NEAR(s.Y, 0.0506400338, 5e-11);
    EXPECT_NEAR(s.DR, 0.05, 1e-14);
}

TEST(InterestAtMaturity, PriceFromYieldAndBack) {
    calc_state s = certificate();
    formula_4(s);
    EXPECT_NEAR(s.accrued_interest, 0.5, 1e-12);
    EXPECT_NEAR(s.P, 100.1924644, 5e-8);
    s.Y = 0.0;
    s.accrued_interest = 0.0;
    formula_3(s);
    EXPECT_NEAR(s.Y, 0.055, 1e-13);
    EXPECT_NEAR(s.accrued_interest, 0.5, 1e-12);
}

TEST(FinalCouponPeriod, PriceFromYieldAndBack) {
    calc_state s = final_period();
    formula_6(s);
    EXPECT_NEAR(s.accrued_interest, 1.3333333, 5e-8);
    EXPECT_NEAR(s.P, 100.2953312, 5e-8);
    EXPECT_EQ(s.municipal_accrued, 0.0);   // not re-based
    s.Y = 0.0;
    formula_5(s);
    EXPECT_NEAR(s.Y, 0.07, 1e-13);
    EXPECT_NEAR(s.accrued_interest, 4.0 / 3.0, 1e-12);
}

TEST(FinalCouponPeriod, RebasedMunicipalAccruesFromItsDatedDate) {
    calc_state s = final_period();
    s.municipal_issue.month = 3;
    s.municipal_issue.day = 1;
    s.municipal_issue.year = 2005;
    s.A_municipal = 164;
    formula_6(s);
    EXPECT_NEAR(s.municipal_accrued, 164.0 / 180.0 * 8.0 / 2.0, 1e-12);
    EXPECT_NEAR(s.accrued_interest, 4.0 / 3.0, 1e-12);   // on the regular schedule
    EXPECT_NEAR(s.P, 100.2953312, 5e-8);

    s.municipal_accrued = 0.0;
    s.Y = 0.0;
    formula_5(s);
    EXPECT_NEAR(s.municipal_accrued, 164.0 / 180.0 * 8.0 / 2.0, 1e-12);
    EXPECT_NEAR(s.Y, 0.07, 1e-13);
}

TEST(ZeroRate, PureDiscountingWithoutAccruedInterest) {
    calc_state c = certificate();
    c.R = 0.0;
    formula_4(c);
    EXPECT_EQ(c.accrued_interest, 0.0);
    EXPECT_NEAR(c.P, 100.0 / (1.0 + 150.0 / 360.0 * 0.055), 1e-12);

    calc_state f = final_period();
    f.R = 0.0;
    formula_6(f);
    EXPECT_EQ(f.accrued_interest, 0.0);
    EXPECT_NEAR(f.P, 100.0 / (1.0 + 120.0 / 180.0 * 0.07 / 2.0), 1e-12);
}

}  // namespace
