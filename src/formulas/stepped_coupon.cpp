// Price of a stepped coupon security (formula 25): the coupons of each rate segment one
// period apart from the next coupon date, each at its segment's rate, and the redemption.
#include "formulas/stepped_coupon.h"

#include "formulas/discounting.h"

namespace {

// The price at trial yields, with what does not depend on the yield taken once: the accrued
// interest (always at the current rate), DSC/E and each segment's coupon.
struct stepped_pricer {
    double accrued;
    double f;                            // DSC/E
    double coupon[period_slots + 1];     // segment k's coupon per 100, k = 1 .. nc + 1

    double price(const calc_state& s, double yield) const {
        if (!discountable(s, yield)) return unbounded_price;
        const discounter v(s, yield);

        // Coupons of the first segment, one period apart from the next coupon date. `factor`
        // then discounts to the last coupon date of each segment in turn: each segment's run
        // of coupons gives its sum and v^Ni[k], so one factor follows from the one before.
        const auto first = v.run(f, s.Ni[1]);
        double present_value = coupon[1] * first.sum;
        double factor = first.end;

        // Later segments: their coupons at 1 .. Ni[k] periods after the end of the segment
        // before, discounted back to it; the last segment's end is the redemption date.
        for (int k = 2; k <= s.nc + 1; ++k) {
            double interim = 0.0, vn = 1.0;   // an empty or reversed segment adds nothing
            if (s.Ni[k] > 0) {
                const auto segment = v.powers(s.Ni[k]);
                interim = coupon[k] * segment.annuity / (1.0 + v.g);
                vn = segment.vn;
            } else if (s.Ni[k] < 0) {
                vn = v.factor(s.Ni[k]);
            }
            present_value += factor * interim;
            factor = factor * vn;
        }
        present_value += factor * s.RV;
        return bounded_price(present_value - accrued);
    }

    // As a root function: stores the price and returns it.
    double operator()(calc_state& s, double yield) const {
        s.P = price(s, yield);
        return s.P;
    }
};

// Stores the accrued interest, as every evaluation does, and returns the pricer.
stepped_pricer prepare(calc_state& s) {
    stepped_pricer p{};
    p.accrued = (s.Ri[1] / s.M) * 100.0 * s.A / s.E;
    p.f = static_cast<double>(s.DSC) / s.E;
    p.coupon[1] = 100.0 * s.Ri[1] / s.M;
    for (int k = 2; k <= s.nc + 1 && k < period_slots; ++k) p.coupon[k] = s.Ri[k] * 100.0 / s.M;
    s.accrued_interest = p.accrued;
    return p;
}

}  // namespace

double formula_25(calc_state& s, double yield) {
    return prepare(s)(s, yield);
}

void stepped_yield(calc_state& s, const double* targets, double* yields, int count,
                   price_memo& memo) {
    const stepped_pricer pricer = prepare(s);
    yield_calc_side_by_side(
        s, [&pricer](const calc_state& st, double yield) { return pricer.price(st, yield); },
        targets, yields, count, memo);
}
