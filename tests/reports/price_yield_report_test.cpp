// Price, yield and accrued interest report: golden texts and the lines each condition adds.
#include <gtest/gtest.h>

#include "formulas/formula_row.h"
#include "report_test_support.h"
#include "reports/reports.h"

using namespace report_test;

namespace {

std::vector<std::string> price_yield(const calc_state& s) {
    return report_of(s, SetPriceYieldDisplay);
}

const std::vector<std::string> municipal_note = {
    " ",
    "NOTE:",
    "  Dates entered for this security incorporated",
    "  odd first and/or odd last coupon periods.",
    "  Per M.S.R.B. Rule G-33 the odd coupon",
    "  periods are ignored for purposes of",
    "  calculating price and yield.",
    "  Consequently, the later of the issue date",
    "  or the first coupon date preceeding",
    "  settlement, the next coupon date following",
    "  settlement and the final coupon date may",
    "  have been adjusted to conform to these",
    "  industry standards",
    "  Accrued interest, if any, is based upon",
    "  the actual number of days accrued.",
};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(PriceYieldReport, TreasuryBillShowsDiscountRateAndMoneyMarketYield) {
    expect_lines(price_yield(treasury_bill()), {
        " ",
        "PRICE, YIELD AND ACCRUED INTEREST",
        " ",
        " ",
        "  Dates",
        "    Deal:  3/1/1994",
        "    Settlement:  3/3/1994",
        "    Maturity Date:  6/2/1994",
        " ",
        "  Discount Rate:   3.50000000%",
        "  Redemption Value: $100.00000000",
        "  Price: $   99.115278",
        "  Equivalent Money Market Yield:   3.53125000%",
    });
}

TEST(PriceYieldReport, CertificateOfDepositShowsIssueAndNoRedemptionValue) {
    expect_lines(price_yield(certificate_of_deposit()), {
        " ",
        "PRICE, YIELD AND ACCRUED INTEREST",
        " ",
        " ",
        "  Dates",
        "    Deal:  4/4/1994",
        "    Settlement:  4/5/1994",
        "    Issue:  1/10/1994",
        "    Maturity Date:  10/10/1994",
        " ",
        "  Annual Rate of Interest:   4.00000000%",
        "  Price: $  100.125000",
        "  Yield:   4.25000000%",
        "  Accrued Interest: $     0.95000",
    });
}

TEST(PriceYieldReport, RegularBondHasNoDescriptionLines) {
    expect_lines(price_yield(regular_bond()), {
        " ",
        "PRICE, YIELD AND ACCRUED INTEREST",
        " ",
        " ",
        "  Dates",
        "    Deal:  5/2/1994",
        "    Settlement:  5/3/1994",
        "    Later of Issue Date or Last",
        "    Coupon Date Preceeding Settlement:  3/1/1994",
        "    Coupon Date Following Settlement:  9/1/1994",
        "    Final Coupon Date:  3/1/2004",
        "    Maturity Date:  3/1/2004",
        " ",
        "  Annual Rate of Interest:   8.00000000%",
        "  Redemption Value: $100.00000000",
        "  Price: $     101.500",
        "  Yield:   7.75000000%",
        "  Accrued Interest: $     1.37500",
    });
}

// The longest price/yield report: 38 lines.
TEST(PriceYieldReport, RebasedMunicipalShowsOriginalShapeAndNote) {
    const auto lines = price_yield(rebased_municipal());
    expect_lines(lines, std::vector<std::string>{
        " ",
        "PRICE, YIELD AND ACCRUED INTEREST",
        " ",
        "  Odd Coupon Period Municipal Security adjusted",
        "  to ignore odd coupon per MSRB Rule G-33",
        "  Security origninally had:",
        "  Odd Short-Length First Coupon",
        "  Odd Long-Length Last Coupon",
        " ",
        "  Dates",
        "    Deal:  5/2/1994",
        "    Settlement:  5/3/1994",
        "    Later of Issue Date or Last",
        "    Coupon Date Preceeding Settlement:  3/1/1994",
        "    Coupon Date Following Settlement:  9/1/1994",
        "    Final Coupon Date:  3/1/2004",
        "    Maturity Date:  3/1/2004",
        " ",
        "  Annual Rate of Interest:   8.00000000%",
        "  Redemption Value: $100.00000000",
        "  Price: $     101.500",
        "  Yield:   7.75000000%",
        "  Accrued Interest: $     1.37500",
    } + municipal_note);
    EXPECT_EQ(lines.size(), 38u);
}

TEST(PriceYieldReport, SteppedNoteListsConversionDatesAndOneMoreRate) {
    expect_lines(price_yield(stepped_note(1)), {
        " ",
        "PRICE, YIELD AND ACCRUED INTEREST",
        " ",
        " ",
        "  Dates",
        "    Deal:  5/2/1994",
        "    Settlement:  5/3/1994",
        "    Later of Issue Date or Last",
        "    Coupon Date Preceeding Settlement:  3/1/1994",
        "    Coupon Conversion Date 1:  3/1/1996",
        "    Maturity Date:  3/1/1998",
        " ",
        "  Annual Coupon Rate 1:   6.00000000%",
        "  Annual Coupon Rate 2:   7.50000000%",
        "  Redemption Value: $100.00000000",
        "  Price: $ 100.2500000",
        "  Yield:   7.80000000%",
        "  Accrued Interest: $     1.00000",
    });

    const auto ten = price_yield(stepped_note(10));
    ASSERT_EQ(ten.size(), 36u);
    EXPECT_EQ(ten[9], "    Coupon Conversion Date 1:  3/1/1996");
    EXPECT_EQ(ten[18], "    Coupon Conversion Date 10:  3/1/2005");
    EXPECT_EQ(ten[19], "    Maturity Date:  3/1/2007");
    EXPECT_EQ(ten[21], "  Annual Coupon Rate 1:   6.00000000%");
    EXPECT_EQ(ten[31], "  Annual Coupon Rate 11:  21.00000000%");
    EXPECT_EQ(ten[32], "  Redemption Value: $100.00000000");
}

TEST(PriceYieldReport, ZeroCouponHasNoRateAndNoAccruedInterest) {
    expect_lines(price_yield(zero_coupon()), {
        " ",
        "PRICE, YIELD AND ACCRUED INTEREST",
        " ",
        " ",
        "  Dates",
        "    Deal:  5/2/1994",
        "    Settlement:  5/3/1994",
        "    Maturity Date:  8/15/2004",
        " ",
        "  Redemption Value: $100.00000000",
        "  Price: $   45.500000",
        "  Yield:   8.00000000%",
    });
}

// The description block (lines 3 onward up to the blank before "  Dates") for each formula.
TEST(PriceYieldReport, DescriptionFollowsFormulaAndMunicipalAdjustment) {
    struct row {
        int formula;
        bool municipal;
        int first_length, last_length;
        std::vector<std::string> description;
    };
    const std::vector<row> rows = {
        {6, false, 0, 0, {"  Regular Periodic Security with One Coupon Period",
                          "  or Less Remaining Until Maturity"}},
        {6, true, 1, 0, {"  An Odd Coupon Period Municipal Security",
                         "  with One Coupon or Less Until Maturity",
                         "  adjusted to ignore odd coupon per MSRB Rule G-33"}},
        {7, false, 0, 0, {}},
        {7, true, 0, 0, {"  Odd Coupon Period Municipal Security adjusted",
                         "  to ignore odd coupon per MSRB Rule G-33",
                         "  Security origninally had:",
                         "  Regular Periodic Interest Payments"}},
        {7, true, 1, -1, {"  Odd Coupon Period Municipal Security adjusted",
                          "  to ignore odd coupon per MSRB Rule G-33",
                          "  Security origninally had:",
                          "  Odd Long-Length First Coupon",
                          "  Odd Short-Length Last Coupon"}},
        {7, true, 0, 1, {"  Odd Coupon Period Municipal Security adjusted",
                         "  to ignore odd coupon per MSRB Rule G-33",
                         "  Security origninally had:",
                         "  Odd Long-Length Last Coupon"}},
        {8, false, -1, 0, {"  Odd Short-Length First Coupon"}},
        {9, false, 1, 0, {"  Odd Long-Length First Coupon"}},
        {11, false, 0, -1, {"  Odd Short-Length Last Coupon",
                            "  with One Coupon Period or Less until Redemption"}},
        {13, false, 0, 1, {"  Odd Long-Length Last Coupon",
                           "  with One Coupon Period or Less until Redemption"}},
        {14, false, 0, -1, {"  Odd Short-Length Last Coupon"}},
        {15, false, 0, 1, {"  Odd Long-Length Last Coupon"}},
        {16, false, -1, -1, {"  Odd Short-Length First and Last Coupon"}},
        {17, false, 1, -1, {"  Odd Long-Length First and Short-Length Last Coupon"}},
        {18, false, -1, 1, {"  Odd Short-Length First and Long-Length Last Coupon"}},
        {19, false, 1, 1, {"  Odd Long-Length First and Long-Length Last Coupon"}},
        {10, false, 0, 0, {}},
    };
    for (const row& c : rows) {
        SCOPED_TRACE("formula " + std::to_string(c.formula) +
                     (c.municipal ? " municipal" : ""));
        calc_state s = regular_bond();
        s.formula = c.formula;
        s.first_coupon_length = c.first_length;
        s.last_coupon_length = c.last_length;
        if (c.municipal) s.municipal_issue = date(2, 10, 1994);
        const auto lines = price_yield(s);
        ASSERT_GE(lines.size(), 4 + c.description.size());
        const std::vector<std::string> description(lines.begin() + 3,
                                                   lines.begin() + 3 + c.description.size());
        expect_lines(description, c.description);
        EXPECT_EQ(lines[3 + c.description.size()], " ");
        EXPECT_EQ(lines[4 + c.description.size()], "  Dates");
        const size_t note_lines = c.municipal ? municipal_note.size() : 0;
        // Rate, redemption value, price, yield and accrued interest; without a formula row
        // no quantity is read, so only the price and the yield.
        const size_t rate_lines = find_formula(c.formula) != nullptr ? 5 : 2;
        EXPECT_EQ(lines.size(), 3 + c.description.size() + 10 + rate_lines + note_lines);
        if (c.municipal) {
            EXPECT_EQ(lines[lines.size() - note_lines + 1], "NOTE:");
        }
    }
}

// The next coupon is printed only when settlement < next coupon <= maturity.
TEST(PriceYieldReport, FollowingCouponShownOnlyWithinSettlementAndMaturity) {
    struct row {
        date_st next_coupon;
        const char* line;
    };
    const row rows[] = {
        {date(9, 1, 1994), "    Coupon Date Following Settlement:  9/1/1994"},
        {date(3, 1, 2004), "    Coupon Date Following Settlement:  3/1/2004"},
        {date(5, 3, 1994), "    Coupon Date Following Settlement:  None"},
        {date(9, 1, 2004), "    Coupon Date Following Settlement:  None"},
        {date_st{}, "    Coupon Date Following Settlement:  None"},
    };
    for (const row& c : rows) {
        calc_state s = regular_bond();
        s.next_coupon = c.next_coupon;
        EXPECT_EQ(price_yield(s)[9], c.line);
    }
}

TEST(PriceYieldReport, PriceLineFollowsDecimalPlaces) {
    struct row {
        int accuracy;
        const char* line;
    };
    const row rows[] = {
        {3, "  Price: $     101.500"},
        {6, "  Price: $  101.500000"},
        {7, "  Price: $ 101.5000000"},
    };
    for (const row& c : rows) {
        calc_state s = regular_bond();
        s.price_accuracy = c.accuracy;
        EXPECT_EQ(price_yield(s)[15], c.line) << "accuracy " << c.accuracy;
    }
    calc_state none = regular_bond();
    none.price_accuracy = 0;
    const auto lines = price_yield(none);
    EXPECT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[15], "  Yield:   7.75000000%");
}

TEST(PriceYieldReport, AppendsAfterWhatTheBufferHolds) {
    report_buffer r;
    SetPriceYieldDisplay(treasury_bill(), r);
    const int first = r.line_count;
    SetPriceYieldDisplay(regular_bond(), r);
    EXPECT_EQ(first, 13);
    EXPECT_EQ(r.line_count, 13 + 18);
    EXPECT_STREQ(r.display[first + 1], "PRICE, YIELD AND ACCRUED INTEREST");
    EXPECT_STREQ(r.display[first + 5], "    Deal:  5/2/1994");
}
