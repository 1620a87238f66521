// The calls report of a callable bond.
#include "reports/calls_report.h"

#include <cstdio>

#include "reports/report_buffer.h"

namespace {

void append_heading(report_buffer& r) {
    append_text(r, " ");
    append_text(r, "CALLS AND MATURITY");
    append_text(r, " ");
    append_text(r, "  Date         Redemption      Price     Yield");
}

void append_candidate(const calc_state& s, report_buffer& r, const redemption_candidate& c,
                      bool worst) {
    char date[40], line[report_line_size];
    std::snprintf(date, sizeof date, "%d/%d/%d", c.date.month, c.date.day, c.date.year);
    std::snprintf(line, sizeof line, "  %-10s %c %10.*f %10.*f %8.4f%%%s", date,
                  c.maturity ? 'M' : 'C', s.price_accuracy, c.redemption, s.price_accuracy,
                  c.price, c.yield * 100.0, worst ? " <-" : "");
    append_text(r, line);
}

}  // namespace

void SetCallsDisplay(const calc_state& s, const redemption_analysis& a, report_buffer& r) {
    append_heading(r);
    for (std::size_t i = 0; i < a.candidates.size(); ++i)
        append_candidate(s, r, a.candidates[i], i == a.worst);
    append_text(r, " ");
    const redemption_candidate& w = a.worst_candidate();
    char line[report_line_size];
    if (a.from_price)
        append_line(r, "  Yield to Worst:  %.4f%%", w.yield * 100.0);
    else {
        std::snprintf(line, sizeof line, "  Price to Worst:  $%.*f", s.price_accuracy, w.price);
        append_text(r, line);
    }
    std::snprintf(line, sizeof line, "    to %s %d/%d/%d at %.*f", w.maturity ? "Maturity" : "Call",
                  w.date.month, w.date.day, w.date.year, s.price_accuracy, w.redemption);
    append_text(r, line);
    if (!a.passed.empty())
        append_line(r, "  Calls on or before Settlement:  %d", static_cast<int>(a.passed.size()));
}

void SetNoCallsDisplay(const calc_state& s, report_buffer& r) {
    redemption_analysis a;
    a.from_price = false;
    redemption_candidate c;
    c.date = s.maturity;
    c.redemption = s.RV;
    c.maturity = true;
    c.price = s.P;
    c.yield = s.Y;
    a.candidates.push_back(c);
    SetCallsDisplay(s, a, r);
}
