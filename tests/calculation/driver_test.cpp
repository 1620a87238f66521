// The calculation driver: price conventions, dispatch, fatal errors and whole calculations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "calculation/driver.h"
#include "test_support.h"

using support::d;

namespace {

TEST(PriceDisplay, RoundOrTruncateToTheChosenDecimals) {
    struct row {
        double price;
        int decimals, rounding;
        double expected;
    };
    const std::vector<row> rows = {
        {99.1234, 3, 0, 99.123}, {99.1234, 3, 1, 99.123},
        {99.1236, 3, 0, 99.124}, {99.1236, 3, 1, 99.123},
        {99.1235, 3, 0, 99.124},
        {99.5, 3, 1, 99.5},   // exact in decimal: truncation keeps it
        {99.5, 3, 0, 99.5},
        // Stored a hair below its decimal value (1.00499999999999989...): truncation keeps
        // the last digit only through its hundredth of a unit.
        {1.005, 3, 1, 1.005}, {1.005, 3, 0, 1.005},
        {98.76543216, 7, 0, 98.7654322}, {98.76543216, 7, 1, 98.7654321},
        {100.2953312, 6, 0, 100.295331}, {100.1924644, 6, 0, 100.192464},
        // Beyond what a 32-bit scaled price holds.
        {250.12345678, 7, 0, 250.1234568}, {250.12345678, 7, 1, 250.1234567},
        {3000.1234567, 6, 0, 3000.123457}, {3000.1234567, 6, 1, 3000.123456},
        {2500000.1234, 3, 0, 2500000.123}, {2500000.1236, 3, 0, 2500000.124},
    };
    for (const row& r : rows) {
        calc_state s;
        s.P = r.price;
        s.price_accuracy = r.decimals;
        s.price_rounding = r.rounding;
        price_display(s);
        EXPECT_DOUBLE_EQ(s.P, r.expected) << "price " << r.price << " with " << r.decimals
                                          << " decimals, " << (r.rounding ? "truncate" : "round");
        EXPECT_EQ(s.dollar_price, r.price) << "price before conventions, " << r.price;
    }
}

TEST(PriceCalc, GivenPriceIsLeftAlone) {
    calc_state s;
    s.formula = 2;
    s.P = 99.5;
    s.DR = 0.05;
    s.RV = 100.0;
    s.DSM = 91;
    s.B = 360;
    s.B_DSM = s.B_DIM = s.B_A = 360.0;
    price_calc(s);
    EXPECT_EQ(s.P, 99.5);
}

std::string fatal_text(calc_state& s, void (*step)(calc_state&)) {
    try {
        step(s);
    } catch (const fatal_error& e) {
        return e.what();
    }
    return "(no fatal error)";
}

TEST(PriceCalc, MissingOrInvalidFormulaIsFatal) {
    struct row {
        int formula;
        const char* message;
    };
    const std::vector<row> rows = {
        {0, "No price calculation formula assigned"},
        {24, "Invalid price calculation formula assigned"},
        {26, "Invalid price calculation formula assigned"},
        {1, "Invalid price calculation formula assigned"},
        {3, "Invalid price calculation formula assigned"},
        {5, "Invalid price calculation formula assigned"},
        {10, "Invalid price calculation formula assigned"},
        {12, "Invalid price calculation formula assigned"},
        {20, "Invalid price calculation formula assigned"},
        {22, "Invalid price calculation formula assigned"},
        {-1, "Invalid price calculation formula assigned"},
        {1000, "Invalid price calculation formula assigned"},
    };
    for (const row& r : rows) {
        calc_state s;
        s.formula = r.formula;
        EXPECT_EQ(fatal_text(s, price_calc), r.message) << "formula " << r.formula;
    }
}

TEST(ComputeControl, NoFormulaWithATargetPriceStopsInTheYieldStep) {
    calc_state s;   // security type 0: no preparation
    s.P = 99.0;
    EXPECT_EQ(fatal_text(s, compute_control), "No price calculation formula assigned");
    EXPECT_EQ(s.P, 99.0);   // price_calc returned at once
}

TEST(ComputeControl, SteppedRatesShiftUpOneSlot) {
    calc_state s = support::state_for(18);   // Agency Stepped Coupon
    s.day_count_basis = 1;
    s.eom_rule = 1;
    s.price_accuracy = 6;
    s.M = 2;
    s.RV = 100.0;
    s.Y = 0.07;
    s.R = 0.05;
    s.nc = 2;
    s.Ri[1] = 0.06;
    s.Ri[2] = 0.07;
    s.settle = d("3/1/2001");
    s.maturity = d("12/15/2005");
    s.conversion_date[1] = d("12/15/2002");
    s.conversion_date[2] = d("6/15/2004");
    // The shift happens before the pipeline; the stepped price formula is not under test.
    try {
        compute_control(s);
    } catch (const fatal_error&) {
    }
    EXPECT_EQ(s.formula, 25);
    EXPECT_EQ(s.Ri[1], 0.05);
    EXPECT_EQ(s.Ri[2], 0.06);
    EXPECT_EQ(s.Ri[3], 0.07);
    EXPECT_EQ(s.Ri[4], 0.0);
}

// The municipal figure replaces the accrued interest exactly when the security was
// re-based on a date other than the entered one, whatever its value.
TEST(AccruedDisplay, MunicipalAccruedReplacesTheAccruedInterestWhenRebased) {
    struct row {
        const char* label;
        const char* entered;   // municipal_issue: empty when nothing was set aside
        double municipal_accrued;
        double expected;
    };
    const std::vector<row> rows = {
        {"nothing set aside", "", 0.0, 1.25},
        {"re-based, accrued from the dated date", "3/1/2001", 3.5, 3.5},
        {"re-based, settled on the dated date", "3/1/2001", 0.0, 0.0},
        {"re-based onto the entered date itself", "12/15/2000", 0.0, 1.25},
    };
    for (const row& r : rows) {
        calc_state s;
        s.issue = d("12/15/2000");
        if (*r.entered) s.municipal_issue = d(r.entered);
        s.accrued_interest = 1.25;
        s.municipal_accrued = r.municipal_accrued;
        accrued_display(s);
        EXPECT_EQ(s.accrued_interest, r.expected) << r.label;
    }
}

// A calculation as the input dialog hands it over: conventions, dates and the target.
struct whole_case {
    const char* label;
    int number, basis, decimals, rounding;
    const char* issue;
    const char* settle;
    const char* next;
    const char* maturity;
    double R, RV, Y, DR, P;   // P 0 computes the price
    int formula;
    double expected_P, expected_dollar, expected_Y, expected_accrued;
};

calc_state state_of(const whole_case& c) {
    calc_state s = support::state_for(c.number);
    s.day_count_basis = c.basis;
    s.eom_rule = 1;
    s.price_accuracy = c.decimals;
    s.price_rounding = c.rounding;
    s.price_format = 10;
    s.M = s.security_type == class_periodic ? 2 : 0;
    if (c.issue) s.issue = d(c.issue);
    s.settle = d(c.settle);
    if (c.next) s.next_coupon = s.final_coupon = d(c.next);
    s.maturity = d(c.maturity);
    s.R = c.R;
    s.RV = c.RV;
    s.Y = c.Y;
    s.DR = c.DR;
    s.P = c.P;
    return s;
}

TEST(ComputeControl, WholeCalculationsBothWays) {
    const std::vector<whole_case> cases = {
        // Worked example: 91-day bill at 5 % discount, Actual/360, 7 decimals rounded.
        {"bill from discount rate", 0, 3, 7, 0, nullptr, "1/1/2001", nullptr, "4/2/2001",
         0, 100, 0, 0.05, 0, 2, 98.7361111, 98.736111111111, 0.0506400338, 0},
        {"bill from price", 0, 3, 7, 0, nullptr, "1/1/2001", nullptr, "4/2/2001",
         0, 100, 0, 0, 98.7361111, 2, 98.7361111, 98.7361111,
         (100 - 98.7361111) / 98.7361111 * 360 / 91, 0},
        // Commercial paper truncates a target price to 3 decimals.
        {"paper from price", 1, 3, 3, 1, nullptr, "1/1/2001", nullptr, "4/2/2001",
         0, 100, 0, 0, 99.12345, 2, 99.123, 99.12345, (100 - 99.12345) / 99.12345 * 360 / 91, 0},
        // Worked example: certificate of deposit, 6 % coupon, yield 5.5 %.
        {"certificate from yield", 3, 3, 6, 0, "1/1/2001", "1/31/2001", nullptr, "6/30/2001",
         0.06, 0, 0.055, 0, 0, 4, 100.192464, 100.1924644, 0.055, 0.5},
        {"certificate from price", 3, 3, 6, 0, "1/1/2001", "1/31/2001", nullptr, "6/30/2001",
         0.06, 0, 0, 0, 100.1924644, 4, 100.192464, 100.1924644, 0.055, 0.5},
        // Worked example: final period, 60 of 180 days accrued, 8 % coupon, yield 7 %.
        {"final period from yield", 7, 1, 6, 0, "6/15/2005", "8/15/2005", "12/15/2005",
         "12/15/2005", 0.08, 100, 0.07, 0, 0, 6, 100.295331, 100.2953312, 0.07, 4.0 / 3.0},
        {"final period from price", 7, 1, 6, 0, "6/15/2005", "8/15/2005", "12/15/2005",
         "12/15/2005", 0.08, 100, 0, 0, 100.2953312, 6, 100.295331, 100.2953312, 0.07, 4.0 / 3.0},
    };
    for (const whole_case& c : cases) {
        calc_state s = state_of(c);
        try {
            compute_control(s);
        } catch (const fatal_error& e) {
            ADD_FAILURE() << c.label << ": fatal " << e.what();
            continue;
        }
        EXPECT_EQ(s.formula, c.formula) << c.label;
        EXPECT_NEAR(s.P, c.expected_P, 1e-9) << c.label;
        EXPECT_NEAR(s.dollar_price, c.expected_dollar, 5e-8) << c.label;
        EXPECT_NEAR(s.Y, c.expected_Y, 5e-9) << c.label;
        EXPECT_NEAR(s.accrued_interest, c.expected_accrued, 5e-8) << c.label;
    }
}

TEST(ComputeControl, BillFromPriceReturnsTheDiscountRate) {
    whole_case c{"bill", 0, 3, 7, 0, nullptr, "1/1/2001", nullptr, "4/2/2001",
                 0, 100, 0, 0, 98.7361111, 2, 0, 0, 0, 0};
    calc_state s = state_of(c);
    compute_control(s);
    EXPECT_NEAR(s.DR, 0.05, 1e-9);
    EXPECT_EQ(s.DSM, 91);
    EXPECT_EQ(s.B, 360);
}

// A Municipal Coupon (30/360, 3 decimals, truncated) at 8 %, yielding 7 %, settled 8/15/2005,
// paying its last coupon at maturity 12/15/2005, issued (or dated) on `issue`.
calc_state municipal_to_december_2005(const char* issue) {
    calc_state s = support::state_for(9);
    s.day_count_basis = 1;
    s.eom_rule = 1;
    s.price_accuracy = 3;
    s.price_rounding = 1;
    s.M = 2;
    s.issue = d(issue);
    s.settle = d("8/15/2005");
    s.next_coupon = s.final_coupon = s.maturity = d("12/15/2005");
    s.R = 0.08;
    s.RV = 100.0;
    s.Y = 0.07;
    return s;
}

TEST(ComputeControl, RebasedMunicipalReportsAccruedFromItsDatedDate) {
    // Dated 3/1/2005, first coupon 12/15/2005 = maturity: a long first period set aside,
    // the price taken on the period 6/15/2005 to 12/15/2005.
    calc_state s = municipal_to_december_2005("3/1/2005");
    compute_control(s);
    EXPECT_EQ(s.formula, 6);
    EXPECT_EQ(s.A, 60);
    EXPECT_EQ(s.A_municipal, 164);
    EXPECT_NEAR(s.dollar_price, 100.2953312, 5e-8);
    EXPECT_NEAR(s.P, 100.295, 1e-9);
    EXPECT_NEAR(s.municipal_accrued, 164.0 / 180.0 * 4.0, 1e-9);
    EXPECT_NEAR(s.accrued_interest, s.municipal_accrued, 1e-12);
}

TEST(ComputeControl, MunicipalWithoutOddPeriodsKeepsItsAccruedInterest) {
    calc_state s = municipal_to_december_2005("6/15/2005");
    compute_control(s);
    EXPECT_EQ(s.formula, 6);
    EXPECT_EQ(s.municipal_accrued, 0.0);
    EXPECT_NEAR(s.accrued_interest, 4.0 / 3.0, 1e-9);
}

// A second calculation on one state (here from the same yield again) finds the same figures:
// the typed step rates are moved into place once, not again.
TEST(ComputeControl, SecondRunOnOneStateFindsTheSameFigures) {
    calc_state s = support::state_for(18);   // Agency Stepped Coupon
    s.day_count_basis = 1;
    s.eom_rule = 1;
    s.price_accuracy = 6;
    s.price_format = 10;
    s.M = 2;
    s.settle = d("2/10/2010");
    s.maturity = d("11/15/2019");
    s.R = 0.04;
    s.RV = 100.0;
    s.nc = 2;
    s.Ri[1] = 0.055;
    s.Ri[2] = 0.07;
    s.conversion_date[1] = d("11/15/2012");
    s.conversion_date[2] = d("11/15/2015");
    s.Y = 0.055;
    compute_control(s);
    const calc_state first = s;
    // The initial rate, then the two typed steps.
    EXPECT_EQ(first.Ri[1], 0.04);
    EXPECT_EQ(first.Ri[2], 0.055);
    EXPECT_EQ(first.Ri[3], 0.07);

    s.P = 0.0;   // from the same yield again
    s.Y = 0.055;
    compute_control(s);
    EXPECT_EQ(s.formula, 25);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(s.Ri[k], first.Ri[k]) << "slot " << k;
    EXPECT_EQ(s.dollar_price, first.dollar_price);
    EXPECT_EQ(s.P, first.P);
    EXPECT_EQ(s.accrued_interest, first.accrued_interest);
    EXPECT_EQ(s.modified_duration, first.modified_duration);
}

}  // namespace
