// The reports as text lines on an output stream.
#include "cli/text_output.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "cli/json_output.h"

namespace {
const char* const report_names[] = {"price-yield", "sscm", "equivalent-yields",
                                    "volatility", "references", "print"};
}

bool is_report_name(const std::string& name) {
    return std::find(std::begin(report_names), std::end(report_names), name) !=
           std::end(report_names);
}

void print_reports(const calc_state& s, const std::vector<std::string>& names, std::ostream& out) {
    // A short summary until the report builders are wired in.
    (void)names;
    char line[128];
    out << s.security_name << '\n';
    std::snprintf(line, sizeof line, "Formula: %d\nPrice: %.7f\nYield: %.8f%%\nAccrued: %.5f\n",
                  s.formula, s.P, s.Y * 100.0, s.accrued_interest);
    out << line;
}
