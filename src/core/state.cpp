// Reset of the calculation state before every calculation.
#include "core/state.h"

#include <cstring>

namespace {
void blank(char* buffer) { std::strcpy(buffer, " "); }
}  // namespace

void initialize_global_variables(calc_state& s) {
    // The deal date, the security's identity, the solve-for choice, the price before
    // conventions, the target price and the analytics of the last run are kept.
    const date_st zero{};
    s.issue = zero;
    s.settle = s.next_coupon = s.previous_coupon = s.final_coupon = s.maturity = zero;
    s.municipal_issue = zero;
    for (int i = 0; i < period_slots; ++i) {
        s.first_coupon[i] = s.last_coupon[i] = s.conversion_date[i] = zero;
    }

    s.price_accuracy = s.price_format = s.price_rounding = 0;
    s.day_count_basis = s.eom_rule = 0;
    s.first_coupon_length = s.last_coupon_length = 0;
    s.nc = 0;
    s.formula = 0;
    s.prepared = false;

    s.P = s.accrued_interest = s.municipal_accrued = 0.0;
    s.A_municipal = 0;
    s.Y360 = s.Y_actual_year = s.BEY = 0.0;
    for (int i = 1; i <= 4; ++i) s.duration_vector[i] = 0.0;
    s.modified_duration = s.macaulay_duration = s.convexity_value = 0.0;

    s.A = s.B = s.DFC = s.DIM = s.DLC = s.DLQ = 0;
    s.B_DSM = s.B_DIM = s.B_A = 0.0;
    s.DR = 0.0;
    s.DSC = s.DSM = s.DSR = s.LQL = s.M = s.N = 0;
    s.E = 0.0;
    s.NCF = s.NCL = s.NLL = s.Nq = s.Nqf = s.Nql = 0;
    s.R = s.RV = s.Y = 0.0;

    for (int i = 0; i < period_slots; ++i) {
        s.Ai[i] = s.DFCi[i] = s.DLCi[i] = s.DSCi[i] = s.Ni[i] = s.NLFi[i] = s.NLLi[i] = 0;
        s.Ri[i] = 0.0;
    }

    blank(s.RV_buffer);
    blank(s.target_price_buffer);
    blank(s.target_yield_buffer);
    blank(s.discount_rate_buffer);
    blank(s.annual_rate_buffer);
    blank(s.deal_buffer);
    blank(s.issue_buffer);
    blank(s.settle_buffer);
    blank(s.next_coupon_buffer);
    blank(s.final_coupon_buffer);
    blank(s.maturity_buffer);
    blank(s.nc_buffer);
    for (int k = 0; k < step_rows; ++k) {
        blank(s.step_rates_buffer[k]);
        blank(s.step_dates_buffer[k]);
    }
}
