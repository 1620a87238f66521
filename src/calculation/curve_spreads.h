// A security's spreads to a yield curve and its durations to the curve's moves: the
// G-spread, the Z-spread of its own cash flows, the key-rate durations of each node and the
// duration to a parallel move.
#pragma once
#include <string>
#include <vector>

#include "calvorin.h"
#include "formulas/yield_curve.h"
#include "formulas/z_spread.h"

// The shift of a node's yield that a key rate is measured over: one basis point.
constexpr double key_rate_shift = 1e-4;

// A curve with what every security priced against it needs: the curve, its nodes' labels,
// and the curve rebuilt with each node's yield shifted by key_rate_shift and with every
// node's, built once for all the securities.
struct curve_set {
    yield_curve curve;
    std::vector<std::string> labels;     // each node's tenor as written ("2Y") or its date
    std::vector<yield_curve> bumped;     // one per node
    yield_curve parallel;
};

// Builds `set` from the nodes of `kind` with their labels. Returns "" or what is wrong.
std::string build_curve_set(int kind, std::vector<curve_node> nodes,
                            std::vector<std::string> labels, curve_set& set);

// The time of a date from the settlement on the curve's count, Actual/365, in years.
double curve_years(const calc_state& s, date_st date);

// The par yield of the curve at time t: a par curve's own (linear between nodes, flat beyond
// them). For a zero curve the coupon of a semiannual bond paying at t, t - 1/2, ... whose
// price is 100: 2 (1 - d(t)) / (sum of d at the coupon times - (1 - f)), f the fraction of
// the half year still to run at the first coupon; at half a year or less, the zero rate.
double curve_par_yield(const yield_curve& curve, double t);

// The security's cash flows after settlement with the times its own formula discounts them
// at, in years: coupon periods over the frequency, or the years of a money-market formula.
std::vector<timed_flow> timed_flows(const calc_state& s);

// The price with accrued interest that the Z-spread is solved to: the price before rounding
// plus the accrued interest the price formula subtracts.
double dirty_price_unrounded(const calc_state& s);

// The duration to a parallel move of the curve and each node's key rate, of `flows` at
// `spread`: -(1/P) dP/dy for a move of key_rate_shift, the price at the curve found once.
void curve_durations(const curve_set& set, const std::vector<timed_flow>& flows, double spread,
                     double& parallel, std::vector<double>& key_rates);

// The spread figures of a calculated security (`worst`, when not null, is a callable bond's
// calculation to its worst date). Spreads in basis points, durations in years.
struct spread_figures {
    double curve_yield = 0;          // the curve's par yield at maturity, a fraction
    double zero_rate = 0;            // the zero rate at maturity, a fraction
    double g_spread = 0;             // Y - curve_yield
    bool to_worst = false;
    double worst_curve_yield = 0;    // the par yield at the worst date
    double g_spread_to_worst = 0;    // the yield to worst less it
    double z_spread = 0;
    double curve_duration = 0;       // to a parallel move of every node
    std::vector<double> key_rates;   // one per node, in the curve's order
};
// s.P serves the Z-spread's solver and is restored.
spread_figures curve_spreads(calc_state& s, const curve_set& set, const calc_state* worst);
