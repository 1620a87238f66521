// Price of a stepped coupon security (formula 25): the coupons of each rate segment one
// period apart from the next coupon date, each at its segment's rate, and the redemption.
#include "formulas/stepped_coupon.h"

#include "formulas/discounting.h"

double formula_25(calc_state& s, double yield) {
    s.accrued_interest = (s.Ri[1] / s.M) * 100.0 * s.A / s.E;   // always at the current rate
    if (!discountable(s, yield)) {
        s.P = unbounded_price;
        return s.P - s.target_price;
    }
    const discounter v(s, yield);
    const double f = static_cast<double>(s.DSC) / s.E;

    // factor[k] discounts to the last coupon date of segment k.
    double factor[period_slots] = {};
    int cum_period = 0;
    for (int k = 1; k <= s.nc; ++k) {
        cum_period += s.Ni[k];
        factor[k] = v.factor(f + (cum_period - 1));
    }

    // Coupons of the first segment, one period apart from the next coupon date.
    double price = (100.0 * s.Ri[1] / s.M) * v.stream(f, s.Ni[1]);

    // Later segments: their coupons discounted back to the end of the segment before.
    for (int k = 2; k <= s.nc + 1; ++k) {
        const double interim = (s.Ri[k] * 100.0 / s.M) * v.stream(1.0, s.Ni[k]);
        price += factor[k - 1] * interim;
    }

    int periods = 0;
    for (int k = 1; k <= s.nc + 1; ++k) periods += s.Ni[k];
    factor[s.nc + 1] = v.factor(f + (periods - 1));
    price += factor[s.nc + 1] * s.RV;

    s.P = bounded_price(price - s.accrued_interest);
    return s.P - s.target_price;
}
