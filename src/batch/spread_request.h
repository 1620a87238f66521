// A spread given instead of a yield or a price (--g-spread, --z-spread), and the spreads
// and key rates of a calculated security added to its outcome.
#pragma once
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "calvorin.h"
#include "batch/curve_source.h"
#include "batch/inputs.h"
#include "batch/messages.h"
#include "batch/request.h"
#include "core/catalogue.h"

// "" or why the spread's words are refused: both spreads, no curve, a yield, price or
// discount rate given as well, a spread that is no number, --g-spread of a discount
// security. Else `bp` is the spread and `discount` whether the security is priced from a
// discount rate.
template <typename Request>
std::string spread_refusal(const Request& request, double& bp, bool& discount) {
    if (request.spread == spread_both) return "give --g-spread or --z-spread, not both";
    const std::string option = request.spread == spread_g ? "--g-spread" : "--z-spread";
    if (request.curve == nullptr) return option + " is a spread to a curve: give --curve";
    for (const auto& [name, value] : request.fields)
        if (!value.empty() && (name == "price" || name == "yield" || name == "discount-rate"))
            return option + " gives the " + (request.spread == spread_g ? "yield" : "price") +
                   ": not --" + std::string(name) + " as well";
    std::string_view text = request.spread_text;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bp);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(bp))
        return option + ": not a number of basis points '" + shown(request.spread_text) + "'";
    const int number = find_security(std::string(request.security));
    discount = number >= 0 && securities[number].type == class_discount;
    if (discount && request.spread == spread_g)
        return "--g-spread is not an input of " + std::string(securities[number].name) +
               ": its price comes from a discount rate (give --z-spread)";
    return {};
}

// The yield --g-spread gives: the curve's par yield at maturity plus the spread.
double yield_from_g_spread(const calc_state& s, const curve_set& set, double bp);
// The price --z-spread gives: the security's own cash flows, calculated from the validated
// state `s`, discounted on the zero curve at the spread, less the accrued interest the price
// formula subtracts. A fatal error of the calculation is thrown.
double price_from_z_spread(const calc_state& s, const curve_set& set, double bp);

// The curve of a calculated security's settlement, with its spreads and key rates added to
// the outcome; "" or why the curve cannot serve it.
std::string add_curve_spreads(const curve_source& source, calc_state& s, calc_outcome& outcome);
