// Equivalent yields: the money-market and bond-equivalent yields of discount securities,
// and the compounding equivalents of the rest.
#include <gtest/gtest.h>

#include <cmath>

#include "formula_fixtures.h"
#include "formulas/equivalent_yields.h"

using fixtures::make_date;

namespace {

// A discount security of `dsm` days at a 5 % discount rate, settled on 1/10 of `year`.
calc_state bill(int dsm, int year, int B = 360) {
    calc_state s;
    s.formula = 2;
    s.day_count_basis = B == 360 ? 3 : 4;
    s.B = B;
    s.B_DSM = B;
    s.RV = 100.0;
    s.DR = 0.05;
    s.settle = make_date(1, 10, year);
    s.maturity = s.settle;
    s.maturity.julian += dsm;   // only the day numbers matter past the year
    s.maturity.year = static_cast<std::int16_t>(year);
    s.DSM = dsm;
    s.P = 100.0 - 100.0 * s.DR * dsm / B;
    s.Y = (100.0 - s.P) / s.P * B / dsm;
    return s;
}

// The quadratic the bond-equivalent yield solves beyond half a year.
double quadratic_price(double bey, int dsm, int ndays) {
    const double x = static_cast<double>(dsm) / ndays;
    return 100.0 / ((1 + bey / 2) * (1 + (x - 0.5) * bey));
}

}  // namespace

TEST(EquivalentYields, DiscountSecurities) {
    struct row { const char* label; int dsm; int year; bool quadratic; };
    const row rows[] = {
        {"91 days", 91, 2001, false},
        {"182 days, 365-day year", 182, 2001, false},
        {"183 days, 365-day year", 183, 2001, true},
        {"183 days, 366-day year", 183, 2004, false},
        {"184 days, 366-day year", 184, 2004, true},
        {"300 days", 300, 2001, true},
    };
    for (const row& r : rows) {
        calc_state s = bill(r.dsm, r.year);
        equivalent_yields(s);
        const int ndays = r.year == 2004 ? 366 : 365;
        EXPECT_EQ(s.Y360, s.Y) << r.label;
        EXPECT_NEAR(s.Y_actual_year, ndays * 0.05 / (360 - r.dsm * 0.05), 1e-15) << r.label;
        if (r.quadratic)
            EXPECT_NEAR(quadratic_price(s.BEY, r.dsm, ndays), s.P, 1e-10) << r.label;
        else
            EXPECT_EQ(s.BEY, s.Y_actual_year) << r.label;
    }
    calc_state actual = bill(91, 2001, 365);
    equivalent_yields(actual);
    EXPECT_NEAR(actual.Y360, 360 * 0.05 / (365 - 91 * 0.05), 1e-15);
    EXPECT_EQ(actual.Y_actual_year, actual.Y);
}

// Where the quadratic degenerates: a linear root when its leading term vanishes, and no
// number when it has no real root (a 30/360 count of 180 days over 184 calendar days at a
// price below any real discount).
TEST(EquivalentYields, DegenerateBondEquivalentYield) {
    calc_state linear = bill(183, 2004);
    linear.maturity.julian += 10;   // beyond the short rule in calendar days
    equivalent_yields(linear);
    EXPECT_NEAR(linear.BEY, 2.0 * (100.0 / linear.P - 1.0), 1e-14);
    EXPECT_NEAR(quadratic_price(linear.BEY, 183, 366), linear.P, 1e-10);

    calc_state none = bill(180, 2001);
    none.maturity.julian += 4;
    none.P = 4.0;
    equivalent_yields(none);
    EXPECT_TRUE(std::isnan(none.BEY));
}

TEST(EquivalentYields, InterestAtMaturityRescales) {
    calc_state s;
    s.formula = 4;
    s.B = 360;
    s.Y = 0.055;
    s.settle = make_date(1, 10, 2004);
    s.maturity = make_date(7, 10, 2004);
    s.BEY = -1.0;
    equivalent_yields(s);
    EXPECT_NEAR(s.Y360, 0.055, 1e-15);
    EXPECT_NEAR(s.Y_actual_year, 0.055 * 366 / 360, 1e-15);
    EXPECT_EQ(s.BEY, -1.0);
}

TEST(EquivalentYields, CompoundingEquivalents) {
    struct row { int M; double Y; };
    for (const row r : {row{2, 0.08}, row{12, 0.05}, row{1, 0.1}, row{4, -0.01}}) {
        calc_state s;
        s.formula = 7;
        s.M = r.M;
        s.Y = r.Y;
        s.R = 0.06;
        s.P = 96.0;
        s.settle = make_date(1, 10, 2001);
        s.maturity = make_date(1, 10, 2011);
        equivalent_yields(s);
        const double annual = std::pow(1 + r.Y / r.M, r.M) - 1;
        EXPECT_NEAR(s.annual_effective_yield, annual, 1e-15) << "M " << r.M;
        EXPECT_NEAR(s.current_yield, 0.0625, 1e-15);
        EXPECT_NEAR(std::pow(1 + s.semi_equiv_yield / 2, 2) - 1, annual, 1e-14) << "M " << r.M;
        EXPECT_NEAR(std::pow(1 + s.quarterly_equiv_yield / 4, 4) - 1, annual, 1e-14);
        EXPECT_NEAR(std::pow(1 + s.monthly_equiv_yield / 12, 12) - 1, annual, 1e-14);
        EXPECT_NEAR(std::exp(s.continuous_equiv_yield) - 1, annual, 1e-14);
        if (r.M == 2) {
            EXPECT_NEAR(annual, 0.0816, 1e-15);
            EXPECT_NEAR(s.semi_equiv_yield, 0.08, 1e-15);
        }
    }
}
