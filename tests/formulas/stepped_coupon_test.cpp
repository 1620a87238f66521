// The stepped coupon price: against the regular formula and written-out flows.
#include <gtest/gtest.h>

#include <cmath>

#include "formulas/periodic_price.h"
#include "formulas/stepped_coupon.h"

namespace {

calc_state stepped(int nc) {
    calc_state s;
    s.M = 2; s.RV = 100.0; s.R = 0.06; s.E = 181; s.A = 61; s.DSC = 120; s.nc = nc;
    return s;
}

// The price of coupons (rates per segment, periods per segment) and par, from first
// principles: the n-th coupon from settlement falls f + n - 1 periods on.
double flows_price(const calc_state& s, double y) {
    const double f = static_cast<double>(s.DSC) / s.E;
    double pv = 0.0;
    int n = 0;
    for (int k = 1; k <= s.nc + 1; ++k)
        for (int j = 1; j <= s.Ni[k]; ++j, ++n)
            pv += 100.0 * s.Ri[k] / s.M / std::pow(1.0 + y / s.M, f + n);
    pv += s.RV / std::pow(1.0 + y / s.M, f + n - 1);
    return pv - 100.0 * s.Ri[1] / s.M * s.A / s.E;
}

}  // namespace

TEST(SteppedCoupon, EqualStepsGiveTheRegularPrice) {
    calc_state s = stepped(3);
    for (int k = 1; k <= 4; ++k) s.Ri[k] = s.R;
    s.Ni[1] = 3; s.Ni[2] = 4; s.Ni[3] = 0; s.Ni[4] = 13;
    calc_state regular = s;
    regular.N = 20;
    for (double y : {-0.01, 0.0, 0.05, 0.3}) {
        formula_25(s, y);
        formula_7(regular, y);
        EXPECT_NEAR(s.P, regular.P, 1e-11) << "yield " << y;
        EXPECT_NEAR(s.accrued_interest, regular.accrued_interest, 1e-14);
    }
}

TEST(SteppedCoupon, SegmentsFollowOneAnother) {
    struct row { const char* label; int nc; int Ni[12]; };
    const row rows[] = {
        {"three rates", 2, {0, 4, 6, 10}},
        {"settled at a step: empty first segment", 1, {0, 0, 12}},
        {"an empty middle segment", 3, {0, 2, 0, 5, 7}},
        {"ten steps", 10, {0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 4}},
    };
    for (const row& r : rows) {
        calc_state s = stepped(r.nc);
        for (int k = 1; k <= r.nc + 1; ++k) {
            s.Ni[k] = r.Ni[k];
            s.Ri[k] = 0.04 + 0.005 * k;
        }
        for (double y : {0.0, 0.045, 0.12}) {
            formula_25(s, y);
            EXPECT_NEAR(s.P, flows_price(s, y), 1e-10) << r.label << " yield " << y;
        }
    }
}
