// The price/yield chart's points: the engine's prices around the yield, through the
// calculated point, above the duration tangent.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "batch/request.h"
#include "reports/price_yield_chart.h"

namespace {

std::unique_ptr<calc_state> calculated(const calc_request& request) {
    auto s = std::make_unique<calc_state>();
    const calc_outcome outcome = run_request(request, *s);
    EXPECT_EQ(outcome.kind, outcome_kind::ok) << outcome.message;
    return s;
}

calc_request thirty_year_bond() {
    calc_request r;
    r.security = "Treasury Coupon";
    r.fields = {{"deal", "1/1/2001"}, {"issue", "12/15/2000"}, {"settlement", "3/1/2001"},
                {"next-coupon", "6/15/2001"}, {"final-coupon", "12/15/2030"},
                {"maturity", "12/15/2030"}, {"rate", "6"}, {"redemption", "100"},
                {"yield", "6.5"}};
    return r;
}

calc_request bill() {
    calc_request r;
    r.security = "Treasury Bill";
    r.fields = {{"deal", "1/1/2001"}, {"settlement", "1/1/2001"}, {"maturity", "7/2/2001"},
                {"redemption", "100"}, {"discount-rate", "5"}};
    return r;
}

}  // namespace

TEST(PriceYieldChart, CurvePassesThroughTheCalculatedPointAboveItsTangent) {
    for (const calc_request& request : {thirty_year_bond(), bill()}) {
        auto s = calculated(request);
        const price_yield_chart chart = chart_data(*s);
        ASSERT_EQ(chart.curve.size(), 121u) << request.security;
        EXPECT_NEAR(chart.curve.front().yield, s->Y - 0.03, 1e-12);
        EXPECT_NEAR(chart.curve.back().yield, s->Y + 0.03, 1e-12);
        // The middle point is the security itself.
        EXPECT_NEAR(chart.curve[60].yield, s->Y, 1e-12);
        EXPECT_NEAR(chart.curve[60].price, s->dollar_price, 1e-7) << request.security;
        EXPECT_GT(chart.modified_duration, 0.0);
        for (std::size_t i = 1; i < chart.curve.size(); ++i) {
            EXPECT_LT(chart.curve[i].price, chart.curve[i - 1].price) << request.security;
            // Convexity: the price curve never falls below the tangent.
            EXPECT_GE(chart.curve[i].price, chart.tangent(chart.curve[i].yield) - 1e-7)
                << request.security << " at " << chart.curve[i].yield;
        }
    }
}

// Points match an independent pricing: a 30-year bond on a coupon date is a plain annuity.
TEST(PriceYieldChart, BondPricesAreThoseOfTheCouponAnnuity) {
    calc_request request = thirty_year_bond();
    request.fields["settlement"] = "12/15/2000";
    auto s = calculated(request);
    const price_yield_chart chart = chart_data(*s);
    for (const chart_point& p : {chart.curve.front(), chart.curve[30], chart.curve.back()}) {
        const double i = p.yield / 2;
        const double annuity = (1 - std::pow(1 + i, -60)) / i;
        EXPECT_NEAR(p.price, 3.0 * annuity + 100 * std::pow(1 + i, -60), 1e-8) << p.yield;
    }
}

// A bill's points are priced by its discount rate: P = RV / (1 + y t).
TEST(PriceYieldChart, BillPricesFollowTheMoneyMarketYield) {
    auto s = calculated(bill());
    const price_yield_chart chart = chart_data(*s);
    const double t = 182.0 / 360.0;
    for (const chart_point& p : chart.curve) EXPECT_NEAR(p.price, 100.0 / (1 + p.yield * t), 1e-9);
}

// The chart speaks as the security's reports do: a bill's yield is its money-market yield and
// neither a bill nor a certificate of deposit has a duration of its own; a bond has both its
// plain yield and its modified duration.
TEST(PriceYieldChart, TermsAndDurationAreTheSecuritys) {
    calc_request cd;
    cd.security = "Certificate of Deposit";
    cd.fields = {{"deal", "1/1/2001"}, {"issue", "1/1/2001"}, {"settlement", "1/31/2001"},
                 {"maturity", "6/30/2001"}, {"rate", "6"}, {"yield", "5.5"}};
    struct row {
        calc_request request;
        const char* yield_term;
        const char* price_term;
        bool own_duration;
    } const rows[] = {{bill(), "Money market yield", "Price", false},
                      {cd, "Yield", "Clean price", false},
                      {thirty_year_bond(), "Yield", "Clean price", true}};
    for (const row& r : rows) {
        auto s = calculated(r.request);
        const price_yield_chart chart = chart_data(*s);
        EXPECT_STREQ(chart.yield_term, r.yield_term) << r.request.security;
        EXPECT_STREQ(chart.price_term, r.price_term) << r.request.security;
        EXPECT_EQ(chart.own_duration, r.own_duration) << r.request.security;
        if (r.own_duration) {
            EXPECT_DOUBLE_EQ(chart.modified_duration, s->modified_duration);
        }
        // Whatever it is called, the line is the tangent: its slope is the curve's at Y.
        const double h = 1e-6;
        const double slope = (price_at_yield(*s, s->Y + h) - price_at_yield(*s, s->Y - h)) / (2 * h);
        EXPECT_NEAR(-chart.modified_duration * chart.full_price, slope, 1e-4 * std::fabs(slope))
            << r.request.security;
    }
}
