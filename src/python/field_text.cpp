// The texts a form field is given for values that arrive as numbers or ISO dates.
#include "python/field_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "input/date_entry.h"

namespace {

// Plain decimal text of the digits d1 d2 ... dn times 10^(exponent - n + 1).
std::string plain_decimal(bool negative, std::string_view digits, int exponent) {
    std::string out = negative ? "-" : "";
    const int n = static_cast<int>(digits.size());
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else if (exponent >= n - 1) {
        out += digits;
        out.append(static_cast<std::size_t>(exponent - (n - 1)), '0');
    } else {
        out += digits.substr(0, exponent + 1);
        out += '.';
        out += digits.substr(exponent + 1);
    }
    return out;
}

}  // namespace

std::string number_text(double value, int shift, std::size_t limit) {
    if (std::isnan(value)) return {};
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == 0) return "0";
    // Shortest round-trip digits in scientific form: [-]d[.ddd]e±XX.
    char buffer[40];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value,
                                   std::chars_format::scientific).ptr;
    const std::string_view text(buffer, end - buffer);
    const bool negative = text[0] == '-';
    const std::size_t e = text.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i)
        if (text[i] != '.') digits += text[i];
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str()) + shift;
    std::string out = plain_decimal(negative, digits, exponent);
    if (out.size() <= limit) return out;

    // Too long for the field: as many decimals as fit, trailing zeros dropped.
    const double scaled = value * std::pow(10.0, shift);
    for (int decimals = static_cast<int>(limit); decimals >= 0; --decimals) {
        char rounded[400];
        const auto end = std::to_chars(rounded, rounded + sizeof rounded, scaled,
                                       std::chars_format::fixed, decimals).ptr;
        std::string fitted(rounded, end);
        if (fitted.find('.') != std::string::npos) {
            while (fitted.back() == '0') fitted.pop_back();
            if (fitted.back() == '.') fitted.pop_back();
        }
        if (fitted == "-0") fitted = "0";
        if (fitted.size() <= limit) return fitted;
        out = fitted;
    }
    return out;
}

std::string from_iso_date(std::string_view text) {
    std::string_view year, month, day;
    if (!split_iso_date(text, year, month, day)) return std::string(text);
    auto number = [](std::string_view field) {
        return std::to_string(std::atoi(std::string(field).c_str()));
    };
    return number(month) + "/" + number(day) + "/" + std::string(year);
}
