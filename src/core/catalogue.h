// The security catalogue: 22 kinds of security, their names, conventions and fields.
#pragma once
#include <span>

#include "calvorin.h"
#include "core/day_count_bases.h"

constexpr int security_count = 22;

// Catalogue columns (ORDER COLUMN).
enum catalogue_column : int {
    col_class = 0, col_basis = 1, col_eom = 2, col_decimals = 3, col_rounding = 4,
    col_deal = 5, col_issue = 6, col_settle = 7, col_next = 8, col_final = 9,
    col_maturity = 10, col_steps = 11, col_coupons = 12, col_rate = 13, col_redemption = 14,
    col_discount = 15, col_yield = 16, col_format = 17, col_solve_for = 18,
    col_name = 99,
};

// Regular-way settlement cycles: how many business days after the trade date a security
// settles (ORDER CYCLE).
enum settlement_cycle : int {
    cycle_same_day = 0,     // money-market paper: T+0
    cycle_government = 1,   // Treasury and agency securities on the Fed's book-entry system: T+1
    cycle_corporate = 2,    // corporate and municipal securities: T+3, then T+2, then T+1
};
constexpr int cycle_count = 3;

// The input fields a security's form shows (ORDER COLUMN 5 to 16).
struct shown_inputs {
    bool deal = false, issue = false, settle = false, next = false, final = false,
         maturity = false, steps = false, coupons = false, rate = false, redemption = false,
         discount = false, yield = false;
};

// One security of the catalogue.
struct security_row {
    const char* name;         // "Federal Home Loan Bank Coupon"
    const char* menu_item;    // "FHLB Coupon": its item of the security menu
    const char* menu_popup;   // "Coupon": the submenu that holds the item
    security_class type;
    int basis;                // the day-count code preselected; basis_not_preset for none
    int eom;                  // 1 preselects following the end-of-month rule
    int decimals;             // decimals of the price preselected
    int rounding;             // 0 round, 1 truncate
    shown_inputs shows;
    int format;               // the price format preselected, 10 decimal
    int solve_for;            // 1 price, 2 yield
    settlement_cycle settles; // the regular-way cycle
    bool municipal = false;          // odd coupon periods are set aside (MSRB Rule G-33)
    bool treasury_auction = false;   // the Treasury's auction formula may price it
};

// The fields each class shows.
inline constexpr shown_inputs discount_inputs = {
    .deal = true, .settle = true, .maturity = true, .redemption = true, .discount = true};
inline constexpr shown_inputs interest_at_maturity_inputs = {
    .deal = true, .issue = true, .settle = true, .maturity = true, .rate = true, .yield = true};
inline constexpr shown_inputs periodic_inputs = {
    .deal = true, .issue = true, .settle = true, .next = true, .final = true, .maturity = true,
    .coupons = true, .rate = true, .redemption = true, .yield = true};
inline constexpr shown_inputs zero_inputs = {.deal = true, .settle = true, .maturity = true,
                                             .coupons = true, .redemption = true, .yield = true};
inline constexpr shown_inputs stepped_inputs = {
    .deal = true, .settle = true, .maturity = true, .steps = true, .coupons = true,
    .rate = true, .redemption = true, .yield = true};

// ORDER SECURITY: the rows follow security numbers 0 to 21, which are the menu command ids
// 102 to 123 less 102. Every security preselects decimal prices and solving for the price.
inline constexpr security_row securities[security_count] = {
    {.name = "Treasury Bill", .menu_item = "Treasury Bill", .menu_popup = "Discount",
     .type = class_discount, .basis = basis_actual_360, .eom = 1, .decimals = 7, .rounding = 0,
     .shows = discount_inputs, .format = 10, .solve_for = 1, .settles = cycle_government},
    {.name = "Commercial Paper", .menu_item = "Commercial Paper", .menu_popup = "Discount",
     .type = class_discount, .basis = basis_actual_360, .eom = 1, .decimals = 3, .rounding = 1,
     .shows = discount_inputs, .format = 10, .solve_for = 1, .settles = cycle_same_day},
    {.name = "Banker's Acceptance", .menu_item = "Banker's Acceptance", .menu_popup = "Discount",
     .type = class_discount, .basis = basis_actual_360, .eom = 1, .decimals = 6, .rounding = 0,
     .shows = discount_inputs, .format = 10, .solve_for = 1, .settles = cycle_same_day},
    {.name = "Certificate of Deposit", .menu_item = "Certificate of Deposit",
     .menu_popup = "Interest At Maturity", .type = class_interest_at_maturity,
     .basis = basis_actual_360, .eom = 1, .decimals = 6, .rounding = 0,
     .shows = interest_at_maturity_inputs, .format = 10, .solve_for = 1,
     .settles = cycle_same_day},
    {.name = "Interest Bearing Commercial Paper", .menu_item = "Interest Bearing C.P.",
     .menu_popup = "Interest At Maturity", .type = class_interest_at_maturity,
     .basis = basis_actual_360, .eom = 1, .decimals = 3, .rounding = 1,
     .shows = interest_at_maturity_inputs, .format = 10, .solve_for = 1,
     .settles = cycle_same_day},
    {.name = "Municipal Interest At Maturity", .menu_item = "Municipal At Maturity",
     .menu_popup = "Interest At Maturity", .type = class_interest_at_maturity,
     .basis = basis_not_preset, .eom = 1, .decimals = 3, .rounding = 1,
     .shows = interest_at_maturity_inputs, .format = 10, .solve_for = 1,
     .settles = cycle_corporate, .municipal = true},
    {.name = "Treasury Coupon", .menu_item = "Treasury Coupon", .menu_popup = "Coupon",
     .type = class_periodic, .basis = basis_actual_actual, .eom = 1, .decimals = 6, .rounding = 0,
     .shows = periodic_inputs, .format = 10, .solve_for = 1, .settles = cycle_government,
     .treasury_auction = true},
    {.name = "Agency Coupon", .menu_item = "Agency Coupon", .menu_popup = "Coupon",
     .type = class_periodic, .basis = basis_30_360, .eom = 1, .decimals = 6, .rounding = 0,
     .shows = periodic_inputs, .format = 10, .solve_for = 1, .settles = cycle_government},
    {.name = "Federal Home Loan Bank Coupon", .menu_item = "FHLB Coupon", .menu_popup = "Coupon",
     .type = class_periodic, .basis = basis_30_360, .eom = 0, .decimals = 6, .rounding = 0,
     .shows = periodic_inputs, .format = 10, .solve_for = 1, .settles = cycle_government},
    {.name = "Municipal Coupon", .menu_item = "Municipal Coupon", .menu_popup = "Coupon",
     .type = class_periodic, .basis = basis_30_360, .eom = 1, .decimals = 3, .rounding = 1,
     .shows = periodic_inputs, .format = 10, .solve_for = 1, .settles = cycle_corporate,
     .municipal = true},
    {.name = "Corporate Coupon", .menu_item = "Corporate Coupon", .menu_popup = "Coupon",
     .type = class_periodic, .basis = basis_30_360, .eom = 1, .decimals = 3, .rounding = 1,
     .shows = periodic_inputs, .format = 10, .solve_for = 1, .settles = cycle_corporate},
    {.name = "Medium Term Note", .menu_item = "Medium Term Note", .menu_popup = "Coupon",
     .type = class_periodic, .basis = basis_30_360, .eom = 1, .decimals = 3, .rounding = 1,
     .shows = periodic_inputs, .format = 10, .solve_for = 1, .settles = cycle_corporate},
    {.name = "Treasury Zero Coupon", .menu_item = "Treasury Zero", .menu_popup = "Zero",
     .type = class_zero, .basis = basis_actual_actual, .eom = 1, .decimals = 6, .rounding = 0,
     .shows = zero_inputs, .format = 10, .solve_for = 1, .settles = cycle_government},
    {.name = "Agency Zero Coupon", .menu_item = "Agency Zero", .menu_popup = "Zero",
     .type = class_zero, .basis = basis_30_360, .eom = 1, .decimals = 6, .rounding = 0,
     .shows = zero_inputs, .format = 10, .solve_for = 1, .settles = cycle_government},
    {.name = "Federal Home Loan Bank Zero Coupon", .menu_item = "FHLB Zero", .menu_popup = "Zero",
     .type = class_zero, .basis = basis_30_360, .eom = 0, .decimals = 6, .rounding = 0,
     .shows = zero_inputs, .format = 10, .solve_for = 1, .settles = cycle_government},
    {.name = "Municipal Zero Coupon", .menu_item = "Municipal Zero", .menu_popup = "Zero",
     .type = class_zero, .basis = basis_30_360, .eom = 1, .decimals = 3, .rounding = 1,
     .shows = zero_inputs, .format = 10, .solve_for = 1, .settles = cycle_corporate,
     .municipal = true},
    {.name = "Corporate Zero Coupon", .menu_item = "Corporate Zero", .menu_popup = "Zero",
     .type = class_zero, .basis = basis_30_360, .eom = 1, .decimals = 3, .rounding = 1,
     .shows = zero_inputs, .format = 10, .solve_for = 1, .settles = cycle_corporate},
    {.name = "Treasury Stepped Coupon", .menu_item = "Treasury Stepped",
     .menu_popup = "Stepped Coupon", .type = class_stepped, .basis = basis_actual_actual,
     .eom = 1, .decimals = 6, .rounding = 0, .shows = stepped_inputs, .format = 10,
     .solve_for = 1, .settles = cycle_government},
    {.name = "Agency Stepped Coupon", .menu_item = "Agency Stepped",
     .menu_popup = "Stepped Coupon", .type = class_stepped, .basis = basis_30_360, .eom = 1,
     .decimals = 6, .rounding = 0, .shows = stepped_inputs, .format = 10, .solve_for = 1,
     .settles = cycle_government},
    {.name = "Federal Home Loan Bank Stepped Coupon", .menu_item = "FHLB Stepped",
     .menu_popup = "Stepped Coupon", .type = class_stepped, .basis = basis_30_360, .eom = 0,
     .decimals = 6, .rounding = 0, .shows = stepped_inputs, .format = 10, .solve_for = 1,
     .settles = cycle_government},
    {.name = "Municipal Stepped Coupon", .menu_item = "Municipal Stepped",
     .menu_popup = "Stepped Coupon", .type = class_stepped, .basis = basis_30_360, .eom = 1,
     .decimals = 3, .rounding = 1, .shows = stepped_inputs, .format = 10, .solve_for = 1,
     .settles = cycle_corporate, .municipal = true},
    {.name = "Corporate Stepped Coupon", .menu_item = "Corporate Stepped",
     .menu_popup = "Stepped Coupon", .type = class_stepped, .basis = basis_30_360, .eom = 1,
     .decimals = 3, .rounding = 1, .shows = stepped_inputs, .format = 10, .solve_for = 1,
     .settles = cycle_corporate},
};

// The catalogue row of the state's security.
inline const security_row& security_of(const calc_state& s) {
    return securities[s.security_number];
}
// Whether the state's security is municipal: its odd coupon periods are set aside.
inline bool is_municipal(const calc_state& s) { return security_of(s).municipal; }

// Market names that stand for one catalogue row each, as a holdings sheet names its
// securities ("Treasury Note" for the Treasury Coupon); matched ignoring case.
struct security_alias {
    const char* name;
    int security;   // the row's security number
};
extern const std::span<const security_alias> security_aliases;

// A catalogue column by number, for the tables that name a column (the form's layout and
// the choice groups): column 99 copies the name into `security_name` and returns 0;
// columns 0 to 18 return the field of row `security_number`.
int security_control(calc_state& s, int column);

// The regular-way lag in business days of security `security_number` for a trade on `trade`.
int regular_way_days(int security_number, date_st trade);
// The lag as a user reads it: "T+1", or the corporate cycle's steps with their dates.
const char* regular_way_text(int security_number);
