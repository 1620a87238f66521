// The Z-spread of a bond's cash flows over a yield curve, its price at a spread, and its
// durations to the curve's moves.
#pragma once
#include <vector>

#include "calvorin.h"
#include "formulas/yield_curve.h"

// One payment of a security.
struct timed_flow {
    double time;     // years from settlement, as the security's own formula discounts it
    double amount;   // per 100 of par
};

// The flows discounted on the curve at zero rate plus `spread` (annual fraction): the price
// with accrued interest, sum of amount * (1 + (z(t) + spread)/2)^-2t.
double curve_price(const yield_curve& curve, const std::vector<timed_flow>& flows, double spread);

// The spread s at which curve_price is `dirty_price` (the price plus accrued interest),
// found by the engine's solver: bracketing from 0 and 100 bp, then Brent's method to 1e-12
// (1e-8 bp). The state's P serves the solver and is restored afterwards.
// A price no spread reaches (not positive, or no flow after settlement) ends the
// calculation through program_error.
double z_spread(calc_state& s, const yield_curve& curve, const std::vector<timed_flow>& flows,
                double dirty_price);

// -(1/P) dP/dy: the relative fall of the price at `spread` when the curve moves to `shifted`,
// a move of `shift` in the nodes' yields, per unit of yield. With a curve bumped at one node
// (bump_curve) this is that node's key-rate duration; at every node, the duration to a
// parallel move of the curve.
double curve_duration(const yield_curve& curve, const yield_curve& shifted, double shift,
                      const std::vector<timed_flow>& flows, double spread);
