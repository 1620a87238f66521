// Yield curves: the par-to-zero bootstrap, discount factors at a spread, the Z-spread solve,
// key-rate bumps, and QuantLib's figures for the same curves.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formulas/periodic_price.h"
#include "formulas/yield_curve.h"
#include "formulas/z_spread.h"

namespace {

yield_curve built(int kind, std::vector<curve_node> nodes) {
    yield_curve curve;
    const std::string error = build_yield_curve(kind, std::move(nodes), curve);
    EXPECT_EQ(error, "");
    return curve;
}

// A day's Treasury par curve, 1 month to 30 years.
std::vector<curve_node> treasury_par_nodes() {
    return {{1.0 / 12, 0.0530}, {2.0 / 12, 0.0532}, {3.0 / 12, 0.0535}, {4.0 / 12, 0.0538},
            {0.5, 0.0531},      {1.0, 0.0502},      {2.0, 0.0461},      {3.0, 0.0437},
            {5.0, 0.0418},      {7.0, 0.0419},      {10.0, 0.0421},     {20.0, 0.0451},
            {30.0, 0.0437}};
}

// A regular semiannual bond of `half_years` periods from a coupon date: the coupon 100*c/2
// every half year and the redemption of 100.
std::vector<timed_flow> semiannual_bond(double coupon, int half_years) {
    std::vector<timed_flow> flows;
    for (int k = 1; k <= half_years; ++k)
        flows.push_back({k / 2.0, 100.0 * coupon / 2.0 + (k == half_years ? 100.0 : 0.0)});
    return flows;
}

TEST(YieldCurve, FlatParCurveGivesAFlatZeroCurve) {
    for (double level : {-0.05, -0.004, 0.0, 0.0375, 0.12, 0.5}) {
        const yield_curve curve =
            built(curve_par, {{0.25, level}, {2.0, level}, {10.0, level}, {30.0, level}});
        for (double t : {0.1, 0.25, 0.5, 0.75, 1.0, 3.3, 9.5, 29.75, 30.0, 64.0, 120.0})
            EXPECT_NEAR(zero_rate(curve, t), level, 1e-13) << "level " << level << ", t " << t;
    }
}

TEST(YieldCurve, ParCurveRepricesAParBondAtEveryHalfYear) {
    const yield_curve curve = built(curve_par, treasury_par_nodes());
    for (int n = 1; n <= 2 * 40; ++n) {
        const double par = node_yield(curve, n / 2.0);
        EXPECT_NEAR(curve_price(curve, semiannual_bond(par, n), 0.0), 100.0, 1e-10)
            << n / 2.0 << " years at " << par;
    }
}

// Nodes 1M 5.00 %, 3M 4.80 %, 1Y 4.50 %, 2Y 5.00 %, worked by hand.
TEST(YieldCurve, HandWorkedSlopedParCurve) {
    const yield_curve curve =
        built(curve_par, {{2.0, 0.05}, {1.0 / 12, 0.05}, {1.0, 0.045}, {0.25, 0.048}});
    // Up to half a year the par yield is the zero rate: flat before 1M, linear to 3M and on
    // to 1Y, so p(0.5) = 4.8 % + (0.25/0.75)(4.5 % - 4.8 %).
    const double z1 = 0.048 + (0.25 / 0.75) * (0.045 - 0.048);
    EXPECT_NEAR(zero_rate(curve, 0.02), 0.05, 1e-15);
    EXPECT_NEAR(zero_rate(curve, 1.0 / 6), 0.05 + 0.5 * (0.048 - 0.05), 1e-15);
    EXPECT_NEAR(zero_rate(curve, 0.5), z1, 1e-15);
    // Each half year from 1 year: d_n = (1 - c sum_{k<n} d_k) / (1 + c), c = p(n/2)/2.
    const double d1 = 1.0 / (1.0 + z1 / 2);
    const double d2 = (1.0 - 0.0225 * d1) / 1.0225;                       // p(1) = 4.5 %
    const double d3 = (1.0 - 0.02375 * (d1 + d2)) / 1.02375;              // p(1.5) = 4.75 %
    const double d4 = (1.0 - 0.025 * (d1 + d2 + d3)) / 1.025;             // p(2) = 5 %
    const double z2 = 2 * (std::pow(d2, -1.0 / 2) - 1), z3 = 2 * (std::pow(d3, -1.0 / 3) - 1);
    const double z4 = 2 * (std::pow(d4, -1.0 / 4) - 1);
    EXPECT_NEAR(zero_rate(curve, 1.0), z2, 1e-15);
    EXPECT_NEAR(zero_rate(curve, 1.5), z3, 1e-15);
    EXPECT_NEAR(zero_rate(curve, 2.0), z4, 1e-15);
    EXPECT_NEAR(zero_rate(curve, 0.75), (z1 + z2) / 2, 1e-15);
    // Beyond the last node the par yield stays 5 %: d_5 from the same equation.
    const double d5 = (1.0 - 0.025 * (d1 + d2 + d3 + d4)) / 1.025;
    EXPECT_NEAR(zero_rate(curve, 2.5), 2 * (std::pow(d5, -1.0 / 5) - 1), 1e-15);
    // A discount factor at a spread, between half years: z(1.75) = (z3 + z4)/2.
    EXPECT_NEAR(curve_discount(curve, 1.75, 0.01), std::pow(1 + ((z3 + z4) / 2 + 0.01) / 2, -3.5),
                1e-15);
    // A 6 % two-year bond at 50 bp over the curve.
    const auto v = [](double z, int k) { return std::pow(1 + (z + 0.005) / 2, -k); };
    const double expected = 3 * (v(z1, 1) + v(z2, 2) + v(z3, 3)) + 103 * v(z4, 4);
    EXPECT_NEAR(curve_price(curve, semiannual_bond(0.06, 4), 0.005), expected, 1e-12);
    EXPECT_NEAR(node_yield(curve, 1.5), 0.0475, 1e-15);
    EXPECT_NEAR(node_yield(curve, 7.0), 0.05, 1e-15);
}

TEST(YieldCurve, ZeroCurveIsTakenAsGiven) {
    const yield_curve curve = built(curve_zero, {{1.0, 0.03}, {5.0, 0.04}});
    EXPECT_DOUBLE_EQ(zero_rate(curve, 0.3), 0.03);
    EXPECT_DOUBLE_EQ(zero_rate(curve, 2.0), 0.0325);
    EXPECT_DOUBLE_EQ(zero_rate(curve, 9.0), 0.04);
    EXPECT_DOUBLE_EQ(curve_discount(curve, 2.0, 0.0), std::pow(1 + 0.0325 / 2, -4.0));
}

TEST(YieldCurve, BadNodesAreRefused) {
    struct bad_case {
        int kind;
        std::vector<curve_node> nodes;
        const char* message;
    };
    const bad_case cases[] = {
        {curve_par, {{1.0, 0.04}}, "a curve needs at least two nodes"},
        {curve_zero, {}, "a curve needs at least two nodes"},
        {curve_par, {{1.0, 0.04}, {0.0, 0.04}}, "a curve's tenors must be positive"},
        {curve_par,
         {{2.0, 0.04}, {1.0, 0.04}, {2.0, 0.05}},
         "the tenor 2 years is on the curve twice"},
        {curve_zero, {{1.0, NAN}, {2.0, 0.04}}, "a curve's yields must be numbers"},
        // Twenty years of negative rates make the annuity so large that a 22.5 % coupon at
        // 20.5 years is worth more than par by itself: no discount factor solves the par bond.
        {curve_par, {{1.0, -0.05}, {20.0, -0.05}, {21.0, 0.5}},
         "the par curve has no zero rate at 20.5 years"},
    };
    for (const bad_case& c : cases) {
        yield_curve curve;
        EXPECT_EQ(build_yield_curve(c.kind, c.nodes, curve), c.message);
        EXPECT_TRUE(curve.knot_time.empty()) << c.message;
    }
}

// On a flat zero curve at r, discounting at z + s with s = y - r is discounting at y: the
// Z-spread of a bond priced at yield y by the engine's own formula is y - r.
TEST(ZSpread, FlatZeroCurveGivesYieldLessRate) {
    struct bond_case {
        double coupon, yield, rate;
        int periods, A, E;
    };
    const bond_case cases[] = {
        {0.055, 0.061, 0.043, 20, 30, 180}, {0.0225, 0.0195, 0.045, 60, 91, 182},
        {0.08, 0.12, 0.005, 9, 0, 181},     {0.0, 0.035, 0.035, 40, 150, 184},
        {0.04, -0.002, 0.01, 7, 1, 181},
    };
    for (const bond_case& c : cases) {
        calc_state s;
        s.formula = 7;
        s.M = 2;
        s.R = c.coupon;
        s.RV = 100.0;
        s.E = c.E;
        s.A = c.A;
        s.DSC = c.E - c.A;
        s.N = c.periods;
        formula_7(s, c.yield);
        const double dirty = s.P + s.accrued_interest;
        // Each payment's time is its periods from settlement over the frequency.
        std::vector<timed_flow> flows;
        for (int k = 1; k <= c.periods; ++k)
            flows.push_back({(k - 1 + static_cast<double>(s.DSC) / s.E) / 2.0,
                             100.0 * c.coupon / 2 + (k == c.periods ? 100.0 : 0.0)});
        const yield_curve curve = built(curve_zero, {{0.5, c.rate}, {30.0, c.rate}});
        s.P = 12.5;
        s.target_price = 34.0;
        EXPECT_NEAR(z_spread(s, curve, flows, dirty), c.yield - c.rate, 1e-9)
            << "coupon " << c.coupon << ", yield " << c.yield << ", rate " << c.rate;
        EXPECT_EQ(s.P, 12.5);
        EXPECT_EQ(s.target_price, 34.0);
    }
}

TEST(ZSpread, PriceFromItsOwnSpreadGivesTheSpreadBack) {
    const yield_curve curve = built(curve_par, treasury_par_nodes());
    calc_state s;
    for (double spread : {-0.03, -0.0005, 0.0, 0.0095, 0.04, 0.25})
        for (int half_years : {1, 7, 20, 60}) {
            const auto flows = semiannual_bond(0.0475, half_years);
            const double price = curve_price(curve, flows, spread);
            EXPECT_NEAR(z_spread(s, curve, flows, price), spread, 1e-10)
                << spread << " over " << half_years / 2.0 << " years";
        }
}

TEST(ZSpread, PriceNoSpreadReachesIsFatal) {
    const yield_curve curve = built(curve_par, treasury_par_nodes());
    calc_state s;
    EXPECT_THROW(z_spread(s, curve, semiannual_bond(0.05, 10), -1.0), fatal_error);
    EXPECT_THROW(z_spread(s, curve, {}, 100.0), fatal_error);
}

TEST(KeyRates, BumpFadesToTheNeighbouringNodes) {
    const yield_curve curve = built(curve_par, treasury_par_nodes());
    yield_curve bumped;
    ASSERT_EQ(bump_curve(curve, 8, 1e-4, bumped), "");   // 5Y, between 3Y and 7Y
    for (double t : {1.0, 3.0, 7.0, 12.0})
        EXPECT_NEAR(node_yield(bumped, t), node_yield(curve, t), 1e-16) << t;
    EXPECT_NEAR(node_yield(bumped, 5.0) - node_yield(curve, 5.0), 1e-4, 1e-16);
    EXPECT_NEAR(node_yield(bumped, 4.0) - node_yield(curve, 4.0), 0.5e-4, 1e-16);
    EXPECT_NEAR(node_yield(bumped, 6.5) - node_yield(curve, 6.5), 0.25e-4, 1e-16);
    ASSERT_EQ(bump_curve(curve, 12, 1e-4, bumped), "");  // 30Y: whole beyond it
    EXPECT_NEAR(node_yield(bumped, 45.0) - node_yield(curve, 45.0), 1e-4, 1e-16);
    EXPECT_EQ(bump_curve(curve, 13, 1e-4, bumped), "the curve has no node 13");
}

TEST(KeyRates, SumToTheParallelDuration) {
    const yield_curve curve = built(curve_par, treasury_par_nodes());
    yield_curve parallel;
    ASSERT_EQ(bump_curve(curve, every_node, 1e-4, parallel), "");
    for (int half_years : {3, 20, 45, 60}) {
        const auto flows = semiannual_bond(0.05, half_years);
        const double spread = 0.0095;
        double sum = 0.0;
        for (int i = 0; i < static_cast<int>(curve.nodes.size()); ++i) {
            yield_curve bumped;
            ASSERT_EQ(bump_curve(curve, i, 1e-4, bumped), "");
            sum += curve_duration(curve, bumped, 1e-4, flows, spread);
        }
        const double duration = curve_duration(curve, parallel, 1e-4, flows, spread);
        EXPECT_NEAR(sum / duration, 1.0, 0.01) << half_years / 2.0 << " years";
    }
}

// The file yield_curve_reference.py wrote beside this test.
std::vector<std::vector<std::string>> reference_lines(const std::string& kind) {
    const auto path = std::filesystem::path(__FILE__).parent_path() / "yield_curve_reference.txt";
    std::ifstream file(path);
    EXPECT_TRUE(file) << path;
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(file, line);) {
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string word; words >> word;) row.push_back(word);
        if (!row.empty() && row[0] == kind) rows.push_back(row);
    }
    return rows;
}

TEST(QuantLibReference, ParBootstrapMatchesBondHelpers) {
    std::vector<curve_node> nodes;
    for (const auto& row : reference_lines("par"))
        nodes.push_back({std::stod(row[1]), std::stod(row[2])});
    const yield_curve curve = built(curve_par, nodes);
    const auto rows = reference_lines("discount");
    ASSERT_EQ(rows.size(), 20u);
    for (const auto& row : rows) {
        const double t = std::stod(row[1]);
        EXPECT_NEAR(curve_discount(curve, t, 0.0), std::stod(row[2]), 1e-12) << t << " years";
    }
}

TEST(QuantLibReference, ZSpreadOnAZeroCurve) {
    std::vector<curve_node> nodes;
    for (const auto& row : reference_lines("zero"))
        nodes.push_back({std::stod(row[1]), std::stod(row[2])});
    const yield_curve curve = built(curve_zero, nodes);
    const auto rows = reference_lines("zspread");
    ASSERT_EQ(rows.size(), 6u);
    calc_state s;
    for (const auto& row : rows) {
        const double coupon = std::stod(row[1]), years = std::stod(row[2]);
        const double price = std::stod(row[3]), expected = std::stod(row[4]);
        const auto flows = semiannual_bond(coupon, static_cast<int>(std::lround(2 * years)));
        // Within 1e-6 bp.
        EXPECT_NEAR(z_spread(s, curve, flows, price), expected, 1e-10)
            << coupon << " " << years << " at " << price;
    }
}

}  // namespace
