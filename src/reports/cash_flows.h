// The remaining payments of a security from settlement on, each discounted at the yield
// exactly as the security's own price formula discounts it, and their report.
#pragma once
#include <vector>

#include "calvorin.h"

struct cash_flow {
    date_st date;
    double periods = 0.0;          // time from settlement, in (quasi-)coupon periods; in years
                                   // (days over the year's days) for money-market securities
    double amount = 0.0;           // per 100 of par
    double discount_factor = 0.0;
    double present_value = 0.0;
};

// The payments in date order, at `Y` (at `DR` for a discount security). Empty when the
// state holds no calculated formula.
std::vector<cash_flow> cash_flows(const calc_state& s);

// Appends " ", "CASH FLOWS", " ", a column heading, one line per payment, then the total
// of the present values, the price and accrued interest as the price/yield report shows
// them added up, and, where it differs, the price before conventions plus accrued interest.
// The lines may be wider than the other reports' 54 characters where cents of redemption
// values of billions need it.
void SetCashFlowDisplay(const calc_state& s, report_buffer& r);
