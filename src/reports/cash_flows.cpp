// The remaining payments of a security from settlement on, each discounted at the yield
// exactly as the security's own price formula discounts it, and their report.
#include "reports/cash_flows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "calculation/driver.h"
#include "core/calendar.h"
#include "core/coupon_dates.h"
#include "formulas/formula_table.h"
#include "formulas/payment_times.h"
#include "formulas/treasury_auction.h"
#include "reports/report_buffer.h"

namespace {

class schedule {
public:
    explicit schedule(const calc_state& s) : s_(s) {}

    // A payment discounted periodically at the yield over `periods` (under the auction
    // formula, the period in which settlement falls at simple interest).
    void periodic(date_st date, double periods, double amount) {
        add(date, periods, amount,
            uses_treasury_auction(s_) ? treasury_auction_factor(s_, periods)
                                      : 1.0 / std::pow(1.0 + s_.Y / s_.M, periods));
    }
    // A payment in the final period, discounted with simple interest.
    void simple(date_st date, double periods, double amount) {
        add(date, periods, amount, 1.0 / (1.0 + periods * s_.Y / s_.M));
    }
    void add(date_st date, double periods, double amount, double factor) {
        // Payments on the same date (the last coupon and the redemption) make one line.
        if (!flows_.empty() && flows_.back().date.julian == date.julian &&
            flows_.back().periods == periods) {
            flows_.back().amount += amount;
            flows_.back().present_value += amount * factor;
            return;
        }
        flows_.push_back({date, periods, amount, factor, amount * factor});
    }
    std::vector<cash_flow> take() { return std::move(flows_); }

private:
    const calc_state& s_;
    std::vector<cash_flow> flows_;
};

double coupon(const calc_state& s) { return 100.0 * s.R / s.M; }

// Days of each quasi-coupon period in units of its length, added up.
double days_in_periods(const int* days, const int* lengths, int count) {
    double sum = 0.0;
    for (int i = 1; i <= count && i < period_slots; ++i)
        sum += static_cast<double>(days[i]) / lengths[i];
    return sum;
}

// Coupons and redemption of the periodic formulas: the regular coupons end at `regular_end`
// (maturity, or the final coupon date before an odd last period).
void periodic_flows(const calc_state& s, schedule& out) {
    const double cpn = coupon(s);
    const payment_times t = periodic_payment_times(s);
    const bool odd_last = t.last != period_shape::regular;
    const date_st regular_end = odd_last ? s.final_coupon : s.maturity;
    // Coupon K is the (N - K)-th coupon date before the end of the regular coupons.
    auto coupon_date = [&](int K) { return coupon_date_before(s, regular_end, s.N - K); };

    if (t.first != period_shape::regular)
        out.periodic(s.next_coupon, t.first_coupon, cpn * t.first_units);
    for (int K = t.run_first; K <= s.N; ++K)
        out.periodic(coupon_date(K), (K + t.run_offset) + t.f, cpn);
    if (odd_last) out.periodic(s.maturity, t.redemption, cpn * t.last_units);
    out.periodic(s.maturity, t.redemption, s.RV);
}

void stepped_flows(const calc_state& s, schedule& out) {
    const double f = static_cast<double>(s.DSC) / s.E;
    int total = 0;
    for (int k = 1; k <= s.nc + 1 && k < period_slots; ++k) total += s.Ni[k];
    // Coupon m (from 0) falls m periods after the next coupon date; the last on maturity.
    int m = 0;
    for (int k = 1; k <= s.nc + 1 && k < period_slots; ++k) {
        for (int j = 1; j <= s.Ni[k]; ++j, ++m)
            out.periodic(coupon_date_before(s, s.maturity, total - 1 - m), f + m,
                         100.0 * s.Ri[k] / s.M);
    }
    out.periodic(s.maturity, f + (total - 1), s.RV);
}

}  // namespace

std::vector<cash_flow> cash_flows(const calc_state& s) {
    schedule out(s);
    switch (s.formula) {
    case 2: {
        const double years = static_cast<double>(s.DSM) / s.B;
        out.add(s.maturity, years, s.RV, 1.0 - s.DR * years);
        break;
    }
    case 4: {
        const double years = static_cast<double>(s.DSM) / s.B;
        const double amount = 100.0 + (static_cast<double>(s.DIM) / s.B) * s.R * 100.0;
        out.add(s.maturity, years, amount, 1.0 / (1.0 + years * s.Y));
        break;
    }
    case 6:
        out.simple(s.maturity, static_cast<double>(s.DSR) / s.E, s.RV + coupon(s));
        break;
    case 11:
        out.simple(s.maturity, static_cast<double>(s.DSR) / s.E,
                   coupon(s) * s.DLC / s.E + s.RV);
        break;
    case 13:
        out.simple(s.maturity, days_in_periods(s.DSCi, s.NLLi, s.NCL),
                   long_last_fraction(s) * coupon(s) + s.RV);
        break;
    case 21:
        out.simple(s.maturity, static_cast<double>(s.DSR) / s.E, s.RV);
        break;
    case 23:
        out.periodic(s.maturity, static_cast<double>(s.DSC) / s.E + s.Nq - 1, s.RV);
        break;
    case 25:
        stepped_flows(s, out);
        break;
    default:
        // The periodic formulas: regular coupons counted by N.
        if (formula_reads(s, reads_N)) periodic_flows(s, out);
        break;
    }
    return out.take();
}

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
    const bool in_years = s.formula == 2 || s.formula == 4;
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
