// Simple-interest formulas: discount securities (1, 2), interest at maturity (3, 4) and
// the final regular coupon period (5, 6). Odd numbers give the yield, even the price.
#include "formulas/short_term_formulas.h"

#include "core/state.h"

void formula_1(calc_state& s) {
    const double invested_yield = (s.RV - s.P) / s.P;
    const double per_annum = s.B_DSM / s.DSM;
    s.Y = invested_yield * per_annum;
    s.DR = (s.B_DSM / s.DSM) * (1.0 - s.P / s.RV);
}

void formula_2(calc_state& s) {
    const double discount = s.DR * s.RV * (static_cast<double>(s.DSM) / s.B_DSM);
    s.P = s.RV - discount;
}

void formula_3(calc_state& s) {
    const double base = s.P / 100.0 + (static_cast<double>(s.A) / s.B_A) * s.R;
    const double invested_yield =
        ((1.0 + (static_cast<double>(s.DIM) / s.B_DIM) * s.R) - base) / base;
    const double per_annum = s.B_DSM / s.DSM;
    s.Y = invested_yield * per_annum;
    s.accrued_interest = (static_cast<double>(s.A) / s.B_A) * s.R * 100.0;
}

void formula_4(calc_state& s) {
    // Principal and the interest of the whole life, paid at maturity, valued at settlement.
    const double pv_maturity = (100.0 + (static_cast<double>(s.DIM) / s.B_DIM) * s.R * 100.0) /
                               (1.0 + (static_cast<double>(s.DSM) / s.B_DSM) * s.Y);
    s.accrued_interest = (static_cast<double>(s.A) / s.B_A) * s.R * 100.0;
    s.P = pv_maturity - s.accrued_interest;
}

void formula_5(calc_state& s) {
    const double base = s.P / 100.0 + (static_cast<double>(s.A) / s.E) * (s.R / s.M);
    const double invested_yield = ((s.RV / 100.0 + s.R / s.M) - base) / base;
    const double per_annum = static_cast<double>(s.M * s.E) / s.DSR;
    s.Y = invested_yield * per_annum;
    if (municipal_rebased(s))
        s.municipal_accrued = (static_cast<double>(s.A_municipal) / s.E) * (100.0 * s.R) / s.M;
    s.accrued_interest = (static_cast<double>(s.A) / s.E) * (100.0 * s.R) / s.M;
}

void formula_6(calc_state& s) {
    // Redemption and the last coupon, discounted with simple interest over what remains
    // of the period.
    const double pv_maturity = (s.RV + 100.0 * s.R / s.M) /
                               (1.0 + (static_cast<double>(s.DSR) / s.E) * (s.Y / s.M));
    if (municipal_rebased(s))
        s.municipal_accrued = (static_cast<double>(s.A_municipal) / s.E) * (100.0 * s.R) / s.M;
    s.accrued_interest = (static_cast<double>(s.A) / s.E) * (100.0 * s.R) / s.M;
    s.P = pv_maturity - s.accrued_interest;
}
