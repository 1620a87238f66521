// Every figure of the pipeline in calvorin-cli --json for the kinds of security that run
// all of it: a Treasury coupon, an FHLB coupon with an odd long first period, a municipal
// coupon re-based to the regular schedule, a corporate zero and an agency stepped coupon.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "cli/cli_runner.h"

TEST(PipelineJson, EveryFigureOfTheFullPipeline) {
    struct row {
        const char* label;
        std::vector<std::string> args;
        int formula;
    };
    const std::vector<std::string> dates = {"--deal", "2/26/2001", "--settlement", "3/1/2001"};
    auto with = [&](std::vector<std::string> a) {
        a.insert(a.begin() + 1, dates.begin(), dates.end());
        return a;
    };
    const std::vector<row> rows = {
        {"Treasury coupon",
         with({"Treasury Coupon", "--issue", "12/15/2000", "--next-coupon", "6/15/2001",
               "--final-coupon", "12/15/2020", "--maturity", "12/15/2020", "--rate", "6.25",
               "--redemption", "100", "--yield", "6.5"}),
         7},
        {"FHLB coupon, odd long first period",
         with({"FHLB Coupon", "--issue", "10/1/2000", "--next-coupon", "6/15/2001",
               "--final-coupon", "12/15/2010", "--maturity", "12/15/2010", "--rate", "7",
               "--redemption", "100", "--price", "101.5"}),
         9},
        {"municipal coupon re-based",
         with({"Municipal Coupon", "--issue", "2/1/2001", "--next-coupon", "6/15/2001",
               "--final-coupon", "12/15/2015", "--maturity", "12/15/2015", "--rate", "5",
               "--redemption", "100", "--yield", "4.75"}),
         7},
        {"corporate zero",
         with({"Corporate Zero", "--maturity", "12/15/2025", "--redemption", "100",
               "--yield", "7"}),
         23},
        {"agency stepped coupon, three steps",
         with({"Agency Stepped", "--maturity", "12/15/2012", "--rate", "5", "--redemption",
               "100", "--yield", "6", "--step", "5.5@12/15/2003", "--step", "6@12/15/2006",
               "--step", "7@12/15/2009"}),
         25},
    };
    for (const row& r : rows) {
        std::vector<std::string> args = r.args;
        args.push_back("--json");
        const cli_result result = run_cli(args);
        ASSERT_EQ(result.status, 0) << r.label << ": " << result.err;
        const nlohmann::json j = nlohmann::json::parse(result.out);
        EXPECT_EQ(j["formula"], r.formula) << r.label;
        for (const char* key : {"P", "dollar_price", "Y", "accrued_interest", "current_yield",
                                "annual_effective_yield", "semi_equiv_yield",
                                "quarterly_equiv_yield", "monthly_equiv_yield",
                                "continuous_equiv_yield", "macaulay_duration",
                                "modified_duration"}) {
            ASSERT_TRUE(j[key].is_number()) << r.label << " " << key;
            // A zero coupon accrues nothing and has no current yield.
            const bool coupon_figure = std::string(key) == "accrued_interest" ||
                                       std::string(key) == "current_yield";
            if (!coupon_figure || r.formula != 23) {
                EXPECT_NE(j[key].get<double>(), 0.0) << r.label << " " << key;
            }
        }
        for (const char* key : {"pvbp", "yv8", "yv32"})
            EXPECT_GT(j[key].get<double>(), 0.0) << r.label << " " << key;
        // The semi-annual equivalent of a semi-annual yield is the yield itself.
        EXPECT_NEAR(j["semi_equiv_yield"].get<double>(), j["Y"].get<double>(), 1e-12) << r.label;
        EXPECT_GT(j["macaulay_duration"].get<double>(), j["modified_duration"].get<double>());
        if (r.formula == 7) {
            EXPECT_GT(j["convexity_value"].get<double>(), 0.0) << r.label;
            EXPECT_EQ(j["duration_vector"].size(), 4u) << r.label;
        }
    }
}

// The re-based municipal coupon reports the accrued interest from its dated date, a true
// zero on the dated date itself, while its price keeps the re-based one.
TEST(PipelineJson, MunicipalAccruedFromTheDatedDate) {
    struct row {
        const char* dated;
        const char* settlement;
        const char* maturity;
        double rate;
        int A_municipal;   // dated date to settlement under 30/360
        double accrued;
    };
    const row rows[] = {
        {"2/1/2001", "3/1/2001", "12/15/2015", 5, 30, 2.5 * 30 / 180},
        {"3/1/2001", "3/1/2001", "12/15/2005", 8, 0, 0.0},
        {"3/1/2001", "3/2/2001", "12/15/2005", 8, 1, 4.0 * 1 / 180},
    };
    for (const row& r : rows) {
        const std::string where = std::string("dated ") + r.dated + ", settled " + r.settlement;
        const cli_result result =
            run_cli({"Municipal Coupon", "--deal", r.settlement, "--issue", r.dated,
                     "--settlement", r.settlement, "--next-coupon", "6/15/2001",
                     "--final-coupon", r.maturity, "--maturity", r.maturity, "--rate",
                     std::to_string(r.rate), "--redemption", "100", "--yield", "7", "--json"});
        ASSERT_EQ(result.status, 0) << where << ": " << result.err;
        const nlohmann::json j = nlohmann::json::parse(result.out);
        EXPECT_EQ(j["municipal_issue"], r.dated) << where;
        EXPECT_EQ(j["issue"], "12/15/2000") << where;
        EXPECT_EQ(j["A_municipal"], r.A_municipal) << where;
        EXPECT_NEAR(j["accrued_interest"].get<double>(), r.accrued, 1e-12) << where;
        // The price discounts the regular schedule: its full price takes the accrued
        // interest from the re-based 12/15/2000.
        double total = 0.0;
        for (const auto& flow : j["cash_flows"]) total += flow["present_value"].get<double>();
        EXPECT_NEAR(total, j["dollar_price"].get<double>() + j["A"].get<double>() / 180 * r.rate / 2,
                    1e-9)
            << where;
    }
}
