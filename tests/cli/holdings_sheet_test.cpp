// A holdings sheet as a spreadsheet exports it, through calvorin-cli: its headers, basis
// codes, thousands separators, a redemption left out, market names; --face in single mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "cli_runner.h"
#include "file_support.h"

namespace {

namespace fs = std::filesystem;

// The sheet of a user's report, as it came.
const std::string sheet =
    "CUSIP,Security Type,Coupon,Maturity,Par,Yield,Settlement,Frequency,Basis\n"
    "91282CAA1,Treasury Coupon,4.000%,2034-02-15,\"5,000,000\",4.10,2026-12-22,2,1\n";
// The same position in the batch's own names.
const std::string canonical =
    "CUSIP,security,rate,maturity,face,yield,settlement,coupons,basis,redemption\n"
    "91282CAA1,Treasury Coupon,4.000,2/15/2034,5000000,4.10,12/22/2026,2,actual/actual,100\n";

// Runs the CLI in batch mode over `text` and returns what it printed. The process id in the path
// keeps test processes running side by side apart; within one process the same `name` can be used
// again, since the file is gone before the call returns.
std::string batch_of(const std::string& name, const std::string& text, std::vector<std::string> extra = {}) {
    const fs::path path = fs::temp_directory_path() / ("calvorin-holdings-" + std::to_string(getpid()) + name);
    file_support::write_file(path, text);
    std::vector<std::string> args = {"--batch", path.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const cli_result r = run_cli(args);
    fs::remove(path);
    // EXPECT, since an ASSERT needs a function that returns void. A failed run is therefore
    // recorded, and its output still goes back to the caller.
    EXPECT_EQ(r.status, 0) << name << ": " << r.err << r.out;
    return r.out;
}

TEST(HoldingsSheet, TheExportPricesAsItStands) {
    const std::string out = batch_of("sheet.csv", sheet, {"--format", "jsonl"});
    // The sheet has one data row, so the JSONL output parses as a single object; a second row
    // would make this parse throw.
    const nlohmann::json j = nlohmann::json::parse(out);
    EXPECT_EQ(j["CUSIP"], "91282CAA1");
    // The sheet has no redemption column, so this 100 is filled in by the program.
    EXPECT_EQ(j["RV"], 100.0);
    // The sheet's basis code 1 comes out as 2: input and output number the bases differently.
    EXPECT_EQ(j["day_count_basis"], 2);   // actual/actual
    // QuantLib 1.29's FixedRateBond, ActualActual(ISMA), semiannual, backward from maturity:
    // clean price 99.38145177687467, accrued 1.4021739130434696 (129 of 184 days of a 2 coupon).
    EXPECT_NEAR(j["dollar_price"].get<double>(), 99.38145177687467, 1e-9);
    EXPECT_NEAR(j["accrued_interest"].get<double>(), 2.0 * 129 / 184, 1e-12);
    EXPECT_EQ(j["face"], 5000000.0);
    // A face of 5,000,000 is 50,000 lots of 100, and the dollar price is per 100: 99.38145 *
    // 50,000 is about 4,969,072.59.
    EXPECT_NEAR(j["market_value"].get<double>(), j["dollar_price"].get<double>() * 50000, 1e-6);
    // Byte for byte the figures of the same position in the batch's own names.
    EXPECT_EQ(batch_of("sheet.csv", sheet), batch_of("canonical.csv", canonical));
}

TEST(HoldingsSheet, AnAliasGivesWayToTheColumnsOwnName) {
    // With `security` in the header, `type` is a column of the user's, passed through.
    const std::string out = batch_of("both.csv",
                                     "security,type,settlement,maturity,discount_rate\n"
                                     "Treasury Bill,liquidity,1/1/2001,4/2/2001,5\n");
    // Compares only the start of the header line. `type` stands in a column of its own ahead of
    // `security`, which it could not do if it had been read as the security.
    EXPECT_EQ(out.substr(0, out.find('\n')).substr(0, 23), "row,type,security,formu");
    // Two aliases of one input are refused, naming both.
    const fs::path path = fs::temp_directory_path() / ("calvorin-holdings-two-" + std::to_string(getpid()));
    file_support::write_file(path, "security,Par,quantity\nTreasury Bill,1,2\n");
    // Called directly because batch_of expects status 0, and this run must fail.
    const cli_result r = run_cli({"--batch", path.string()});
    fs::remove(path);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("columns 'Par' and 'quantity' both name face"), std::string::npos) << r.err;
}

// Commas are optional, but once used, each group after the first has exactly three digits, and
// none may follow the decimal point. Empty text is read successfully as 100.
TEST(HoldingsSheet, AmountsWithThousandsSeparatorsInGroupsOfThree) {
    struct row {
        const char* text;
        bool read;
        double face;
    };
    const std::vector<row> rows = {
        {"5,000,000", true, 5e6},   {"5000000", true, 5e6},     {"1,000.5", true, 1000.5},
        {"-2,500", true, -2500},    {"999", true, 999},         {"12,345,678.25", true, 12345678.25},
        {"", true, 100},            {"5,00,000", false, 0},     {"50,0000", false, 0},
        {"5000,000", false, 0},     {",000", false, 0},         {"5,000,", false, 0},
        {"5,000.000,1", false, 0},  {"5;000", false, 0},        {"1,000e3", false, 0},
    };
    for (const row& r : rows) {
        // Set afresh for each row, so that a value read earlier cannot satisfy a later check.
        double face = 0;
        EXPECT_EQ(read_face(r.text, face), r.read) << r.text;
        if (r.read) {
            // Exact comparison works here: the fractions .5 and .25 have exact binary forms.
            // Refused rows skip it, so their 0 in the table is only filler.
            EXPECT_EQ(face, r.face) << r.text;
        }
    }
}

// The sheet's position without its face, so that each call can add its own output and face
// options.
const std::vector<std::string> bond = {"Treasury Note", "--settlement", "2026-12-22", "--maturity",
                                       "2034-02-15", "--rate", "4", "--yield", "4.10", "--basis", "1"};

// Takes `args` by value, so `bond` stays unchanged from one call to the next.
std::vector<std::string> plus(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(HoldingsSheet, FaceInSingleModeGivesThePositionFiguresOfJson) {
    const cli_result per_100 = run_cli(plus(bond, {"--json"}));
    const cli_result held = run_cli(plus(bond, {"--json", "--face", "5,000,000"}));
    // Stops the test here on failure, before error output reaches the JSON parser.
    ASSERT_EQ(held.status, 0) << held.err;
    const nlohmann::json a = nlohmann::json::parse(per_100.out), j = nlohmann::json::parse(held.out);
    EXPECT_FALSE(a.contains("face"));
    EXPECT_EQ(j["face"], 5000000.0);
    const double scale = 5000000.0 / 100;
    EXPECT_NEAR(j["market_value"].get<double>(), a["dollar_price"].get<double>() * scale, 1e-6);
    EXPECT_NEAR(j["accrued_amount"].get<double>(), a["accrued_interest"].get<double>() * scale, 1e-6);
    EXPECT_NEAR(j["dv01"].get<double>(), a["pvbp"].get<double>() * scale, 1e-9);
    // The batch's figures of the same position.
    const std::string row = batch_of("one.csv", canonical, {"--format", "jsonl"});
    const nlohmann::json b = nlohmann::json::parse(row);
    // Compared exactly, with no tolerance: single and batch mode must give identical figures for
    // one position.
    for (const char* name : {"market_value", "accrued_amount", "dirty_value", "dv01", "duration_weight"})
        EXPECT_EQ(j[name], b[name]) << name;

    // The same bad grouping that read_face refuses in the table above, now seen through the
    // option's error message and exit status.
    const cli_result bad = run_cli(plus(bond, {"--json", "--face", "5,00,000"}));
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--face: not an amount '5,00,000'"), std::string::npos) << bad.err;
    EXPECT_EQ(run_cli(plus(bond, {"--face", "100"})).status, 2);   // figures of --json alone
}

TEST(HoldingsSheet, FieldsListTheAliases) {
    const cli_result r = run_cli({"--fields", "UST"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Each text may appear anywhere in the listing, but the order of names inside it matters. The
    // last one counts thirty-seconds after the point: 99 + 40/32 = 100.25.
    for (const char* text : {"Treasury Note, Treasury Bond, UST", "Security Type, type",
                             "Coupon, coupon_rate", "Par, par_amount, quantity", "Frequency",
                             "1 or ACT/ACT = actual/actual", "99-16 is 99 16/32", "99.40 is 100.25"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

}  // namespace
