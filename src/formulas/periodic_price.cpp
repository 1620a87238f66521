// Price formulas of periodic coupon securities with more than one period to redemption:
// regular (7), odd first (8, 9), odd last (14, 15) and odd at both ends (16 to 19).
#include "formulas/periodic_price.h"

#include "formulas/discounting.h"
#include "formulas/payment_times.h"

namespace {

// The regular coupon per 100 of par.
double coupon(const calc_state& s) { return 100.0 * s.R / s.M; }

// Stores the clean price (capped, see unbounded_price) and returns the solver's difference.
double store_price(calc_state& s, double present_value) {
    s.P = bounded_price(present_value - s.accrued_interest);
    return s.P - s.target_price;
}

// At a trial yield that cannot discount, the price is taken as unbounded.
double undiscountable(calc_state& s) {
    s.P = unbounded_price;
    return s.P - s.target_price;
}

// The price of a periodic security with more than one period to redemption, by the shapes
// of its first and last periods (see payment_times): the present values of the first coupon,
// the regular coupons, the last coupon and the redemption, less the accrued interest (cpn SA
// after an odd long first period, else cpn A/E).
double periodic_price(calc_state& s, double yield, int formula) {
    const double cpn = coupon(s);
    const payment_times t = periodic_payment_times(s, formula);
    s.accrued_interest =
        t.first == period_shape::odd_long ? cpn * long_first_accrued(s) : cpn * s.A / s.E;
    if (!discountable(s, yield)) return undiscountable(s);
    const discounter v(s, yield);

    const auto coupons = v.run(t.run_start, t.run_count);
    double present_value = cpn * coupons.sum;
    // The odd first coupon falls one period before the regular run starts.
    if (t.first != period_shape::regular)
        present_value += cpn * t.first_units * (coupons.start * (1.0 + v.g));

    if (t.last == period_shape::regular) return store_price(s, present_value + s.RV * coupons.end);
    const double at_maturity = v.factor(t.redemption);
    return store_price(s, present_value + s.RV * at_maturity + cpn * t.last_units * at_maturity);
}

}  // namespace

double formula_7(calc_state& s, double yield) {
    if (s.municipal_issue.month != 0) s.municipal_accrued = coupon(s) * s.A_municipal / s.E;
    return periodic_price(s, yield, 7);
}

double formula_8(calc_state& s, double yield) {
    return periodic_price(s, yield, 8);
}

double formula_9(calc_state& s, double yield) {
    return periodic_price(s, yield, 9);
}

double formula_14(calc_state& s, double yield) {
    return periodic_price(s, yield, 14);
}

double formula_15(calc_state& s, double yield) {
    return periodic_price(s, yield, 15);
}

double formula_16(calc_state& s, double yield) {
    return periodic_price(s, yield, 16);
}

double formula_17(calc_state& s, double yield) {
    return periodic_price(s, yield, 17);
}

double formula_18(calc_state& s, double yield) {
    return periodic_price(s, yield, 18);
}

double formula_19(calc_state& s, double yield) {
    return periodic_price(s, yield, 19);
}
