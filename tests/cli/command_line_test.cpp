// calvorin-cli as a user runs it: exit statuses, errors and JSON, list, worked examples.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_runner.h"

namespace {

std::string show(const std::vector<std::string>& args) {
    std::string out;
    for (const auto& a : args) out += quoted(a) + " ";
    return out;
}

const std::vector<std::string> bill = {"Treasury Bill", "--deal", "1/1/2001",
                                       "--settlement", "1/1/2001", "--maturity", "4/2/2001",
                                       "--redemption", "100", "--discount-rate", "5"};
const std::vector<std::string> coupon = {
    "Agency Coupon", "--deal", "2/26/2001", "--issue", "12/15/2000", "--settlement", "3/1/2001",
    "--next-coupon", "6/15/2001", "--final-coupon", "12/15/2005", "--maturity", "12/15/2005",
    "--redemption", "100", "--rate", "8"};
const std::vector<std::string> certificate = {
    "Certificate of Deposit", "--deal", "1/1/2001", "--issue", "1/1/2001",
    "--settlement", "1/31/2001", "--maturity", "6/30/2001", "--rate", "6"};
const std::vector<std::string> stepped = {
    "Agency Stepped", "--deal", "3/1/2001", "--settlement", "3/1/2001", "--maturity",
    "12/15/2005", "--redemption", "100", "--rate", "5", "--yield", "7"};

// `base` with the option `name` given `value` (replacing an earlier one), or dropped when
// `value` is null; more options appended after.
std::vector<std::string> with(std::vector<std::string> base, const char* name, const char* value,
                              std::vector<std::string> more = {}) {
    for (std::size_t i = 1; i + 1 < base.size(); ++i)
        if (base[i] == name) {
            base.erase(base.begin() + i, base.begin() + i + 2);
            break;
        }
    if (value) {
        base.push_back(name);
        base.push_back(value);
    }
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

std::vector<std::string> plus(std::vector<std::string> base, std::vector<std::string> more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

std::vector<std::string> as(std::vector<std::string> base, const char* security) {
    base[0] = security;
    return base;
}

TEST(CommandLine, BillAtFivePercentDiscountInJson) {
    const cli_result r = run_cli(plus(bill, {"--json"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["security_name"], "Treasury Bill");
    EXPECT_EQ(j["security_type"], 1);
    EXPECT_EQ(j["formula"], 2);
    EXPECT_EQ(j["DSM"], 91);
    EXPECT_EQ(j["B"], 360);
    EXPECT_EQ(j["P"].get<double>(), 98.7361111);
    EXPECT_NEAR(j["Y"].get<double>(), 0.0506400338, 5e-11);
    EXPECT_NEAR(j["DR"].get<double>(), 0.05, 1e-12);
    // Each double as the shortest text that reads back to it.
    EXPECT_NE(r.out.find("98.7361111,"), std::string::npos) << r.out.substr(0, 2000);
    // Dates as M/D/YYYY, a zero date as null.
    EXPECT_EQ(j["settle"], "1/1/2001");
    EXPECT_EQ(j["maturity"], "4/2/2001");
    EXPECT_TRUE(j["issue"].is_null());
    EXPECT_TRUE(j["municipal_issue"].is_null());
    EXPECT_TRUE(j["next_coupon"].is_null());
    // Per-period arrays hold only their used slots.
    EXPECT_TRUE(j["Ai"].is_array() && j["Ai"].empty());
    EXPECT_TRUE(j["Ni"].is_array() && j["Ni"].empty());
    EXPECT_EQ(j["duration_vector"].size(), 4u);
    for (const char* key :
         {"first_coupon_length", "last_coupon_length", "A", "A_municipal", "Ai", "B", "DFC",
          "DFCi", "DIM", "DLC", "DLCi", "DLQ", "DSC", "DSCi", "DSM", "DSR", "E", "LQL", "N",
          "Ni", "NLFi", "NLL", "NLLi", "Nq", "Nqf", "Nql", "NCF", "NCL", "issue", "settle",
          "next_coupon", "previous_coupon", "final_coupon", "maturity", "municipal_issue", "P",
          "dollar_price", "Y", "DR", "Ri", "accrued_interest", "municipal_accrued", "Y360",
          "Y_actual_year", "BEY", "current_yield", "annual_effective_yield", "semi_equiv_yield",
          "quarterly_equiv_yield", "monthly_equiv_yield", "continuous_equiv_yield", "pvbp",
          "yv8", "yv32", "macaulay_duration", "modified_duration", "duration_vector",
          "convexity_value", "day_count_basis", "eom_rule", "price_accuracy",
          "price_rounding", "price_format", "nc", "target_price", "first_coupon",
          "last_coupon"})
        EXPECT_TRUE(j.contains(key)) << key;
    // The conventions the bill was calculated under: Actual/360, 7 decimals, rounded, decimal.
    EXPECT_EQ(j["day_count_basis"], 3);
    EXPECT_EQ(j["price_accuracy"], 7);
    EXPECT_EQ(j["price_rounding"], 0);
    EXPECT_EQ(j["price_format"], 10);
    EXPECT_EQ(j["nc"], 0);
}

// What a security has not is null, not zero; every rate is a fraction, the yield values too.
TEST(CommandLine, FiguresASecurityHasNotAreNullAndRatesAreFractions) {
    struct row {
        const char* label;
        std::vector<std::string> args;
        std::vector<const char*> null, number;
    };
    const std::vector<row> rows = {
        {"bill", bill,
         {"macaulay_duration", "modified_duration", "convexity_value", "current_yield",
          "annual_effective_yield", "continuous_equiv_yield"},
         {"DR", "BEY", "Y360", "Y_actual_year", "accrued_interest", "pvbp", "yv8", "yv32"}},
        {"certificate", with(certificate, "--yield", "5.5"),
         {"DR", "BEY", "macaulay_duration", "convexity_value", "semi_equiv_yield"},
         {"Y360", "Y_actual_year", "accrued_interest", "yv8"}},
        {"regular coupon", with(coupon, "--yield", "7"),
         {"DR", "BEY", "Y360", "Y_actual_year"},
         {"current_yield", "macaulay_duration", "modified_duration", "convexity_value", "yv8"}},
        {"stepped coupon", with(stepped, "--step", "6@12/15/2002"),
         {"DR", "BEY", "Y360", "convexity_value"},
         {"current_yield", "macaulay_duration", "modified_duration", "yv32"}},
    };
    for (const row& r : rows) {
        const cli_result result = run_cli(plus(r.args, {"--json"}));
        ASSERT_EQ(result.status, 0) << r.label << ": " << result.err;
        const auto j = nlohmann::json::parse(result.out);
        for (const char* key : r.null) EXPECT_TRUE(j[key].is_null()) << r.label << " " << key;
        for (const char* key : r.number) EXPECT_TRUE(j[key].is_number()) << r.label << " " << key;
        // A price change of 1/8 against a basis point's: yv8 = (1/8) (0.0001 / pvbp) to first
        // order, as a fraction of yield (a bill's basis point is one of its discount rate,
        // within a few per cent of one of its yield); yv32 a quarter of it.
        const double pvbp = j["pvbp"].get<double>();
        EXPECT_NEAR(j["yv8"].get<double>(), 0.125 * 1e-4 / pvbp, 0.05 * 0.125 * 1e-4 / pvbp)
            << r.label;
        EXPECT_NEAR(j["yv32"].get<double>(), j["yv8"].get<double>() / 4, 0.02 * j["yv32"].get<double>())
            << r.label;
    }
}

// The quasi-coupon dates of an odd long first period, in the state.
TEST(CommandLine, OddFirstPeriodDatesInJson) {
    const cli_result r = run_cli(
        {"FHLB Coupon", "--deal", "2/26/2001", "--settlement", "3/1/2001", "--issue", "10/1/2000",
         "--next-coupon", "6/15/2001", "--final-coupon", "12/15/2010", "--maturity", "12/15/2010",
         "--rate", "7", "--redemption", "100", "--price", "101.5", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["formula"], 9);
    // Issue 10/1/2000 to 6/15/2001: quasi-coupons at 12/15/2000 and 6/15/2001, and the one
    // before the issue date, 6/15/2000.
    EXPECT_EQ(j["first_coupon"], nlohmann::json::parse(R"(["6/15/2000","12/15/2000","6/15/2001"])"))
        << j["first_coupon"];
    EXPECT_EQ(j["last_coupon"], nlohmann::json::array());
}

TEST(CommandLine, FinalPeriodExampleInJson) {
    const std::vector<std::string> args = {
        "Agency Coupon", "--deal", "8/12/2005", "--issue", "6/15/2005", "--settlement",
        "8/15/2005", "--next-coupon", "12/15/2005", "--final-coupon", "12/15/2005",
        "--maturity", "12/15/2005", "--redemption", "100", "--rate", "8", "--yield", "7",
        "--json"};
    const cli_result r = run_cli(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["formula"], 6);
    EXPECT_EQ(j["A"], 60);
    EXPECT_EQ(j["E"], 180);
    EXPECT_EQ(j["DSR"], 120);
    EXPECT_NEAR(j["dollar_price"].get<double>(), 100.2953312, 5e-8);
    EXPECT_EQ(j["P"].get<double>(), 100.295331);
    EXPECT_NEAR(j["accrued_interest"].get<double>(), 1.3333333, 5e-8);
    EXPECT_NEAR(j["Y"].get<double>(), 0.07, 1e-12);
    EXPECT_EQ(j["R"].get<double>(), 0.08);   // a fraction, as the state holds it
}

TEST(CommandLine, CertificateOfDepositInJson) {
    const cli_result r = run_cli(with(certificate, "--yield", "5.5", {"--json"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["formula"], 4);
    EXPECT_NEAR(j["dollar_price"].get<double>(), 100.1924644, 5e-8);
    EXPECT_EQ(j["P"].get<double>(), 100.192464);
    EXPECT_NEAR(j["accrued_interest"].get<double>(), 0.5, 1e-12);
    EXPECT_EQ(j["issue"], "1/1/2001");
}

TEST(CommandLine, ReadableSummaryWithoutJson) {
    const cli_result r = run_cli(bill);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("98.7361111"), std::string::npos) << r.out;
}

struct message_case {
    int code;
    std::vector<std::string> args;
    int field;
    const char* field_name;
    const char* message;   // the exact message of the refusal
};

// Every message that a form of the catalogue can reach. Codes 5, 14 and 16 cannot be
// reached: the numeric check refuses the sign a negative rate needs, and a maturity before
// the next coupon or on the issue date is caught first as one before the final coupon or
// on settlement.
const std::vector<message_case>& message_cases() {
    static const std::vector<message_case> cases = {
        {1, with(bill, "--redemption", "0"), 251, "redemption",
         "Redemption Value Must Be > 0"},
        {2, with(coupon, "--price", "0"), 253, "price",
         "Target Price Must Be > 0"},
        {3, with(coupon, "--yield", "0"), 255, "yield",
         "Target Yield Must Be > 0"},
        {4, with(bill, "--discount-rate", "100"), 257, "discount-rate",
         "Discount Rate Must be > 0 and < 1.0"},
        // Over a year 99.99 % discounts more than the redemption value.
        {4, with(with(bill, "--maturity", "1/1/2002"), "--discount-rate", "99.99"), 257,
         "discount-rate", "Discount Rate Must be > 0 and < 1.0"},
        {6, with(with(coupon, "--yield", "7"), "--settlement", "3-1-2001"), 263, "settlement",
         "Incorrect Format. Date Format MM/DD/YYYY"},
        {7, with(with(coupon, "--yield", "7"), "--maturity", "12/15/2151"), 266, "maturity",
         "Invalid Year. Permissible Range 1900 - 2150"},
        {8, with(with(coupon, "--yield", "7"), "--next-coupon", "13/15/2001"), 264, "next-coupon",
         "Invalid Month"},
        {9, with(with(coupon, "--yield", "7"), "--final-coupon", "2/30/2005"), 265, "final-coupon",
         "Invalid Day for Month and Year"},
        {10, with(with(coupon, "--yield", "7"), "--settlement", "12/14/2000"), 263, "settlement",
         "Settlement Date < Issue / Last Coupon Date"},
        {11, with(with(coupon, "--yield", "7"), "--next-coupon", "2/1/2001"), 264, "next-coupon",
         "Next Coupon Date < Settlement Date &  Not = Issue Date"},
        // A coupon paid on the settlement date is not still to come.
        {11,
         with(with(with(coupon, "--yield", "10"), "--settlement", "6/15/2001"), "--next-coupon",
              "6/15/2001"),
         264, "next-coupon", "Next Coupon Date < Settlement Date &  Not = Issue Date"},
        // The next coupon on the issue date before settlement, while the final coupon lies later.
        {11,
         with(with(with(with(coupon, "--yield", "7"), "--issue", "3/1/2001"), "--settlement",
                   "3/5/2001"),
              "--next-coupon", "3/1/2001"),
         264, "next-coupon", "Next Coupon Date < Settlement Date &  Not = Issue Date"},
        {12, with(with(coupon, "--yield", "7"), "--final-coupon", "6/14/2001"), 265, "final-coupon",
         "Final Coupon Date < Next Coupon Date"},
        {13, with(with(coupon, "--yield", "7"), "--maturity", "12/14/2005"), 266, "maturity",
         "Maturity Date < Final Coupon Date"},
        {15, with(bill, "--maturity", "1/1/2001"), 266, "maturity",
         "Maturity Date <= Settlement Date"},
        {17, stepped, 271, "step",
         "Coupon Steps Must Be > 0 and <= 10"},
        {17,
         plus(stepped, {"--step", "6@6/15/2001", "--step", "6@12/15/2001", "--step", "6@6/15/2002",
                        "--step", "6@12/15/2002", "--step", "6@6/15/2003", "--step", "6@12/15/2003",
                        "--step", "6@6/15/2004", "--step", "6@12/15/2004", "--step", "6@6/15/2005",
                        "--step", "6@6/15/2005", "--step", "6@6/15/2005"}),
         271, "step", "Coupon Steps Must Be > 0 and <= 10"},
        {18, with(stepped, "--step", "0@12/15/2002"), 271, "step",
         "Step Coupon Rate Must Be > 0 "},
        {19, with(stepped, "--step", "6@12/15/2005"), 272, "step",
         "Step Coupon Date Must Be > Settlement and < Maturity"},
        {20, with(stepped, "--step", "6@12/16/2002"), 272, "step",
         "Coupon Step Date Not a Valid Coupon Date"},
        // Each step after the one before it.
        {20, plus(stepped, {"--step", "8@12/15/2003", "--step", "6@12/15/2002"}), 272, "step",
         "Coupon Step Date Not a Valid Coupon Date"},
        {21, with(coupon, "--yield", "7.5.1"), 255, "yield",
         "Non-numeric data entered in a numeric field"},
        // Municipal interest at maturity preselects no basis.
        {22, as(with(certificate, "--yield", "5.5"), "Municipal At Maturity"), 201, "basis",
         "A Day Count Basis Must Be Selected"},
    };
    return cases;
}

TEST(CommandLine, EveryReachableMessageWithExitStatusTwo) {
    for (const message_case& c : message_cases()) {
        const cli_result r = run_cli(c.args);
        const std::string expected = std::string("Error Invalid Input: ") + c.message;
        EXPECT_EQ(r.status, 2) << show(c.args) << "\n" << r.err;
        EXPECT_EQ(r.err.rfind(expected, 0), 0u)
            << show(c.args) << "\nstderr: " << r.err << "expected: " << expected;
        EXPECT_NE(r.err.find(c.field_name), std::string::npos)
            << show(c.args) << ": the field is not named in " << r.err;

        const cli_result j = run_cli(plus(c.args, {"--json"}));
        EXPECT_EQ(j.status, 2) << show(c.args);
        const auto e = nlohmann::json::parse(j.out, nullptr, false);
        ASSERT_FALSE(e.is_discarded()) << show(c.args) << ": " << j.out;
        EXPECT_EQ(e["error"]["kind"], "input") << show(c.args);
        EXPECT_EQ(e["error"]["code"], c.code) << show(c.args);
        EXPECT_EQ(e["error"]["message"], c.message) << show(c.args);
        EXPECT_EQ(e["error"]["field"], c.field) << show(c.args);
        EXPECT_EQ(j.err.rfind(expected, 0), 0u) << "with --json too: " << j.err;
    }
}

TEST(CommandLine, FatalProgramErrorExitsWithOne) {
    const std::vector<std::string> args = {
        "Agency Coupon", "--coupons", "12", "--deal", "1/1/2000", "--issue", "1/1/2000",
        "--settlement", "2/1/2000", "--next-coupon", "4/15/2001", "--final-coupon", "4/15/2005",
        "--maturity", "4/15/2005", "--rate", "8", "--yield", "7", "--redemption", "100"};
    cli_result r = run_cli(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("Fatal Program Error: Quasi-coupon periods in 1st period exceeds max permitted.", 0), 0u)
        << r.err;

    r = run_cli(plus(args, {"--json"}));
    EXPECT_EQ(r.status, 1);
    const auto e = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(e.is_discarded()) << r.out;
    EXPECT_EQ(e["error"]["kind"], "fatal");
    EXPECT_EQ(e["error"]["message"], "Quasi-coupon periods in 1st period exceeds max permitted.");
    EXPECT_FALSE(e["error"].contains("code"));
}

TEST(CommandLine, UsageErrorsExitWithTwoAndNameTheOption) {
    struct row {
        const char* label;
        std::vector<std::string> args;
        std::vector<const char*> named;
    };
    const std::vector<row> rows = {
        {"field the security hides", with(bill, "--rate", "5"), {"--rate"}},
        {"text too long", with(bill, "--settlement", "01/01/20011"), {"--settlement", "10"}},
        {"step entry too long", with(stepped, "--step", "6.0000000000001@12/15/2002"), {"--step", "14"}},
        {"price against solving for the price",
         with(coupon, "--price", "99", {"--solve-for", "price"}), {"--solve-for"}},
        {"unknown security", {"Treasury Notes", "--deal", "1/1/2001"}, {"Treasury Notes", "Treasury Coupon"}},
        {"unknown option", with(bill, "--colour", "blue"), {"--colour"}},
        {"no security", {"--deal", "1/1/2001"}, {"security"}},
    };
    for (const row& r : rows) {
        const cli_result plain = run_cli(r.args);
        EXPECT_EQ(plain.status, 2) << r.label << ": " << plain.err;
        for (const char* name : r.named)
            EXPECT_NE(plain.err.find(name), std::string::npos)
                << r.label << ": \"" << plain.err << "\" does not name " << name;

        const cli_result j = run_cli(plus(r.args, {"--json"}));
        EXPECT_EQ(j.status, 2) << r.label;
        const auto e = nlohmann::json::parse(j.out, nullptr, false);
        ASSERT_FALSE(e.is_discarded()) << r.label << ": " << j.out;
        EXPECT_EQ(e["error"]["kind"], "usage") << r.label;
        EXPECT_TRUE(e["error"]["message"].is_string()) << r.label;
    }
}

TEST(CommandLine, ListShowsTheTwentyTwoSecurities) {
    const cli_result r = run_cli({"--list"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::pair<const char*, const char*>> securities = {
        {"Treasury Bill", "Treasury Bill"}, {"Commercial Paper", "Commercial Paper"},
        {"Banker's Acceptance", "Banker's Acceptance"},
        {"Certificate of Deposit", "Certificate of Deposit"},
        {"Interest Bearing C.P.", "Interest Bearing Commercial Paper"},
        {"Municipal At Maturity", "Municipal Interest At Maturity"},
        {"Treasury Coupon", "Treasury Coupon"}, {"Agency Coupon", "Agency Coupon"},
        {"FHLB Coupon", "Federal Home Loan Bank Coupon"}, {"Municipal Coupon", "Municipal Coupon"},
        {"Corporate Coupon", "Corporate Coupon"}, {"Medium Term Note", "Medium Term Note"},
        {"Treasury Zero", "Treasury Zero Coupon"}, {"Agency Zero", "Agency Zero Coupon"},
        {"FHLB Zero", "Federal Home Loan Bank Zero Coupon"},
        {"Municipal Zero", "Municipal Zero Coupon"}, {"Corporate Zero", "Corporate Zero Coupon"},
        {"Treasury Stepped", "Treasury Stepped Coupon"}, {"Agency Stepped", "Agency Stepped Coupon"},
        {"FHLB Stepped", "Federal Home Loan Bank Stepped Coupon"},
        {"Municipal Stepped", "Municipal Stepped Coupon"},
        {"Corporate Stepped", "Corporate Stepped Coupon"},
    };
    std::vector<std::string> rows;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] >= '0' && line[0] <= '9') rows.push_back(line);
    ASSERT_EQ(rows.size(), securities.size()) << r.out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(std::stoi(rows[i]), static_cast<int>(i)) << rows[i];
        EXPECT_NE(rows[i].find(securities[i].first), std::string::npos) << rows[i];
        EXPECT_NE(rows[i].find(securities[i].second), std::string::npos) << rows[i];
    }
}

TEST(CommandLine, SecurityByMenuItemNameOrNumber) {
    for (const char* security : {"Treasury Bill", "treasury bill", "0", "TREASURY BILL"}) {
        const cli_result r = run_cli(plus(as(bill, security), {"--json"}));
        ASSERT_EQ(r.status, 0) << security << ": " << r.err;
        EXPECT_EQ(nlohmann::json::parse(r.out)["security_name"], "Treasury Bill") << security;
    }
    for (const char* security : {"FHLB Coupon", "Federal Home Loan Bank Coupon", "fhlb coupon", "8"}) {
        const cli_result r = run_cli({security, "--deal", "x", "--json"});
        const auto e = nlohmann::json::parse(r.out, nullptr, false);
        // A coupon security, refused for the fields it is not given.
        EXPECT_EQ(e["error"]["message"],
                  "missing --settlement, --maturity, --rate, --yield for Federal "
                  "Home Loan Bank Coupon")
            << security << ": " << r.out;
    }
}

TEST(CommandLine, HelpAndVersion) {
    cli_result r = run_cli({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* part : {"--settlement", "MM/DD/YYYY", "per 100 of par: P,", "fraction: Y,",
                             "years: macaulay_duration", "yv8", "Examples:", "--batch bonds.csv",
                             "Exit status:", "3  with --batch"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
    // Every option's description starts with words (an empty list of choices once left
    // "--settle-days TEXT   : business days").
    EXPECT_EQ(r.out.find("  : "), std::string::npos) << r.out;
    for (const char* flag : {"--version", "-V"}) {
        r = run_cli({flag});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, std::string("calvorin-cli ") + CALVORIN_VERSION + "\n") << flag;
    }
}

TEST(CommandLine, OptionsTakeOneValueEachAndCombineOrRefuse) {
    const std::vector<std::string> bill_dates(bill.begin() + 1, bill.end());
    // One value per --report and --step: the security after them stays the security.
    cli_result r = run_cli(plus({"--report", "sscm", "--report", "volatility", "Treasury Bill"},
                                bill_dates));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("SSCM VARIABLES"), std::string::npos);
    EXPECT_LT(r.out.find("SSCM VARIABLES"), r.out.find("PRICE VOLATILITY"));
    r = run_cli(plus({"--step", "6@12/15/2002", "Agency Stepped"},
                     std::vector<std::string>(stepped.begin() + 1, stepped.end())));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("6.00000000%"), std::string::npos) << r.out;
    r = run_cli(plus({"--report", "sscm", "volatility", "Treasury Bill"}, bill_dates));
    EXPECT_EQ(r.status, 2);

    // --list --json is the catalogue as JSON; --list with anything else, and --json with
    // --report, are refused.
    r = run_cli({"--list", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto list = nlohmann::json::parse(r.out);
    ASSERT_EQ(list.size(), 22u);
    EXPECT_EQ(list[8]["menu_item"], "FHLB Coupon");
    EXPECT_EQ(list[8]["name"], "Federal Home Loan Bank Coupon");
    EXPECT_EQ(list[0]["basis"], "Actual/360");
    for (const auto& args : {plus(bill, {"--json", "--report", "sscm"}),
                             std::vector<std::string>{"--list", "--report", "sscm"},
                             std::vector<std::string>{"--list", "Treasury Bill"}}) {
        r = run_cli(args);
        EXPECT_EQ(r.status, 2) << show(args);
        EXPECT_NE(r.err, "") << show(args);
    }
}

TEST(CommandLine, EchoedTextIsEscapedAndCut) {
    struct row {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<row> rows = {
        {{std::string("Agency\x01" "Coupon\x1b[2J\xff")},
         "calvorin-cli: unknown security 'Agency\\x01Coupon\\x1b[2J\\xff'; did you mean 'Agency "
         "Coupon'?\n"},
        {with(coupon, "--basis", std::string(10000, 'b').c_str()),
         "calvorin-cli: --basis: invalid value '" + std::string(40, 'b') + "...'\n"},
        {with(stepped, "--step", "6\x7f" "12/15/2002"),
         "calvorin-cli: --step takes RATE@DATE: 6\\x7f12/15/2002\n"},
        {{"", "--deal", "1/1/2001"}, "calvorin-cli: a security is required (see --list)\n"},
    };
    for (const row& r : rows) {
        const cli_result result = run_cli(r.args);
        EXPECT_EQ(result.status, 2) << show(r.args);
        EXPECT_EQ(result.err, r.message) << show(r.args).substr(0, 200);
    }
}

// A figure wider than its field widens it, as printf does, wherever its line has room: a
// bill at a discount rate of 99.99 % and an agency coupon redeemed at a million.
TEST(CommandLine, ReportsWidenAFieldWhereTheLineHasRoom) {
    const cli_result bill = run_cli({"Treasury Bill", "--settlement", "3/31/2008", "--maturity",
                                     "6/1/2008", "--redemption", "100", "--discount-rate", "99.99",
                                     "--report", "equivalent-yields"});
    ASSERT_EQ(bill.status, 0) << bill.err;
    // 62 days at 99.99 %: price 100 * (1 - 0.9999 * 62 / 360) = 82.7795, then
    // 100 * (100 - 82.7795) / 82.7795 * 360 / 62, and the same over 365 days.
    for (const char* line : {"  360-Day Simple Interest Rate: 120.790775%\n",
                             "  Actual Day Simple Interest Rate: 122.468425%\n",
                             "  Bond Equivalent Yield: 122.468425%\n"})
        EXPECT_NE(bill.out.find(line), std::string::npos) << line << bill.out;
    const cli_result coupon = run_cli({"Agency Coupon", "--issue", "12/15/2000", "--settlement",
                                       "3/1/2001", "--next-coupon", "6/15/2001", "--final-coupon",
                                       "12/15/2005", "--maturity", "12/15/2005", "--rate", "6",
                                       "--yield", "7", "--redemption", "1000000", "--report",
                                       "price-yield", "--report", "volatility"});
    ASSERT_EQ(coupon.status, 0) << coupon.err;
    // 10 coupons of 3 from f = 104/180 on, at 3.5 % a period: the sum of 3 / 1.035^(k - 1 + f)
    // and 1000000 / 1.035^(9 + f), less the accrued 3 * 76 / 180.
    for (const char* line : {"  Redemption Value: $1000000.00000000\n", "  Price: $719315.087043\n",
                             "  Accrued Interest: $     1.26667\n"})
        EXPECT_NE(coupon.out.find(line), std::string::npos) << line << coupon.out;
    for (const std::string& out : {bill.out, coupon.out})
        EXPECT_EQ(out.find('*'), std::string::npos) << out;
}

// A figure that is no number or wider than its field is a row of stars, never inf, nan or
// digits that push the rest off the line.
TEST(CommandLine, ReportsMarkFiguresThatDoNotFit) {
    const cli_result r = run_cli({"Treasury Zero", "--deal", "1/1/1900", "--settlement", "1/1/1900",
                                  "--maturity", "12/31/2150", "--redemption", "100", "--yield",
                                  "9999999999", "--report", "price-yield", "--report",
                                  "equivalent-yields", "--report", "volatility"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("  Yield: ************%\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  Current: *********%\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  Macaulay Duration: *********\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  Price: $    0.000000\n"), std::string::npos) << r.out;
    for (const char* bad : {"inf", "nan", "INF", "NAN"})
        EXPECT_EQ(r.out.find(bad), std::string::npos) << bad;
}

}  // namespace
