// Curve files: the nodes of a yield curve, one a line, by tenor or by date.
#include "input/curve_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "input/holiday_file.h"
#include "input/text_file.h"

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::strchr(" \t\r", text.front())) text.remove_prefix(1);
    while (!text.empty() && std::strchr(" \t\r", text.back())) text.remove_suffix(1);
    return text;
}

// The two fields of "a,b", each trimmed; false when the line has not exactly two.
bool two_fields(std::string_view line, std::string_view& first, std::string_view& second) {
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) return false;
    first = trimmed(line.substr(0, comma));
    second = trimmed(line.substr(comma + 1));
    return second.find(',') == std::string_view::npos && !first.empty() && !second.empty();
}

bool equal_words(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == y;
           });
}

// A number written in full (no trailing text), finite.
bool percent_value(std::string_view text, double& value) {
    if (text.empty() || text.size() > 40) return false;
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    value = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() + copy.size() && errno == 0 && std::isfinite(value);
}

std::string quoted(std::string_view text) {
    std::string quote(1, '\'');
    quote.append(text.substr(0, 40));
    quote += '\'';
    return quote;
}

}  // namespace

bool curve_tenor(std::string_view text, double& years) {
    if (text.size() < 2 || text.size() > 4) return false;
    const char unit = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    if (unit != 'M' && unit != 'Y') return false;
    int count = 0;
    for (char c : text.substr(0, text.size() - 1)) {
        if (c < '0' || c > '9') return false;
        count = count * 10 + (c - '0');
    }
    if (count < 1) return false;
    years = unit == 'M' ? count / 12.0 : count;
    return true;
}

namespace {

std::string parse_nodes(std::string_view text, const std::string& name, std::int32_t settlement,
                        curve_input& curve) {
    const auto at = [&name](int line) {
        return "curve file " + name + ", line " + std::to_string(line) + ": ";
    };
    enum { no_header, by_tenor, by_date } form = no_header;
    std::vector<int> line_of;   // the line of each node, in step with the nodes
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        std::string_view where, value;
        const bool pair = two_fields(line, where, value);
        // The order matters: the first line that is not blank is the header.
        if (form == no_header) {
            if (pair && equal_words(where, "tenor") && equal_words(value, "yield"))
                form = by_tenor;
            else if (pair && equal_words(where, "date") && equal_words(value, "yield"))
                form = by_date;
            else
                return at(number) + quoted(line) +
                       " is not the header 'tenor,yield' or 'date,yield'";
            if (form == by_date && settlement == 0)
                return at(number) + "a curve by date needs the settlement date";
            continue;
        }
        double years = 0.0, percent = 0.0;
        std::string label(where);
        if (form == by_tenor) {
            if (!pair || !curve_tenor(where, years) || !percent_value(value, percent))
                return at(number) + quoted(line) +
                       " is not a tenor (such as 3M or 10Y) and a yield in percent";
            const unsigned char unit = static_cast<unsigned char>(label.back());
            label.back() = static_cast<char>(std::toupper(unit));
        } else {
            std::int32_t julian = 0;
            if (!pair || !holiday_date(where, julian) || !percent_value(value, percent))
                return at(number) + quoted(line) +
                       " is not a date (MM/DD/YYYY or YYYY-MM-DD) and a yield in percent";
            if (julian <= settlement)
                return at(number) + "the date " + label + " is not after the settlement date";
            years = (julian - settlement) / 365.0;
        }
        for (std::size_t i = 0; i < curve.nodes.size(); ++i)
            if (curve.nodes[i].tenor == years)
                return at(number) + "the " + (form == by_tenor ? "tenor " : "date ") + label +
                       " is on the curve twice (line " + std::to_string(line_of[i]) + ")";
        if (!(percent >= curve_yield_lowest && percent <= curve_yield_highest))
            return at(number) + "the yield " + std::string(value) + " is outside -5 % to 50 %";
        curve.nodes.push_back({years, percent / 100.0});
        curve.labels.push_back(label);
        line_of.push_back(number);
    }
    if (form == no_header)
        return "curve file " + name + " is empty: no header 'tenor,yield' or 'date,yield'";
    if (curve.nodes.size() < 2)
        return "curve file " + name + " has " + std::to_string(curve.nodes.size()) +
               (curve.nodes.size() == 1 ? " node" : " nodes") +
               "; a curve needs at least two";
    // Ascending tenor, the labels in step.
    std::vector<std::size_t> order(curve.nodes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&curve](std::size_t a, std::size_t b) {
        return curve.nodes[a].tenor < curve.nodes[b].tenor;
    });
    curve_input sorted;
    for (std::size_t i : order) {
        sorted.nodes.push_back(curve.nodes[i]);
        sorted.labels.push_back(std::move(curve.labels[i]));
    }
    curve = std::move(sorted);
    return {};
}

}  // namespace

std::string parse_curve(std::string_view text, const std::string& name, std::int32_t settlement,
                        curve_input& curve) {
    curve_input read;
    std::string error = parse_nodes(text, name, settlement, read);
    curve = error.empty() ? std::move(read) : curve_input{};
    return error;
}

std::string read_curve_file(const std::string& path, std::int32_t settlement, curve_input& curve) {
    curve = curve_input{};
    std::string text;
    if (std::string error = read_text_file(path, "curve file", text); !error.empty()) return error;
    return parse_curve(text, path, settlement, curve);
}
