// The texts a form field is given for values that arrive as numbers or ISO dates.
#include "python/field_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <iterator>

#include "input/date_entry.h"

namespace {

// Plain decimal text of the digits d1 d2 ... dn times 10^(exponent - n + 1), appended to `out`.
void append_plain_decimal(std::string& out, bool negative, std::string_view digits, int exponent) {
    if (negative) out += '-';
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
}

// The shortest round-trip digits of a finite value other than 0, and its decimal exponent.
struct shortest_digits {
    bool negative = false;
    char digits[24];
    int count = 0;
    int exponent = 0;
};

// The digits of a value that is n / 10^k for a whole n below 2^52, with k the fewest decimals
// that give the value back and n the only such whole number at k: then those are the
// shortest round-trip digits. False for any other value (to_chars finds its digits).
bool few_decimals(double value, shortest_digits& d) {
    static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    for (std::size_t k = 0; k < std::size(powers); ++k) {
        const double scaled = value * powers[k];
        if (!(std::fabs(scaled) < 0x1p52)) return false;
        const double nearest = std::nearbyint(scaled);
        double found = 0;
        int count = 0;
        for (const double n : {nearest - 1, nearest, nearest + 1})
            if (n / powers[k] == value) {
                found = n;
                ++count;
            }
        if (count > 1) return false;
        if (count == 0) continue;
        d.negative = found < 0;
        char text[24];
        const char* end = std::to_chars(text, text + sizeof text,
                                        static_cast<std::int64_t>(std::fabs(found))).ptr;
        d.count = static_cast<int>(end - text);
        d.exponent = d.count - 1 - static_cast<int>(k);
        while (d.count > 1 && text[d.count - 1] == '0') --d.count;
        std::copy(text, text + d.count, d.digits);
        return true;
    }
    return false;
}

shortest_digits shortest_of(double value) {
    shortest_digits d;
    if (few_decimals(value, d)) return d;
    // In scientific form: [-]d[.ddd]e±XX.
    char buffer[40];
    const char* const end = std::to_chars(buffer, buffer + sizeof buffer, value,
                                          std::chars_format::scientific).ptr;
    const char* p = buffer;
    d.negative = *p == '-';
    if (d.negative) ++p;
    for (; *p != 'e'; ++p)
        if (*p != '.') d.digits[d.count++] = *p;
    ++p;
    const bool below = *p == '-';
    int exponent = 0;
    std::from_chars(p + 1, end, exponent);
    d.exponent = below ? -exponent : exponent;
    return d;
}

// The length of plain_decimal's text.
std::size_t plain_length(const shortest_digits& d, int exponent) {
    const std::size_t sign = d.negative ? 1 : 0;
    if (exponent < 0) return sign + 1 + static_cast<std::size_t>(-exponent) + d.count;
    if (exponent >= d.count - 1) return sign + static_cast<std::size_t>(exponent) + 1;
    return sign + static_cast<std::size_t>(d.count) + 1;
}

}  // namespace

bool append_short_number_text(std::string& out, double value, int shift, std::size_t limit) {
    if (!std::isfinite(value) || value == 0) return false;
    const shortest_digits d = shortest_of(value);
    const int exponent = d.exponent + shift;
    if (plain_length(d, exponent) > limit) return false;
    append_plain_decimal(out, d.negative, std::string_view(d.digits, d.count), exponent);
    return true;
}

std::string number_text(double value, int shift, std::size_t limit) {
    if (std::isnan(value)) return {};
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == 0) return "0";
    const shortest_digits d = shortest_of(value);
    std::string out;
    append_plain_decimal(out, d.negative, std::string_view(d.digits, d.count), d.exponent + shift);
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
