// Curve files: the nodes of a yield curve, one a line, by tenor or by date.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formulas/yield_curve.h"

// The lowest and highest yields a curve file may hold, in percent.
constexpr double curve_yield_lowest = -5.0;
constexpr double curve_yield_highest = 50.0;

// The nodes of a curve as read, ascending tenor, with their labels in step.
struct curve_input {
    std::vector<curve_node> nodes;    // tenors in years, yields as fractions
    std::vector<std::string> labels;  // each node's tenor as written ("2Y", "18M") or its date
};

// The years of a tenor NM (N months: N/12 years) or NY (N years), N a whole number from 1,
// the letter in either case; false when the text is no such tenor.
bool curve_tenor(std::string_view text, double& years);

// Reads the nodes of `text`: a header `tenor,yield` or `date,yield`, then one node a line, a
// tenor (curve_tenor) or a date (MM/DD/YYYY or YYYY-MM-DD; its years from `settlement`, a
// Julian day number, on Actual/365) and a yield in percent. Blank lines and `#` to the end of
// a line are skipped. Returns "" or what is wrong, naming `name` and the line: a header that
// is neither, a line that is not a tenor (or a date after settlement) and a yield, a tenor
// twice, a yield outside -5 % to 50 %, fewer than two nodes; `curve` is then left empty.
std::string parse_curve(std::string_view text, const std::string& name, std::int32_t settlement,
                        curve_input& curve);
// The same for the file at `path`; a file that cannot be read is an error naming it.
std::string read_curve_file(const std::string& path, std::int32_t settlement, curve_input& curve);
