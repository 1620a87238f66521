// The remaining payments of a security from settlement on, each discounted at the yield
// exactly as the security's own price formula discounts it, and their report.
#include "reports/cash_flows.h"

#include <cmath>
#include <cstdio>

#include "core/calendar.h"
#include "core/coupon_dates.h"
#include "core/driver.h"
#include "reports/report_buffer.h"

namespace {

// The coupon date `k` periods before `reference`, its day taken from the reference.
date_st periods_before(const calc_state& s, date_st reference, int k) {
    const int months_per_period = s.M > 0 ? 12 / s.M : 12;
    int month = reference.month - 1 - k * months_per_period;
    int year = reference.year + (month >= 0 ? month / 12 : -((11 - month) / 12));
    month = ((month % 12) + 12) % 12 + 1;
    date_st moved = reference;
    moved.month = static_cast<std::int16_t>(month);
    moved.year = static_cast<std::int16_t>(year);
    moved.day = static_cast<std::int16_t>(set_coupon_day(s, reference, moved));
    moved.julian = julday(moved.month, moved.day, moved.year);
    return moved;
}

class schedule {
public:
    explicit schedule(const calc_state& s) : s_(s) {}

    // A payment discounted periodically at the yield over `periods`.
    void periodic(date_st date, double periods, double amount) {
        add(date, periods, amount, 1.0 / std::pow(1.0 + s_.Y / s_.M, periods));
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

double sum_ratio(const int* days, const int* lengths, int count) {
    double sum = 0.0;
    for (int i = 1; i <= count && i < period_slots; ++i)
        sum += static_cast<double>(days[i]) / lengths[i];
    return sum;
}

// Coupons and redemption of the periodic formulas: the regular coupons end at `regular_end`
// (maturity, or the final coupon date before an odd last period).
void periodic_flows(const calc_state& s, schedule& out) {
    const int F = s.formula;
    const double cpn = coupon(s);
    const double f = static_cast<double>(s.DSC) / s.E;
    const bool short_first = F == 8 || F == 16 || F == 18;
    const bool long_first = F == 9 || F == 17 || F == 19;
    const bool short_last = F == 14 || F == 16 || F == 17;
    const bool long_last = F == 15 || F == 18 || F == 19;
    const bool odd_last = short_last || long_last;
    const date_st regular_end = odd_last ? s.final_coupon : s.maturity;
    // Offset of coupon K from settlement: K - 1 + f, or K + Nqf + f after a long first period.
    const int shift = long_first ? s.Nqf : -1;
    // Date of coupon K: the K-th coupon of the regular stream ends at regular_end for K = N;
    // after a long first coupon the stream starts one period after the first coupon.
    auto coupon_date = [&](int K) { return periods_before(s, regular_end, s.N - K); };

    if (short_first) out.periodic(s.next_coupon, f, cpn * s.DFC / s.E);
    if (long_first)
        out.periodic(s.next_coupon, s.Nqf + f, cpn * sum_ratio(s.DFCi, s.NLFi, s.NCF));
    for (int K = short_first ? 2 : 1; K <= s.N; ++K)
        out.periodic(coupon_date(K), (K + shift) + f, cpn);

    double T;
    double last = 0.0;
    if (short_last) {
        last = static_cast<double>(s.DLC) / s.NLL;
        T = long_first ? (s.N + s.Nqf) + f + last : f + (s.N - 1) + last;
        last *= cpn;
    } else if (long_last) {
        const double tail = static_cast<double>(s.DLQ) / s.LQL;
        T = long_first ? (s.N + s.Nqf + s.Nql) + f + tail : f + ((s.N - 1) + s.Nql) + tail;
        last = cpn * sum_ratio(s.DLCi, s.NLLi, s.NCL);
    } else {
        T = long_first ? (s.N + s.Nqf) + f : (s.N - 1) + f;
    }
    if (last != 0.0) out.periodic(s.maturity, T, last);
    out.periodic(s.maturity, T, s.RV);
}

void stepped_flows(const calc_state& s, schedule& out) {
    const double f = static_cast<double>(s.DSC) / s.E;
    int total = 0;
    for (int k = 1; k <= s.nc + 1 && k < period_slots; ++k) total += s.Ni[k];
    // Coupon m (from 0) falls m periods after the next coupon date; the last on maturity.
    int m = 0;
    for (int k = 1; k <= s.nc + 1 && k < period_slots; ++k) {
        for (int j = 1; j <= s.Ni[k]; ++j, ++m)
            out.periodic(periods_before(s, s.maturity, total - 1 - m), f + m,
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
        out.simple(s.maturity, sum_ratio(s.DSCi, s.NLLi, s.NCL),
                   sum_ratio(s.DLCi, s.NLLi, s.NCL) * coupon(s) + s.RV);
        break;
    case 21:
        out.simple(s.maturity, static_cast<double>(s.DSR) / s.E, s.RV);
        break;
    case 23:
        out.periodic(s.maturity, static_cast<double>(s.DSC) / s.E + s.Nq - 1, s.RV);
        break;
    case 7: case 8: case 9: case 14: case 15: case 16: case 17: case 18: case 19:
        periodic_flows(s, out);
        break;
    case 25:
        stepped_flows(s, out);
        break;
    default:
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
                s.dollar_price + price_accrued_interest(s));
}
