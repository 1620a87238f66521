// The input form's layout rules shared by every front end: which controls a security
// shows, and which buttons a fresh form checks.
#include "input/form_layout.h"

#include "core/catalogue.h"
#include "input/choice_groups.h"

// ORDER VISIBLE
const visible_row visible_control[visible_rows] = {
    {240, 12}, {241, 12}, {242, 12}, {243, 12}, {244, 12}, {245, 12}, {246, 12},
    {250, 14}, {251, 14},
    {254, 16}, {255, 16},
    {256, 15}, {257, 15},
    {258, 13}, {259, 13},
    {281, 5}, {261, 5},
    {282, 6}, {262, 6},
    {283, 7}, {263, 7},
    {284, 8}, {264, 8},
    {285, 9}, {265, 9},
    {286, 10}, {266, 10},
    {273, 11}, {271, 11}, {272, 11}, {269, 11}, {270, 11}, {275, 11}, {276, 11},
    {9999, 9999},
};

std::vector<int> default_checked_buttons(calc_state& s) {
    std::vector<int> checked;
    for (const choice_group& g : choice_groups)
        if (const int id = preset_button(s, g)) checked.push_back(id);
    return checked;
}
