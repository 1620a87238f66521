// Price formulas of periodic coupon securities with more than one period to redemption:
// regular (7), odd first (8, 9), odd last (14, 15) and odd at both ends (16 to 19).
#include "formulas/periodic_price.h"

#include "formulas/discounting.h"

namespace {

// The regular coupon per 100 of par.
double coupon(const calc_state& s) { return 100.0 * s.R / s.M; }

// Coupons K = first .. N, each discounted over (K + shift) + f periods; the integer
// offset K + shift is formed first. Empty when first exceeds N. The run's end factor is
// that of coupon N, where a regular last period also redeems.
discounter::run_values coupon_run(const calc_state& s, const discounter& v, int first, int shift,
                                  double f) {
    return v.run((first + shift) + f, s.N - first + 1);
}

// SF: the odd long first coupon in units of regular coupons.
double long_first_fraction(const calc_state& s) {
    double sum = 0.0;
    for (int i = 1; i <= s.NCF; ++i) sum += static_cast<double>(s.DFCi[i]) / s.NLFi[i];
    return sum;
}

// SA: the accrued fraction of an odd long first coupon.
double long_first_accrued(const calc_state& s) {
    double sum = 0.0;
    for (int i = 1; i <= s.NCF; ++i) sum += static_cast<double>(s.Ai[i]) / s.NLFi[i];
    return sum;
}

// SL: the odd long last coupon in units of regular coupons.
double long_last_fraction(const calc_state& s) {
    double sum = 0.0;
    for (int i = 1; i <= s.NCL; ++i) sum += static_cast<double>(s.DLCi[i]) / s.NLLi[i];
    return sum;
}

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

}  // namespace

double formula_7(calc_state& s, double yield) {
    const double cpn = coupon(s);
    s.accrued_interest = cpn * s.A / s.E;
    if (s.municipal_issue.month != 0) s.municipal_accrued = cpn * s.A_municipal / s.E;
    if (!discountable(s, yield)) return undiscountable(s);
    const discounter v(s, yield);
    const double f = static_cast<double>(s.DSC) / s.E;
    // Coupons 1 .. N at K - 1 + f; the redemption at N - 1 + f, the run's end.
    const auto coupons = coupon_run(s, v, 1, -1, f);
    const double pv_redemption = s.RV * coupons.end;
    const double pv_coupon = cpn * coupons.sum;
    return store_price(s, pv_redemption + pv_coupon);
}

double formula_8(calc_state& s, double yield) {
    const double cpn = coupon(s);
    s.accrued_interest = cpn * s.A / s.E;
    if (!discountable(s, yield)) return undiscountable(s);
    const discounter v(s, yield);
    const double f = static_cast<double>(s.DSC) / s.E;
    // Coupons 2 .. N at K - 1 + f end at N - 1 + f with the redemption; the first coupon,
    // at f, is one period before the run's start.
    const auto coupons = coupon_run(s, v, 2, -1, f);
    const double pv_redemption = s.RV * coupons.end;
    const double pv_first_coupon = cpn * (static_cast<double>(s.DFC) / s.E) * coupons.start * (1.0 + v.g);
    const double pv_coupon = cpn * coupons.sum;
    return store_price(s, pv_redemption + pv_first_coupon + pv_coupon);
}

double formula_9(calc_state& s, double yield) {
    const double cpn = coupon(s);
    s.accrued_interest = cpn * long_first_accrued(s);
    if (!discountable(s, yield)) return undiscountable(s);
    const discounter v(s, yield);
    const double f = static_cast<double>(s.DSC) / s.E;
    // Coupons 1 .. N at K + Nqf + f end at N + Nqf + f with the redemption; the long first
    // coupon, at Nqf + f, is one period before the run's start.
    const auto coupons = coupon_run(s, v, 1, s.Nqf, f);
    const double pv_redemption = s.RV * coupons.end;
    const double pv_first_coupon = cpn * long_first_fraction(s) * coupons.start * (1.0 + v.g);
    const double pv_coupon = cpn * coupons.sum;
    return store_price(s, pv_redemption + pv_first_coupon + pv_coupon);
}

double formula_14(calc_state& s, double yield) {
    const double cpn = coupon(s);
    s.accrued_interest = cpn * s.A / s.E;
    if (!discountable(s, yield)) return undiscountable(s);
    const discounter v(s, yield);
    const double f = static_cast<double>(s.DSC) / s.E;
    const double last = static_cast<double>(s.DLC) / s.NLL;
    const double power1 = f + (s.N - 1) + last;
    const double at_maturity = v.factor(power1);
    const double pv_redemption = s.RV * at_maturity;
    const double pv_coupon = cpn * coupon_run(s, v, 1, -1, f).sum;
    const double pv_last_coupon = cpn * last * at_maturity;
    return store_price(s, pv_redemption + pv_coupon + pv_last_coupon);
}

double formula_15(calc_state& s, double yield) {
    const double cpn = coupon(s);
    s.accrued_interest = cpn * s.A / s.E;
    if (!discountable(s, yield)) return undiscountable(s);
    const discounter v(s, yield);
    const double f = static_cast<double>(s.DSC) / s.E;
    const double power1 = f + ((s.N - 1) + s.Nql) + static_cast<double>(s.DLQ) / s.LQL;
    const double at_maturity = v.factor(power1);
    const double pv_redemption = s.RV * at_maturity;
    const double pv_coupon = cpn * coupon_run(s, v, 1, -1, f).sum;
    const double pv_last_coupon = cpn * long_last_fraction(s) * at_maturity;
    return store_price(s, pv_redemption + pv_coupon + pv_last_coupon);
}

double formula_16(calc_state& s, double yield) {
    const double cpn = coupon(s);
    s.accrued_interest = cpn * s.A / s.E;
    if (!discountable(s, yield)) return undiscountable(s);
    const discounter v(s, yield);
    const double f = static_cast<double>(s.DSC) / s.E;
    const double last = static_cast<double>(s.DLC) / s.NLL;
    const double power1 = f + (s.N - 1) + last;
    const double at_maturity = v.factor(power1);
    const auto coupons = coupon_run(s, v, 2, -1, f);
    const double pv_redemption = s.RV * at_maturity;
    // The first coupon, at power2 = f, is one period before the run's start.
    const double pv_first_coupon = cpn * (static_cast<double>(s.DFC) / s.E) * coupons.start * (1.0 + v.g);
    const double pv_coupon = cpn * coupons.sum;
    const double pv_last_coupon = cpn * last * at_maturity;
    return store_price(s, pv_redemption + pv_first_coupon + pv_coupon + pv_last_coupon);
}

double formula_17(calc_state& s, double yield) {
    const double cpn = coupon(s);
    s.accrued_interest = cpn * long_first_accrued(s);
    if (!discountable(s, yield)) return undiscountable(s);
    const discounter v(s, yield);
    const double f = static_cast<double>(s.DSC) / s.E;
    const double last = static_cast<double>(s.DLC) / s.NLL;
    const double power1 = (s.N + s.Nqf) + f + last;
    const double at_maturity = v.factor(power1);
    const auto coupons = coupon_run(s, v, 1, s.Nqf, f);
    const double pv_redemption = s.RV * at_maturity;
    // The long first coupon, at power2 = Nqf + f, is one period before the run's start.
    const double pv_first_coupon = cpn * long_first_fraction(s) * coupons.start * (1.0 + v.g);
    const double pv_coupon = cpn * coupons.sum;
    const double pv_last_coupon = cpn * last * at_maturity;
    return store_price(s, pv_redemption + pv_first_coupon + pv_coupon + pv_last_coupon);
}

double formula_18(calc_state& s, double yield) {
    const double cpn = coupon(s);
    s.accrued_interest = cpn * s.A / s.E;
    if (!discountable(s, yield)) return undiscountable(s);
    const discounter v(s, yield);
    const double f = static_cast<double>(s.DSC) / s.E;
    const double power1 = f + ((s.N - 1) + s.Nql) + static_cast<double>(s.DLQ) / s.LQL;
    const double at_maturity = v.factor(power1);
    const auto coupons = coupon_run(s, v, 2, -1, f);
    const double pv_redemption = s.RV * at_maturity;
    const double pv_first_coupon = cpn * (static_cast<double>(s.DFC) / s.E) * coupons.start * (1.0 + v.g);
    const double pv_coupon = cpn * coupons.sum;
    const double pv_last_coupon = cpn * long_last_fraction(s) * at_maturity;
    return store_price(s, pv_redemption + pv_first_coupon + pv_coupon + pv_last_coupon);
}

double formula_19(calc_state& s, double yield) {
    const double cpn = coupon(s);
    s.accrued_interest = cpn * long_first_accrued(s);
    if (!discountable(s, yield)) return undiscountable(s);
    const discounter v(s, yield);
    const double f = static_cast<double>(s.DSC) / s.E;
    const double power1 = (s.N + s.Nqf + s.Nql) + f + static_cast<double>(s.DLQ) / s.LQL;
    const double at_maturity = v.factor(power1);
    const auto coupons = coupon_run(s, v, 1, s.Nqf, f);
    const double pv_redemption = s.RV * at_maturity;
    const double pv_first_coupon = cpn * long_first_fraction(s) * coupons.start * (1.0 + v.g);
    const double pv_coupon = cpn * coupons.sum;
    const double pv_last_coupon = cpn * long_last_fraction(s) * at_maturity;
    return store_price(s, pv_redemption + pv_first_coupon + pv_coupon + pv_last_coupon);
}
