// The choice-group table: every button in one group, the catalogue's preselections among
// the buttons, and the option values the command line documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/catalogue.h"
#include "input/choice_groups.h"
#include "test_support.h"

namespace {

// A group is a run of consecutive ids: a click, the arrow keys and a check of one button
// uncheck the rest of that run and of no other group.
TEST(ChoiceGroups, EachButtonBelongsToOneGroupOfConsecutiveIds) {
    for (const choice_group& g : choice_groups) {
        int expected = g.first();
        for (const choice_button& b : g.buttons) {
            EXPECT_EQ(b.id, expected++) << g.option << " " << b.name;
            EXPECT_EQ(group_of_button(b.id), &g) << g.option << " " << b.name;
        }
        EXPECT_EQ(group_of_button(g.box), nullptr) << g.option;
    }
    for (int id : {int{id_prices_group}, int{id_redemption}, int{id_update}, 0})
        EXPECT_EQ(group_of_button(id), nullptr) << id;
}

// Every security's preselection is one of the buttons; only Municipal Interest At Maturity,
// whose basis must be chosen, starts with a group unchecked.
TEST(ChoiceGroups, EveryPreselectionIsAButton) {
    for (int n = 0; n < security_count; ++n) {
        calc_state s = support::state_for(n);
        for (const choice_group& g : choice_groups) {
            const bool none = n == 5 && &g == &choice_groups[choice_basis];
            EXPECT_EQ(preset_button(s, g) == 0, none) << s.security_name << " " << g.option;
        }
    }
}

// The options and values as the command line's help and README give them.
TEST(ChoiceGroups, OptionValuesOfTheCommandLine) {
    struct row {
        const char* option;
        const char* values;
    };
    const std::vector<row> rows = {
        {"solve-for", "price|yield"},
        {"basis", "30/360|actual/actual|actual/360|actual/365"},
        {"eom", "follows|doesnt-follow"},
        {"decimals", "3|6|7"},
        {"rounding", "round|truncate"},
        {"price-format", "decimal|8ths|32nds|64ths"},
        {"coupons", "1|2|3|4|6|12"},
    };
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(choice_count));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const choice_group* g = find_choice(rows[i].option);
        ASSERT_EQ(g, &choice_groups[i]) << rows[i].option;
        EXPECT_EQ(choice_names(*g), rows[i].values);
    }
    EXPECT_EQ(find_choice("convention"), nullptr);   // not a group of the form
    EXPECT_EQ(find_choice("Basis"), nullptr);        // option names are exact
}

TEST(ChoiceGroups, ValuesMatchIgnoringCase) {
    const choice_group& basis = choice_groups[choice_basis];
    EXPECT_EQ(find_choice_value(basis, "Actual/365")->id, id_basis_act_365);
    EXPECT_EQ(find_choice_value(choice_groups[choice_eom], "DOESNT-FOLLOW")->id,
              id_eom_doesnt_follow);
    EXPECT_EQ(find_choice_value(choice_groups[choice_price_format], "32NDS")->value, 32);
    EXPECT_EQ(find_choice_value(basis, "actual"), nullptr);
    EXPECT_EQ(find_choice_value(basis, ""), nullptr);
    EXPECT_EQ(button_for_value(choice_groups[choice_coupons], 12)->id, id_coupons_12);
    EXPECT_EQ(button_for_value(choice_groups[choice_coupons], 5), nullptr);
}

}  // namespace
