// Spreads to a yield curve through calvorin-cli: the properties of the Z-spread on a flat
// zero curve and from its own price, two cases worked by hand, the key rates against the
// parallel duration, the batch's columns and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "cli/file_support.h"

namespace {

namespace fs = std::filesystem;

// A curve file in the test's own folder.
std::string curve_file(const std::string& name, const std::string& text) {
    const fs::path path = fs::temp_directory_path() / ("calvorin-curve-" + name + ".csv");
    file_support::write_file(path, text);
    return path.string();
}

nlohmann::json run_json(std::vector<std::string> args) {
    args.push_back("--json");
    const cli_result r = run_cli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return nlohmann::json::parse(r.out.empty() ? "{}" : r.out);
}

// The root of a falling function on [lo, hi] by halving, to the last bit: a reference that
// shares nothing with the engine's solver.
double halve(const std::function<double(double)>& f, double lo, double hi) {
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (f(mid) > 0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

struct regular_bond {
    const char* security;
    const char* settlement;
    const char* maturity;
    const char* rate;
    const char* yield;
};

// Regular semiannual bonds, settled on and between coupon dates, short and long.
const regular_bond regular_bonds[] = {
    {"Treasury Coupon", "2/15/2026", "2/15/2036", "4", "4.5"},
    {"Treasury Coupon", "3/3/2026", "11/15/2035", "2.875", "4.21"},
    {"Corporate Coupon", "12/23/2026", "11/15/2035", "5", "6"},
    {"Agency Coupon", "7/9/2026", "1/15/2029", "6.25", "3.1"},
    {"Corporate Coupon", "5/1/2026", "6/1/2055", "7.5", "8.25"},
    {"Municipal Coupon", "1/20/2027", "8/1/2040", "5", "3.45"},
};

TEST(CurveSpreadsCli, FlatZeroCurveGivesTheYieldLessTheRate) {
    const double r = 0.0375;
    const std::string flat = curve_file("flat", "tenor,yield\n1M,3.75\n30Y,3.75\n");
    for (const regular_bond& b : regular_bonds) {
        const nlohmann::json j =
            run_json({b.security, "--settlement", b.settlement, "--maturity", b.maturity, "--rate",
                      b.rate, "--yield", b.yield, "--curve", flat, "--curve-kind", "zero"});
        ASSERT_TRUE(j.contains("z_spread")) << b.maturity;
        EXPECT_NEAR(j["z_spread"].get<double>() / 1e4, j["Y"].get<double>() - r, 1e-9) << b.maturity;
        EXPECT_NEAR(j["zero_rate"].get<double>(), r, 1e-15);
    }
}

TEST(CurveSpreadsCli, PricedFromItsOwnZSpreadGivesItBack) {
    const std::string curve = std::string(CALVORIN_EXAMPLES_DIR) + "/par-curve.csv";
    for (const regular_bond& b : regular_bonds) {
        const std::vector<std::string> bond = {b.security, "--settlement", b.settlement,
                                               "--maturity", b.maturity, "--rate", b.rate,
                                               "--curve", curve};
        std::vector<std::string> from_yield = bond;
        from_yield.insert(from_yield.end(), {"--yield", b.yield});
        const nlohmann::json first = run_json(from_yield);
        char spread[40];
        std::snprintf(spread, sizeof spread, "%.17g", first["z_spread"].get<double>());
        std::vector<std::string> from_spread = bond;
        from_spread.insert(from_spread.end(), {"--z-spread", spread});
        const nlohmann::json back = run_json(from_spread);
        EXPECT_NEAR(back["dollar_price"].get<double>(), first["dollar_price"].get<double>(), 1e-9);
        EXPECT_NEAR(back["Y"].get<double>(), first["Y"].get<double>(), 1e-10);
        EXPECT_NEAR(back["z_spread"].get<double>(), first["z_spread"].get<double>(), 1e-6);
        // And from the G-spread, the yield.
        std::snprintf(spread, sizeof spread, "%.17g", first["g_spread"].get<double>());
        std::vector<std::string> from_g = bond;
        from_g.insert(from_g.end(), {"--g-spread", spread});
        const nlohmann::json again = run_json(from_g);
        EXPECT_NEAR(again["Y"].get<double>(), first["Y"].get<double>(), 1e-10);
    }
}

// A 10-year note settled on its coupon date at par, on a zero curve sloping from 3 % at half
// a year to 5 % at 10 years: the Z-spread solves
//     100 = sum_k 2 (1 + (z(k/2) + s)/2)^-k + 100 (1 + (z(10) + s)/2)^-20,
// z(t) = 3 % + (t - 1/2)/9.5 * 2 % (flat before half a year and beyond 10 years), and the G-spread is 4 % less the
// par yield the zero curve implies at the maturity, T = 3652/365 years on the curve's count:
// 2 (1 - d(T)) / (sum of d(f + k/2), k = 0..20, - (1 - 2f)), f = T - 10.
TEST(CurveSpreadsCli, TenYearNoteOnASlopedZeroCurveByHand) {
    const std::string sloped = curve_file("sloped", "tenor,yield\n6M,3\n10Y,5\n");
    const nlohmann::json j =
        run_json({"Treasury Coupon", "--settlement", "2/15/2026", "--maturity", "2/15/2036",
                  "--rate", "4", "--price", "100", "--curve", sloped, "--curve-kind", "zero"});
    auto zero = [](double t) { return 0.03 + (std::clamp(t, 0.5, 10.0) - 0.5) / 9.5 * 0.02; };
    auto price = [&](double s) {
        double p = 0;
        for (int k = 1; k <= 20; ++k) p += 2.0 * std::pow(1 + (zero(k / 2.0) + s) / 2, -k);
        return p + 100.0 * std::pow(1 + (zero(10) + s) / 2, -20) - 100.0;
    };
    const double z = halve(price, -0.05, 0.05);
    EXPECT_NEAR(j["z_spread"].get<double>(), z * 1e4, 1e-6);
    const double T = 3652.0 / 365.0, f = T - 10.0;
    auto d = [&](double t) { return std::pow(1 + zero(t) / 2, -2 * t); };
    double annuity = 0;
    for (int k = 0; k <= 20; ++k) annuity += d(f + k / 2.0);
    const double par = 2 * (1 - d(T)) / (annuity - (1 - 2 * f));
    EXPECT_NEAR(j["curve_yield"].get<double>(), par, 1e-13);
    EXPECT_NEAR(j["g_spread"].get<double>(), (j["Y"].get<double>() - par) * 1e4, 1e-9);
    EXPECT_NEAR(j["Y"].get<double>(), 0.04, 1e-12);
}

// A 91-day bill at a 5 % discount rate on a flat 4 % zero curve: one payment of 100 at
// 91/360 years (the bill's own money-market years), so the Z-spread is in closed form,
// s = 2 ((100/P)^(1/(2t)) - 1) - 4 %, P = 100 (1 - 5 % * 91/360).
TEST(CurveSpreadsCli, BillByHand) {
    const std::string flat = curve_file("bill", "tenor,yield\n1M,4\n1Y,4\n");
    const nlohmann::json j =
        run_json({"Treasury Bill", "--settlement", "1/1/2026", "--maturity", "4/2/2026",
                  "--discount-rate", "5", "--curve", flat, "--curve-kind", "zero"});
    const double t = 91.0 / 360.0, p = 100.0 * (1 - 0.05 * t);
    const double s = 2 * (std::pow(100.0 / p, 1 / (2 * t)) - 1) - 0.04;
    EXPECT_NEAR(j["z_spread"].get<double>(), s * 1e4, 1e-6);
    // The key rate of a single payment at t on a flat curve: t / (1 + (z + s)/2), shared by
    // the two nodes around it in proportion to its place between them.
    double sum = 0;
    for (const auto& k : j["key_rate_durations"]) sum += k["duration"].get<double>();
    EXPECT_NEAR(sum, j["curve_duration"].get<double>(), 1e-4 * sum);
    EXPECT_NEAR(j["curve_duration"].get<double>(), t / (1 + (0.04 + s) / 2), 2e-5);
}

TEST(CurveSpreadsCli, KeyRatesSumToTheParallelDuration) {
    const std::string curve = std::string(CALVORIN_EXAMPLES_DIR) + "/par-curve.csv";
    for (const regular_bond& b : regular_bonds) {
        const nlohmann::json j =
            run_json({b.security, "--settlement", b.settlement, "--maturity", b.maturity, "--rate",
                      b.rate, "--yield", b.yield, "--curve", curve});
        double sum = 0;
        for (const auto& k : j["key_rate_durations"]) sum += k["duration"].get<double>();
        const double parallel = j["curve_duration"].get<double>();
        EXPECT_NEAR(sum, parallel, 0.01 * parallel) << b.maturity;
        // Close to the bond's own modified duration, which moves its own yield.
        EXPECT_NEAR(parallel, j["modified_duration"].get<double>(), 0.05 * parallel) << b.maturity;
    }
}

TEST(CurveSpreadsCli, ReportAndBatchColumns) {
    const std::string curve = std::string(CALVORIN_EXAMPLES_DIR) + "/par-curve.csv";
    const cli_result report =
        run_cli({"Corporate Coupon", "--settlement", "12/23/2026", "--maturity", "11/15/2035",
                 "--rate", "5", "--g-spread", "95", "--curve", curve, "--report", "spreads"});
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_NE(report.out.find("SPREADS TO THE CURVE"), std::string::npos);
    EXPECT_NE(report.out.find("  G-Spread:  95.00 bp"), std::string::npos) << report.out;
    EXPECT_NE(report.out.find("            10Y  "), std::string::npos) << report.out;

    const std::string batch = curve_file("batch-input",
        "security,settlement,maturity,rate,yield,g_spread\n"
        "Corporate Coupon,12/23/2026,11/15/2035,5,,95\n"
        "Corporate Coupon,12/23/2026,11/15/2035,5,6,\n");
    const cli_result rows =
        run_cli({"--batch", batch, "--curve", curve, "--summary"});
    ASSERT_EQ(rows.status, 0) << rows.err << rows.out;
    const std::string header = rows.out.substr(0, rows.out.find('\n'));
    EXPECT_NE(header.find(",g_spread,z_spread,curve_duration,krd_1M,"), std::string::npos) << header;
    EXPECT_NE(header.find(",krd_30Y,error,warning"), std::string::npos) << header;
    EXPECT_NE(rows.out.find("\nsummary,"), std::string::npos);
    // Without a curve the columns are not there.
    const cli_result plain = run_cli({"--batch", std::string(CALVORIN_EXAMPLES_DIR) + "/portfolio.csv"});
    EXPECT_EQ(plain.out.find("z_spread"), std::string::npos);
}

// A curve by date is a curve by tenor whose nodes lie that many years of 365 days after the
// settlement.
TEST(CurveSpreadsCli, ByDateAsByTenor) {
    const std::string by_date = curve_file("by-date", "date,yield\n2027-12-23,4.05\n12/20/2036,4.22\n");
    const std::string by_tenor = curve_file("by-tenor", "tenor,yield\n1Y,4.05\n10Y,4.22\n");
    const std::vector<std::string> bond = {"Corporate Coupon", "--settlement", "12/23/2026",
                                           "--maturity", "11/15/2035", "--rate", "5", "--yield", "6",
                                           "--curve"};
    std::vector<std::string> dated = bond, tenors = bond;
    dated.push_back(by_date);
    tenors.push_back(by_tenor);
    const nlohmann::json a = run_json(dated), b = run_json(tenors);
    EXPECT_EQ(a["z_spread"], b["z_spread"]);
    EXPECT_EQ(a["g_spread"], b["g_spread"]);
    EXPECT_EQ(a["key_rate_durations"][0]["tenor"], "2027-12-23");
}

TEST(CurveSpreadsCli, Refusals) {
    const std::string curve = std::string(CALVORIN_EXAMPLES_DIR) + "/par-curve.csv";
    const std::string bad = curve_file("bad", "tenor,yield\n1Y,4\n2Y,four\n");
    const std::vector<std::string> bond = {"Corporate Coupon", "--settlement", "12/23/2026",
                                           "--maturity", "11/15/2035", "--rate", "5"};
    struct refusal {
        std::vector<std::string> args;
        const char* says;
    };
    const refusal cases[] = {
        {{"--yield", "6", "--curve", bad}, "line 3"},
        {{"--yield", "6", "--curve", "/nonexistent/curve.csv"}, "cannot be read"},
        {{"--g-spread", "95"}, "give --curve"},
        {{"--g-spread", "95", "--yield", "6", "--curve", curve}, "not --yield as well"},
        {{"--g-spread", "95", "--z-spread", "90", "--curve", curve}, "not both"},
        {{"--z-spread", "ninety", "--curve", curve}, "not a number of basis points"},
        {{"--yield", "6", "--report", "spreads"}, "give --curve"},
        {{"--yield", "6", "--curve-kind", "zero"}, "--curve-kind goes with --curve"},
        {{"--yield", "6", "--curve", curve_file("passed", "date,yield\n2026-06-15,4\n2030-01-01,4.2\n")},
         "line 2: the date 2026-06-15 is not after the settlement date"},
    };
    for (const refusal& c : cases) {
        std::vector<std::string> args = bond;
        args.insert(args.end(), c.args.begin(), c.args.end());
        const cli_result r = run_cli(args);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // A G-spread so far below the curve that the yield is not above 0: the form's refusal.
    std::vector<std::string> args = bond;
    args.insert(args.end(), {"--g-spread", "-500", "--curve", curve});
    const cli_result r = run_cli(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("field yield"), std::string::npos) << r.err;
}

}  // namespace
