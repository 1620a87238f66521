// A spread given instead of a yield or a price, and a security's spreads to the run's curve.
#include "batch/spread_request.h"

#include <memory>

#include "calculation/curve_spreads.h"
#include "calculation/driver.h"
#include "calculation/redemption_candidates.h"
#include "formulas/z_spread.h"

double yield_from_g_spread(const calc_state& s, const curve_set& set, double bp) {
    return curve_par_yield(set.curve, curve_years(s, s.maturity)) + bp / 1e4;
}

double price_from_z_spread(const calc_state& s, const curve_set& set, double bp) {
    calc_state trial = s;
    compute_control(trial);
    return curve_price(set.curve, timed_flows(trial), bp / 1e4) - price_accrued_interest(trial);
}

std::string add_curve_spreads(const curve_source& source, calc_state& s, calc_outcome& outcome) {
    const curve_set* set = nullptr;
    if (std::string refusal = source.at(s.settle.julian, set); !refusal.empty())
        return "--curve: " + refusal;
    outcome.curve = set;
    outcome.spreads = std::make_shared<const spread_figures>(
        curve_spreads(s, *set, outcome.calls ? &outcome.calls->worst_state : nullptr));
    return {};
}
