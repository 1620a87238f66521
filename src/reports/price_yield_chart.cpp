// The points of the price/yield chart: clean prices from the engine's own price step over
// a range of yields around the security's yield, and the tangent of its modified duration.
#include "reports/price_yield_chart.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "calculation/driver.h"
#include "formulas/formula_table.h"

double price_yield_chart::tangent(double yield) const {
    return current.price - modified_duration * full_price * (yield - current.yield);
}

double price_at_yield(const calc_state& s, double yield) {
    auto copy = std::make_unique<calc_state>(s);
    copy->Y = yield;
    if (formula_reads(*copy, reads_DR)) {
        // A discount security is priced from its discount rate: the one whose price has
        // this money-market yield.
        const double years = static_cast<double>(copy->DSM) / copy->B;
        copy->DR = yield / (1.0 + yield * years);
    }
    try {
        price_at_current_yield(*copy);
    } catch (const fatal_error&) {
        return std::nan("");
    }
    return copy->P;
}

price_yield_chart chart_data(const calc_state& s, int points) {
    price_yield_chart chart;
    chart.current = {s.Y, s.dollar_price};
    chart.full_price = s.dollar_price + price_accrued_interest(s);

    // The lowest yield at which the formulas still discount: above -M per year for
    // periodic compounding, above -1 over the time to maturity for simple interest.
    double floor = -1e9;
    if (s.M > 0) floor = -0.99 * s.M;
    const formula_row* row = current_formula(s);
    if (row != nullptr && row->kind == discounting::money_market) {
        const double years = static_cast<double>(s.DSM) / (s.B > 0 ? s.B : 360);
        if (years > 0.0) floor = -0.99 / years;
    }
    const double low = std::max(s.Y - 0.03, floor);
    const double high = s.Y + 0.03;
    for (int i = 0; i < points; ++i) {
        const double yield = points > 1 ? low + (high - low) * i / (points - 1) : s.Y;
        const double price = price_at_yield(s, yield);
        if (std::isfinite(price)) chart.curve.push_back({yield, price});
    }

    if (formula_yields(s) == yield_family::discount) {
        chart.yield_term = "Money market yield";
        chart.price_term = "Price";
    }
    chart.modified_duration = s.modified_duration;
    // As the price volatility report shows one: not for money-market securities.
    chart.own_duration = formula_shows(s, figure_duration);
    if (chart.modified_duration == 0.0 && chart.full_price != 0.0) {
        const double h = 1e-5;
        const double slope = (price_at_yield(s, s.Y + h) - price_at_yield(s, s.Y - h)) / (2 * h);
        if (std::isfinite(slope)) chart.modified_duration = -slope / chart.full_price;
    }
    return chart;
}
