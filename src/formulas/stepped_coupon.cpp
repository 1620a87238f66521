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

    // factor[k] discounts to the last coupon date of segment k: each segment's run of
    // coupons gives its sum and v^Ni[k], so one factor follows from the one before.
    double factor[period_slots + 1] = {};

    // Coupons of the first segment, one period apart from the next coupon date.
    const auto first = v.run(f, s.Ni[1]);
    double price = (100.0 * s.Ri[1] / s.M) * first.sum;
    factor[1] = first.end;

    // Later segments: their coupons at 1 .. Ni[k] periods after the end of the segment
    // before, discounted back to it; the last segment's end is the redemption date.
    for (int k = 2; k <= s.nc + 1; ++k) {
        double interim = 0.0, vn = 1.0;   // an empty or reversed segment adds nothing
        if (s.Ni[k] > 0) {
            const auto segment = v.powers(s.Ni[k]);
            interim = (s.Ri[k] * 100.0 / s.M) * segment.annuity / (1.0 + v.g);
            vn = segment.vn;
        } else if (s.Ni[k] < 0) {
            vn = v.factor(s.Ni[k]);
        }
        price += factor[k - 1] * interim;
        factor[k] = factor[k - 1] * vn;
    }
    price += factor[s.nc + 1] * s.RV;

    s.P = bounded_price(price - s.accrued_interest);
    return s.P - s.target_price;
}

void stepped_yield(calc_state& s, price_memo& memo) {
    yield_calc(s, [](calc_state& st, double yield) { return formula_25(st, yield); }, memo);
}
