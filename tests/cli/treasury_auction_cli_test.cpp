// --convention and the batch column convention: published Treasury auction results through
// calvorin-cli --json, the street convention unchanged, refusals, and the batch's column.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "batch/batch.h"
#include "cli/cli_runner.h"

namespace {

// The fields of a Treasury note settled on `settlement`, its dated date `dated`.
std::vector<std::string> note(const std::string& dated, const std::string& settlement,
                              const std::string& next, const std::string& maturity,
                              const std::string& rate) {
    return {"Treasury Coupon", "--deal", settlement, "--issue", dated, "--settlement",
            settlement, "--next-coupon", next, "--final-coupon", maturity, "--maturity",
            maturity, "--rate", rate, "--redemption", "100"};
}

std::vector<std::string> plus(std::vector<std::string> args, std::vector<std::string> more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

struct published {
    const char* label;
    std::vector<std::string> note;
    const char* high_yield;
    double auction_price;
    double street_price;
};

// US Treasury auction results: price per 100 to six decimals, and the street convention's.
const std::vector<published> results = {
    {"3 1/2 % of 5/15/2020 reopened 7/15/2010",
     note("5/15/2010", "7/15/2010", "11/15/2010", "5/15/2020", "3.5"), "3.119", 103.199671,
     103.202419},
    {"2 % of 4/30/2024, dated on a Sunday, issued 5/1/2017",
     note("4/30/2017", "5/1/2017", "10/31/2017", "4/30/2024", "2"), "2.084", 99.455647,
     99.455676},
    {"2 1/4 % of 2/15/2027 reopened 4/17/2017",
     note("2/15/2017", "4/17/2017", "8/15/2017", "2/15/2027", "2.25"), "2.332", 99.280319,
     99.281813},
};

struct batch_result {
    int status;
    std::string output;
};

batch_result run_batch_text(const std::string& input) {
    auto at = std::make_shared<std::size_t>(0);
    batch_result result;
    const byte_source source = [&input, at](char* buffer, std::size_t size) {
        const std::size_t n = std::min(size, input.size() - *at);
        input.copy(buffer, n, *at);
        *at += n;
        return static_cast<std::ptrdiff_t>(n);
    };
    const byte_sink sink = [&](const char* data, std::size_t size) {
        result.output.append(data, size);
        return true;
    };
    std::string message;
    result.status = run_batch_stream(source, sink, 2, message);
    return result;
}

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') quoted = !quoted;
        else if (c == ',' && !quoted) cells.emplace_back();
        else cells.back().push_back(c);
    }
    return cells;
}

}  // namespace

TEST(TreasuryAuctionCli, PublishedResultsInJson) {
    for (const published& r : results) {
        const cli_result auction = run_cli(plus(
            r.note, {"--yield", r.high_yield, "--convention", "treasury-auction", "--json"}));
        ASSERT_EQ(auction.status, 0) << r.label << ": " << auction.err;
        const nlohmann::json j = nlohmann::json::parse(auction.out);
        EXPECT_DOUBLE_EQ(j["P"].get<double>(), r.auction_price) << r.label;
        EXPECT_EQ(j["convention"], "treasury-auction") << r.label;

        const cli_result street =
            run_cli(plus(r.note, {"--yield", r.high_yield, "--convention", "street", "--json"}));
        ASSERT_EQ(street.status, 0) << r.label << ": " << street.err;
        const nlohmann::json js = nlohmann::json::parse(street.out);
        EXPECT_DOUBLE_EQ(js["P"].get<double>(), r.street_price) << r.label;
        EXPECT_FALSE(js.contains("convention")) << r.label;

        // The yield back from the published price is the published high yield.
        char price[32];
        std::snprintf(price, sizeof price, "%.6f", r.auction_price);
        const cli_result solved = run_cli(
            plus(r.note, {"--price", price, "--convention", "treasury-auction", "--json"}));
        ASSERT_EQ(solved.status, 0) << r.label << ": " << solved.err;
        EXPECT_NEAR(nlohmann::json::parse(solved.out)["Y"].get<double>(),
                    std::stod(r.high_yield) / 100.0, 1e-9)
            << r.label;
    }
}

// The street convention is the default, and naming it changes no output byte.
TEST(TreasuryAuctionCli, StreetIsTheDefaultByteForByte) {
    const published& r = results[0];
    for (const std::vector<std::string>& output :
         {std::vector<std::string>{"--json"}, {"--report", "print", "--report", "cashflows"}}) {
        const cli_result plain = run_cli(plus(plus(r.note, {"--yield", r.high_yield}), output));
        const cli_result street = run_cli(
            plus(plus(r.note, {"--yield", r.high_yield, "--convention", "STREET"}), output));
        ASSERT_EQ(plain.status, 0) << plain.err;
        EXPECT_EQ(street.status, 0);
        EXPECT_EQ(street.out, plain.out);
    }
}

TEST(TreasuryAuctionCli, RefusedWithAUsageError) {
    const published& r = results[0];
    const auto treasury = [&](std::vector<std::string> more) {
        return plus(plus(r.note, {"--yield", "3", "--convention", "treasury-auction"}), more);
    };
    struct row {
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<row> rows = {
        {{"Agency Coupon", "--deal", "2/15/2008", "--issue", "11/15/2007", "--settlement",
          "2/15/2008", "--next-coupon", "5/15/2008", "--final-coupon", "11/15/2017",
          "--maturity", "11/15/2017", "--rate", "5.75", "--redemption", "100", "--yield", "6.5",
          "--convention", "treasury-auction"},
         "--convention treasury-auction prices Treasury Coupon securities only"},
        {treasury({"--basis", "30/360"}),
         "--convention treasury-auction counts actual days: it needs the actual/actual basis"},
        {treasury({"--coupons", "4"}),
         "--convention treasury-auction prices semiannual coupons: it needs 2 coupons a year"},
        {plus(note("11/15/2019", "2/18/2020", "5/15/2020", "5/15/2020", "2"),
              {"--yield", "1.5", "--convention", "treasury-auction"}),
         "--convention treasury-auction prices more than one coupon to a regular last period, "
         "after a regular, odd short or odd long first period (formulas 7, 8 and 9), not "
         "formula 6"},
        {plus(r.note, {"--yield", "3", "--convention", "auction"}),
         "--convention: invalid value 'auction'"},
    };
    for (const row& c : rows) {
        const cli_result result = run_cli(c.args);
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_EQ(result.err, std::string("calvorin-cli: ") + c.message + "\n");
        EXPECT_EQ(result.out, "");
    }
}

// With a convention column the output names each row's convention after the security;
// without one it is as it always was (the batch tests keep that header).
TEST(TreasuryAuctionCli, BatchColumn) {
    const std::string fields = "Treasury Coupon,7/15/2010,5/15/2010,7/15/2010,11/15/2010,"
                               "5/15/2020,5/15/2020,3.5,3.119,100,";
    const std::string input =
        "security,deal,issue,settlement,next_coupon,final_coupon,maturity,rate,yield,"
        "redemption,convention\n" +
        fields + "treasury-auction\n" + fields + "street\n" + fields + "\n" + fields +
        "simple\n" +
        "Agency Coupon" + fields.substr(std::string("Treasury Coupon").size()) +
        "treasury-auction\n";
    const batch_result r = run_batch_text(input);
    EXPECT_EQ(r.status, batch_some_failed);
    std::istringstream lines(r.output);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(split(line));
    ASSERT_EQ(rows.size(), 6u) << r.output;
    ASSERT_GE(rows[0].size(), 5u);
    EXPECT_EQ(rows[0][2], "convention");
    EXPECT_EQ(rows[0][3], "formula");
    EXPECT_EQ(rows[0][4], "P");
    const char* const expected[][3] = {
        {"treasury-auction", "103.199671", ""},
        {"street", "103.202419", ""},
        {"street", "103.202419", ""},
        {"", "", "--convention: invalid value 'simple'"},
        {"", "", "--convention treasury-auction prices Treasury Coupon securities only"},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& cells = rows[i + 1];
        ASSERT_EQ(cells.size(), rows[0].size()) << r.output;
        EXPECT_EQ(cells[2], expected[i][0]) << i;
        EXPECT_EQ(cells[4], expected[i][1]) << i;
        EXPECT_EQ(cells.back(), expected[i][2]) << i;
    }
}

// The text reports: the references name the Treasury's formula, the cash flows still add up
// to the price plus accrued interest; the line of the two as reported adds the published
// price, 103.199671, to the accrued interest the price/yield report shows, 0.58016.
TEST(TreasuryAuctionCli, ReportsNameTheFormula) {
    const published& r = results[0];
    const cli_result result =
        run_cli(plus(r.note, {"--yield", r.high_yield, "--convention", "treasury-auction",
                              "--report", "references", "--report", "cashflows"}));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("  Treasury Auction Convention:\n"
                              "    Price and yield were calculated with the\n"
                              "    Treasury's formula in 31 CFR Part 356,\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("  Total Present Value:                     $103.779834\n"
                              "  Price + Accrued Interest:                $103.779831\n"
                              "  Price Before Conventions + Accrued:      $103.779834\n"),
              std::string::npos)
        << result.out;
}
