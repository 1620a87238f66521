// The form held in tables: a fresh form as the catalogue shows and presets it, checking
// within a group, texts and lists by control id, the focus.
#include <gtest/gtest.h>

#include "input/table_form.h"
#include "test_support.h"

namespace {

TEST(TableForm, FreshFormOfASecurity) {
    table_form bill = support::form_for(0);
    EXPECT_FALSE(bill.is_shown(id_coupons_group));
    EXPECT_FALSE(bill.is_shown(id_next_coupon));
    EXPECT_FALSE(bill.is_shown(id_target_yield));
    EXPECT_TRUE(bill.is_shown(id_discount_rate));
    EXPECT_TRUE(bill.is_shown(id_basis_30_360));
    EXPECT_TRUE(bill.is_checked(id_basis_act_360));
    EXPECT_TRUE(bill.is_checked(id_decimals_7));
    EXPECT_TRUE(bill.is_checked(id_solve_price));
    EXPECT_TRUE(bill.is_checked(id_coupons_2));
    EXPECT_FALSE(bill.is_checked(id_basis_30_360));

    table_form stepped = support::form_for(18);
    EXPECT_TRUE(stepped.is_shown(id_step_rates));
    EXPECT_TRUE(stepped.is_checked(id_basis_30_360));
    EXPECT_TRUE(stepped.is_checked(id_decimals_6));
}

TEST(TableForm, CheckingOneButtonUnchecksTheRestOfItsGroupOnly) {
    table_form f = support::form_for(7);
    f.check(id_coupons_12);
    EXPECT_TRUE(f.is_checked(id_coupons_12));
    EXPECT_FALSE(f.is_checked(id_coupons_2));
    EXPECT_TRUE(f.is_checked(id_basis_30_360));   // another group keeps its button
    f.uncheck_all(choice_groups[choice_coupons]);
    for (const choice_button& b : choice_groups[choice_coupons].buttons)
        EXPECT_FALSE(f.is_checked(b.id)) << b.name;
    f.check(id_update);                             // in no group: checked alone
    EXPECT_TRUE(f.is_checked(id_update));
    EXPECT_TRUE(f.is_checked(id_basis_30_360));
    EXPECT_FALSE(f.is_checked(-1));
    EXPECT_FALSE(f.is_checked(table_form::id_limit));
    EXPECT_TRUE(f.is_shown(table_form::id_limit));  // outside the table: shown
}

TEST(TableForm, TextsListsAndFocus) {
    table_form f;
    EXPECT_EQ(f.text(id_deal), "");
    EXPECT_EQ(f.list_count(id_step_rates), 0);
    f.set_text(id_deal, "1/1/2001");
    f.set_text(id_maturity, "4/2/2001");
    f.set_text(id_deal, "2/1/2001");
    f.list(id_step_rates) = {"6", "7"};
    f.list(id_step_dates).push_back("12/15/2002");
    EXPECT_EQ(f.text(id_deal), "2/1/2001");
    EXPECT_EQ(f.text(id_maturity), "4/2/2001");
    EXPECT_EQ(f.list_count(id_step_rates), 2);
    EXPECT_EQ(f.list_entry(id_step_rates, 1), "7");
    EXPECT_EQ(f.list_entry(id_step_rates, 2), "");
    EXPECT_EQ(f.list_entry(id_step_rates, -1), "");
    EXPECT_EQ(f.list_count(id_step_dates), 1);
    EXPECT_EQ(f.focus(), 0);
    f.set_focus(id_maturity);
    f.set_focus(id_deal);
    EXPECT_EQ(f.focus(), id_deal);
    EXPECT_EQ(f.focus_count(), 2);
}

}  // namespace
