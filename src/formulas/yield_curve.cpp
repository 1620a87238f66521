// A yield curve: its nodes, the zero curve built from them once, discount factors at a spread,
// and the curve rebuilt with one node's yield shifted (key rates).
#include "formulas/yield_curve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formulas/discounting.h"

namespace {

// The value at t of a function linear between the points (x[i], y[i]) and flat beyond them.
template <class X, class Y>
double linear_flat(const X& x, const Y& y, std::size_t count, double t) {
    if (t <= x(0)) return y(0);
    if (t >= x(count - 1)) return y(count - 1);
    // The first x above t, found by halving; x(0) <= t < x(count - 1).
    std::size_t lo = 1, hi = count - 1;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (x(mid) > t)
            hi = mid;
        else
            lo = mid + 1;
    }
    const double x0 = x(hi - 1), x1 = x(hi);
    const double w = (t - x0) / (x1 - x0);
    return y(hi - 1) + w * (y(hi) - y(hi - 1));
}

std::string years_text(double t) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", t);
    return text;
}

// The knots of a par curve: the nodes at half a year or less, then every half year.
std::string bootstrap_par(yield_curve& curve) {
    for (const curve_node& node : curve.nodes) {
        if (node.tenor >= 0.5) break;
        curve.knot_time.push_back(node.tenor);
        curve.knot_rate.push_back(node.yield);
    }
    curve.knot_time.push_back(0.5);
    curve.knot_rate.push_back(node_yield(curve, 0.5));
    const double horizon = std::max(curve.nodes.back().tenor, curve_horizon_years);
    const int last = static_cast<int>(std::ceil(2.0 * horizon - 1e-9));
    // The par bond of the half year before pays c_{n-1} on each unit of the annuity
    // A_{n-1} = sum_{k<n} d_k and is worth one: 1 = c_{n-1} A_{n-1} + d_{n-1}. So the
    // equation for d_n, 1 = c_n A_{n-1} + (1 + c_n) d_n, is
    //     d_n = (d_{n-1} - (c_n - c_{n-1}) A_{n-1}) / (1 + c_n),
    // which does not lose d_n in the difference of two numbers near one when d_n is small
    // (high yields, long times), and on a flat par curve is d_{n-1} / (1 + c).
    double c_before = curve.knot_rate.back() / 2.0;   // the half year's: one payment, c = z/2
    double d_before = 1.0 / (1.0 + c_before);
    double annuity = d_before;
    for (int n = 2; n <= last; ++n) {
        const double c = node_yield(curve, n / 2.0) / 2.0;   // the coupon per unit, p/2
        const double d_n = (d_before - (c - c_before) * annuity) / (1.0 + c);
        if (!(d_n > 0.0))
            return "the par curve has no zero rate at " + years_text(n / 2.0) + " years";
        curve.knot_time.push_back(n / 2.0);
        curve.knot_rate.push_back(2.0 * (std::pow(d_n, -1.0 / n) - 1.0));
        annuity += d_n;
        c_before = c;
        d_before = d_n;
    }
    return {};
}

}  // namespace

std::string build_yield_curve(int kind, std::vector<curve_node> nodes, yield_curve& curve) {
    curve = yield_curve{};
    curve.kind = kind;
    if (nodes.size() < 2) return "a curve needs at least two nodes";
    for (const curve_node& node : nodes) {
        if (!(node.tenor > 0.0) || !std::isfinite(node.tenor))
            return "a curve's tenors must be positive";
        if (!std::isfinite(node.yield)) return "a curve's yields must be numbers";
    }
    std::sort(nodes.begin(), nodes.end(),
              [](const curve_node& a, const curve_node& b) { return a.tenor < b.tenor; });
    for (std::size_t i = 1; i < nodes.size(); ++i)
        if (nodes[i].tenor == nodes[i - 1].tenor)
            return "the tenor " + years_text(nodes[i].tenor) + " years is on the curve twice";
    curve.nodes = std::move(nodes);
    if (kind == curve_zero) {
        for (const curve_node& node : curve.nodes) {
            curve.knot_time.push_back(node.tenor);
            curve.knot_rate.push_back(node.yield);
        }
        return {};
    }
    std::string error = bootstrap_par(curve);
    if (!error.empty()) {
        curve.knot_time.clear();
        curve.knot_rate.clear();
    }
    return error;
}

double node_yield(const yield_curve& curve, double t) {
    const auto& n = curve.nodes;
    return linear_flat([&n](std::size_t i) { return n[i].tenor; },
                       [&n](std::size_t i) { return n[i].yield; }, n.size(), t);
}

double zero_rate(const yield_curve& curve, double t) {
    const auto& x = curve.knot_time;
    const auto& y = curve.knot_rate;
    return linear_flat([&x](std::size_t i) { return x[i]; }, [&y](std::size_t i) { return y[i]; },
                       x.size(), t);
}

double spread_discount(double zero, double t, double spread) {
    const double base = 1.0 + (zero + spread) / 2.0;
    if (!(base > 0.0)) return unbounded_price;
    return std::pow(base, -2.0 * t);
}

double curve_discount(const yield_curve& curve, double t, double spread) {
    return spread_discount(zero_rate(curve, t), t, spread);
}

std::string bump_curve(const yield_curve& curve, int node, double shift, yield_curve& bumped) {
    if (node != every_node && (node < 0 || static_cast<std::size_t>(node) >= curve.nodes.size()))
        return "the curve has no node " + std::to_string(node);
    std::vector<curve_node> nodes = curve.nodes;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (node == every_node || static_cast<std::size_t>(node) == i) nodes[i].yield += shift;
    return build_yield_curve(curve.kind, std::move(nodes), bumped);
}
