// The points of the price/yield chart: clean prices from the engine's own price step over
// a range of yields around the security's yield, and the tangent of its modified duration.
#pragma once
#include <vector>

#include "calvorin.h"

struct chart_point {
    double yield = 0.0;   // fraction
    double price = 0.0;   // clean, per 100 of par
};

struct price_yield_chart {
    std::vector<chart_point> curve;   // ascending yields
    chart_point current;              // (Y, price before conventions)
    double modified_duration = 0.0;   // of the tangent line
    // Whether that is the security's own modified duration; otherwise the tangent is only
    // the slope of the price curve at Y (discount and interest-at-maturity securities have
    // no duration of their own).
    bool own_duration = false;
    // What the security calls the two axes: its yield ("Yield", or "Money market yield" for
    // a discount security, priced from its discount rate) and its price ("Clean price", or
    // "Price" where there is no accrued interest to leave out).
    const char* yield_term = "Yield";
    const char* price_term = "Clean price";
    double full_price = 0.0;          // price before conventions plus accrued interest
    // The tangent's clean price at `yield`: the price falls by the modified duration times
    // the full price per unit of yield.
    double tangent(double yield) const;
};

// Prices at `points` yields spaced evenly from Y - 3 % to Y + 3 %, the lower end kept where
// the formulas still discount. A security without a modified duration of its own (discount
// and interest-at-maturity securities) gets the one of its price curve at Y.
price_yield_chart chart_data(const calc_state& s, int points = 121);

// The clean price of the calculated security at another yield, by the engine's price step.
double price_at_yield(const calc_state& s, double yield);
