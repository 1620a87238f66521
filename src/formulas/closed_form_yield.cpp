// Closed-form pairs: odd short last period (11/10), odd long last period (13/12), zero
// coupon within one quasi-coupon period (21/20) and beyond (23/22). Each yield twin is the
// algebraic inverse of its price formula.
#include "formulas/closed_form_yield.h"

#include <cmath>
#include <limits>

#include "formulas/discounting.h"
#include "formulas/payment_times.h"

namespace {

double accrued(const calc_state& s) {
    return (static_cast<double>(s.A) / s.E) * coupon_per_period(s);
}

// The three sums over the quasi-coupon periods of an odd long last period, in units of
// normal periods: coupon days (SL), days from settlement (SD) and accrued days (SA).
struct long_last_sums {
    double SL = 0.0;
    double SD = 0.0;
    double SA = 0.0;
};

long_last_sums sum_long_last(const calc_state& s) {
    return {long_last_fraction(s), long_last_settlement_fraction(s), long_last_accrued(s)};
}

// Periods over which formulas 22 and 23 discount the redemption.
double zero_periods(const calc_state& s) {
    return static_cast<double>(s.DSC) / s.E + (s.Nq - 1);
}

}  // namespace

// Yield in an odd short last period: simple interest on the full price.
void formula_10(calc_state& s) {
    const double full = (static_cast<double>(s.A) / s.E) * s.R / s.M + s.P / 100.0;
    const double yield_invested =
        ((s.R / s.M) * s.DLC / s.E + s.RV / 100.0 - full) / full;
    const double per_annum = static_cast<double>(s.M) * s.E / s.DSR;
    s.Y = yield_invested * per_annum;
    s.accrued_interest = accrued(s);
}

// Price in an odd short last period: last coupon and redemption discounted with simple interest.
void formula_11(calc_state& s, double yield) {
    const double pv_redemption = (coupon_per_period(s) * s.DLC / s.E + s.RV) /
                                 (1.0 + (static_cast<double>(s.DSR) / s.E) * yield / s.M);
    s.accrued_interest = accrued(s);
    s.P = pv_redemption - s.accrued_interest;
}

// Yield with settlement in an odd long last period.
void formula_12(calc_state& s) {
    const long_last_sums sums = sum_long_last(s);
    const double full = 100.0 * s.R * sums.SA / s.M + s.P;
    const double investment_yield = ((100.0 * s.R * sums.SL / s.M + s.RV) - full) / full;
    const double per_annum = s.M / sums.SD;
    s.Y = investment_yield * per_annum;
    s.accrued_interest = coupon_per_period(s) * sums.SA;
}

// Price with settlement in an odd long last period.
void formula_13(calc_state& s) {
    const long_last_sums sums = sum_long_last(s);
    const double pv_redemption =
        (sums.SL * 100.0 * s.R / s.M + s.RV) / (1.0 + sums.SD * s.Y / s.M);
    s.accrued_interest = coupon_per_period(s) * sums.SA;
    s.P = pv_redemption - s.accrued_interest;
}

// Zero coupon yield within one quasi-coupon period: simple interest.
void formula_20(calc_state& s) {
    s.Y = (static_cast<double>(s.M) * s.E / s.DSR) * ((s.RV - s.P) / s.P);
}

// Zero coupon price within one quasi-coupon period.
void formula_21(calc_state& s) {
    s.P = s.RV / (1.0 + (static_cast<double>(s.DSR) / s.E) * (s.Y / s.M));
}

// Zero coupon yield over more than one quasi-coupon period: compounded per period. With no
// time left to discount over (a zero or negative exponent) no yield exists: non-number.
void formula_22(calc_state& s) {
    const double periods = zero_periods(s);
    if (!(periods > 0.0)) {
        s.Y = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    s.Y = (std::pow(s.RV / s.P, 1.0 / periods) - 1.0) * s.M;
}

// Zero coupon price over more than one quasi-coupon period.
void formula_23(calc_state& s) {
    s.P = s.RV / std::pow(1.0 + s.Y / s.M, zero_periods(s));
}
