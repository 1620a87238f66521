// The remaining payments of a security from settlement on, each discounted at the yield
// exactly as the security's own price formula discounts it.
#include "formulas/cash_flows.h"

#include "core/coupon_dates.h"
#include "formulas/discounting.h"
#include "formulas/payment_times.h"

void cash_flow_schedule::add(date_st date, double periods, double amount, double factor) {
    if (!flows_.empty() && flows_.back().date.julian == date.julian &&
        flows_.back().periods == periods) {
        flows_.back().amount += amount;
        flows_.back().present_value += amount * factor;
        return;
    }
    flows_.push_back({date, periods, amount, factor, amount * factor});
}

std::vector<cash_flow> cash_flows(const calc_state& s) {
    const formula_row* row = current_formula(s);
    if (row == nullptr) return {};
    cash_flow_schedule out(s, current_pricing(s));
    row->flows(s, *row, out);
    return out.take();
}

bool flow_years(const formula_row* row) {
    return row != nullptr && row->kind == discounting::money_market;
}

void discount_flows(const calc_state& s, const formula_row&, cash_flow_schedule& out) {
    const double years = static_cast<double>(s.DSM) / s.B;
    out.add(s.maturity, years, s.RV, 1.0 - s.DR * years);
}

void maturity_flows(const calc_state& s, const formula_row&, cash_flow_schedule& out) {
    const double years = static_cast<double>(s.DSM) / s.B;
    const double amount = 100.0 + (static_cast<double>(s.DIM) / s.B) * s.R * 100.0;
    out.add(s.maturity, years, amount, 1.0 / (1.0 + years * s.Y));
}

void final_period_flows(const calc_state& s, const formula_row&, cash_flow_schedule& out) {
    out.simple(s.maturity, static_cast<double>(s.DSR) / s.E, s.RV + coupon_per_period(s));
}

void short_last_final_flows(const calc_state& s, const formula_row&,
                            cash_flow_schedule& out) {
    out.simple(s.maturity, static_cast<double>(s.DSR) / s.E,
               coupon_per_period(s) * s.DLC / s.E + s.RV);
}

void long_last_final_flows(const calc_state& s, const formula_row&, cash_flow_schedule& out) {
    out.simple(s.maturity, long_last_settlement_fraction(s),
               long_last_fraction(s) * coupon_per_period(s) + s.RV);
}

void zero_final_flows(const calc_state& s, const formula_row&, cash_flow_schedule& out) {
    out.simple(s.maturity, static_cast<double>(s.DSR) / s.E, s.RV);
}

// The zero coupon's time as formula 23 discounts over it, the quotient and the whole periods
// added in this order.
void zero_periodic_flows(const calc_state& s, const formula_row&, cash_flow_schedule& out) {
    out.periodic(s.maturity, static_cast<double>(s.DSC) / s.E + s.Nq - 1, s.RV);
}

void stepped_flows(const calc_state& s, const formula_row&, cash_flow_schedule& out) {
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

// The regular coupons end at `regular_end` (maturity, or the final coupon date before an odd
// last period).
void periodic_flows(const calc_state& s, const formula_row& row, cash_flow_schedule& out) {
    const double cpn = coupon_per_period(s);
    const payment_times t = periodic_payment_times(s, row.first, row.last);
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
