// Price formulas of periodic coupon securities with more than one period to redemption:
// regular (7), odd first (8, 9), odd last (14, 15) and odd at both ends (16 to 19).
#include "formulas/periodic_price.h"

#include "formulas/discounting.h"
#include "formulas/payment_times.h"

namespace {

// The regular coupon per 100 of par.
double coupon(const calc_state& s) { return 100.0 * s.R / s.M; }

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

    // As a root function: stores the price and returns the solver's difference.
    double operator()(calc_state& s, double yield) const {
        s.P = price(s, yield);
        return s.P - s.target_price;
    }
};

// What the formula stores whatever the yield, the accrued interest (and under formula 7 the
// municipal accrued interest), and the pricer for its trial yields.
periodic_pricer prepare(calc_state& s, int formula) {
    const double cpn = coupon(s);
    const payment_times t = periodic_payment_times(s, formula);
    const double accrued =
        t.first == period_shape::odd_long ? cpn * long_first_accrued(s) : cpn * s.A / s.E;
    s.accrued_interest = accrued;
    if (formula == 7 && s.municipal_issue.month != 0)
        s.municipal_accrued = cpn * s.A_municipal / s.E;
    return {t, period_rate(s.M), cpn, cpn * t.first_units, cpn * t.last_units, accrued};
}

double periodic_price(calc_state& s, double yield, int formula) {
    return prepare(s, formula)(s, yield);
}

}  // namespace

void periodic_yield(calc_state& s, const double* targets, double* yields, int count,
                    price_memo& memo) {
    const periodic_pricer pricer = prepare(s, s.formula);
    yield_calc_side_by_side(
        s, [&pricer](const calc_state& st, double yield) { return pricer.price(st, yield); },
        targets, yields, count, memo);
}

double formula_7(calc_state& s, double yield) {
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
