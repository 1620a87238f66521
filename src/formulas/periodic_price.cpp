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

// The shape of a first or last coupon period.
enum class period { regular, odd_short, odd_long };

// The price of a periodic security with more than one period to redemption, by the shapes
// of its first and last periods: the present values of the first coupon, the regular
// coupons, the last coupon and the redemption, less the accrued interest.
//
//   first period   regular coupons                 first coupon            accrued
//   regular        K = 1 .. N at K - 1 + f         (among the regular)     cpn A/E
//   odd short      K = 2 .. N at K - 1 + f         cpn DFC/E at f          cpn A/E
//   odd long       K = 1 .. N at K + Nqf + f       cpn SF at Nqf + f       cpn SA
//
//   last period    last coupon and redemption at T
//   regular        the redemption with coupon N (T = N - 1 + f, or N + Nqf + f)
//   odd short      cpn DLC/NLL, T = f + (N - 1) + DLC/NLL, or (N + Nqf) + f + DLC/NLL
//   odd long       cpn SL, T = f + ((N - 1) + Nql) + DLQ/LQL, or (N + Nqf + Nql) + f + DLQ/LQL
double periodic_price(calc_state& s, double yield, period first, period last) {
    const double cpn = coupon(s);
    s.accrued_interest =
        first == period::odd_long ? cpn * long_first_accrued(s) : cpn * s.A / s.E;
    if (!discountable(s, yield)) return undiscountable(s);
    const discounter v(s, yield);
    const double f = static_cast<double>(s.DSC) / s.E;

    const auto coupons = first == period::odd_short ? coupon_run(s, v, 2, -1, f)
                         : first == period::odd_long ? coupon_run(s, v, 1, s.Nqf, f)
                                                     : coupon_run(s, v, 1, -1, f);
    double present_value = cpn * coupons.sum;

    // The odd first coupon falls one period before the regular run starts.
    const double before_run = coupons.start * (1.0 + v.g);
    if (first == period::odd_short)
        present_value += cpn * (static_cast<double>(s.DFC) / s.E) * before_run;
    else if (first == period::odd_long)
        present_value += cpn * long_first_fraction(s) * before_run;

    if (last == period::regular) return store_price(s, present_value + s.RV * coupons.end);

    const bool short_last = last == period::odd_short;
    const double tail = short_last ? static_cast<double>(s.DLC) / s.NLL
                                   : static_cast<double>(s.DLQ) / s.LQL;
    const int extra = short_last ? 0 : s.Nql;
    const double power1 = first == period::odd_long ? (s.N + s.Nqf + extra) + f + tail
                                                    : f + ((s.N - 1) + extra) + tail;
    const double at_maturity = v.factor(power1);
    const double last_coupon = short_last ? cpn * tail : cpn * long_last_fraction(s);
    return store_price(s, present_value + s.RV * at_maturity + last_coupon * at_maturity);
}

}  // namespace

double formula_7(calc_state& s, double yield) {
    if (s.municipal_issue.month != 0) s.municipal_accrued = coupon(s) * s.A_municipal / s.E;
    return periodic_price(s, yield, period::regular, period::regular);
}

double formula_8(calc_state& s, double yield) {
    return periodic_price(s, yield, period::odd_short, period::regular);
}

double formula_9(calc_state& s, double yield) {
    return periodic_price(s, yield, period::odd_long, period::regular);
}

double formula_14(calc_state& s, double yield) {
    return periodic_price(s, yield, period::regular, period::odd_short);
}

double formula_15(calc_state& s, double yield) {
    return periodic_price(s, yield, period::regular, period::odd_long);
}

double formula_16(calc_state& s, double yield) {
    return periodic_price(s, yield, period::odd_short, period::odd_short);
}

double formula_17(calc_state& s, double yield) {
    return periodic_price(s, yield, period::odd_long, period::odd_short);
}

double formula_18(calc_state& s, double yield) {
    return periodic_price(s, yield, period::odd_short, period::odd_long);
}

double formula_19(calc_state& s, double yield) {
    return periodic_price(s, yield, period::odd_long, period::odd_long);
}
