// The settlement found from the deal date through calvorin-cli: the regular way, --settle-days,
// --calendar and --holidays in single mode and in a batch, --explain, the payment dates of
// --json, the lags of --list and --fields, and the errors.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "cli/file_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> plus(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

const std::vector<std::string> corporate = {"Corporate Coupon", "--maturity", "11/15/2035", "--rate",
                                            "5", "--redemption", "100", "--yield", "6"};
const std::vector<std::string> bill = {"Treasury Bill", "--maturity", "3/22/2027", "--redemption",
                                       "100", "--discount-rate", "4"};

// A deal date alone gives the same report as the settlement worked out by hand typed beside it.
TEST(TradeSettlement, DealAloneMatchesTheSettlementTypedByHand) {
    struct row {
        std::vector<std::string> security;
        std::vector<std::string> options;
        const char* deal;
        const char* settlement;   // by hand
    };
    const std::vector<row> rows = {
        // Fri 9/1/2017, Labor Day Monday: T+3 is 9/5, 9/6, 9/7.
        {corporate, {}, "09/01/2017", "09/07/2017"},
        // Fri 5/24/2024, Memorial Day Monday: T+2 is 5/28, 5/29.
        {corporate, {}, "05/24/2024", "05/29/2024"},
        // Tue 5/28/2024: T+1.
        {corporate, {}, "05/28/2024", "05/29/2024"},
        // Thu 12/24/2026, Christmas Friday: T+1 is Monday.
        {bill, {}, "12/24/2026", "12/28/2026"},
        {bill, {"--settle-days", "0", "--calendar", "weekends"}, "12/26/2026", "12/28/2026"},
        // Thu 12/24/2026 on weekends alone: T+2 is Friday 12/25, Monday 12/28.
        {bill, {"--settle-days", "2", "--calendar", "weekends"}, "12/24/2026", "12/28/2026"},
        {bill, {"--calendar", "Weekends"}, "12/24/2026", "12/25/2026"},
    };
    for (const row& r : rows) {
        const cli_result derived = run_cli(plus(plus(r.security, r.options), {"--deal", r.deal}));
        const cli_result typed = run_cli(plus(r.security, {"--deal", r.deal, "--settlement", r.settlement}));
        ASSERT_EQ(derived.status, 0) << r.deal << ": " << derived.err;
        EXPECT_EQ(derived.out, typed.out) << r.security[0] << " dealt " << r.deal;
        EXPECT_NE(derived.out.find(std::string("Settlement:")), std::string::npos);
    }
}

// A typed settlement wins: the days and the calendar change nothing.
TEST(TradeSettlement, TypedSettlementWins) {
    const std::vector<std::string> typed = plus(bill, {"--deal", "12/24/2026", "--settlement", "12/24/2026"});
    const cli_result plain = run_cli(plus(typed, {"--json"}));
    const cli_result with = run_cli(plus(typed, {"--json", "--settle-days", "5", "--calendar", "weekends"}));
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, with.out);
}

TEST(TradeSettlement, ExplainSaysHow) {
    const cli_result r = run_cli(plus(corporate, {"--deal", "12/22/2026", "--explain"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("settlement 12/23/2026: T+1 after the deal date 12/22/2026 on the us-bond "
                         "calendar\n"),
              std::string::npos)
        << r.out;
    const cli_result j = run_cli(plus(corporate, {"--deal", "12/22/2026", "--explain", "--json"}));
    EXPECT_EQ(nlohmann::json::parse(j.out)["settlement_explanation"],
              "settlement 12/23/2026: T+1 after the deal date 12/22/2026 on the us-bond calendar");
    // No explanation of a settlement that was typed.
    const cli_result t = run_cli(plus(corporate, {"--deal", "12/22/2026", "--settlement", "12/23/2026", "--explain"}));
    EXPECT_EQ(t.out.find("T+"), std::string::npos);
}

// A coupon on Independence Day 2030 (a Thursday) is paid Friday 7/5; its figures keep 7/4.
TEST(TradeSettlement, PaymentDatesOfTheCashFlows) {
    const cli_result r = run_cli({"Agency Coupon", "--settlement", "2/15/2029", "--maturity", "7/4/2030",
                                  "--rate", "5", "--redemption", "100", "--yield", "5", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto flows = nlohmann::json::parse(r.out)["cash_flows"];
    ASSERT_EQ(flows.size(), 3u);
    EXPECT_EQ(flows[0]["date"], "7/4/2029");
    EXPECT_EQ(flows[0]["payment_date"], "7/5/2029");   // a Wednesday: the Thursday after
    EXPECT_EQ(flows[1]["date"], "1/4/2030");
    EXPECT_EQ(flows[1]["payment_date"], "1/4/2030");
    EXPECT_EQ(flows[2]["payment_date"], "7/5/2030");
    const cli_result weekends = run_cli({"Agency Coupon", "--settlement", "2/15/2029", "--maturity", "7/4/2030",
                                         "--rate", "5", "--redemption", "100", "--yield", "5", "--json",
                                         "--calendar", "weekends"});
    EXPECT_EQ(nlohmann::json::parse(weekends.out)["cash_flows"][2]["payment_date"], "7/4/2030");
    // The report keeps its layout.
    const cli_result report = run_cli({"Agency Coupon", "--settlement", "2/15/2029", "--maturity", "7/4/2030",
                                       "--rate", "5", "--redemption", "100", "--yield", "5", "--report",
                                       "cashflows"});
    EXPECT_EQ(report.out.find("7/5/"), std::string::npos) << report.out;
}

TEST(TradeSettlement, ErrorsNameTheField) {
    const fs::path bad = fs::temp_directory_path() / "calvorin-bad-holidays.txt";
    file_support::write_file(bad, "# closes\n12/28/2026\n2026-13-01\n");
    struct row {
        std::vector<std::string> options;
        const char* message;
    };
    const std::vector<row> rows = {
        {{}, "missing --settlement or --deal for Treasury Bill"},
        {{"--deal", "12/22/2026", "--settle-days", "31"}, "--settle-days: '31' is not a whole number of days from 0 to 30"},
        {{"--deal", "12/22/2026", "--settle-days", "1.5"}, "--settle-days: '1.5' is not a whole number"},
        {{"--deal", "12/22/2026", "--settle-days", "-1"}, "--settle-days: '-1' is not a whole number"},
        {{"--deal", "12/22/2026", "--calendar", "nyse"}, "--calendar: unknown calendar 'nyse' (us-bond|weekends)"},
        {{"--deal", "12/22/2026", "--holidays", bad.string()}, "line 3: '2026-13-01' is not a date"},
        {{"--deal", "12/22/2026", "--holidays", "/nonexistent/h.txt"}, "holiday file /nonexistent/h.txt cannot be read"},
        // A settlement found on or after maturity: the message of a typed one.
        {{"--deal", "3/19/2027", "--settle-days", "2"}, "Maturity Date <= Settlement Date"},
        {{"--deal", "13/19/2026"}, "Invalid Month (field deal)"},
    };
    for (const row& r : rows) {
        const cli_result result = run_cli(plus(bill, r.options));
        EXPECT_EQ(result.status, 2) << r.message;
        EXPECT_NE(result.err.find(r.message), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty()) << r.message;
    }
    const cli_result typed = run_cli(plus(bill, {"--settlement", "3/22/2027"}));
    EXPECT_NE(typed.err.find("Maturity Date <= Settlement Date"), std::string::npos);
    fs::remove(bad);
}

TEST(TradeSettlement, BatchColumnsAndHolidayFile) {
    const fs::path dir = fs::temp_directory_path() / "calvorin-trade-settlement";
    fs::create_directories(dir);
    file_support::write_file(dir / "in.csv",
                             "security,deal,settlement,maturity,redemption,discount_rate,settle_days,calendar\n"
                             "Treasury Bill,12/24/2026,,3/22/2027,100,4,,\n"
                             "Treasury Bill,12/24/2026,,3/22/2027,100,4,0,weekends\n"
                             "Treasury Bill,12/24/2026,12/28/2026,3/22/2027,100,4,,\n"
                             "Treasury Bill,12/24/2026,,3/22/2027,100,4,x,\n"
                             "Treasury Bill,12/24/2026,12/24/2026,3/22/2027,100,4,,\n");
    file_support::write_file(dir / "closes.txt", "2026-12-28  # an added close\n");
    const cli_result r = run_cli({"--batch", (dir / "in.csv").string()});
    EXPECT_EQ(r.status, 3) << r.err;
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(r.out.substr(at, end - at));
    ASSERT_EQ(lines.size(), 6u) << r.out;
    EXPECT_EQ(lines[1].substr(lines[1].find(',')), lines[3].substr(lines[3].find(',')));   // T+1: 12/28
    EXPECT_EQ(lines[2].substr(lines[2].find(',')), lines[5].substr(lines[5].find(',')));   // T+0 weekends
    EXPECT_NE(lines[4].find("--settle-days: 'x' is not a whole number"), std::string::npos);
    const cli_result h = run_cli({"--batch", (dir / "in.csv").string(), "--holidays", (dir / "closes.txt").string()});
    std::string first = h.out.substr(h.out.find('\n') + 1);
    first = first.substr(0, first.find('\n'));
    // 12/29/2026: 83 days to maturity instead of 84.
    EXPECT_EQ(first.rfind("1,Treasury Bill,2,99.0777778,", 0), 0u) << first;
    fs::remove_all(dir);
}

TEST(TradeSettlement, ListsAndFieldsShowTheLag) {
    const cli_result list = run_cli({"--list"});
    EXPECT_NE(list.out.find("settles"), std::string::npos);
    EXPECT_NE(list.out.find("T+3 to 09/04/2017, T+2 to 05/27/2024, T+1"), std::string::npos);
    const auto json = nlohmann::json::parse(run_cli({"--list", "--json"}).out);
    EXPECT_EQ(json[0]["settles"], "T+1");
    EXPECT_EQ(json[1]["settles"], "T+0");
    const cli_result fields = run_cli({"--fields", "Treasury Bill"});
    EXPECT_NE(fields.out.find("--settle-days"), std::string::npos);
    EXPECT_NE(fields.out.find("--calendar"), std::string::npos);
}

}  // namespace
