// A security's spreads to a yield curve and its durations to the curve's moves.
#include "calculation/curve_spreads.h"

#include <cmath>

#include "calculation/driver.h"
#include "formulas/cash_flows.h"
#include "formulas/formula_table.h"

std::string build_curve_set(int kind, std::vector<curve_node> nodes,
                            std::vector<std::string> labels, curve_set& set) {
    set = {};
    if (std::string refusal = build_yield_curve(kind, std::move(nodes), set.curve); !refusal.empty())
        return refusal;
    set.labels = std::move(labels);
    set.bumped.resize(set.curve.nodes.size());
    for (std::size_t i = 0; i < set.bumped.size(); ++i)
        if (std::string refusal = bump_curve(set.curve, static_cast<int>(i), key_rate_shift, set.bumped[i]);
            !refusal.empty())
            return refusal;
    return bump_curve(set.curve, every_node, key_rate_shift, set.parallel);
}

double curve_years(const calc_state& s, date_st date) {
    return static_cast<double>(date.julian - s.settle.julian) / 365.0;
}

double curve_par_yield(const yield_curve& curve, double t) {
    if (curve.kind == curve_par) return node_yield(curve, t);
    if (t <= 0.5) return zero_rate(curve, t);
    // The coupons at t, t - 1/2, ... down to the first, t1 = t - n/2 in (0, 1/2].
    const int whole = static_cast<int>(std::ceil(2.0 * t - 1e-9)) - 1;
    const double first = t - whole / 2.0;
    double annuity = 0.0;
    for (int k = 0; k <= whole; ++k) annuity += curve_discount(curve, first + k / 2.0, 0.0);
    const double unrun = 1.0 - 2.0 * first;   // the part of the first half year already run
    return 2.0 * (1.0 - curve_discount(curve, t, 0.0)) / (annuity - unrun);
}

std::vector<timed_flow> timed_flows(const calc_state& s) {
    const bool years = flow_years(current_formula(s));
    std::vector<timed_flow> flows;
    for (const cash_flow& flow : cash_flows(s))
        flows.push_back({years ? flow.periods : flow.periods / s.M, flow.amount});
    return flows;
}

double dirty_price_unrounded(const calc_state& s) {
    return s.dollar_price + price_accrued_interest(s);
}

spread_figures curve_spreads(calc_state& s, const curve_set& set, const calc_state* worst) {
    spread_figures f;
    const double maturity = curve_years(s, s.maturity);
    f.curve_yield = curve_par_yield(set.curve, maturity);
    f.zero_rate = zero_rate(set.curve, maturity);
    f.g_spread = (s.Y - f.curve_yield) * 1e4;
    if (worst != nullptr) {
        f.to_worst = true;
        f.worst_curve_yield = curve_par_yield(set.curve, curve_years(*worst, worst->maturity));
        f.g_spread_to_worst = (worst->Y - f.worst_curve_yield) * 1e4;
    }
    const std::vector<timed_flow> flows = timed_flows(s);
    const double spread = z_spread(s, set.curve, flows, dirty_price_unrounded(s));
    f.z_spread = spread * 1e4;
    curve_durations(set, flows, spread, f.curve_duration, f.key_rates);
    return f;
}

void curve_durations(const curve_set& set, const std::vector<timed_flow>& flows, double spread,
                     double& parallel, std::vector<double>& key_rates) {
    const double price = curve_price(set.curve, flows, spread);
    const auto duration = [&](const yield_curve& moved) {
        // Plus zero: a node the flows do not reach has no duration, not a negative zero.
        return -(curve_price(moved, flows, spread) - price) / (price * key_rate_shift) + 0.0;
    };
    parallel = duration(set.parallel);
    key_rates.clear();
    key_rates.reserve(set.bumped.size());
    for (const yield_curve& bumped : set.bumped) key_rates.push_back(duration(bumped));
}
