// calvorin-cli on a desk's files: derived coupon dates, inputs that cannot be misread,
// passed-through columns, positions, the summary, JSON lines and the field lists.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "batch/csv.h"
#include "cli_runner.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

const fs::path examples =
    fs::path(__FILE__).parent_path().parent_path().parent_path() / "examples";

// A file in a directory of its own for the test, removed at the end.
class files {
public:
    files() : dir_(fs::temp_directory_path() / ("calvorin-portfolio-" + std::to_string(getpid()))) {
        fs::create_directories(dir_);
    }
    ~files() { fs::remove_all(dir_); }
    std::string write(const std::string& name, const std::string& text) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

private:
    fs::path dir_;
};

// A CSV text as rows of cells, by the batch's own reader.
std::vector<std::vector<std::string>> cells(const std::string& text) {
    std::size_t at = 0;
    csv_reader reader(
        [&](char* buffer, std::size_t size) {
            const std::size_t n = std::min(size, text.size() - at);
            text.copy(buffer, n, at);
            at += n;
            return static_cast<std::ptrdiff_t>(n);
        },
        1 << 16);
    std::vector<std::vector<std::string>> rows;
    for (;;) {
        csv_block block;
        if (reader.read_record(block, 1000) != csv_read::record) break;
        std::vector<std::string> row;
        for (std::size_t i = 0; i < block.field_count(0); ++i) row.emplace_back(block.field(0, i));
        rows.push_back(row);
    }
    return rows;
}

// The rows of a batch output by column name.
struct table {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    explicit table(const std::string& text) {
        auto all = cells(text);
        if (all.empty()) return;
        header = all.front();
        rows.assign(all.begin() + 1, all.end());
    }
    std::size_t column(const std::string& name) const {
        for (std::size_t i = 0; i < header.size(); ++i)
            if (header[i] == name) return i;
        ADD_FAILURE() << "no column " << name;
        return 0;
    }
    const std::string& at(std::size_t row, const std::string& name) const {
        return rows[row][column(name)];
    }
    double number(std::size_t row, const std::string& name) const {
        return std::stod(at(row, name));
    }
};

std::string date_text(year_month_day d) {
    return std::to_string(static_cast<unsigned>(d.month())) + "/" +
           std::to_string(static_cast<unsigned>(d.day())) + "/" +
           std::to_string(static_cast<int>(d.year()));
}

// The coupon date `k` periods before the maturity, as the spreadsheet's coupon functions
// step: whole months back, the day of the maturity (the month's last day where the month
// is shorter, or, under the end-of-month rule, where the maturity is a month's last day).
year_month_day coupon_before(year_month_day maturity, int k, int per_year, bool eom) {
    const year_month_day_last maturity_last{maturity.year(), month_day_last{maturity.month()}};
    const bool month_end = maturity.day() == maturity_last.day();
    const year_month moved = year_month{maturity.year(), maturity.month()} - months{k * 12 / per_year};
    const day last = year_month_day_last{moved.year(), month_day_last{moved.month()}}.day();
    const day d = eom && month_end ? last : std::min(maturity.day(), last);
    return {moved.year(), moved.month(), d};
}

// 200 bonds of both bases, 1, 2, 4 and 12 coupons a year, month-end and mid-month
// maturities, settled on and off coupon dates: with the coupon dates left to be derived the
// batch gives, byte for byte, what it gives with them typed.
TEST(Portfolio, DerivedCouponDatesGiveTheFiguresOfTypedOnes) {
    struct kind {
        const char* security;
        bool eom;
    };
    const kind kinds[] = {{"Agency Coupon", true}, {"Treasury Coupon", true}, {"FHLB Coupon", false}};
    const int per_year[] = {1, 2, 4, 12};
    std::string typed = "security,settlement,issue,next_coupon,final_coupon,maturity,rate,yield,"
                        "redemption,coupons\n";
    std::string derived = "security,settlement,maturity,rate,yield,redemption,coupons\n";
    for (int i = 0; i < 200; ++i) {
        const kind& k = kinds[i % 3];
        const int m = per_year[(i / 3) % 4];
        const int month = 1 + (i * 5) % 12;
        const year_month_day_last month_end{year{2030 + i % 9}, month_day_last{std::chrono::month(month)}};
        const year_month_day maturity =
            i % 2 == 0 ? year_month_day{month_end}
                       : year_month_day{year{2030 + i % 9}, std::chrono::month(month), day(i % 4 == 1 ? 15 : 30 - (i % 3))};
        const int periods = 2 + i % 11;
        const year_month_day previous = coupon_before(maturity, periods, m, k.eom);
        const year_month_day next = coupon_before(maturity, periods - 1, m, k.eom);
        const bool on_coupon = i % 4 < 2;
        const year_month_day settlement =
            on_coupon ? previous : year_month_day{sys_days{previous} + days{1 + i % 20}};
        const std::string rate = std::to_string(2 + i % 7) + ".25", yield = std::to_string(1 + i % 9) + ".5";
        typed += std::string(k.security) + "," + date_text(settlement) + "," + date_text(previous) +
                 "," + date_text(next) + "," + date_text(maturity) + "," + date_text(maturity) + "," +
                 rate + "," + yield + ",100," + std::to_string(m) + "\n";
        derived += std::string(k.security) + "," + date_text(settlement) + "," +
                   date_text(maturity) + "," + rate + "," + yield + ",100," + std::to_string(m) + "\n";
    }
    files f;
    const cli_result a = run_cli({"--batch", f.write("typed.csv", typed)});
    const cli_result b = run_cli({"--batch", f.write("derived.csv", derived)});
    ASSERT_EQ(a.status, 0) << a.out.substr(0, 3000);
    ASSERT_EQ(b.status, 0) << b.out.substr(0, 3000);
    const table ta(a.out), tb(b.out);
    ASSERT_EQ(ta.rows.size(), 200u);
    ASSERT_EQ(tb.rows.size(), 200u);
    for (std::size_t r = 0; r < 200; ++r) EXPECT_EQ(ta.rows[r], tb.rows[r]) << "row " << r + 1;
}

const std::vector<std::string> agency = {"Agency Coupon", "--settlement", "2/15/2008",
                                         "--maturity", "11/15/2017", "--rate", "5.75",
                                         "--redemption", "100", "--yield", "6.5"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

double price_of(const std::vector<std::string>& args) {
    const cli_result r = run_cli(with(args, {"--json"}));
    EXPECT_EQ(r.status, 0) << r.err;
    return r.status == 0 ? nlohmann::json::parse(r.out)["P"].get<double>() : NAN;
}

TEST(Portfolio, SingleModeReadsWhatAUserMeans) {
    struct case_ {
        const char* label;
        std::vector<std::string> args;
        int status;
        std::string out, err;   // parts expected in the output and on standard error
    };
    const std::vector<case_> cases = {
        {"missing fields named at once", {"Agency Coupon", "--settlement", "2/15/2008", "--maturity", "11/15/2017"},
         2, "", "calvorin-cli: missing --rate, --yield for Agency Coupon\n"},
        {"a bill's missing target", {"Treasury Bill", "--settlement", "1/1/2001", "--maturity", "4/2/2001", "--redemption", "100"},
         2, "", "missing --discount-rate for Treasury Bill"},
        {"a price wants nothing more", {"Agency Coupon", "--settlement", "2/15/2008", "--maturity", "11/15/2017", "--rate", "5.75", "--redemption", "100", "--price", "94"},
         0, "Price", ""},
        {"an empty field is the form's", {"Agency Coupon", "--settlement", "2/15/2008", "--maturity", "11/15/2017", "--rate", "", "--redemption", "100", "--yield", "6.5"},
         0, "", ""},
        {"a fraction warned of", {"Agency Coupon", "--settlement", "2/15/2008", "--maturity", "11/15/2017", "--rate", "0.0575", "--redemption", "100", "--yield", "6.5"},
         0, "", "calvorin-cli: warning: rate 0.0575 is read as 0.0575 %; for 5.75 % type 5.75\n"},
        {"a fractional yield warned of", {"Agency Coupon", "--settlement", "2/15/2008", "--maturity", "11/15/2017", "--rate", "5.75", "--redemption", "100", "--yield", ".065"},
         0, "", "warning: yield .065 is read as .065 %; for 6.5 % type 6.5\n"},
        {"a percent sign is no fraction", {"Agency Coupon", "--settlement", "2/15/2008", "--maturity", "11/15/2017", "--rate", "0.25%", "--redemption", "100", "--yield", "6.5%"},
         0, "", ""},
        {"both names of the issue date", with(agency, {"--issue", "11/15/2007", "--previous-coupon", "11/15/2007"}),
         2, "", "--issue and --previous-coupon name the same field"},
        {"a next coupon off the schedule", with(agency, {"--next-coupon", "6/15/2008"}),
         2, "", "Error Invalid Input: --next-coupon 6/15/2008 is not the next coupon date after settlement of the coupon schedule ending 11/15/2017 (5/15/2008) (field next-coupon)"},
        {"an issue before the previous coupon", with(agency, {"--issue", "8/15/2007"}),
         2, "", "--issue 8/15/2007 is before the previous coupon date of the coupon schedule ending 11/15/2017 (11/15/2007)"},
        {"a dated date beside a typed issue", with(agency, {"--issue", "11/15/2007", "--dated-date", "1/2/2008"}),
         2, "", "--dated-date goes with an issue date derived from --maturity"},
        {"a dated date for a bill", {"Treasury Bill", "--settlement", "1/1/2001", "--maturity", "4/2/2001", "--redemption", "100", "--discount-rate", "5", "--dated-date", "1/1/2001"},
         2, "", "--dated-date is not an input of Treasury Bill"},
        {"an invalid maturity refused as the form refuses it", {"Agency Coupon", "--settlement", "2/15/2008", "--maturity", "13/15/2017", "--rate", "5.75", "--redemption", "100", "--yield", "6.5"},
         2, "", "Error Invalid Input: Invalid Month (field maturity)\n"},
        {"an empty maturity refused at the maturity, not at a date it would give", {"Agency Coupon", "--settlement", "2/15/2008", "--maturity", "", "--rate", "5.75", "--redemption", "100", "--yield", "6.5"},
         2, "", "Error Invalid Input: Incorrect Format. Date Format MM/DD/YYYY (field maturity)\n"},
        {"an empty maturity beside a typed next coupon", {"Agency Coupon", "--settlement", "2/15/2008", "--next-coupon", "5/15/2008", "--maturity", "", "--rate", "5.75", "--redemption", "100", "--yield", "6.5"},
         2, "", "Error Invalid Input: Incorrect Format. Date Format MM/DD/YYYY (field maturity)\n"},
        {"an invalid dated date", with(agency, {"--dated-date", "2/30/2008"}),
         2, "", "calvorin-cli: --dated-date: Invalid Day for Month and Year\n"},
        {"settlement at the maturity leaves no coupon date", {"Agency Coupon", "--settlement", "11/15/2017", "--maturity", "11/15/2017", "--rate", "5.75", "--redemption", "100", "--yield", "6.5"},
         2, "", "settlement 11/15/2017 is not before the final coupon date 11/15/2017: no coupon date to derive (field maturity)"},
        {"explained", with(agency, {"--explain"}), 0,
         "Formula 7: regular first and last coupon periods\n  issue (later of issue or last coupon): 11/15/2007\n", ""},
        {"an odd first coupon from the dated date, explained", {"Agency Coupon", "--settlement", "2/20/2008", "--maturity", "11/15/2017", "--rate", "5.75", "--redemption", "100", "--yield", "6.5", "--dated-date", "2/1/2008", "--explain"}, 0,
         "Formula 8: odd short first coupon, regular last period\n  issue (later of issue or last coupon): 2/1/2008\n", ""},
        {"the final period explained", {"Agency Coupon", "--settlement", "8/1/2017", "--maturity", "11/15/2017", "--rate", "5.75", "--redemption", "100", "--yield", "6.5", "--explain"}, 0,
         "Formula 6: final coupon period: simple interest\n", ""},
        {"formula_name in JSON", with(agency, {"--json", "--explain"}), 0,
         "\"formula_name\": \"regular first and last coupon periods\"", ""},
        {"ISO dates out", with(agency, {"--json", "--iso-dates"}), 0, "\"maturity\": \"2017-11-15\"", ""},
        {"the list names --fields", {"--list"}, 0, "--fields SECURITY lists the inputs a security takes.\n", ""},
    };
    for (const case_& c : cases) {
        const cli_result r = run_cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.label << ": " << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << c.label << ": " << r.out.substr(0, 2000);
        if (c.err.empty())
            EXPECT_EQ(r.err, "") << c.label;
        else
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.label << ": " << r.err;
    }
}

// The same bond typed in each way a user may type it has the same price.
TEST(Portfolio, RatesWithPercentIsoDatesAndDerivedDatesPriceAlike) {
    const std::vector<std::string> typed = {
        "Agency Coupon", "--deal", "2/15/2008", "--issue", "11/15/2007", "--settlement",
        "2/15/2008", "--next-coupon", "5/15/2008", "--final-coupon", "11/15/2017", "--maturity",
        "11/15/2017", "--rate", "5.75", "--redemption", "100", "--yield", "6.5"};
    const double reference = price_of(typed);
    EXPECT_NEAR(reference, 94.634362, 5e-7);   // the published figure of this bond
    const std::vector<std::vector<std::string>> alike = {
        agency,
        {"Agency Coupon", "--settlement", "2008-02-15", "--maturity", "2017-11-15", "--rate", "5.75%", "--redemption", "100", "--yield", "6.5 %"},
        {"Agency Coupon", "--previous-coupon", "11/15/2007", "--settlement", "2/15/2008", "--maturity", "11/15/2017", "--rate", "5.75", "--redemption", "100", "--yield", "6.5"},
        {"Agency Coupon", "--settlement", "2/15/2008", "--next-coupon", "2008-05-15", "--maturity", "11/15/2017", "--rate", "5.75", "--redemption", "100", "--yield", "6.5"},
    };
    for (const auto& args : alike) EXPECT_EQ(price_of(args), reference);
    // A step's rate and date may be typed so too.
    const std::vector<std::string> stepped = {"Agency Stepped", "--settlement", "3/1/2001", "--maturity", "12/15/2005", "--redemption", "100", "--yield", "5", "--rate", "8"};
    EXPECT_EQ(price_of(with(stepped, {"--step", "9%@2002-12-15", "--step", "10@6/15/2004"})),
              price_of(with(stepped, {"--step", "9@12/15/2002", "--step", "10@6/15/2004"})));
}

TEST(Portfolio, FieldsOfABillACouponAndAStep) {
    struct case_ {
        const char* security;
        std::vector<std::string> has, has_not;
    };
    const std::vector<case_> cases = {
        {"Treasury Bill",
         {"Inputs of Treasury Bill", "--discount-rate     discount_rate    one target",
          "--deal              deal             no         the settlement date",
          "--maturity          maturity         yes", "--face              face             no         100"},
         {"--rate ", "--next-coupon", "--step", "--dated-date"}},
        {"agency coupon",
         {"Inputs of Agency Coupon", "--next-coupon       next_coupon      no         derived from --maturity",
          "--final-coupon      final_coupon     no         the maturity", "--rate              rate             yes",
          "--previous-coupon   previous_coupon", "--dated-date", "--coupons           coupons          no         2"},
         {"--discount-rate", "--step"}},
        {"Agency Stepped",
         {"Inputs of Agency Stepped Coupon", "--step              steps            no         no steps"},
         {"--next-coupon", "--discount-rate", "--dated-date"}},
    };
    for (const case_& c : cases) {
        const cli_result r = run_cli({"--fields", c.security});
        EXPECT_EQ(r.status, 0) << c.security;
        for (const std::string& part : c.has)
            EXPECT_NE(r.out.find(part), std::string::npos) << c.security << ": " << part << "\n" << r.out;
        for (const std::string& part : c.has_not)
            EXPECT_EQ(r.out.find(part), std::string::npos) << c.security << ": " << part;
    }
    EXPECT_EQ(run_cli({"--fields", "No Such Bond"}).status, 2);
}

const std::string bill_row = "Treasury Bill,1/1/2001,4/2/2001,100,,,,5,1000000";
const std::string coupon_row = "Agency Coupon,2/15/2008,11/15/2017,100,5.75,6.5,11/15/2007,,2000000";

TEST(Portfolio, BatchHeadersCellsAndPassedThroughColumns) {
    files f;
    const std::string canonical =
        "security,settlement,maturity,redemption,rate,yield,issue,discount_rate\n"
        "Treasury Bill,1/1/2001,4/2/2001,100,,,,5\nAgency Coupon,2/15/2008,11/15/2017,100,5.75,6.5,11/15/2007,\n";
    const cli_result plain = run_cli({"--batch", f.write("plain.csv", canonical)});
    ASSERT_EQ(plain.status, 0) << plain.out;

    // Mixed case and blanks around names and cells read as the plain file.
    const cli_result mixed = run_cli({"--batch", f.write("mixed.csv",
        " Security ,SETTLEMENT, Maturity,Redemption ,Rate,YIELD,Issue,Discount_Rate\n"
        "Treasury Bill , 1/1/2001,4/2/2001 ,100,,,, 5\n Agency Coupon,2008-02-15,11/15/2017,100,5.75%,6.5 ,11/15/2007,\n")});
    EXPECT_EQ(mixed.status, 0) << mixed.out;
    EXPECT_EQ(mixed.out, plain.out);

    // Unknown columns pass through after `row`, in their order, as they stand.
    const cli_result passed = run_cli({"--batch", f.write("passed.csv",
        "cusip,security,settlement,maturity,Book,redemption,rate,yield,issue,discount_rate\n"
        "912795XX1,Treasury Bill,1/1/2001,4/2/2001,\"Liquidity, short\",100,,,,5\n"
        "3133XKZZ7,Agency Coupon,2/15/2008,11/15/2017, rates ,100,5.75,6.5,11/15/2007,\n")});
    ASSERT_EQ(passed.status, 0) << passed.out;
    const table tp(passed.out), tplain(plain.out);
    EXPECT_EQ(tp.header[0], "row");
    EXPECT_EQ(tp.header[1], "cusip");
    EXPECT_EQ(tp.header[2], "Book");
    EXPECT_EQ(tp.header[3], "security");
    EXPECT_EQ(tp.header.back(), "warning");
    EXPECT_EQ(tp.at(0, "cusip"), "912795XX1");
    EXPECT_EQ(tp.at(0, "Book"), "Liquidity, short");
    EXPECT_EQ(tp.at(1, "Book"), " rates ");
    for (std::size_t r = 0; r < 2; ++r)
        for (const char* name : {"security", "formula", "P", "Y", "accrued_interest", "pvbp", "error"})
            EXPECT_EQ(tp.at(r, name), tplain.at(r, name)) << name;

    // --strict-columns refuses them.
    const cli_result strict = run_cli({"--batch", f.write("strict.csv", "cusip,security\nX,Treasury Bill\n"),
                                       "--strict-columns"});
    EXPECT_EQ(strict.status, 2);
    EXPECT_NE(strict.err.find("unknown column 'cusip' in the header"), std::string::npos) << strict.err;
    // A passed-through column may not take a result column's name.
    const cli_result clash = run_cli({"--batch", f.write("clash.csv", "P,security\n1,Treasury Bill\n")});
    EXPECT_EQ(clash.status, 2);
    EXPECT_NE(clash.err.find("column 'P' is no input and names a result column"), std::string::npos);
}

TEST(Portfolio, BatchRowsNameMissingFieldsAndWarn) {
    files f;
    const cli_result r = run_cli({"--batch", f.write("rows.csv",
        "security,settlement,maturity,redemption,yield,book\n"
        "Agency Coupon,2/15/2008,11/15/2017,100,6.5,a\n"
        "Agency Coupon,2/15/2008,11/15/2017,,0.065,b\n")});
    EXPECT_EQ(r.status, 3);
    const table t(r.out);
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.at(0, "error"), "missing --rate for Agency Coupon");
    // The warning comes with any error.
    EXPECT_EQ(t.at(1, "error"), "missing --rate for Agency Coupon");
    EXPECT_EQ(t.at(1, "warning"), "yield 0.065 is read as 0.065 %; for 6.5 % type 6.5");
}

// Positions against figures worked out by hand: the bill's price is 100 (1 - 0.05 · 91/360),
// the coupon's accrued interest 5.75/2 · 90/180 for 30/360 days, the zero's price its
// target. DV01 is the value lost when the yield rises one basis point: the price less the
// CLI's price a basis point higher, times the face over 100.
TEST(Portfolio, FaceMarketValueAndDv01) {
    files f;
    const std::string file =
        "security,settlement,maturity,redemption,rate,yield,issue,discount_rate,face,price\n"
        "Treasury Bill,1/1/2001,4/2/2001,100,,,,5,1000000,\n"
        "Agency Coupon,2/15/2008,11/15/2017,100,5.75,6.5,11/15/2007,,2000000,\n"
        "Agency Zero,7/1/2005,12/15/2005,100,,,,,250000,97.5\n";
    const std::string positions = f.write("positions.csv", file);
    const cli_result r = run_cli({"--batch", positions, "--summary"});
    ASSERT_EQ(r.status, 0) << r.out;
    const table t(r.out);
    ASSERT_EQ(t.rows.size(), 4u);
    const double bill_price = 100 * (1 - 0.05 * 91 / 360.0);
    EXPECT_NEAR(t.number(0, "market_value"), bill_price * 10000, 1e-3);   // 7 decimals of price
    EXPECT_EQ(t.number(0, "accrued_amount"), 0);
    EXPECT_NEAR(t.number(1, "accrued_amount"), 5.75 / 2 * 90 / 180 * 20000, 1e-9);
    EXPECT_NEAR(t.number(1, "market_value"), 94.63436162132211 * 20000, 1e-6);
    EXPECT_NEAR(t.number(1, "dirty_value"), (94.63436162132211 + 1.4375) * 20000, 1e-6);
    EXPECT_NEAR(t.number(2, "market_value"), 97.5 * 2500, 1e-9);
    // A bill's figures claim no duration; its position takes the years to maturity as its
    // Macaulay duration and DV01 over value as its modified duration.
    EXPECT_EQ(t.at(0, "modified_duration"), "");
    EXPECT_NEAR(t.number(0, "duration_weight"), t.number(0, "dv01") * 1e4, 1e-6);
    EXPECT_NEAR(t.number(0, "macaulay_weight"), t.number(0, "dirty_value") * 91 / 365, 1e-6);
    EXPECT_NEAR(t.number(0, "bond_equivalent_yield"), 365 * 0.05 / (360 - 91 * 0.05), 1e-15);
    EXPECT_NEAR(t.number(1, "bond_equivalent_yield"), 0.065, 1e-12);   // semi-annual already

    // DV01 of the coupon against a re-pricing one basis point higher.
    const double up = price_of({"Agency Coupon", "--settlement", "2/15/2008", "--issue", "11/15/2007",
                                  "--maturity", "11/15/2017", "--rate", "5.75", "--redemption", "100",
                                  "--yield", "6.51"});
    const double at = price_of(agency);
    EXPECT_NEAR(t.number(1, "dv01"), (at - up) * 20000, 0.05);   // prices rounded to 1e-6 per 100

    // The summary: the sums of the rows, the yield and durations weighted by dirty value.
    const std::size_t last = 3;
    EXPECT_EQ(t.at(last, "row"), "summary");
    for (const char* name : {"market_value", "accrued_amount", "dirty_value", "dv01"}) {
        double sum = 0;
        for (std::size_t i = 0; i < last; ++i) sum += t.number(i, name);
        EXPECT_NEAR(t.number(last, name), sum, 1e-9 * sum) << name;
    }
    // Every position counts, each yield bond-equivalent: the summary's yield stands under
    // BEY, none under Y (the rows' Y are on their own bases).
    double weighted = 0, weights = 0, dv01 = 0;
    for (std::size_t i = 0; i < last; ++i) {
        weighted += t.number(i, "dirty_value") * t.number(i, "bond_equivalent_yield");
        weights += t.number(i, "dirty_value");
        dv01 += t.number(i, "dv01");
    }
    EXPECT_EQ(t.at(last, "Y"), "");
    EXPECT_NEAR(t.number(last, "BEY"), weighted / weights, 1e-15);
    EXPECT_NEAR(t.number(last, "bond_equivalent_yield"), weighted / weights, 1e-15);
    const double modified = (t.number(0, "duration_weight") + t.number(1, "dirty_value") * t.number(1, "modified_duration") +
                             t.number(2, "dirty_value") * t.number(2, "modified_duration")) / weights;
    EXPECT_NEAR(t.number(last, "modified_duration"), modified, 1e-12);
    // The summed DV01 implies the same modified duration, to the rounding of the prices.
    EXPECT_NEAR(t.number(last, "modified_duration"), dv01 / weights * 1e4, 1e-3 * modified);
    EXPECT_NEAR(t.number(last, "macaulay_duration"),
                (t.number(0, "dirty_value") * 91 / 365 + t.number(1, "dirty_value") * t.number(1, "macaulay_duration") +
                 t.number(2, "dirty_value") * t.number(2, "macaulay_duration")) / weights, 1e-12);
    EXPECT_EQ(t.at(last, "error"), "0 rows did not calculate");

    // The same summary apart: the results hold only rows.
    const std::string apart = f.write("summary.csv", "");
    const cli_result rows = run_cli({"--batch", positions, "--summary-output", apart});
    ASSERT_EQ(rows.status, 0) << rows.err;
    const table only(rows.out);
    ASSERT_EQ(only.rows.size(), 3u);
    EXPECT_EQ(only.rows.back(), t.rows[2]);
    std::ostringstream written;
    written << std::ifstream(apart).rdbuf();
    const table summary(written.str());
    ASSERT_EQ(summary.rows.size(), 1u);
    EXPECT_EQ(summary.at(0, "rows"), "3");
    EXPECT_EQ(summary.at(0, "yield_basis"), "bond-equivalent");
    for (const char* name : {"dirty_value", "dv01", "modified_duration", "macaulay_duration"})
        EXPECT_EQ(summary.at(0, name), t.at(last, name)) << name;
    EXPECT_EQ(summary.at(0, "BEY"), t.at(last, "BEY"));
}

// A regular note's previous coupon is the start of its period, derived or typed.
TEST(Portfolio, JsonGivesTheRegularPreviousCoupon) {
    const cli_result r = run_cli({"Treasury Coupon", "--settlement", "2/15/2008", "--maturity",
                                  "11/15/2017", "--rate", "5", "--yield", "6.5", "--redemption",
                                  "100", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["formula"], 7);
    EXPECT_EQ(j["previous_coupon"], "11/15/2007");
}

// Warnings reach standard error whatever the columns: the count and the first, once, after
// the rows; the `warning` column stays for inputs with columns beyond the classic ones.
TEST(Portfolio, WarningsEndTheBatchOnStandardError) {
    files f;
    const std::string plain = f.write("plain.csv",
        "security,settlement,maturity,rate,yield,redemption\n"
        "Treasury Coupon,2/15/2008,11/15/2017,5,6.5,100\n"
        "Treasury Coupon,2/15/2008,11/15/2017,5,0.0395,100\n"
        "Treasury Coupon,2/15/2008,11/15/2017,0.05,0.0395,100\n"
        "Treasury Coupon,2/15/2008,11/15/2017,5,0.04,100\n");
    const cli_result r = run_cli({"--batch", plain});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("warning"), std::string::npos);   // no column for classic inputs
    EXPECT_EQ(r.err, "calvorin-cli: warning: 3 rows have warnings; row 2: yield 0.0395 is read as "
                     "0.0395 %; for 3.95 % type 3.95\n");
    const cli_result one = run_cli({"--batch", f.write("one.csv",
        "security,settlement,maturity,rate,yield,redemption,face\n"
        "Treasury Coupon,2/15/2008,11/15/2017,5,6.5,100,\n"
        "Treasury Coupon,2/15/2008,11/15/2017,x,0.0395,100,\n")});
    EXPECT_EQ(one.status, 3);
    EXPECT_EQ(one.err, "calvorin-cli: warning: 1 row has warnings; row 2: yield 0.0395 is read as "
                       "0.0395 %; for 3.95 % type 3.95\n");
    EXPECT_NE(table(one.out).at(1, "warning"), "");
    const cli_result none = run_cli({"--batch", plain, "--summary-output", "-"});
    EXPECT_NE(none.out.find("yield_basis"), std::string::npos);
}

TEST(Portfolio, JsonLinesReadBack) {
    files f;
    const std::string file = "cusip,security,settlement,maturity,redemption,rate,yield,issue,discount_rate,face\n"
                             "A1,Treasury Bill,1/1/2001,4/2/2001,100,,,,5,1000000\n"
                             "B2,Agency Coupon,2/15/2008,11/15/2017,100,5.75,6.5,11/15/2007,,2000000\n"
                             "C3,Agency Coupon,2/15/2008,11/15/2017,100,x,6.5,11/15/2007,,\n";
    const std::string path = f.write("lines.csv", file);
    const cli_result r = run_cli({"--batch", path, "--format", "jsonl", "--summary", "--iso-dates"});
    EXPECT_EQ(r.status, 3);
    std::istringstream lines(r.out);
    std::vector<nlohmann::json> objects;
    for (std::string line; std::getline(lines, line);) objects.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0]["row"], 1);
    EXPECT_EQ(objects[0]["cusip"], "A1");
    EXPECT_EQ(objects[0]["formula"], 2);
    EXPECT_EQ(objects[0]["maturity"], "2001-04-02");
    EXPECT_EQ(objects[1]["formula_name"], "regular first and last coupon periods");
    EXPECT_EQ(objects[1]["security_name"], "Agency Coupon");
    EXPECT_NEAR(objects[1]["market_value"].get<double>(), 94.63436162132211 * 20000, 1e-6);
    EXPECT_EQ(objects[2]["cusip"], "C3");
    EXPECT_TRUE(objects[2]["error"].is_object());
    // The same figures as the CSV.
    const table csv(run_cli({"--batch", path}).out);
    EXPECT_EQ(objects[1]["P"].get<double>(), csv.number(1, "P"));
    const nlohmann::json& s = objects[3]["summary"];
    EXPECT_EQ(s["calculated"], 2);
    EXPECT_EQ(s["failed"], 1);
    EXPECT_NEAR(s["market_value"].get<double>(),
                objects[0]["market_value"].get<double>() + objects[1]["market_value"].get<double>(), 1e-6);
    EXPECT_EQ(s["yield_basis"], "bond-equivalent");
    EXPECT_FALSE(s.contains("Y"));
    // Apart, the same object alone; the results hold only rows.
    const std::string apart = f.write("summary.json", "");
    const cli_result rows = run_cli({"--batch", path, "--format", "jsonl", "--iso-dates",
                                     "--summary-output", apart});
    std::ostringstream written;
    written << std::ifstream(apart).rdbuf();
    EXPECT_EQ(nlohmann::json::parse(written.str())["summary"], s);
    EXPECT_EQ(std::count(rows.out.begin(), rows.out.end(), '\n'), 3);
}

TEST(Portfolio, TheExampleFileCalculatesWithItsSummary) {
    const cli_result r = run_cli({"--batch", (examples / "portfolio.csv").string(), "--summary"});
    ASSERT_EQ(r.status, 0) << r.out;
    const table t(r.out);
    ASSERT_GE(t.rows.size(), 16u);
    EXPECT_EQ(t.rows.back()[0], "summary");
    std::map<std::string, int> securities;
    for (std::size_t i = 0; i + 1 < t.rows.size(); ++i) {
        EXPECT_EQ(t.at(i, "error"), "") << i;
        ++securities[t.at(i, "security")];
    }
    EXPECT_GE(securities.size(), 10u);   // bills, notes, bonds, municipals, zeros, a step
}

}  // namespace
