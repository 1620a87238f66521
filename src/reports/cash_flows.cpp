// The remaining payments of a security from settlement on, each discounted at the yield
// exactly as the security's own price formula discounts it, and their report.
#include "reports/cash_flows.h"

#include <cmath>
#include <cstdio>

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

double schedule_accrued_interest(const calc_state& s) {
    if ((s.formula == 6 || s.formula == 7) && s.municipal_issue.month != 0 && s.E != 0)
        return (static_cast<double>(s.A) / s.E) * (100.0 * s.R) / s.M;
    return s.accrued_interest;
}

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

void SetCashFlowDisplay(const calc_state& s, report_buffer& r) {
    append_text(r, " ");
    append_text(r, "CASH FLOWS");
    append_text(r, " ");
    append_text(r, "      Date  Periods      Amount    Discount Pres.Value");
    double total = 0.0;
    for (const cash_flow& flow : cash_flows(s)) {
        char date[24];
        std::snprintf(date, sizeof date, "%d/%d/%d", flow.date.month, flow.date.day,
                      flow.date.year);
        append_line(r, "%10s %8.4f %11.6f  %10.8f %10.6f", date, flow.periods, flow.amount,
                    flow.discount_factor, flow.present_value);
        total += flow.present_value;
    }
    append_text(r, " ");
    append_line(r, "  Total Present Value:       $%14.8f", total);
    append_line(r, "  Price + Accrued Interest:  $%14.8f",
                s.dollar_price + schedule_accrued_interest(s));
}
