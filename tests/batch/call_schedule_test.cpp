// Callable bonds through the request: the calls priced against the references beside
// tests/calculation (hand-worked cases and QuantLib's FixedRateBond to each call date), the
// callable answer against separate bullet runs for random bonds, the refusals, and the batch.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/request.h"
#include "calculation/redemption_candidates.h"

namespace {

nlohmann::json read_reference(const char* name) {
    const auto path =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "calculation" / name;
    std::ifstream in(path);
    EXPECT_TRUE(in) << "cannot read " << path;
    return in ? nlohmann::json::parse(in) : nlohmann::json::object({{"cases", nlohmann::json::array()}});
}

std::string number_text(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

calc_request reference_request(const nlohmann::json& c) {
    calc_request r;
    r.security = c["security"].get<std::string>();
    for (const auto& [name, value] : c["inputs"].items()) {
        std::string option = name;
        for (char& ch : option)
            if (ch == '_') ch = '-';
        r.fields[option] = value.get<std::string>();
    }
    for (const auto& call : c["calls"])
        r.calls.push_back(number_text(call[0].get<double>()) + "@" + call[1].get<std::string>());
    return r;
}

std::string iso(const date_st& d) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

void check_reference(const char* name) {
    const nlohmann::json reference = read_reference(name);
    for (const auto& c : reference["cases"]) {
        SCOPED_TRACE(c["name"].get<std::string>());
        calc_state s;
        const calc_outcome outcome = run_request(reference_request(c), s);
        ASSERT_EQ(outcome.kind, outcome_kind::ok) << outcome.message;
        ASSERT_TRUE(outcome.calls);
        const redemption_analysis& a = *outcome.calls;
        const bool from_yield = c["inputs"].contains("yield");
        EXPECT_EQ(a.from_price, !from_yield);
        ASSERT_EQ(a.candidates.size(), c["candidates"].size());
        EXPECT_EQ(a.passed.size(), c["excluded_calls"].size());
        if (!c["excluded_calls"].empty()) {
            EXPECT_NE(outcome.warning.find("on or before the settlement"), std::string::npos);
        }
        for (std::size_t i = 0; i < a.candidates.size(); ++i) {
            const auto& want = c["candidates"][i];
            const redemption_candidate& got = a.candidates[i];
            SCOPED_TRACE(want["date"].get<std::string>());
            EXPECT_EQ(iso(got.date), want["date"].get<std::string>());
            EXPECT_EQ(got.maturity, want["kind"] == "maturity");
            EXPECT_EQ(got.redemption, want["redemption"].get<double>());
            EXPECT_NEAR(got.accrued_interest, want["accrued_interest"].get<double>(), 1e-9);
            if (from_yield) {
                EXPECT_NEAR(got.dollar_price, want["dollar_price"].get<double>(), 1e-8);
                if (want.contains("P")) {
                    EXPECT_EQ(got.price, want["P"].get<double>());
                }
            } else {
                EXPECT_NEAR(got.yield, want["Y"].get<double>(), 1e-9);
            }
            if (want.contains("formula")) {
                EXPECT_EQ(got.formula, want["formula"].get<int>());
            }
        }
        EXPECT_EQ(iso(a.worst_candidate().date), c["worst"]["date"].get<std::string>());
        EXPECT_EQ(a.worst_candidate().redemption, c["worst"]["redemption"].get<double>());
        if (c["worst"].contains("P_to_worst")) {
            EXPECT_EQ(a.price_to_worst(), c["worst"]["P_to_worst"].get<double>());
        }
        // P, Y and every figure of the state keep their meaning: to maturity.
        EXPECT_EQ(s.maturity.julian, a.candidates.back().date.julian);
        EXPECT_EQ(s.P, a.candidates.back().price);
    }
}

TEST(CallSchedule, HandWorkedCases) { check_reference("callable_cases.json"); }

TEST(CallSchedule, QuantLibFixedRateBondToEachCallDate) {
    check_reference("callable_quantlib_reference.json");
}

// The issue's case: 112.397 to maturity, 106.330 to the par call, worked by hand as
// sum(2.5 v^(k-1+159/180), k = 1..9) + 100 v^(8+159/180) - 2.5 * 21/180 with v = 1/1.01725.
TEST(CallSchedule, PremiumMunicipalPricedToItsCall) {
    calc_request r;
    r.security = "Municipal Coupon";
    r.fields = {{"settlement", "12/22/2026"}, {"maturity", "6/1/2036"}, {"rate", "5"}, {"yield", "3.45"}};
    r.calls = {"100@6/1/2031"};
    calc_state s;
    const calc_outcome outcome = run_request(r, s);
    ASSERT_EQ(outcome.kind, outcome_kind::ok) << outcome.message;
    EXPECT_EQ(s.P, 112.397);
    double by_hand = 100 * std::pow(1.01725, -(8 + 159.0 / 180)) - 2.5 * 21 / 180;
    for (int k = 1; k <= 9; ++k) by_hand += 2.5 * std::pow(1.01725, -(k - 1 + 159.0 / 180));
    EXPECT_NEAR(outcome.calls->worst_candidate().dollar_price, by_hand, 1e-9);
    EXPECT_EQ(outcome.calls->price_to_worst(), 106.330);
}

TEST(CallSchedule, RefusalsNameTheCall) {
    struct row {
        const char* security;
        std::vector<std::string> calls;
        const char* message;
    };
    std::vector<std::string> too_many;
    for (int k = 0; k <= static_cast<int>(call_limit); ++k)
        too_many.push_back("100@" + std::to_string(1 + k % 12) + "/1/" + std::to_string(2027 + k / 12));
    const std::vector<row> rows = {
        {"Municipal Coupon", {"100@6/1/2036"}, "--call 100@6/1/2036: the call date is not before the maturity 6/1/2036"},
        {"Municipal Coupon", {"101@7/1/2040"}, "--call 101@7/1/2040: the call date is not before the maturity 6/1/2036"},
        {"Municipal Coupon", {"0@6/1/2031"}, "--call 0@6/1/2031: the call price must be above 0"},
        {"Municipal Coupon", {"-1@6/1/2031"}, "--call -1@6/1/2031: the call price must be above 0"},
        {"Municipal Coupon", {"@6/1/2031"}, "--call @6/1/2031: the call has no price"},
        {"Municipal Coupon", {"100@"}, "--call 100@: the call has no date"},
        {"Municipal Coupon", {"100"}, "--call 100: a call is PRICE@DATE (102@6/1/2031)"},
        {"Municipal Coupon", {"par@6/1/2031"}, "--call par@6/1/2031: the call price is not a number"},
        {"Municipal Coupon", {"100@13/1/2031"}, "--call 100@13/1/2031: Invalid Month"},
        {"Municipal Coupon", {"101@6/1/2031", "100@2031-06-01"},
         "--call 101@6/1/2031 and --call 100@2031-06-01 are on the same date: one call a date"},
        {"Municipal Coupon", too_many, "121 calls given: a schedule holds at most 120"},
        {"Treasury Bill", {"100@2/1/2027"}, "--call is for coupon securities: not an input of Treasury Bill"},
        {"Municipal Zero", {"100@2/1/2027"}, "--call is for coupon securities: not an input of Municipal Zero Coupon"},
    };
    for (const row& w : rows) {
        calc_request r;
        r.security = w.security;
        r.fields = {{"settlement", "12/22/2026"}, {"maturity", "6/1/2036"}, {"yield", "3.45"}};
        if (std::string(w.security) == "Treasury Bill") r.fields = {{"settlement", "12/22/2026"}, {"maturity", "3/1/2027"}, {"discount-rate", "3"}};
        else if (std::string(w.security) != "Municipal Zero") r.fields["rate"] = "5";
        r.calls = w.calls;
        calc_state s;
        const calc_outcome outcome = run_request(r, s);
        EXPECT_EQ(outcome.kind, outcome_kind::usage) << w.message;
        EXPECT_EQ(outcome.exit_status(), 2);
        EXPECT_EQ(outcome.message, w.message);
    }
}

// A schedule of call_limit monthly calls is priced; a call on or before settlement is no
// candidate, and a warning says so.
TEST(CallSchedule, LongScheduleAndPassedCalls) {
    calc_request r;
    r.security = "Corporate Coupon";
    r.fields = {{"settlement", "12/22/2026"}, {"maturity", "6/1/2040"}, {"rate", "6"}, {"yield", "4"}};
    for (int k = 0; k < static_cast<int>(call_limit); ++k)
        r.calls.push_back("100@" + std::to_string(1 + k % 12) + "/15/" + std::to_string(2026 + k / 12));
    calc_state s;
    const calc_outcome outcome = run_request(r, s);
    ASSERT_EQ(outcome.kind, outcome_kind::ok) << outcome.message;
    EXPECT_EQ(outcome.calls->passed.size(), 12u);   // 1/15/2026 to 12/15/2026
    EXPECT_EQ(outcome.calls->candidates.size(), call_limit - 12 + 1);
    EXPECT_NE(outcome.warning.find("call 100@12/15/2026 is on or before the settlement 12/22/2026: no candidate"),
              std::string::npos);
}

// For random callable bonds: the callable answer is the lowest of separate bullet runs, each
// with a candidate's date as maturity and its price as redemption (and, for a call between
// coupon dates, the final coupon before it), and the yield to worst at the price to worst
// gives back the yield.
TEST(CallSchedule, SweepAgainstSeparateBulletRuns) {
    std::mt19937 random(20261222);
    const char* securities[] = {"Municipal Coupon", "Corporate Coupon", "Agency Coupon", "Treasury Coupon"};
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto date = [](int m, int d, int y) {
        return std::to_string(m) + "/" + std::to_string(d) + "/" + std::to_string(y);
    };
    int checked = 0;
    for (int n = 0; n < 150; ++n) {
        const std::string security = securities[n % 4];
        const int day = pick(1, 27), month = pick(1, 6), years = pick(3, 25);
        const int settle_year = 2026;
        const std::string maturity = date(month, day, settle_year + years);
        const std::string settlement = date(pick(1, 12), pick(1, 28), settle_year);
        const std::string rate = number_text(pick(100, 800) / 100.0);
        const std::string yield = number_text(pick(50, 900) / 100.0);
        calc_request r;
        r.security = security;
        r.fields = {{"settlement", settlement}, {"maturity", maturity}, {"rate", rate}, {"yield", yield}};
        // Calls on coupon dates, some between them (days before the 28th: the schedule keeps
        // them as they stand), at premiums.
        struct call {
            int m, d, y;
            double price;
            bool on_schedule;
        };
        std::vector<call> calls;
        for (int y = settle_year + 1 + pick(0, 2); y < settle_year + years && calls.size() < 10; y += pick(1, 2)) {
            const bool between = pick(0, 3) == 0;
            calls.push_back({between ? (month + 2) : month, between ? pick(1, 28) : day, y,
                             100.0 + pick(0, 8) * 0.5, !between});
        }
        if (calls.empty()) continue;
        for (const call& c : calls) r.calls.push_back(number_text(c.price) + "@" + date(c.m, c.d, c.y));
        calc_state s;
        const calc_outcome outcome = run_request(r, s);
        SCOPED_TRACE(security + " " + settlement + " " + maturity + " " + rate + " " + yield);
        ASSERT_EQ(outcome.kind, outcome_kind::ok) << outcome.message;
        const redemption_analysis& a = *outcome.calls;

        double lowest = s.dollar_price, lowest_p = s.P;
        for (const call& c : calls) {
            calc_request bullet = r;
            bullet.calls.clear();
            bullet.fields["maturity"] = date(c.m, c.d, c.y);
            bullet.fields["redemption"] = number_text(c.price);
            // Off the schedule: the final coupon is the schedule's date before the call.
            if (!c.on_schedule) bullet.fields["final-coupon"] = date(month, day, c.y);
            calc_state b;
            const calc_outcome bo = run_request(bullet, b);
            ASSERT_EQ(bo.kind, outcome_kind::ok) << bo.message << " " << date(c.m, c.d, c.y);
            if (b.dollar_price < lowest) {
                lowest = b.dollar_price;
                lowest_p = b.P;
            }
        }
        EXPECT_EQ(a.worst_candidate().dollar_price, lowest);
        EXPECT_EQ(a.price_to_worst(), lowest_p);

        // From the price to worst (before its conventions), the yield to worst is the yield.
        calc_request back = r;
        back.fields.erase("yield");
        back.fields["price"] = number_text(a.worst_candidate().dollar_price);
        back.fields["price"] = [&] {
            char text[32];
            std::snprintf(text, sizeof text, "%.6f", a.worst_candidate().dollar_price);
            return std::string(text);
        }();
        calc_state p;
        const calc_outcome po = run_request(back, p);
        ASSERT_EQ(po.kind, outcome_kind::ok) << po.message;
        EXPECT_NEAR(po.calls->yield_to_worst(), std::stod(yield) / 100, 2e-6);
        EXPECT_EQ(po.calls->worst_candidate().date.julian, a.worst_candidate().date.julian);
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

// The batch: the calls column adds the figures to worst, a row without calls leaves them
// empty, and the position figures are those of the bond priced to worst.
TEST(CallSchedule, BatchColumnsAndPositions) {
    const std::string input =
        "security,settlement,maturity,rate,yield,face,calls\n"
        "Municipal Coupon,12/22/2026,6/1/2036,5,3.45,1000000,100@6/1/2031\n"
        "Municipal Coupon,12/22/2026,6/1/2036,5,3.45,1000000,\n";
    std::string out;
    std::size_t at = 0;
    const batch_outcome result = calculate_batch(
        [&](char* data, std::size_t size) {
            const std::size_t n = std::min(size, input.size() - at);
            std::copy_n(input.data() + at, n, data);
            at += n;
            return static_cast<std::ptrdiff_t>(n);
        },
        [&](const char* data, std::size_t size) {
            out.append(data, size);
            return true;
        });
    ASSERT_EQ(result.status, batch_all_calculated) << out;
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < out.size();) {
        const std::size_t end = out.find('\n', from);
        lines.push_back(out.substr(from, end - from));
        from = end + 1;
    }
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(",bond_equivalent_yield,price_to_worst,yield_to_worst,worst_date,worst_redemption,error,warning"),
              std::string::npos);
    EXPECT_NE(lines[1].find(",106.33,0.0345"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find(",6/1/2031,100,,"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(",,,,,,"), std::string::npos) << lines[2];
    // market_value: the price to worst (before its conventions) times face / 100.
    EXPECT_NE(lines[1].find(",1063304.41"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(",1123976.72"), std::string::npos) << lines[2];
}

}  // namespace
