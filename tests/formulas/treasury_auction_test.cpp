// The Treasury's auction formula: published auction results, cases worked out by hand,
// agreement with the street convention on the dated date, derivatives, cash flows and a
// round trip over maturities, every settlement day of a period and a range of yields.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "calculation/driver.h"
#include "calculation/formula_selection.h"
#include "formula_fixtures.h"
#include "formulas/cash_flows.h"
#include "formulas/periodic_price.h"
#include "formulas/treasury_auction.h"

using fixtures::add_months;
using fixtures::make_date;
using fixtures::security;

namespace {

// A Treasury note: actual days, semiannual coupons, the end-of-month rule. `dated` is the
// dated date or the last coupon date before settlement; `rate` a fraction.
security note(const char* label, date_st dated, date_st settle, date_st next, date_st maturity,
              double rate) {
    security b;
    b.label = label;
    b.name = "Treasury Coupon";
    b.basis = 2;
    b.eom = 1;
    b.M = 2;
    b.R = rate;
    b.issue = dated;
    b.settle = settle;
    b.next = next;
    b.final_coupon = b.maturity = maturity;
    return b;
}

// The whole calculation under the auction convention, from a yield or from a price.
calc_state auction_from_yield(const security& b, double yield) {
    calc_state s = fixtures::inputs(b);
    s.convention = convention_treasury_auction;
    s.Y = yield;
    compute_control(s);
    return s;
}

calc_state auction_from_price(const security& b, double price) {
    calc_state s = fixtures::inputs(b);
    s.convention = convention_treasury_auction;
    s.P = price;
    compute_control(s);
    return s;
}

// The formula as Appendix B prints it for a regular first period, with the standard
// library's pow: C the coupon rate per 100, i the yield, r the days from settlement to the
// next coupon, s the days of that period, n the full periods after the next coupon.
double appendix_b(double C, double i, int r, int s, int n) {
    const double v = 1.0 / (1.0 + i / 2.0);
    const double vn = std::pow(v, n);
    const double a = (1.0 - vn) / (i / 2.0);
    return (C / 2.0 * (1.0 + a) + 100.0 * vn) / (1.0 + (static_cast<double>(r) / s) * i / 2.0) -
           (C / 2.0) * (static_cast<double>(s - r) / s);
}

// The calendar day after `d`.
date_st next_day(date_st d) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int length = d.month == 2 && leap_year(d.year) ? 29 : lengths[d.month - 1];
    if (d.day < length) return make_date(d.month, d.day + 1, d.year);
    return d.month == 12 ? make_date(1, 1, d.year + 1) : make_date(d.month + 1, 1, d.year);
}

// The street convention's root function for the formulas the auction formula covers.
double street_price(calc_state s, double yield) {
    switch (s.formula) {
    case 7: formula_7(s, yield); break;
    case 8: formula_8(s, yield); break;
    default: formula_9(s, yield); break;
    }
    return s.P;
}

}  // namespace

// US Treasury auction results: coupon, high yield, price per 100 to six decimals, the street
// convention's price of the same note beside it. Both conventions give these figures.
TEST(TreasuryAuction, PublishedAuctionResults) {
    struct row {
        security b;
        double high_yield;
        double auction_price;   // published
        double street;          // the street convention, published beside it
        double accrued;         // per 100: the coupon's share of actual days, as a formula
    };
    const row rows[] = {
        {note("3 1/2 % note of 5/15/2020, reopened 7/15/2010", make_date(5, 15, 2010),
              make_date(7, 15, 2010), make_date(11, 15, 2010), make_date(5, 15, 2020), 0.035),
         0.03119, 103.199671, 103.202419, 1.75 * 61.0 / 184.0},
        {note("2 % note of 4/30/2024, dated on a Sunday, issued 5/1/2017",
              make_date(4, 30, 2017), make_date(5, 1, 2017), make_date(10, 31, 2017),
              make_date(4, 30, 2024), 0.02),
         0.02084, 99.455647, 99.455676, 1.0 * 1.0 / 184.0},
        {note("2 1/4 % note of 2/15/2027, reopened 4/17/2017", make_date(2, 15, 2017),
              make_date(4, 17, 2017), make_date(8, 15, 2017), make_date(2, 15, 2027), 0.0225),
         0.02332, 99.280319, 99.281813, 1.125 * 61.0 / 181.0},
    };
    for (const row& r : rows) {
        const std::string where = fixtures::describe(r.b);
        const calc_state priced = auction_from_yield(r.b, r.high_yield);
        EXPECT_EQ(priced.formula, 7) << where;
        EXPECT_DOUBLE_EQ(priced.P, r.auction_price) << where << ": " << priced.dollar_price;
        EXPECT_NEAR(priced.accrued_interest, r.accrued, 1e-12) << where;
        EXPECT_DOUBLE_EQ(fixtures::price_from_yield(r.b, r.high_yield).P, r.street) << where;

        // The yield back from the published (rounded) price is the high yield.
        const calc_state solved = auction_from_price(r.b, r.auction_price);
        EXPECT_NEAR(solved.Y, r.high_yield, 1e-9) << where;
        EXPECT_DOUBLE_EQ(solved.P, r.auction_price) << where;
    }
}

// Cases of our own, each worked out by hand from the formula (whole periods compounded, the
// period in which settlement falls at simple interest):
//   V = first v^j0 + cpn (v^(j0+1) + ... + v^(j0+n)) + 100 v^(j0+n),
//   P = V / (1 + f y/2) - accrued.
TEST(TreasuryAuction, HandWorkedCases) {
    struct row {
        security b;
        double yield;
        int formula;
        double expected;   // the hand calculation's price before conventions
    };
    // An odd short first period: dated 12/1/2020, first coupon 5/15/2021 (165 of the 181
    // days of 11/15/2020 to 5/15/2021), 19 coupons after it; cpn 0.4375.
    const date_st short_dated = make_date(12, 1, 2020), short_first = make_date(5, 15, 2021);
    const date_st short_maturity = make_date(11, 15, 2030);
    // An odd long first period: dated 10/1/2020, first coupon 5/15/2021, quasi-coupon dates
    // 11/15/2020 (45 of 184 days) and 5/15/2021 (a whole period of 181), SF = 45/184 + 1;
    // 13 coupons after it; cpn 0.625.
    const date_st long_dated = make_date(10, 1, 2020), long_first = make_date(5, 15, 2021);
    const date_st long_maturity = make_date(11, 15, 2027);
    // A month-end note: dated 4/30/2020, coupons 10/31 and 4/30, maturity 10/31/2026, 12
    // full periods after the first coupon. The auction formula counts them from the coupon
    // schedule, as the street convention does.
    const date_st month_end = make_date(4, 30, 2020), first_month_end = make_date(10, 31, 2020);
    const date_st month_end_maturity = make_date(10, 31, 2026);
    const row rows[] = {
        // new issue: (0.4375 (165/181) + 0.4375 a(19) + 100 v^19) / (1 + (165/181) 0.0045)
        {note("short first, on its dated date", short_dated, short_dated, short_first,
              short_maturity, 0.00875),
         0.009, 8, 99.7624385061},
        // reopened 2/1/2021: f = 103/181, accrued 0.4375 (62/181)
        {note("short first, reopened", short_dated, make_date(2, 1, 2021), short_first,
              short_maturity, 0.00875),
         0.009, 8, 99.7659613047},
        // 10/15/2020, in the first quasi period: j0 = 1, f = 31/184, accrued 0.625 (14/184)
        {note("long first, first quasi period", long_dated, make_date(10, 15, 2020), long_first,
              long_maturity, 0.0125),
         0.013, 9, 99.6616063798},
        // 1/15/2021, in the second: j0 = 0, f = 120/181, accrued 0.625 (45/184 + 61/181)
        {note("long first, second quasi period", long_dated, make_date(1, 15, 2021), long_first,
              long_maturity, 0.0125),
         0.013, 9, 99.6725890723},
        // (0.25 (1 + a(12)) + 100 v^12) / 1.00275
        {note("month end, on its dated date", month_end, month_end, first_month_end,
              month_end_maturity, 0.005),
         0.0055, 7, 99.6811711640},
        // issued the next day: f = 183/184, accrued 0.25/184
        {note("month end, issued a day late", month_end, make_date(5, 1, 2020), first_month_end,
              month_end_maturity, 0.005),
         0.0055, 7, 99.6812982049},
    };
    for (const row& r : rows) {
        const std::string where = fixtures::describe(r.b);
        const calc_state priced = auction_from_yield(r.b, r.yield);
        ASSERT_EQ(priced.formula, r.formula) << where;
        EXPECT_NEAR(priced.dollar_price, r.expected, 1e-10) << where;
        EXPECT_NEAR(auction_from_price(r.b, priced.dollar_price).Y, r.yield, 1e-10) << where;
    }
}

// Settled on a coupon (or dated) date of a regular period, f = 1 and the simple discount
// over the whole period is the compound one: the two conventions give the same price.
TEST(TreasuryAuction, SameAsTheStreetConventionOnTheDatedDate) {
    const double yields[] = {0.0001, 0.01, 0.045, 0.2};
    for (int years = 1; years <= 30; ++years) {
        // Mid-month and month-end schedules; the last two mature on the first coupon's day
        // (10/31, 12/31) rather than the dated date's (4/30, 6/30).
        struct schedule { date_st dated, next; bool matures_on_next; };
        const schedule schedules[] = {
            {make_date(2, 15, 2017), make_date(8, 15, 2017), false},
            {make_date(11, 15, 2019), make_date(5, 15, 2020), false},
            {make_date(4, 30, 2017), make_date(10, 31, 2017), false},
            {make_date(6, 30, 2021), make_date(12, 31, 2021), false},
            {make_date(4, 30, 2020), make_date(10, 31, 2020), true},
            {make_date(6, 30, 2021), make_date(12, 31, 2021), true},
        };
        for (const auto& [dated, next, matures_on_next] : schedules) {
            const date_st maturity = matures_on_next ? add_months(next, 12 * years)
                                                     : add_months(dated, 12 * years);
            const security b = note("on the dated date", dated, dated, next, maturity, 0.03);
            for (const double y : yields) {
                const std::string where = fixtures::describe(b) + " yield " + std::to_string(y);
                const calc_state street = fixtures::price_from_yield(b, y);
                const calc_state auction = auction_from_yield(b, y);
                ASSERT_EQ(auction.formula, 7) << where;
                EXPECT_NEAR(auction.dollar_price, street.dollar_price, 1e-12 * street.dollar_price)
                    << where;
                EXPECT_EQ(auction.P, street.P) << where;
                EXPECT_NEAR(auction.modified_duration, street.modified_duration, 1e-9) << where;
                EXPECT_NEAR(auction.convexity_value, street.convexity_value,
                            1e-9 * street.convexity_value)
                    << where;
            }
        }
    }
}

// The durations and convexity are those of the auction price: against central differences
// of the price function, and the price value of a basis point is its own re-pricing.
TEST(TreasuryAuction, MeasuresFollowThePriceFunction) {
    const security cases[] = {
        note("regular, reopened", make_date(5, 15, 2010), make_date(7, 15, 2010),
             make_date(11, 15, 2010), make_date(5, 15, 2020), 0.035),
        note("short first", make_date(12, 1, 2020), make_date(2, 1, 2021),
             make_date(5, 15, 2021), make_date(11, 15, 2030), 0.00875),
        note("long first, first quasi period", make_date(10, 1, 2020), make_date(10, 15, 2020),
             make_date(5, 15, 2021), make_date(11, 15, 2027), 0.0125),
        note("long first, second quasi period", make_date(10, 1, 2020), make_date(1, 15, 2021),
             make_date(5, 15, 2021), make_date(11, 15, 2047), 0.06),
    };
    for (const security& b : cases) {
        for (const double y : {0.001, 0.04, 0.15}) {
            const std::string where = fixtures::describe(b) + " yield " + std::to_string(y);
            const calc_state s = auction_from_yield(b, y);
            auto full = [&](double yield) {
                calc_state t = s;
                treasury_auction_price(t, yield);
                return t.P + t.accrued_interest;
            };
            const double p0 = full(y);
            const double h1 = 1e-6, h2 = 1e-4;
            const double first = (full(y + h1) - full(y - h1)) / (2.0 * h1);
            const double second = (full(y + h2) - 2.0 * p0 + full(y - h2)) / (h2 * h2);
            EXPECT_NEAR(s.modified_duration, -first / p0, 1e-7 * s.modified_duration) << where;
            // The measures are taken at the yield solved back from the price, within 1e-12 of y.
            EXPECT_NEAR(s.macaulay_duration, (1.0 + s.Y / 2.0) * s.modified_duration, 1e-12)
                << where;
            EXPECT_NEAR(s.convexity_value, second / p0, 1e-5 * s.convexity_value) << where;
            EXPECT_NEAR(s.pvbp, s.dollar_price + s.accrued_interest - full(s.Y + 0.0001), 1e-12)
                << where;
            EXPECT_GT(s.yv8, 0.0) << where;
        }
    }
}

// The cash flows are discounted as the auction formula discounts them: whole periods
// compounded, the current period simple; their present values add up to the full price.
TEST(TreasuryAuction, CashFlowsAddUpToTheFullPrice) {
    const security cases[] = {
        note("regular", make_date(2, 15, 2017), make_date(4, 17, 2017), make_date(8, 15, 2017),
             make_date(2, 15, 2027), 0.0225),
        note("short first", make_date(12, 1, 2020), make_date(2, 1, 2021),
             make_date(5, 15, 2021), make_date(11, 15, 2030), 0.00875),
        note("long first", make_date(10, 1, 2020), make_date(10, 15, 2020),
             make_date(5, 15, 2021), make_date(11, 15, 2027), 0.0125),
    };
    for (const security& b : cases) {
        const std::string where = fixtures::describe(b);
        const calc_state s = auction_from_yield(b, 0.05);
        const double f = static_cast<double>(s.DSC) / s.E;
        const double g = s.Y / 2.0;   // the yield solved back from the price
        double total = 0.0;
        for (const cash_flow& flow : cash_flows(s)) {
            const double whole = std::round(flow.periods - f);
            EXPECT_NEAR(flow.discount_factor, 1.0 / (std::pow(1.0 + g, whole) * (1.0 + g * f)),
                        1e-15)
                << where;
            total += flow.present_value;
        }
        // The price is that at 5 %, the flows are discounted at the yield solved back from it.
        EXPECT_NEAR(total, s.dollar_price + s.accrued_interest, 1e-9) << where;
    }
}

// Where the auction formula does not apply, it says why; the street convention prices
// every security as before.
TEST(TreasuryAuction, RefusesWhatItDoesNotCover) {
    const date_st dated = make_date(5, 15, 2010), settle = make_date(7, 15, 2010);
    const date_st next = make_date(11, 15, 2010), maturity = make_date(5, 15, 2020);
    struct row {
        const char* label;
        security b;
        const char* refusal;   // the beginning of the reason; empty when it applies
    };
    auto with = [](security b, auto change) {
        change(b);
        return b;
    };
    const security base = note("regular", dated, settle, next, maturity, 0.035);
    const row rows[] = {
        {"regular", base, ""},
        {"an agency coupon", with(base, [](security& b) { b.name = "Agency Coupon"; }),
         "prices Treasury Coupon securities only"},
        {"30/360", with(base, [](security& b) { b.basis = 1; }), "counts actual days"},
        {"quarterly coupons", with(base, [](security& b) { b.M = 4; }),
         "prices semiannual coupons"},
        {"the final period (formula 6)",
         with(base, [&](security& b) { b.final_coupon = b.maturity = next; }),
         "prices more than one coupon"},
        {"an odd short last period (formula 14)",
         with(base, [](security& b) { b.maturity = make_date(8, 1, 2020); }),
         "prices more than one coupon"},
        {"short first (formula 8)",
         with(base, [](security& b) { b.issue = make_date(6, 1, 2010); }), ""},
        {"long first (formula 9)",
         with(base, [](security& b) { b.issue = make_date(3, 1, 2010); }), ""},
    };
    for (const row& r : rows) {
        const calc_state s = fixtures::inputs(r.b);
        const std::string refusal = treasury_auction_refusal(s);
        if (*r.refusal == '\0') {
            EXPECT_EQ(refusal, "") << r.label;
        } else {
            EXPECT_EQ(refusal.rfind(r.refusal, 0), 0u) << r.label << ": " << refusal;
        }
        if (r.b.final_coupon.julian != r.b.maturity.julian) {
            EXPECT_NE(refusal.find("not formula 14"), std::string::npos) << refusal;
        }
    }
    // Chosen for a formula it does not cover, the street formula prices as before.
    security final_period = base;
    final_period.final_coupon = final_period.maturity = next;
    EXPECT_EQ(auction_from_yield(final_period, 0.03).dollar_price,
              fixtures::price_from_yield(final_period, 0.03).dollar_price);
}

// Price from yield and back under the auction formula: maturities of 1 to 30 years,
// settlement on every day of a coupon period (of the odd first periods too), yields from
// 0.01 % to 20 %. At each point the regular note also matches Appendix B's formula as
// printed, and a price in the middle of a period lies below the street convention's (simple
// interest over part of a period discounts more than compound interest).
TEST(TreasuryAuction, RoundTripOverMaturitiesSettlementDaysAndYields) {
    const double yields[] = {0.0001, 0.025, 0.07, 0.2};
    const date_st last = make_date(11, 15, 2019), next = make_date(5, 15, 2020);
    struct shape {
        const char* label;
        date_st dated;
        int formula;
    };
    const shape shapes[] = {
        {"regular", last, 7},
        {"odd short first", make_date(12, 1, 2019), 8},
        {"odd long first", make_date(9, 1, 2019), 9},
    };
    for (const shape& sh : shapes) {
        for (int years = 1; years <= 30; ++years) {
            const date_st maturity = add_months(last, 12 * years);
            for (date_st settle = sh.dated; settle.julian < next.julian;
                 settle = next_day(settle)) {
                security b = note(sh.label, sh.dated, settle, next, maturity, 0.04);
                for (const double y : yields) {
                    const calc_state priced = auction_from_yield(b, y);
                    const std::string where = fixtures::describe(b) + " yield " + std::to_string(y);
                    ASSERT_EQ(priced.formula, sh.formula) << where;
                    const calc_state solved = auction_from_price(b, priced.dollar_price);
                    ASSERT_NEAR(solved.Y, y, 1e-10) << where << " price " << priced.dollar_price;
                    const double street = street_price(priced, y);
                    ASSERT_LE(priced.dollar_price, street + 1e-12 * street) << where;
                    if (sh.formula == 7) {
                        const double printed =
                            appendix_b(4.0, y, priced.DSC, priced.E, 2 * years - 1);
                        // As printed, 1 - v^n loses digits at small yields: 1e-11 relative.
                        ASSERT_NEAR(priced.dollar_price, printed, 1e-11 * printed) << where;
                    }
                }
            }
        }
    }
}
