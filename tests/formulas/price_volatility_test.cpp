// Price volatility: durations and convexity against differences of the price, the
// closed-form moments against their sums, and the factorial.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formula_fixtures.h"
#include "formulas/periodic_price.h"
#include "formulas/price_volatility.h"

using fixtures::make_date;

namespace {

// A regular bond priced by formula 7, its state as the calculation leaves it before the
// volatility step.
calc_state regular(int N, int A, int E, double R, double Y, int M = 2, double RV = 100.0) {
    calc_state s;
    s.security_type = class_periodic;
    s.formula = 7;
    s.M = M;
    s.R = R;
    s.RV = RV;
    s.E = E;
    s.A = A;
    s.DSC = E - A;
    s.N = N;
    s.Y = Y;
    formula_7(s, Y);
    return s;
}

double full_price(calc_state s, double y) {
    formula_7(s, y);
    return s.P + s.accrued_interest;
}

// Moments of the payment times by their definition: coupons c at k - f, the redemption
// value at N - f.
double moment(const calc_state& s, double i, int m) {
    const double f = static_cast<double>(s.A) / s.E, c = s.R / s.M;
    double weighted = 0.0, total = 0.0;
    for (int k = 1; k <= s.N; ++k) {
        const double t = k - f;
        const double pv = (c + (k == s.N ? s.RV / 100.0 : 0.0)) / std::pow(1.0 + i, t);
        weighted += std::pow(t, m) * pv;
        total += pv;
    }
    return weighted / total;
}

struct bond_row {
    const char* label;
    int N;
    int A;
    int E;
    double R;
    double Y;
    int M;
    double RV;
};

// Each shape at par redemption and at redemption values below and above it: the
// redemption value weighs the last payment time, so the measures must move with it.
const bond_row bond_shapes[] = {
    {"on a coupon date", 20, 0, 180, 0.07, 0.06, 2, 100.0},
    {"inside a period, discount", 20, 75, 180, 0.05, 0.08, 2, 100.0},
    {"inside a period, premium", 59, 100, 181, 0.09, 0.03, 2, 100.0},
    {"thirty years, agency 12/15/2000 to 12/15/2030 on 3/1/2001", 60, 76, 180, 0.08, 0.07, 2,
     100.0},
    {"thirty years monthly", 360, 12, 30, 0.06, 0.055, 12, 100.0},
    {"thirty years monthly, low yield", 360, 12, 30, 0.06, 0.02, 12, 100.0},
    {"annual, deep discount", 25, 200, 360, 0.02, 0.25, 1, 100.0},
    {"negative yield", 16, 40, 91, 0.01, -0.02, 4, 100.0},
    {"two periods, tiny yield", 2, 30, 180, 0.04, 1e-7, 2, 100.0},
    {"zero yield", 30, 45, 180, 0.05, 0.0, 2, 100.0},
    {"no coupon", 20, 75, 180, 0.0, 0.06, 2, 100.0},
};

std::vector<bond_row> bonds_at_redemption_values() {
    std::vector<bond_row> rows;
    for (const bond_row& b : bond_shapes)
        for (double RV : {95.0, 100.0, 110.0}) {
            bond_row r = b;
            r.RV = RV;
            rows.push_back(r);
        }
    return rows;
}

}  // namespace

// At the bond's own yield, inside a coupon period as well: Macaulay duration is the mean
// payment time, modified duration the relative slope of the full price, convexity its
// relative curvature.
TEST(PriceVolatility, RegularBondMeasuresMatchThePrice) {
    for (const bond_row& b : bonds_at_redemption_values()) {
        calc_state s = regular(b.N, b.A, b.E, b.R, b.Y, b.M, b.RV);
        const double price = s.P;
        duration(s);
        const double i = b.Y / b.M;
        const std::string label = std::string(b.label) + ", RV " + std::to_string(b.RV);
        for (int m = 1; m <= 4; ++m)
            EXPECT_NEAR(s.duration_vector[m], moment(s, i, m), 1e-9 * std::pow(b.N, m))
                << label << " moment " << m;
        EXPECT_NEAR(s.macaulay_duration, moment(s, i, 1) / b.M, 1e-9) << label;
        const double h = 1e-4;
        const double full = full_price(s, b.Y);
        const double k = 1e-5;
        const double slope = (full_price(s, b.Y + k) - full_price(s, b.Y - k)) / (2 * k);
        const double curvature =
            (full_price(s, b.Y + h) - 2 * full + full_price(s, b.Y - h)) / (h * h);
        EXPECT_NEAR(s.modified_duration, -slope / full, 1e-6 * s.modified_duration) << label;
        EXPECT_NEAR(s.convexity_value, curvature / full, 1e-5 * s.convexity_value) << label;
        EXPECT_EQ(s.P, price) << label << ": price restored";
        EXPECT_EQ(s.Y, b.Y) << label << ": yield restored";
    }
}

TEST(PriceVolatility, SinglePaymentMomentsArePowersOfItsTime) {
    calc_state s = regular(1, 60, 180, 0.06, 0.05);
    duration(s);
    for (int m = 1; m <= 4; ++m)
        EXPECT_NEAR(s.duration_vector[m], std::pow(120.0 / 180.0, m), 1e-12) << "moment " << m;
}

// Odd coupons use the re-pricing quotient; a regular bond written as formula 8 gives the
// same figures as the closed form of formula 7.
TEST(PriceVolatility, RepricedDurationsAgreeWithTheClosedForm) {
    calc_state closed = regular(20, 75, 180, 0.05, 0.08);
    calc_state bumped = closed;
    bumped.formula = 8;
    bumped.DFC = bumped.E;
    formula_8(bumped, bumped.Y);
    duration(closed);
    duration(bumped);
    EXPECT_NEAR(bumped.modified_duration, closed.modified_duration, 1e-6);
    EXPECT_NEAR(bumped.macaulay_duration, closed.macaulay_duration, 1e-6);
    EXPECT_EQ(bumped.convexity_value, 0.0) << "only formula 7 has convexity";
}

TEST(PriceVolatility, ShiftsRestoreTheState) {
    // A Treasury bill: its price moves with the discount rate, one basis point of it.
    calc_state bill;
    bill.security_type = class_discount;
    bill.formula = 2;
    bill.RV = 100.0;
    bill.B = 360;
    bill.B_DSM = 360.0;
    bill.DSM = 91;
    bill.DR = 0.05;
    bill.P = 100.0 - 0.05 * 100.0 * 91 / 360;
    bill.Y = 0.0506;
    pv_basis_point(bill);
    EXPECT_NEAR(bill.pvbp, 100.0 * 0.0001 * 91 / 360, 1e-12);
    price_memo memo;
    yield_value_pc(bill, memo);
    EXPECT_GT(bill.yv8, bill.yv32);
    EXPECT_GT(bill.yv32, 0.0);
    bill.macaulay_duration = -1.0;
    duration(bill);
    EXPECT_EQ(bill.macaulay_duration, -1.0) << "money-market securities have no duration";
    EXPECT_EQ(bill.DR, 0.05);
    EXPECT_EQ(bill.Y, 0.0506);
    EXPECT_EQ(bill.P, 100.0 - 0.05 * 100.0 * 91 / 360);
}

TEST(PriceVolatility, Factorial) {
    EXPECT_EQ(factrl(0), 1.0);
    EXPECT_EQ(factrl(1), 1.0);
    EXPECT_EQ(factrl(4), 24.0);
    EXPECT_EQ(factrl(5), 120.0);
    EXPECT_EQ(factrl(20), 2432902008176640000.0);
    EXPECT_NEAR(factrl(32) / std::tgamma(33.0), 1.0, 1e-15);
    EXPECT_EQ(factrl(33), std::exp(gammln(34.0)));
    EXPECT_NEAR(factrl(33) / std::tgamma(34.0), 1.0, 1e-9);
    for (double x : {0.5, 1.0, 2.5, 10.0, 100.0})
        EXPECT_NEAR(gammln(x), std::lgamma(x), 1e-9) << "x " << x;
    try {
        factrl(-1);
        ADD_FAILURE() << "no fatal error";
    } catch (const fatal_error& e) {
        EXPECT_STREQ(e.what(), "Negative factorial in routine FACTRL");
    }
}
