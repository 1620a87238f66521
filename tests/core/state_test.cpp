// The reset of the calculation state: what it clears and what it keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "core/state.h"

namespace {

// A state whose every byte is set, so that any field the reset misses stands out.
calc_state soiled() {
    static_assert(std::is_trivially_copyable_v<calc_state>);
    calc_state s;
    std::memset(static_cast<void*>(&s), 0x11, sizeof s);
    return s;
}

bool zero_date(const date_st& d) {
    return d.day == 0 && d.month == 0 && d.year == 0 && d.julian == 0;
}

TEST(InitializeGlobalVariables, ClearsInputsVariablesAndResults) {
    calc_state s = soiled();
    initialize_global_variables(s);

    for (const date_st* date : {&s.issue, &s.settle, &s.next_coupon, &s.previous_coupon,
                                &s.final_coupon, &s.maturity, &s.municipal_issue})
        EXPECT_TRUE(zero_date(*date)) << "date field at offset "
                                      << reinterpret_cast<const char*>(date) -
                                             reinterpret_cast<const char*>(&s);
    for (int i = 0; i < period_slots; ++i) {
        EXPECT_TRUE(zero_date(s.first_coupon[i])) << "first_coupon slot " << i;
        EXPECT_TRUE(zero_date(s.last_coupon[i])) << "last_coupon slot " << i;
        EXPECT_TRUE(zero_date(s.conversion_date[i])) << "conversion_date slot " << i;
        EXPECT_EQ(s.Ai[i], 0) << i;
        EXPECT_EQ(s.DFCi[i], 0) << i;
        EXPECT_EQ(s.DLCi[i], 0) << i;
        EXPECT_EQ(s.DSCi[i], 0) << i;
        EXPECT_EQ(s.Ni[i], 0) << i;
        EXPECT_EQ(s.NLFi[i], 0) << i;
        EXPECT_EQ(s.NLLi[i], 0) << i;
        EXPECT_EQ(s.Ri[i], 0.0) << i;
    }

    const int conventions[] = {s.price_accuracy, s.price_format, s.price_rounding,
                               s.day_count_basis, s.eom_rule, s.first_coupon_length,
                               s.last_coupon_length, s.nc, s.formula, s.M};
    for (int value : conventions) EXPECT_EQ(value, 0);

    const int variables[] = {s.A, s.A_municipal, s.B, s.DFC, s.DIM, s.DLC, s.DLQ, s.DSC,
                             s.DSM, s.DSR, static_cast<int>(s.E), s.LQL, s.N, s.NCF, s.NCL, s.NLL, s.Nq,
                             s.Nqf, s.Nql};
    for (int value : variables) EXPECT_EQ(value, 0);

    const double amounts[] = {s.P, s.accrued_interest, s.municipal_accrued, s.Y360,
                              s.Y_actual_year, s.BEY, s.modified_duration, s.macaulay_duration,
                              s.convexity_value, s.DR, s.R, s.RV, s.Y};
    for (double value : amounts) EXPECT_EQ(value, 0.0);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(s.duration_vector[i], 0.0) << i;

    // Every text buffer reads as the single blank that means nothing was entered.
    const char* buffers[] = {s.RV_buffer, s.target_price_buffer, s.target_yield_buffer,
                             s.discount_rate_buffer, s.annual_rate_buffer, s.deal_buffer,
                             s.issue_buffer, s.settle_buffer, s.next_coupon_buffer,
                             s.final_coupon_buffer, s.maturity_buffer, s.nc_buffer};
    for (const char* buffer : buffers) EXPECT_STREQ(buffer, " ");
    for (int k = 0; k < step_rows; ++k) {
        EXPECT_STREQ(s.step_rates_buffer[k], " ") << "step rate row " << k;
        EXPECT_STREQ(s.step_dates_buffer[k], " ") << "step date row " << k;
    }
}

TEST(InitializeGlobalVariables, KeepsIdentityDealAndEarlierAnalytics) {
    const calc_state before = soiled();
    calc_state s = before;
    initialize_global_variables(s);

    EXPECT_EQ(s.security_number, before.security_number);
    EXPECT_EQ(s.security_type, before.security_type);
    EXPECT_EQ(std::memcmp(s.security_name, before.security_name, sizeof s.security_name), 0);
    EXPECT_EQ(s.old_security_number, before.old_security_number);
    EXPECT_EQ(s.old_security_type, before.old_security_type);
    EXPECT_EQ(s.solve_for_price, before.solve_for_price);
    EXPECT_EQ(s.solve_for_yield, before.solve_for_yield);
    EXPECT_EQ(std::memcmp(&s.deal, &before.deal, sizeof s.deal), 0);

    const double kept[][2] = {
        {s.dollar_price, before.dollar_price}, {s.target_price, before.target_price},
        {s.current_yield, before.current_yield},
        {s.annual_effective_yield, before.annual_effective_yield},
        {s.semi_equiv_yield, before.semi_equiv_yield},
        {s.quarterly_equiv_yield, before.quarterly_equiv_yield},
        {s.monthly_equiv_yield, before.monthly_equiv_yield},
        {s.continuous_equiv_yield, before.continuous_equiv_yield}, {s.pvbp, before.pvbp},
        {s.yv8, before.yv8}, {s.yv32, before.yv32},
    };
    for (const auto& pair : kept) EXPECT_EQ(pair[0], pair[1]);
}

}  // namespace
