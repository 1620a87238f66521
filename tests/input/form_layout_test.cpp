// The fresh input form of each security: the fields it shows and the buttons it checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "input/form_layout.h"
#include "test_support.h"

namespace {

bool has(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST(DefaultButtons, PreselectionOfNamedSecurities) {
    struct row {
        int number;
        std::vector<int> checked;
        std::vector<int> unchecked;
    };
    const std::vector<row> rows = {
        // Municipal interest at maturity preselects no day count basis.
        {5, {id_solve_price, id_eom_follows, id_decimals_3, id_truncate},
         {id_basis_30_360, id_basis_act_act, id_basis_act_360, id_basis_act_365}},
        {8, {id_basis_30_360, id_eom_doesnt_follow, id_decimals_6, id_round}, {id_eom_follows}},
        {6, {id_basis_act_act, id_eom_follows, id_decimals_6, id_round}, {id_truncate}},
        {10, {id_basis_30_360, id_decimals_3, id_truncate}, {id_round, id_decimals_6}},
        {0, {id_basis_act_360, id_decimals_7, id_round}, {id_decimals_3, id_decimals_6}},
        {19, {id_basis_30_360, id_eom_doesnt_follow}, {id_eom_follows}},
    };
    for (const row& r : rows) {
        calc_state s = support::state_for(r.number);
        const std::vector<int> checked = default_checked_buttons(s);
        for (int id : r.checked) EXPECT_TRUE(has(checked, id)) << s.security_name << " " << id;
        for (int id : r.unchecked) EXPECT_FALSE(has(checked, id)) << s.security_name << " " << id;
    }
}

TEST(DefaultButtons, EverySecurityStartsOnDecimalPricesPriceAndTwoCoupons) {
    for (int n = 0; n < security_count; ++n) {
        calc_state s = support::state_for(n);
        const std::vector<int> checked = default_checked_buttons(s);
        EXPECT_TRUE(has(checked, id_format_decimal)) << s.security_name;
        EXPECT_TRUE(has(checked, id_solve_price)) << s.security_name;
        EXPECT_FALSE(has(checked, id_solve_yield)) << s.security_name;
        EXPECT_TRUE(has(checked, id_coupons_2)) << s.security_name;
    }
}

TEST(ShownFields, DiscountRateForDiscountSecuritiesTargetYieldForTheRest) {
    for (int n = 0; n < security_count; ++n) {
        const calc_state s = support::state_for(n);
        const table_form form = support::form_for(n);
        const bool discount = s.security_type == class_discount;
        EXPECT_EQ(form.is_shown(id_discount_rate), discount) << s.security_name;
        EXPECT_EQ(form.is_shown(id_discount_rate_label), discount) << s.security_name;
        EXPECT_EQ(form.is_shown(id_target_yield), !discount) << s.security_name;
        // Shown for every security.
        for (int id : {id_target_price, id_solve_for_group, id_basis_30_360, id_eom_follows,
                       id_decimals_3, id_round, id_format_group})
            EXPECT_TRUE(form.is_shown(id)) << s.security_name << " " << id;
    }
}

TEST(ShownFields, SteppedInputsOnlyForSteppedSecurities) {
    for (int n = 0; n < security_count; ++n) {
        const calc_state s = support::state_for(n);
        const table_form form = support::form_for(n);
        const bool stepped = s.security_type == class_stepped;
        for (int id : {id_steps_group, id_step_rates, id_step_dates, id_step_number,
                       id_step_number_label, id_rates_label, id_step_dates_label})
            EXPECT_EQ(form.is_shown(id), stepped) << s.security_name << " " << id;
        EXPECT_EQ(form.is_shown(id_next_coupon), s.security_type == class_periodic)
            << s.security_name;
        EXPECT_EQ(form.is_shown(id_coupons_12), s.security_type >= class_periodic)
            << s.security_name;
    }
}

}  // namespace
