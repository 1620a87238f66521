// The calculation driver: preparation by class, the pipeline in its fixed order, the
// price conventions and the municipal accrued interest.
#include "calculation/driver.h"

#include <cmath>
#include <cstdint>

#include "calculation/formula_selection.h"
#include "calculation/sscm_variables.h"
#include "formulas/equivalent_yields.h"
#include "formulas/formula_table.h"
#include "formulas/price_volatility.h"

void compute_control(calc_state& s) {
    price_memo memo;
    compute_control(s, memo);
}

void prepare_security(calc_state& s) {
    // Once per validated state: the step shift below would move the rates again.
    if (s.prepared) return;
    if (s.security_type == class_stepped) {
        // The typed step rates move up one slot; slot 1 holds the initial rate.
        for (int i = s.nc; i >= 1; --i) s.Ri[i + 1] = s.Ri[i];
        s.Ri[1] = s.R;
    }
    select_formula(s);
    s.prepared = true;
}

void compute_control(calc_state& s, price_memo& memo) {
    prepare_security(s);
    // The pipeline, in this order; only the last steps apply the price conventions. The
    // yield values of 1/8 and 1/32 come right after the yield, which the published order
    // puts after the equivalent yields and the price value of a basis point: neither side
    // reads what the other leaves changed, and so their solves take their steps together.
    variable_calc(s);
    price_calc(s);
    yield_and_yield_values(s, memo);
    equivalent_yields(s);
    pv_basis_point(s);
    duration(s);
    price_display(s);
    accrued_display(s);
}

void price_display(calc_state& s) {
    // Truncation adds a hundredth of the last decimal unit first, so that a price exact in
    // decimal but stored a hair below its value keeps its last digit. The scaled price is
    // formed in 64 bits, so that large prices with many decimals do not overflow.
    s.dollar_price = s.P;
    std::int64_t factor = 1;
    for (int d = 0; d < s.price_accuracy; ++d) factor *= 10;
    const double intermediate = static_cast<double>(factor) * s.P;
    const double increment = s.price_rounding == 0 ? 0.5 : 0.01;
    const double scaled = intermediate + increment;
    // A price beyond what 64 bits can scale (or no number at all) is left as computed.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18) return;
    const auto i = static_cast<std::int64_t>(scaled);
    s.P = static_cast<double>(i) / static_cast<double>(factor);
}

void accrued_display(calc_state& s) {
    // Decided by the re-basing, not by the value: settled on its dated date, a re-based
    // security accrues a true zero. When the entered date is the re-based one, the
    // ordinary figure already counts from it.
    if (municipal_rebased(s) && s.municipal_issue.julian != s.issue.julian)
        s.accrued_interest = s.municipal_accrued;
}

double price_accrued_interest(const calc_state& s) {
    if (municipal_rebased(s) && s.E != 0)
        return (static_cast<double>(s.A) / s.E) * (100.0 * s.R) / s.M;
    return s.accrued_interest;
}
