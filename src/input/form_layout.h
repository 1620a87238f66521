// The input form's layout rules shared by every front end: which controls a security
// shows, and which buttons a fresh form checks.
#pragma once
#include <vector>

#include "calvorin.h"

struct visible_row {
    int id;
    int column;
};

// ORDER VISIBLE: control id and the catalogue column that shows it; 9999 ends the table.
constexpr int visible_rows = 35;
extern const visible_row visible_control[visible_rows];

// The buttons a fresh form checks, one a group in the order of the choice table: the
// catalogue's preselection, and "2" coupons per annum. A basis of `basis_not_preset` checks
// no basis button.
std::vector<int> default_checked_buttons(calc_state& s);
