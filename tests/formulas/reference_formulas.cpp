// The price formulas evaluated term by term, a power per payment as the published method
// writes them: the reference that the engine's faster evaluation must agree with.
#include "reference_formulas.h"

#include <cmath>

#include "formulas/discounting.h"

namespace reference {

namespace {

// Discounts one unit over `periods` coupon periods at the trial yield: a power per payment.
double discount(const calc_state& s, double yield, double periods) {
    return 1.0 / std::pow(1.0 + yield / s.M, periods);
}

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

// Stores the clean price (capped, see unbounded_price) and returns it.
double store_price(calc_state& s, double present_value) {
    s.P = bounded_price(present_value - s.accrued_interest);
    return s.P;
}

// At a trial yield that cannot discount, the price is taken as unbounded.
double undiscountable(calc_state& s) {
    s.P = unbounded_price;
    return s.P;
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

double formula_25(calc_state& s, double yield) {
    s.accrued_interest = (s.Ri[1] / s.M) * 100.0 * s.A / s.E;   // always at the current rate
    if (!discountable(s, yield)) {
        s.P = unbounded_price;
        return s.P;
    }
    const double f = static_cast<double>(s.DSC) / s.E;

    // factor[k] discounts to the last coupon date of segment k.
    double factor[period_slots] = {};
    int cum_period = 0;
    for (int k = 1; k <= s.nc; ++k) {
        cum_period += s.Ni[k];
        factor[k] = discount(s, yield, f + (cum_period - 1));
    }

    double price = 0.0;
    for (int j = 1; j <= s.Ni[1]; ++j)
        price += (100.0 * s.Ri[1] / s.M) * discount(s, yield, f + (j - 1));

    // Later segments: their coupons discounted back to the end of the segment before.
    for (int k = 2; k <= s.nc + 1; ++k) {
        double interim = 0.0;
        for (int j = 1; j <= s.Ni[k]; ++j) interim += (s.Ri[k] * 100.0 / s.M) * discount(s, yield, j);
        price += factor[k - 1] * interim;
    }

    int periods = 0;
    for (int k = 1; k <= s.nc + 1; ++k) periods += s.Ni[k];
    factor[s.nc + 1] = discount(s, yield, f + (periods - 1));
    price += factor[s.nc + 1] * s.RV;

    s.P = bounded_price(price - s.accrued_interest);
    return s.P;
}

}  // namespace reference
