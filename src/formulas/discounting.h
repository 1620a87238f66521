// Discount factors over coupon periods, and the bound the root functions put on a price.
#pragma once
#include <cmath>

#include "calvorin.h"

// Price taken by every root function at a trial yield at or below -M, where 1 + y/M is no
// longer positive and no discount factor exists. The price grows without bound as the yield
// falls toward -M, so a large finite value keeps each root function decreasing: the
// bracketing sees a positive difference there and Brent's method stays inside a real root.
constexpr double unbounded_price = 1e100;

// True when 1 + y/M is positive, so that the trial yield can discount.
inline bool discountable(const calc_state& s, double yield) {
    return 1.0 + yield / s.M > 0.0;
}

// Discounts one unit over `periods` coupon periods at the trial yield.
inline double discount(const calc_state& s, double yield, double periods) {
    return 1.0 / std::pow(1.0 + yield / s.M, periods);
}

// Caps a computed price at `unbounded_price`; an overflow (infinite or undefined) caps too,
// so near -M the difference never turns into a non-number.
inline double bounded_price(double price) {
    return price < unbounded_price ? price : unbounded_price;
}
