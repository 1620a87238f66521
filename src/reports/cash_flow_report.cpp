// The cash flows report: the remaining payments, their discount factors and present values,
// and their total beside the price and accrued interest.
#include "reports/reports.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "calculation/driver.h"
#include "formulas/cash_flows.h"
#include "reports/report_buffer.h"

namespace {

// The report's columns: the date, the time from settlement, the amount, the discount
// factor and the present value, each right-aligned under a two-line heading.
constexpr int flow_columns = 5;
const char* const flow_heading_top[flow_columns] = {"", "", "", "Discount", "Present"};
const char* const flow_heading_periods[flow_columns] = {"Date", "Periods", "Amount", "Factor",
                                                        "Value"};
const char* const flow_heading_years[flow_columns] = {"Date", "Years", "Amount", "Factor",
                                                      "Value"};

// Digits after the point and blanks between columns; the amounts, the present values and
// the totals share one number of decimals.
struct flow_layout {
    int first_gap;      // between the date and the time
    int gap;            // between the other columns
    int factor_decimals;
    int money_decimals;
};

// Tried in order until the widest line fits the 54 characters of the other reports: the
// full precision with two blanks between columns, then down to cents, then single blanks,
// then a shorter factor. Money never drops below cents: where even the last does not fit
// (redemption values of billions), the report is as wide as that last layout needs.
std::vector<flow_layout> flow_layouts() {
    std::vector<flow_layout> out;
    out.push_back({2, 2, 8, 6});
    for (int d = 6; d >= 2; --d) out.push_back({1, 2, 8, d});
    for (int d = 6; d >= 2; --d) out.push_back({1, 1, 8, d});
    // The factor's heading is 8 wide: fewer than 6 decimals gain nothing.
    for (int e = 7; e >= 6; --e) out.push_back({1, 1, e, 2});
    return out;
}

std::string fixed(double value, int decimals) {
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

struct flow_table {
    std::vector<std::array<std::string, flow_columns>> rows;
    std::array<int, flow_columns> width{};
    int line_width = 0;
};

flow_table lay_out(const std::vector<cash_flow>& flows, const flow_layout& layout,
                   const char* const* heading) {
    flow_table t;
    for (int c = 0; c < flow_columns; ++c)
        t.width[c] = static_cast<int>(std::max(std::strlen(heading[c]),
                                               std::strlen(flow_heading_top[c])));
    for (const cash_flow& flow : flows) {
        char date[24];
        std::snprintf(date, sizeof date, "%d/%d/%d", flow.date.month, flow.date.day,
                      flow.date.year);
        t.rows.push_back({date, fixed(flow.periods, 4), fixed(flow.amount, layout.money_decimals),
                          fixed(flow.discount_factor, layout.factor_decimals),
                          fixed(flow.present_value, layout.money_decimals)});
        for (int c = 0; c < flow_columns; ++c)
            t.width[c] = std::max(t.width[c], static_cast<int>(t.rows.back()[c].size()));
    }
    t.line_width = layout.first_gap + layout.gap * (flow_columns - 2);
    for (int w : t.width) t.line_width += w;
    return t;
}

std::string table_line(const flow_table& t, const flow_layout& layout,
                       const std::array<std::string, flow_columns>& cells) {
    std::string line;
    for (int c = 0; c < flow_columns; ++c) {
        if (c > 0) line.append(c == 1 ? layout.first_gap : layout.gap, ' ');
        line.append(t.width[c] - cells[c].size(), ' ');
        line += cells[c];
    }
    return line;
}

// A total, its amount ending under the last column.
std::string total_line(const char* label, const std::string& amount, int line_width) {
    std::string line = label;
    const int room = line_width - static_cast<int>(line.size()) - 1;
    line.append(std::max(1, room - static_cast<int>(amount.size())), ' ');
    return line + "$" + amount;
}

// The price after its rounding or truncation plus the accrued interest to the five decimals
// the price/yield report shows: the sum of the two figures that report prints.
double reported_full_price(const calc_state& s) {
    char accrued[400];
    std::snprintf(accrued, sizeof accrued, "%.5f", s.accrued_interest);
    return s.P + std::strtod(accrued, nullptr);
}

}  // namespace

void SetCashFlowDisplay(const calc_state& s, report_buffer& r) {
    append_text(r, " ");
    append_text(r, "CASH FLOWS");
    append_text(r, " ");
    // Money-market securities count their time in years (days over the year's days).
    const bool in_years = flow_years(current_formula(s));
    const char* const* heading = in_years ? flow_heading_years : flow_heading_periods;
    const std::vector<cash_flow> flows = cash_flows(s);

    // The first layout whose widest line fits, or else the narrowest; the totals, label and
    // amount, fit wherever the table does.
    flow_layout layout{};
    flow_table table;
    for (const flow_layout& candidate : flow_layouts()) {
        layout = candidate;
        table = lay_out(flows, layout, heading);
        if (table.line_width <= report_width) break;
    }
    std::array<std::string, flow_columns> top, names;
    for (int c = 0; c < flow_columns; ++c) {
        top[c] = flow_heading_top[c];
        names[c] = heading[c];
    }
    append_wide_text(r, table_line(table, layout, top).c_str());
    append_wide_text(r, table_line(table, layout, names).c_str());
    for (const auto& cells : table.rows)
        append_wide_text(r, table_line(table, layout, cells).c_str());

    // The present values add up to the price before its rounding or truncation plus the
    // accrued interest it was computed with; the price/yield report shows the price after
    // them. Both sums are shown where they differ at these decimals.
    double total = 0.0;
    for (const cash_flow& flow : flows) total += flow.present_value;
    const std::string reported = fixed(reported_full_price(s), layout.money_decimals);
    const std::string computed =
        fixed(s.dollar_price + price_accrued_interest(s), layout.money_decimals);
    append_text(r, " ");
    append_wide_text(r, total_line("  Total Present Value:", fixed(total, layout.money_decimals),
                                   table.line_width).c_str());
    append_wide_text(r, total_line("  Price + Accrued Interest:", reported, table.line_width)
                            .c_str());
    if (computed != reported)
        append_wide_text(r, total_line("  Price Before Conventions + Accrued:", computed,
                                       table.line_width).c_str());
}
