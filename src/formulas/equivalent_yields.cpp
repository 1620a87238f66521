// Equivalent yields: money-market yields on 360 days and the actual year and the
// bond-equivalent yield of discount securities, money-market yields of interest-at-maturity
// securities, and the current, annual effective and compounding-equivalent yields of the rest.
#include "formulas/equivalent_yields.h"

#include <cmath>
#include <limits>

#include "core/calendar.h"
#include "formulas/formula_row.h"

namespace {

// Bond-equivalent yield of a single payment beyond half a year, `ratio` the price paid per
// unit of the payment (P / 100 for a discount security): the root of
// ratio (1 + BEY/2) (1 + (x - 1/2) BEY) = 1 with x = DSM / ndays. The quadratic becomes
// linear when its leading term k vanishes (x exactly 1/2), and has no real root when its
// discriminant is negative: the yield is then a non-number.
double bond_equivalent_yield(const calc_state& s, int ndays, double ratio) {
    const double x = static_cast<double>(s.DSM) / ndays;
    const double k = 2.0 * s.DSM / ndays - 1.0;
    const double constant = 1.0 - 1.0 / ratio;
    if (k == 0.0) return -constant / x;
    const double discriminant = std::pow(x, 2.0) - k * constant;
    if (discriminant < 0.0) return std::numeric_limits<double>::quiet_NaN();
    return (2.0 * std::sqrt(discriminant) + (-2.0 * s.DSM) / ndays) / k;
}

// Half a year or less to maturity: a money-market yield on the actual year is already
// bond-equivalent.
bool within_half_year(const calc_state& s, int ndays) {
    const std::int32_t days = s.maturity.julian - s.settle.julian;
    return (days <= 182 && ndays == 365) || (days <= 183 && ndays == 366);
}

}  // namespace

void equivalent_yields(calc_state& s) {
    const int ndays = days_in_year(s);
    const yield_family family = formula_yields(s);
    if (family == yield_family::discount) {
        const double money_market = s.B - s.DSM * s.DR;
        s.Y360 = s.B == 360 ? s.Y : 360.0 * s.DR / money_market;
        s.Y_actual_year = s.B == ndays ? s.Y : ndays * s.DR / money_market;
        const pricing* p = current_pricing(s);
        if (p != nullptr && p->equivalent == bill_equivalent::simple_365)
            s.BEY = 365.0 * s.DR / money_market;
        else if (within_half_year(s, ndays))
            s.BEY = s.Y_actual_year;
        else
            s.BEY = bond_equivalent_yield(s, ndays, s.P / 100.0);
    } else if (family == yield_family::money_market) {
        s.Y360 = s.Y * 360.0 / s.B;
        s.Y_actual_year = ndays * s.Y / s.B;
    } else {
        s.current_yield = s.R * 100.0 / s.P;
        // One logarithm of the year's growth serves every compounding: (1 + ae)^(1/k) is
        // exp(log(1 + ae) / k), and the continuous equivalent is the logarithm itself.
        const double year_growth = s.M * std::log1p(s.Y / s.M);
        s.annual_effective_yield = std::expm1(year_growth);
        const double half = std::sqrt(1.0 + s.annual_effective_yield);
        s.semi_equiv_yield = (half - 1.0) * 2.0;
        s.quarterly_equiv_yield = (std::sqrt(half) - 1.0) * 4.0;
        s.monthly_equiv_yield = std::expm1(year_growth / 12.0) * 12.0;
        s.continuous_equiv_yield = year_growth;
    }
}

double bond_equivalent(const calc_state& s) {
    const yield_family family = formula_yields(s);
    if (family == yield_family::discount) return s.BEY;
    if (family == yield_family::money_market) {
        // The price and accrued interest paid buy the redemption with the interest at
        // maturity, which the simple yield Y grows them to over DSM days of B.
        const int ndays = days_in_year(s);
        if (within_half_year(s, ndays)) return s.Y_actual_year;
        return bond_equivalent_yield(s, ndays, 1.0 / (1.0 + s.Y * s.DSM / s.B));
    }
    return s.semi_equiv_yield;
}
