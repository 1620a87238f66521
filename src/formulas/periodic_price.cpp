// Price formulas of periodic coupon securities with more than one period to redemption:
// regular (7), odd first (8, 9), odd last (14, 15) and odd at both ends (16 to 19).
#include "formulas/periodic_price.h"

#include "formulas/discounting.h"

namespace {

// The regular coupon per 100 of par.
double coupon(const calc_state& s) { return 100.0 * s.R / s.M; }

// Coupons K = first .. N, each discounted over (K + shift) + f periods; the integer
// offset K + shift is formed first. Empty when first exceeds N.
double coupon_stream(const calc_state& s, double yield, int first, int shift, double f) {
    const double cpn = coupon(s);
    double pv_coupon = 0.0;
    for (int K = first; K <= s.N; ++K) pv_coupon += cpn * discount(s, yield, (K + shift) + f);
    return pv_coupon;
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
    const double f = static_cast<double>(s.DSC) / s.E;
    const double pv_redemption = s.RV * discount(s, yield, (s.N - 1) + f);
    const double pv_coupon = coupon_stream(s, yield, 1, -1, f);
    return store_price(s, pv_redemption + pv_coupon);
}

double formula_8(calc_state& s, double yield) {
    const double cpn = coupon(s);
    s.accrued_interest = cpn * s.A / s.E;
    if (!discountable(s, yield)) return undiscountable(s);
    const double f = static_cast<double>(s.DSC) / s.E;
    const double pv_redemption = s.RV * discount(s, yield, (s.N - 1) + f);
    const double pv_first_coupon = cpn * (static_cast<double>(s.DFC) / s.E) * discount(s, yield, f);
    const double pv_coupon = coupon_stream(s, yield, 2, -1, f);
    return store_price(s, pv_redemption + pv_first_coupon + pv_coupon);
}

double formula_9(calc_state& s, double yield) {
    const double cpn = coupon(s);
    s.accrued_interest = cpn * long_first_accrued(s);
    if (!discountable(s, yield)) return undiscountable(s);
    const double f = static_cast<double>(s.DSC) / s.E;
    const double pv_redemption = s.RV * discount(s, yield, (s.N + s.Nqf) + f);
    const double pv_first_coupon = cpn * long_first_fraction(s) * discount(s, yield, s.Nqf + f);
    const double pv_coupon = coupon_stream(s, yield, 1, s.Nqf, f);
    return store_price(s, pv_redemption + pv_first_coupon + pv_coupon);
}

double formula_14(calc_state& s, double yield) {
    const double cpn = coupon(s);
    s.accrued_interest = cpn * s.A / s.E;
    if (!discountable(s, yield)) return undiscountable(s);
    const double f = static_cast<double>(s.DSC) / s.E;
    const double last = static_cast<double>(s.DLC) / s.NLL;
    const double power1 = f + (s.N - 1) + last;
    const double pv_redemption = s.RV * discount(s, yield, power1);
    const double pv_coupon = coupon_stream(s, yield, 1, -1, f);
    const double pv_last_coupon = cpn * last * discount(s, yield, power1);
    return store_price(s, pv_redemption + pv_coupon + pv_last_coupon);
}

double formula_15(calc_state& s, double yield) {
    const double cpn = coupon(s);
    s.accrued_interest = cpn * s.A / s.E;
    if (!discountable(s, yield)) return undiscountable(s);
    const double f = static_cast<double>(s.DSC) / s.E;
    const double power1 = f + ((s.N - 1) + s.Nql) + static_cast<double>(s.DLQ) / s.LQL;
    const double pv_redemption = s.RV * discount(s, yield, power1);
    const double pv_coupon = coupon_stream(s, yield, 1, -1, f);
    const double pv_last_coupon = cpn * long_last_fraction(s) * discount(s, yield, power1);
    return store_price(s, pv_redemption + pv_coupon + pv_last_coupon);
}

double formula_16(calc_state& s, double yield) {
    const double cpn = coupon(s);
    s.accrued_interest = cpn * s.A / s.E;
    if (!discountable(s, yield)) return undiscountable(s);
    const double f = static_cast<double>(s.DSC) / s.E;
    const double last = static_cast<double>(s.DLC) / s.NLL;
    const double power1 = f + (s.N - 1) + last;
    const double power2 = f;
    const double pv_redemption = s.RV * discount(s, yield, power1);
    const double pv_first_coupon = cpn * (static_cast<double>(s.DFC) / s.E) * discount(s, yield, power2);
    const double pv_coupon = coupon_stream(s, yield, 2, -1, f);
    const double pv_last_coupon = cpn * last * discount(s, yield, power1);
    return store_price(s, pv_redemption + pv_first_coupon + pv_coupon + pv_last_coupon);
}

double formula_17(calc_state& s, double yield) {
    const double cpn = coupon(s);
    s.accrued_interest = cpn * long_first_accrued(s);
    if (!discountable(s, yield)) return undiscountable(s);
    const double f = static_cast<double>(s.DSC) / s.E;
    const double last = static_cast<double>(s.DLC) / s.NLL;
    const double power1 = (s.N + s.Nqf) + f + last;
    const double power2 = s.Nqf + f;
    const double pv_redemption = s.RV * discount(s, yield, power1);
    const double pv_first_coupon = cpn * long_first_fraction(s) * discount(s, yield, power2);
    const double pv_coupon = coupon_stream(s, yield, 1, s.Nqf, f);
    const double pv_last_coupon = cpn * last * discount(s, yield, power1);
    return store_price(s, pv_redemption + pv_first_coupon + pv_coupon + pv_last_coupon);
}

double formula_18(calc_state& s, double yield) {
    const double cpn = coupon(s);
    s.accrued_interest = cpn * s.A / s.E;
    if (!discountable(s, yield)) return undiscountable(s);
    const double f = static_cast<double>(s.DSC) / s.E;
    const double power1 = f + ((s.N - 1) + s.Nql) + static_cast<double>(s.DLQ) / s.LQL;
    const double power2 = f;
    const double pv_redemption = s.RV * discount(s, yield, power1);
    const double pv_first_coupon = cpn * (static_cast<double>(s.DFC) / s.E) * discount(s, yield, power2);
    const double pv_coupon = coupon_stream(s, yield, 2, -1, f);
    const double pv_last_coupon = cpn * long_last_fraction(s) * discount(s, yield, power1);
    return store_price(s, pv_redemption + pv_first_coupon + pv_coupon + pv_last_coupon);
}

double formula_19(calc_state& s, double yield) {
    const double cpn = coupon(s);
    s.accrued_interest = cpn * long_first_accrued(s);
    if (!discountable(s, yield)) return undiscountable(s);
    const double f = static_cast<double>(s.DSC) / s.E;
    const double power1 = (s.N + s.Nqf + s.Nql) + f + static_cast<double>(s.DLQ) / s.LQL;
    const double power2 = s.Nqf + f;
    const double pv_redemption = s.RV * discount(s, yield, power1);
    const double pv_first_coupon = cpn * long_first_fraction(s) * discount(s, yield, power2);
    const double pv_coupon = coupon_stream(s, yield, 1, s.Nqf, f);
    const double pv_last_coupon = cpn * long_last_fraction(s) * discount(s, yield, power1);
    return store_price(s, pv_redemption + pv_first_coupon + pv_coupon + pv_last_coupon);
}
