// The cash-flow schedule: its present values add up to the price plus accrued interest for
// every price formula, and its dates and amounts are those of the security.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "batch/request.h"
#include "calculation/driver.h"
#include "formulas/cash_flows.h"
#include "input/date_entry.h"
#include "reports/reports.h"

namespace {

struct flow_case {
    const char* security;
    std::vector<std::pair<const char*, const char*>> fields;
    std::vector<std::string> steps;
    int formula;
};

// Coupon dates in June and December unless a case says otherwise.
const std::vector<flow_case>& flow_cases() {
    static const std::vector<flow_case> cases = {
        {"Treasury Bill", {{"settlement", "1/1/2001"}, {"maturity", "4/2/2001"}, {"redemption", "100"}, {"discount-rate", "5"}}, {}, 2},
        {"Certificate of Deposit", {{"issue", "1/1/2001"}, {"settlement", "1/31/2001"}, {"maturity", "6/30/2001"}, {"rate", "6"}, {"yield", "5.5"}}, {}, 4},
        {"Agency Coupon", {{"issue", "6/15/2005"}, {"settlement", "8/15/2005"}, {"next-coupon", "12/15/2005"}, {"final-coupon", "12/15/2005"}, {"maturity", "12/15/2005"}}, {}, 6},
        {"Agency Coupon", {{"issue", "12/15/2000"}, {"settlement", "3/1/2001"}, {"next-coupon", "6/15/2001"}, {"final-coupon", "12/15/2030"}, {"maturity", "12/15/2030"}}, {}, 7},
        {"Treasury Coupon", {{"issue", "12/15/2000"}, {"settlement", "3/1/2001"}, {"next-coupon", "6/15/2001"}, {"final-coupon", "12/15/2005"}, {"maturity", "12/15/2005"}}, {}, 7},
        {"Agency Coupon", {{"issue", "3/1/2001"}, {"settlement", "4/2/2001"}, {"next-coupon", "6/15/2001"}, {"final-coupon", "12/15/2005"}, {"maturity", "12/15/2005"}}, {}, 8},
        {"Agency Coupon", {{"issue", "10/1/2000"}, {"settlement", "2/1/2001"}, {"next-coupon", "6/15/2001"}, {"final-coupon", "12/15/2005"}, {"maturity", "12/15/2005"}}, {}, 9},
        {"Agency Coupon", {{"issue", "6/15/2005"}, {"settlement", "7/1/2005"}, {"next-coupon", "6/15/2005"}, {"final-coupon", "6/15/2005"}, {"maturity", "10/15/2005"}}, {}, 11},
        {"Agency Coupon", {{"issue", "6/15/2005"}, {"settlement", "8/1/2005"}, {"next-coupon", "6/15/2005"}, {"final-coupon", "6/15/2005"}, {"maturity", "3/15/2006"}}, {}, 13},
        {"Agency Coupon", {{"issue", "12/15/2000"}, {"settlement", "3/1/2001"}, {"next-coupon", "6/15/2001"}, {"final-coupon", "6/15/2005"}, {"maturity", "10/15/2005"}}, {}, 14},
        {"Agency Coupon", {{"issue", "12/15/2000"}, {"settlement", "3/1/2001"}, {"next-coupon", "6/15/2001"}, {"final-coupon", "6/15/2005"}, {"maturity", "3/15/2006"}}, {}, 15},
        {"Agency Coupon", {{"issue", "3/1/2001"}, {"settlement", "4/2/2001"}, {"next-coupon", "6/15/2001"}, {"final-coupon", "6/15/2005"}, {"maturity", "10/15/2005"}}, {}, 16},
        {"Treasury Coupon", {{"issue", "10/1/2000"}, {"settlement", "2/1/2001"}, {"next-coupon", "6/15/2001"}, {"final-coupon", "6/15/2005"}, {"maturity", "10/15/2005"}}, {}, 17},
        {"Agency Coupon", {{"issue", "3/1/2001"}, {"settlement", "4/2/2001"}, {"next-coupon", "6/15/2001"}, {"final-coupon", "6/15/2005"}, {"maturity", "3/15/2006"}}, {}, 18},
        {"Corporate Coupon", {{"issue", "10/1/2000"}, {"settlement", "2/1/2001"}, {"next-coupon", "6/15/2001"}, {"final-coupon", "6/15/2005"}, {"maturity", "3/15/2006"}}, {}, 19},
        {"Agency Zero", {{"settlement", "7/1/2005"}, {"maturity", "12/15/2005"}}, {}, 21},
        {"Treasury Zero", {{"settlement", "3/1/2001"}, {"maturity", "12/15/2030"}}, {}, 23},
        {"Agency Stepped", {{"settlement", "3/1/2001"}, {"maturity", "12/15/2005"}}, {"9@12/15/2002", "10@6/15/2004"}, 25},
        {"Municipal Coupon", {{"issue", "3/1/2001"}, {"settlement", "4/2/2001"}, {"next-coupon", "6/15/2001"}, {"final-coupon", "12/15/2005"}, {"maturity", "12/15/2005"}}, {}, 7},
    };
    return cases;
}

calc_request request_for(const flow_case& c, const char* basis, const char* coupons,
                         const char* yield) {
    calc_request request;
    request.security = c.security;
    request.fields["deal"] = "1/1/2001";
    for (const auto& [name, value] : c.fields) request.fields[name] = value;
    const bool discount = c.formula == 2;
    if (!discount && c.formula != 4) request.fields["redemption"] = "100";
    if (c.formula != 2 && c.formula != 21 && c.formula != 23) request.fields.emplace("rate", "8");
    if (!discount) request.fields.emplace("yield", yield);
    if (c.formula >= 6) {
        request.choices["basis"] = basis;
        request.choices["coupons"] = coupons;
    }
    request.steps = c.steps;
    return request;
}

}  // namespace

// Every price formula, under two day counts and at a discount and a premium: the payments
// discounted at the yield add up to the price before conventions plus accrued interest.
TEST(CashFlows, PresentValuesAddUpToTheFullPrice) {
    for (const flow_case& c : flow_cases()) {
        for (const char* basis : {"30/360", "actual/actual"}) {
            for (const char* yield : {"3.25", "11"}) {
                const calc_request request = request_for(c, basis, "2", yield);
                auto s = std::make_unique<calc_state>();
                const calc_outcome outcome = run_request(request, *s);
                const std::string where = std::string(c.security) + " formula " +
                                          std::to_string(c.formula) + " " + basis + " at " +
                                          yield + "%";
                ASSERT_EQ(outcome.kind, outcome_kind::ok) << where << ": " << outcome.message;
                if (c.formula >= 6) {
                    ASSERT_EQ(s->formula, c.formula) << where;
                }
                double total = 0.0;
                double previous = -1e9;
                for (const cash_flow& flow : cash_flows(*s)) {
                    total += flow.present_value;
                    EXPECT_GT(flow.date.julian, s->settle.julian) << where;
                    EXPECT_GT(flow.periods, previous) << where;
                    previous = flow.periods;
                }
                // The schedule discounts as the price formula does: at the same yield the
                // formula's full price is the total.
                auto repriced = std::make_unique<calc_state>(*s);
                repriced->P = 0.0;
                price_calc(*repriced);
                EXPECT_NEAR(total, repriced->P + price_accrued_interest(*repriced), 1e-9)
                    << where;
                // Against the price itself the gap is only that of the solved yield.
                EXPECT_NEAR(total, s->dollar_price + price_accrued_interest(*s), 1e-8)
                    << where;
            }
        }
    }
}

namespace {

// The figure after the "$" of the line of `r` that begins with `label`; NaN when none does.
double dollar_figure(const report_buffer& r, const std::string& label) {
    for (int i = 0; i < r.line_count; ++i) {
        const std::string line = r.display[i];
        if (line.rfind(label, 0) == 0) return std::stod(line.substr(line.find('$') + 1));
    }
    return std::nan("");
}

}  // namespace

// The line "Price + Accrued Interest" adds the two figures the price/yield report prints:
// the price after its rounding or truncation and the accrued interest. The price before
// them, plus accrued interest, has a line of its own, and only where it shows a difference.
TEST(CashFlows, PricePlusAccruedIsWhatThePriceYieldReportShows) {
    for (const flow_case& c : flow_cases()) {
        for (const char* rounding : {"truncate", "round"}) {
            calc_request request = request_for(c, "actual/actual", "2", "6.5");
            request.choices["rounding"] = rounding;
            auto s = std::make_unique<calc_state>();
            const std::string where = std::string(c.security) + " formula " +
                                      std::to_string(c.formula) + " " + rounding;
            ASSERT_EQ(run_request(request, *s).kind, outcome_kind::ok) << where;
            auto shown = std::make_unique<report_buffer>();
            SetPriceYieldDisplay(*s, *shown);
            const double price = dollar_figure(*shown, "  Price:");
            const double accrued = dollar_figure(*shown, "  Accrued Interest:");
            auto flows = std::make_unique<report_buffer>();
            SetCashFlowDisplay(*s, *flows);
            // 6 decimals: the sum of a price of 3 and an accrued interest of 5 is exact.
            const double total = price + (std::isnan(accrued) ? 0.0 : accrued);
            EXPECT_NEAR(dollar_figure(*flows, "  Price + Accrued Interest:"), total, 5e-7) << where;
            const double before = dollar_figure(*flows, "  Price Before Conventions + Accrued:");
            const double full = s->dollar_price + price_accrued_interest(*s);
            if (std::isnan(before))
                EXPECT_NEAR(total, full, 5e-7) << where;
            else
                EXPECT_NEAR(before, full, 5e-7) << where;
            EXPECT_NEAR(dollar_figure(*flows, "  Total Present Value:"), full, 5e-7) << where;
        }
    }
}

// A stepped coupon priced at 98.924687 and truncated to 98.924, settled on a coupon date.
TEST(CashFlows, TruncatedPriceAndTheFullSumEachOnTheirLine) {
    calc_request request;
    request.security = "Corporate Stepped";
    request.fields = {{"settlement", "3/15/2021"}, {"maturity", "3/15/2026"}, {"rate", "3"},
                      {"yield", "4"}, {"redemption", "100"}};
    request.choices = {{"decimals", "3"}, {"rounding", "truncate"}};
    request.steps = {"4@3/15/2023", "5@3/15/2025"};
    auto s = std::make_unique<calc_state>();
    ASSERT_EQ(run_request(request, *s).kind, outcome_kind::ok);
    auto r = std::make_unique<report_buffer>();
    SetCashFlowDisplay(*s, *r);
    ASSERT_GE(r->line_count, 3);
    // 1.5 / 1.02^k for k = 1..4, 2 / 1.02^k for 5..8, 2.5 / 1.02^9 and 102.5 / 1.02^10.
    EXPECT_STREQ(r->display[r->line_count - 3], "  Total Present Value:                     $98.924687");
    EXPECT_STREQ(r->display[r->line_count - 2], "  Price + Accrued Interest:                $98.924000");
    EXPECT_STREQ(r->display[r->line_count - 1], "  Price Before Conventions + Accrued:      $98.924687");
}

// A regular bond pays a coupon on every coupon date and the redemption with the last one.
TEST(CashFlows, RegularBondPaysEveryCouponDate) {
    calc_request request = request_for(flow_cases()[3], "30/360", "2", "6.5");
    auto s = std::make_unique<calc_state>();
    ASSERT_EQ(run_request(request, *s).kind, outcome_kind::ok);
    const std::vector<cash_flow> flows = cash_flows(*s);
    ASSERT_EQ(flows.size(), 60u);   // June 2001 to December 2030
    EXPECT_EQ(date_text(flows.front().date), "6/15/2001");
    EXPECT_EQ(date_text(flows[1].date), "12/15/2001");
    EXPECT_EQ(date_text(flows.back().date), "12/15/2030");
    EXPECT_DOUBLE_EQ(flows.front().amount, 4.0);
    EXPECT_DOUBLE_EQ(flows.back().amount, 104.0);
    EXPECT_DOUBLE_EQ(flows.front().periods, 104.0 / 180.0);
}

// Thirty years paid monthly: 360 payments fit in the report, each line within 54 characters.
TEST(CashFlows, LongMonthlyScheduleFitsTheReport) {
    calc_request request = request_for(flow_cases()[3], "30/360", "12", "6.5");
    request.fields["issue"] = "2/15/2001";
    request.fields["next-coupon"] = "3/15/2001";
    request.fields["final-coupon"] = "2/15/2031";
    request.fields["maturity"] = "2/15/2031";
    auto s = std::make_unique<calc_state>();
    ASSERT_EQ(run_request(request, *s).kind, outcome_kind::ok);
    ASSERT_EQ(cash_flows(*s).size(), 360u);
    auto r = std::make_unique<report_buffer>();
    SetCashFlowDisplay(*s, *r);
    // The totals: the present values, the price as reported plus accrued interest, and the
    // price before its truncation to 3 decimals plus accrued interest.
    ASSERT_EQ(r->line_count, 5 + 360 + 4);
    EXPECT_STREQ(r->display[1], "CASH FLOWS");
    EXPECT_STREQ(r->display[3], "                                   Discount    Present");
    EXPECT_STREQ(r->display[4], "      Date  Periods      Amount      Factor      Value");
    EXPECT_STREQ(r->display[5], " 3/15/2001   0.4667    0.666667  0.99748222   0.664988");
    for (int i = 0; i < r->line_count; ++i) EXPECT_LE(std::string(r->display[i]).size(), 54u);
}

namespace {

// The blank-separated words of a line and the column at which each ends.
std::vector<std::pair<std::string, std::size_t>> words(const std::string& line) {
    std::vector<std::pair<std::string, std::size_t>> out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        out.emplace_back(line.substr(start, i - start), i);
    }
    return out;
}

int decimals(const std::string& number) {
    const std::size_t point = number.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(number.size() - point - 1);
}

}  // namespace

// At every width that occurs, from a bill to ten-digit redemption values paid monthly for
// thirty years: five columns a blank apart on every line, each right-aligned under its
// heading, the money and the totals with one number of decimals and never fewer than cents,
// the time in years for the money-market securities. Within 54 characters where cents fit
// there, wider only where they do not.
TEST(CashFlows, ColumnsLineUpAtEveryWidth) {
    struct width_case {
        const char* what;
        flow_case security;
        const char* coupons;
        const char* redemption;
        const char* time_heading;
        int money_decimals;   // worked out from the widest line: 54 characters
        std::size_t widest;   // 54, or the width that cents need
    };
    flow_case monthly = flow_cases()[3];
    monthly.fields = {{"issue", "2/15/2001"}, {"settlement", "3/1/2001"}, {"next-coupon", "3/15/2001"},
                      {"final-coupon", "2/15/2031"}, {"maturity", "2/15/2031"}};
    const width_case cases[] = {
        {"bill", flow_cases()[0], "2", "100", "Years", 6, 54},
        {"bill of 9,999,999,999", flow_cases()[0], "2", "9999999999", "Years", 2, 54},
        {"certificate of deposit", flow_cases()[1], "2", nullptr, "Years", 6, 54},
        {"30 years half-yearly, redemption 110", flow_cases()[3], "2", "110", "Periods", 6, 54},
        {"30 years monthly, redemption 110", monthly, "12", "110", "Periods", 6, 54},
        // 10 + 1 + 8 ("359.5000") + 1 + 13 ("9999999999.67") + 1 + 8 + 1 + 13 ("1434115630.07")
        {"30 years monthly, redemption 9,999,999,999", monthly, "12", "9999999999", "Periods", 2,
         56},
        // 10 + 1 + 7 ("10.2444") + 1 + 14 ("10000000005.00") + 1 + 8 + 1 + 13 ("7206162459.39")
        {"long first and last coupons, redemption 9,999,999,999", flow_cases()[14], "2",
         "9999999999", "Periods", 2, 56},
    };
    for (const width_case& c : cases) {
        calc_request request = request_for(c.security, "30/360", c.coupons, "6.5");
        if (c.redemption) request.fields["redemption"] = c.redemption;
        auto s = std::make_unique<calc_state>();
        const calc_outcome outcome = run_request(request, *s);
        ASSERT_EQ(outcome.kind, outcome_kind::ok) << c.what << ": " << outcome.message;
        auto r = std::make_unique<report_buffer>();
        SetCashFlowDisplay(*s, *r);
        const std::size_t flows = cash_flows(*s).size();
        // The price before its truncation adds a line where it shows at these decimals.
        const int totals = r->line_count - static_cast<int>(5 + flows) - 1;
        ASSERT_TRUE(totals == 2 || totals == 3) << c.what << ": " << r->line_count;

        const auto top = words(r->display[3]);
        const auto heading = words(r->display[4]);
        ASSERT_EQ(top.size(), 2u) << c.what << ": " << r->display[3];
        ASSERT_EQ(heading.size(), 5u) << c.what << ": " << r->display[4];
        EXPECT_EQ(heading[1].first, c.time_heading) << c.what;
        EXPECT_EQ(top[0].second, heading[3].second) << c.what;   // "Discount" over "Factor"
        EXPECT_EQ(top[1].second, heading[4].second) << c.what;   // "Present" over "Value"
        std::size_t widest = 0;
        for (int i = 0; i < r->line_count; ++i)
            widest = std::max(widest, std::string(r->display[i]).size());
        if (c.widest == 54)
            EXPECT_LE(widest, 54u) << c.what;
        else
            EXPECT_EQ(widest, c.widest) << c.what;
        for (std::size_t row = 0; row < flows; ++row) {
            const std::string line = r->display[5 + row];
            const auto cells = words(line);
            ASSERT_EQ(cells.size(), 5u) << c.what << ": " << line;
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(cells[k].second, heading[k].second) << c.what << ": " << line;
            // Each cell stands a blank clear of the one before it.
            for (int k = 1; k < 5; ++k)
                EXPECT_GT(cells[k].second - cells[k].first.size(), cells[k - 1].second)
                    << c.what << ": " << line;
            EXPECT_EQ(decimals(cells[2].first), c.money_decimals) << c.what << ": " << line;
            EXPECT_EQ(decimals(cells[4].first), c.money_decimals) << c.what << ": " << line;
        }
        for (int i = r->line_count - totals; i < r->line_count; ++i) {
            const std::string line = r->display[i];
            const std::size_t dollar = line.find('$');
            ASSERT_NE(dollar, std::string::npos) << c.what << ": " << line;
            EXPECT_EQ(decimals(line.substr(dollar + 1)), c.money_decimals) << c.what << ": " << line;
            EXPECT_EQ(line[dollar - 1], ' ') << c.what << ": " << line;
        }
    }
}
