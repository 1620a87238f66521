// The remaining payments of a security from settlement on, each discounted at the yield
// exactly as the security's own price formula discounts it: one builder per kind of
// schedule, each formula row naming its own.
#pragma once
#include <vector>

#include "calvorin.h"
#include "formulas/formula_row.h"

struct cash_flow {
    date_st date;
    double periods = 0.0;          // time from settlement, in (quasi-)coupon periods; in years
                                   // (days over the year's days) for money-market securities
    double amount = 0.0;           // per 100 of par
    double discount_factor = 0.0;
    double present_value = 0.0;
};

// The payments a builder adds, in date order, with their discount factors.
class cash_flow_schedule {
public:
    cash_flow_schedule(const calc_state& s, const pricing* p) : s_(s), pricing_(p) {}

    // A payment discounted periodically at the yield over `periods`, as the pricing of the
    // chosen convention discounts it (under the auction formula, the period in which
    // settlement falls at simple interest).
    void periodic(date_st date, double periods, double amount) {
        add(date, periods, amount, pricing_->discount_factor(s_, periods));
    }
    // A payment in the final period, discounted with simple interest.
    void simple(date_st date, double periods, double amount) {
        add(date, periods, amount, 1.0 / (1.0 + periods * s_.Y / s_.M));
    }
    // A payment at a discount factor of its own. Payments on the same date (the last coupon
    // and the redemption) make one line.
    void add(date_st date, double periods, double amount, double factor);
    std::vector<cash_flow> take() { return std::move(flows_); }

private:
    const calc_state& s_;
    const pricing* pricing_;
    std::vector<cash_flow> flows_;
};

// The payments in date order, at `Y` (at `DR` for a discount security). Empty when the
// state holds no calculated formula.
std::vector<cash_flow> cash_flows(const calc_state& s);

// Whether the times of a formula's flows are in years (days over the year's days) rather
// than in coupon periods: the money-market securities.
bool flow_years(const formula_row* row);

// The builders of the formula rows.
void discount_flows(const calc_state& s, const formula_row& row, cash_flow_schedule& out);
void maturity_flows(const calc_state& s, const formula_row& row, cash_flow_schedule& out);
void final_period_flows(const calc_state& s, const formula_row& row, cash_flow_schedule& out);
void short_last_final_flows(const calc_state& s, const formula_row& row,
                            cash_flow_schedule& out);
void long_last_final_flows(const calc_state& s, const formula_row& row,
                           cash_flow_schedule& out);
void zero_final_flows(const calc_state& s, const formula_row& row, cash_flow_schedule& out);
void zero_periodic_flows(const calc_state& s, const formula_row& row, cash_flow_schedule& out);
void stepped_flows(const calc_state& s, const formula_row& row, cash_flow_schedule& out);
// Coupons and redemption of the periodic formulas (7 to 9, 14 to 19).
void periodic_flows(const calc_state& s, const formula_row& row, cash_flow_schedule& out);
