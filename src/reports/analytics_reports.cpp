// The equivalent yields and price volatility reports.
#include "reports/reports.h"

#include "formulas/formula_row.h"
#include "reports/report_buffer.h"

void SetEquivalentYieldDisplay(const calc_state& s, report_buffer& r) {
    append_text(r, " ");
    append_text(r, "EQUIVALENT YIELDS");
    append_text(r, " ");
    const yield_family family = formula_yields(s);
    if (family == yield_family::discount) {
        // A discount security has no plain yield line: its money-market yield leads.
        append_line(r, "  360-Day Simple Interest Rate: %9.6f%%", s.Y360 * 100.0);
        append_text(r, "  (Money Market Yield)");
        append_text(r, " ");
        append_line(r, "  Actual Day Simple Interest Rate: %9.6f%%", s.Y_actual_year * 100.0);
        append_text(r, " ");
        append_line(r, "  Bond Equivalent Yield: %9.6f%%", s.BEY * 100.0);
        append_text(r, "  (Actual Days Basis)");
        append_text(r, " ");
    } else if (family == yield_family::money_market) {
        append_line(r, "  Yield: %9.6f%%", s.Y * 100.0);
        append_line(r, "  360-Day Simple Interest Rate: %9.6f%%", s.Y360 * 100.0);
        append_text(r, "  (Money Market Yield)");
        append_text(r, " ");
        append_line(r, "  Actual Day Simple Interest Rate: %9.6f%%", s.Y_actual_year * 100.0);
        append_text(r, " ");
    } else {
        append_line(r, "  To Maturity: %9.6f%%", s.Y * 100.0);
        append_line(r, "  Current: %9.6f%%", s.current_yield * 100.0);
        append_line(r, "  Annual Effective: %9.6f%%", s.annual_effective_yield * 100.0);
        append_line(r, "  Semi-Annual: %9.6f%%", s.semi_equiv_yield * 100.0);
        append_line(r, "  Quarterly: %9.6f%%", s.quarterly_equiv_yield * 100.0);
        append_line(r, "  Monthly: %9.6f%%", s.monthly_equiv_yield * 100.0);
        append_line(r, "  Continuous: %9.6f%%", s.continuous_equiv_yield * 100.0);
    }
}

void SetPriceVolatilityDisplay(const calc_state& s, report_buffer& r) {
    append_text(r, " ");
    append_text(r, "PRICE VOLATILITY");
    append_text(r, " ");
    append_line(r, "  Price Value of Basis Point: %9.6f", s.pvbp);
    // The yield values are held in per cent already.
    append_line(r, "  Yield Value of 8th:   %9.6f%%", s.yv8);
    append_line(r, "  Yield Value of 32nd: %9.6f%%", s.yv32);
    if (formula_shows(s, figure_duration)) {
        append_text(r, " ");
        append_line(r, "  Macaulay Duration: %9.6f", s.macaulay_duration);
        append_line(r, "  Modified Duration: %9.6f", s.modified_duration);
    }
    if (formula_shows(s, figure_convexity)) {
        append_text(r, " ");
        append_line(r, "  Convexity: %9.2f", s.convexity_value);
    }
}
