// The security catalogue: 22 kinds of security, their names and 19 attributes each.
#pragma once
#include <span>

#include "calvorin.h"

constexpr int security_count = 22;
constexpr int catalogue_columns = 19;

// Catalogue columns (ORDER COLUMN).
enum catalogue_column : int {
    col_class = 0, col_basis = 1, col_eom = 2, col_decimals = 3, col_rounding = 4,
    col_deal = 5, col_issue = 6, col_settle = 7, col_next = 8, col_final = 9,
    col_maturity = 10, col_steps = 11, col_coupons = 12, col_rate = 13, col_redemption = 14,
    col_discount = 15, col_yield = 16, col_format = 17, col_solve_for = 18,
    col_name = 99,
};

// ORDER SECURITY: the rows of these tables follow security numbers 0 to 21, which are
// the menu command ids 102 to 123 less 102.
extern const char* const names[security_count];
extern const char* const menu_items[security_count];
extern const char* const menu_popups[security_count];
extern const std::int16_t control[security_count][catalogue_columns];

// Market names that stand for one catalogue row each, as a holdings sheet names its
// securities ("Treasury Note" for the Treasury Coupon); matched ignoring case.
struct security_alias {
    const char* name;
    int security;   // the row's security number
};
extern const std::span<const security_alias> security_aliases;

// Column 99 copies the name into `security_name` and returns 0; columns 0 to 18 return
// the attribute of row `security_number`.
int security_control(calc_state& s, int column);

// Regular-way settlement cycles: how many business days after the trade date a security
// settles (ORDER CYCLE).
enum settlement_cycle : int {
    cycle_same_day = 0,     // money-market paper: T+0
    cycle_government = 1,   // Treasury and agency securities on the Fed's book-entry system: T+1
    cycle_corporate = 2,    // corporate and municipal securities: T+3, then T+2, then T+1
};
constexpr int cycle_count = 3;

// ORDER SECURITY: the regular-way cycle of each security.
extern const settlement_cycle regular_way[security_count];

// The regular-way lag in business days of security `security_number` for a trade on `trade`.
int regular_way_days(int security_number, date_st trade);
// The lag as a user reads it: "T+1", or the corporate cycle's steps with their dates.
const char* regular_way_text(int security_number);
