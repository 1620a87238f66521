// The form's groups of buttons: each group's box and option name, its buttons with their
// captions, option values and the state values they set, and what presets and shows it.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "calvorin.h"

// One button of a group.
struct choice_button {
    int id;                // the control
    const char* caption;   // its text in the input form
    const char* name;      // its value of the command line's option (matched ignoring case)
    int value;             // the value it sets in the state (and the catalogue's code for it)
    // Other values of the option that pick it, "|" between them (a spreadsheet's names and
    // codes for a basis), matched ignoring case as `name` is; null for none.
    const char* aliases = nullptr;
};

// A group of buttons, of which the form checks at most one.
struct choice_group {
    int box;                  // the group box
    const char* title;        // the box's title in the input form
    const char* option;       // the command line's option and the batch's column, less "--"
    int shown_by;             // the control whose visibility says whether the form has the group
    int calc_state::*field;   // the state value the checked button sets; null for the solve-for
                              // group, whose buttons choose a stage of validation instead
    int unchecked;            // the value the field takes when no button is checked
    int preset_column;        // the catalogue column whose code a fresh form checks, -1 none
    int preset_value;         // the value a fresh form checks when no column presets it
    std::span<const choice_button> buttons;   // in the order of their ids

    int first() const { return buttons.front().id; }
    int last() const { return buttons.back().id; }
    bool holds(int id) const { return id >= first() && id <= last(); }
};

// ORDER CHOICE: the groups in the order of the command line's options.
enum choice_index : int {
    choice_solve_for, choice_basis, choice_eom, choice_decimals, choice_rounding,
    choice_price_format, choice_coupons, choice_count,
};
extern const choice_group choice_groups[choice_count];

// Two names equal but for the case of their ASCII letters, as options and columns are matched.
bool same_ignoring_case(std::string_view a, std::string_view b);

// The group that holds button `id`, null for a control in no group.
const choice_group* group_of_button(int id);
// The group of a command-line option ("basis", "solve-for" …), null for none.
const choice_group* find_choice(std::string_view option);
// The button of a group whose option value or one of its aliases is `name`, ignoring case;
// null for none.
const choice_button* find_choice_value(const choice_group& g, std::string_view name);
// What a value of a group's option names that the form has no button for ("European
// 30/360" for a basis of 4), null when it names nothing known.
const char* refused_choice_value(const choice_group& g, std::string_view name);
// The aliases of a group's buttons as the help lists them: "0 = 30/360, 1 or ACT/ACT =
// actual/actual, …"; empty for a group without any.
std::string choice_aliases(const choice_group& g);
// The button of a group that sets `value`, null for none.
const choice_button* button_for_value(const choice_group& g, int value);
// The option values of a group joined by '|', as the command line's help lists them.
std::string choice_names(const choice_group& g);

// The button a fresh form of the state's security checks in group `g`, 0 for none.
int preset_button(calc_state& s, const choice_group& g);
// The first checked button of group `g` in the form, 0 for none.
int checked_button(const form_model& form, const choice_group& g);
