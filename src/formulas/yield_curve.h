// A yield curve: its nodes, the zero curve built from them once, discount factors at a spread,
// and the curve rebuilt with one node's yield shifted (key rates).
#pragma once
#include <string>
#include <vector>

// One node of a curve: a time from settlement and the yield there.
struct curve_node {
    double tenor;   // years from settlement, positive
    double yield;   // annual fraction: a par yield or a zero yield, as the curve's kind says
};

// What the nodes' yields are.
//   curve_par:  bond-equivalent par yields of semiannual coupon bonds, as the Treasury
//               publishes them; the zero curve is bootstrapped from them.
//   curve_zero: semiannually compounded zero-coupon yields, taken as the zero curve itself.
enum curve_kind : int {
    curve_par = 0,
    curve_zero = 1,
};

// The longest time to which a par curve is bootstrapped, in years (or its last node, if
// later); the zero rate is flat beyond the last knot.
constexpr double curve_horizon_years = 100.0;

// A curve built from its nodes. The zero curve is held as knots, semiannually compounded
// zero rates linear in time between them and flat before the first and after the last.
struct yield_curve {
    int kind = curve_par;
    std::vector<curve_node> nodes;     // as given, ascending tenor
    std::vector<double> knot_time;     // years, ascending
    std::vector<double> knot_rate;     // the zero rate at each knot_time, annual fraction
};

// Builds `curve` from `nodes` (any order) of the given kind. Returns "" or what is wrong: fewer
// than two nodes, a tenor that is not positive, a tenor twice, or a par curve that has no
// real zero rate at some half year.
//
// From par to zero: the par yield p(t) is linear in time between nodes and flat beyond them.
// A time of half a year or less pays once, so its par yield is its zero rate: every node at
// half a year or less is a knot with its own yield, and the knot at half a year has p(0.5).
// At each half year n/2 from 1 year on, z_n solves
//     100 = sum_{k<n} (p/2)*100*d_k + (100 + (p/2)*100)*d_n,   d_k = (1 + z_k/2)^-k,
// p = p(n/2); the zero rates are linear in time between the half years.
std::string build_yield_curve(int kind, std::vector<curve_node> nodes, yield_curve& curve);

// The nodes' yields at time t, linear in time between nodes and flat beyond them: the par
// yield of a par curve, the zero yield of a zero curve.
double node_yield(const yield_curve& curve, double t);

// The semiannually compounded zero rate at time t.
double zero_rate(const yield_curve& curve, double t);

// One unit at time t discounted at the zero rate plus `spread`: (1 + (z(t) + spread)/2)^-2t.
// Where 1 + (z + spread)/2 is not positive no discount factor exists, and the factor is
// taken as unbounded_price, so that prices keep falling as the spread rises.
double curve_discount(const yield_curve& curve, double t, double spread);
// The same with the zero rate z(t) already looked up.
double spread_discount(double zero, double t, double spread);

// Every node, in a bump of the curve (bump_curve).
constexpr int every_node = -1;

// The curve rebuilt with the yield of node `node` (an index into curve.nodes) shifted by
// `shift`, or every node's with every_node: since the nodes' yields are linear between
// nodes, the shift fades linearly to zero at the neighbouring nodes (and stays whole beyond
// an end node). Returns "" or why the shifted curve cannot be built.
std::string bump_curve(const yield_curve& curve, int node, double shift, yield_curve& bumped);
