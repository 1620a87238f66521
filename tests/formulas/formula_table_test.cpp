// The formula table is complete and its columns agree with one another in every row.
#include <gtest/gtest.h>

#include <string>

#include "formulas/formula_row.h"
#include "formulas/treasury_auction.h"

namespace {

bool has(std::uint32_t mask, std::uint32_t bit) { return (mask & bit) != 0; }

// A pricing that can price and find a yield: a closed form or a root function, a yield
// partner exactly where the partner's number is given, and a way to find durations.
void expect_complete(const pricing& p, const std::string& where) {
    EXPECT_TRUE(p.price != nullptr || p.root != nullptr) << where;
    EXPECT_EQ(p.yield != nullptr, p.yield_formula != 0) << where;
    EXPECT_TRUE(p.yield != nullptr || p.root != nullptr) << where << ": no way to the yield";
    EXPECT_NE(p.discount_factor, nullptr) << where;
}

}  // namespace

TEST(FormulaTable, EveryRowIsComplete) {
    int previous = 0;
    for (const formula_row& row : formula_table_rows()) {
        const std::string where = "formula " + std::to_string(row.number);
        EXPECT_GT(row.number, previous) << where << ": rows in number order";
        previous = row.number;
        EXPECT_EQ(find_formula(row.number), &row) << where;
        EXPECT_NE(row.situation, nullptr) << where;
        EXPECT_NE(row.flows, nullptr) << where;
        expect_complete(row.street, where + " street");
        // The discount security's yields are the ones of its discount rate.
        EXPECT_EQ(row.yields == yield_family::discount, has(row.reads, reads_DR)) << where;
        // Money-market yields exactly where the formula discounts at simple interest over
        // days of the year.
        EXPECT_EQ(row.kind == discounting::money_market, row.yields != yield_family::compounding)
            << where;
        EXPECT_EQ(has(row.figures, figure_duration), row.street.durations != duration_method::none)
            << where;
        // Convexity is shown only where it is found in closed form.
        EXPECT_EQ(has(row.figures, figure_convexity),
                  row.street.durations == duration_method::closed_form)
            << where;
        if (row.treasury_auction != nullptr) {
            expect_complete(*row.treasury_auction, where + " auction");
            EXPECT_EQ(row.last, period_shape::regular) << where;
            EXPECT_NE(row.first, period_shape::none) << where;
            EXPECT_EQ(row.treasury_auction->durations, duration_method::auction) << where;
        }
        const bool rebased = row.number == 6 || row.number == 7;
        EXPECT_EQ(row.rebased_description[0] != nullptr, rebased) << where;
        if (row.rebased_shows_shape) {
            EXPECT_TRUE(rebased) << where;
        }
    }
}

// The auction's refusal names the formulas it covers as "formulas 7, 8 and 9".
TEST(FormulaTable, TheAuctionCoversFormulasSevenEightAndNine) {
    std::string covered;
    for (const formula_row& row : formula_table_rows())
        if (treasury_auction_covers(row.number)) covered += std::to_string(row.number) + " ";
    EXPECT_EQ(covered, "7 8 9 ");
    EXPECT_EQ(treasury_auction_formulas(), "formulas 7, 8 and 9");
    EXPECT_FALSE(treasury_auction_covers(0));
    EXPECT_FALSE(treasury_auction_covers(99));
}

// The pricing follows the convention only where the row has the auction's.
TEST(FormulaTable, CurrentPricingFollowsTheConvention) {
    calc_state s;
    EXPECT_EQ(current_pricing(s), nullptr) << "no formula";
    for (const formula_row& row : formula_table_rows()) {
        s.formula = row.number;
        s.convention = convention_street;
        EXPECT_EQ(current_pricing(s), &row.street) << row.number;
        s.convention = convention_treasury_auction;
        EXPECT_EQ(current_pricing(s),
                  row.treasury_auction != nullptr ? row.treasury_auction : &row.street)
            << row.number;
    }
}
