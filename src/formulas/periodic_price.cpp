// Price formulas of periodic coupon securities with more than one period to redemption:
// regular (7), odd first (8, 9), odd last (14, 15) and odd at both ends (16 to 19).
#include "formulas/periodic_price.h"

#include "core/state.h"
#include "formulas/discounting.h"
#include "formulas/payment_times.h"

namespace {

// The price of a periodic security with more than one period to redemption, by the shapes
// of its first and last periods (see payment_times): the present values of the first coupon,
// the regular coupons, the last coupon and the redemption, less the accrued interest (cpn SA
// after an odd long first period, else cpn A/E). Everything that does not depend on the
// trial yield is taken once, when the formula is prepared.
struct periodic_pricer {
    payment_times t;
    period_rate rate;      // y/M
    double cpn;            // the regular coupon
    double first_amount;   // the odd first coupon, cpn times its units
    double last_amount;    // the odd last coupon, cpn times its units
    double accrued;

    // The clean price at a trial yield, capped (see unbounded_price); unbounded where the
    // yield cannot discount.
    double price(const calc_state& s, double yield) const {
        const double g = rate(yield);
        if (!(1.0 + g > 0.0)) return unbounded_price;   // see discountable
        const discounter v(g);
        const auto coupons = v.run(t.run_start, t.run_count);
        double present_value = cpn * coupons.sum;
        // The odd first coupon falls one period before the regular run starts.
        if (t.first != period_shape::regular)
            present_value += first_amount * (coupons.start * (1.0 + v.g));
        if (t.last == period_shape::regular)
            return bounded_price(present_value + s.RV * coupons.end - accrued);
        const double at_maturity = v.factor(t.redemption);
        return bounded_price(present_value + s.RV * at_maturity + last_amount * at_maturity -
                             accrued);
    }

    // As a root function: stores the price and returns it.
    double operator()(calc_state& s, double yield) const {
        s.P = price(s, yield);
        return s.P;
    }
};

// What the formula stores whatever the yield, the accrued interest (and for a re-based
// municipal security the municipal accrued interest), and the pricer for its trial yields.
template <period_shape first, period_shape last>
periodic_pricer prepare(calc_state& s) {
    const double cpn = coupon_per_period(s);
    const payment_times t = periodic_payment_times(s, first, last);
    const double accrued =
        first == period_shape::odd_long ? cpn * long_first_accrued(s) : cpn * s.A / s.E;
    s.accrued_interest = accrued;
    // A re-based municipal security is on the regular schedule.
    constexpr bool regular = first == period_shape::regular && last == period_shape::regular;
    if (regular && municipal_rebased(s)) s.municipal_accrued = cpn * s.A_municipal / s.E;
    return {t, period_rate(s.M), cpn, cpn * t.first_units, cpn * t.last_units, accrued};
}

template <period_shape first, period_shape last>
double periodic_price(calc_state& s, double yield) {
    return prepare<first, last>(s)(s, yield);
}

using P = period_shape;

}  // namespace

template <period_shape first, period_shape last>
void periodic_yield(calc_state& s, const double* targets, double* yields, int count,
                    price_memo& memo) {
    const periodic_pricer pricer = prepare<first, last>(s);
    yield_calc_side_by_side(
        s, [&pricer](const calc_state& st, double yield) { return pricer.price(st, yield); },
        targets, yields, count, memo);
}

template void periodic_yield<P::regular, P::regular>(calc_state&, const double*, double*, int,
                                                     price_memo&);
template void periodic_yield<P::odd_short, P::regular>(calc_state&, const double*, double*,
                                                       int, price_memo&);
template void periodic_yield<P::odd_long, P::regular>(calc_state&, const double*, double*, int,
                                                      price_memo&);
template void periodic_yield<P::regular, P::odd_short>(calc_state&, const double*, double*,
                                                       int, price_memo&);
template void periodic_yield<P::regular, P::odd_long>(calc_state&, const double*, double*, int,
                                                      price_memo&);
template void periodic_yield<P::odd_short, P::odd_short>(calc_state&, const double*, double*,
                                                         int, price_memo&);
template void periodic_yield<P::odd_long, P::odd_short>(calc_state&, const double*, double*,
                                                        int, price_memo&);
template void periodic_yield<P::odd_short, P::odd_long>(calc_state&, const double*, double*,
                                                        int, price_memo&);
template void periodic_yield<P::odd_long, P::odd_long>(calc_state&, const double*, double*,
                                                       int, price_memo&);

double formula_7(calc_state& s, double yield) {
    return periodic_price<P::regular, P::regular>(s, yield);
}

double formula_8(calc_state& s, double yield) {
    return periodic_price<P::odd_short, P::regular>(s, yield);
}

double formula_9(calc_state& s, double yield) {
    return periodic_price<P::odd_long, P::regular>(s, yield);
}

double formula_14(calc_state& s, double yield) {
    return periodic_price<P::regular, P::odd_short>(s, yield);
}

double formula_15(calc_state& s, double yield) {
    return periodic_price<P::regular, P::odd_long>(s, yield);
}

double formula_16(calc_state& s, double yield) {
    return periodic_price<P::odd_short, P::odd_short>(s, yield);
}

double formula_17(calc_state& s, double yield) {
    return periodic_price<P::odd_long, P::odd_short>(s, yield);
}

double formula_18(calc_state& s, double yield) {
    return periodic_price<P::odd_short, P::odd_long>(s, yield);
}

double formula_19(calc_state& s, double yield) {
    return periodic_price<P::odd_long, P::odd_long>(s, yield);
}
