// The security catalogue: 22 kinds of security, their names and 19 attributes each.
#include "core/catalogue.h"

#include <cstring>

// ORDER SECURITY
const char* const names[security_count] = {
    "Treasury Bill",
    "Commercial Paper",
    "Banker's Acceptance",
    "Certificate of Deposit",
    "Interest Bearing Commercial Paper",
    "Municipal Interest At Maturity",
    "Treasury Coupon",
    "Agency Coupon",
    "Federal Home Loan Bank Coupon",
    "Municipal Coupon",
    "Corporate Coupon",
    "Medium Term Note",
    "Treasury Zero Coupon",
    "Agency Zero Coupon",
    "Federal Home Loan Bank Zero Coupon",
    "Municipal Zero Coupon",
    "Corporate Zero Coupon",
    "Treasury Stepped Coupon",
    "Agency Stepped Coupon",
    "Federal Home Loan Bank Stepped Coupon",
    "Municipal Stepped Coupon",
    "Corporate Stepped Coupon",
};

// ORDER SECURITY
const char* const menu_items[security_count] = {
    "Treasury Bill", "Commercial Paper", "Banker's Acceptance",
    "Certificate of Deposit", "Interest Bearing C.P.", "Municipal At Maturity",
    "Treasury Coupon", "Agency Coupon", "FHLB Coupon", "Municipal Coupon",
    "Corporate Coupon", "Medium Term Note",
    "Treasury Zero", "Agency Zero", "FHLB Zero", "Municipal Zero", "Corporate Zero",
    "Treasury Stepped", "Agency Stepped", "FHLB Stepped", "Municipal Stepped",
    "Corporate Stepped",
};

// ORDER SECURITY
const char* const menu_popups[security_count] = {
    "Discount", "Discount", "Discount",
    "Interest At Maturity", "Interest At Maturity", "Interest At Maturity",
    "Coupon", "Coupon", "Coupon", "Coupon", "Coupon", "Coupon",
    "Zero", "Zero", "Zero", "Zero", "Zero",
    "Stepped Coupon", "Stepped Coupon", "Stepped Coupon", "Stepped Coupon", "Stepped Coupon",
};

// Only names that mean one row: a "Treasury Note" or "Treasury Bond" is a Treasury coupon
// security, whatever its term, "UST" names them in a holdings sheet, and a corporate or
// agency bond pays coupons.
constexpr security_alias alias_rows[] = {
    {"Treasury Note", 6}, {"Treasury Bond", 6}, {"UST", 6},
    {"T-Bill", 0},        {"Agency Bond", 7},   {"Corporate Bond", 10},
};
const std::span<const security_alias> security_aliases(alias_rows);

// ORDER SECURITY, ORDER COLUMN:
// class, basis, eom, decimals, rounding, deal, issue, settle, next, final, maturity,
// steps, coupons, rate, redemption, discount, yield, format, solve for
const std::int16_t control[security_count][catalogue_columns] = {
    {1, 3, 1, 7, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 10, 1},
    {1, 3, 1, 3, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 10, 1},
    {1, 3, 1, 6, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 10, 1},
    {2, 3, 1, 6, 0, 1, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 10, 1},
    {2, 3, 1, 3, 1, 1, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 10, 1},
    {2, 5, 1, 3, 1, 1, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 10, 1},
    {3, 2, 1, 6, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 10, 1},
    {3, 1, 1, 6, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 10, 1},
    {3, 1, 0, 6, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 10, 1},
    {3, 1, 1, 3, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 10, 1},
    {3, 1, 1, 3, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 10, 1},
    {3, 1, 1, 3, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 10, 1},
    {4, 2, 1, 6, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 10, 1},
    {4, 1, 1, 6, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 10, 1},
    {4, 1, 0, 6, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 10, 1},
    {4, 1, 1, 3, 1, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 10, 1},
    {4, 1, 1, 3, 1, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 10, 1},
    {5, 2, 1, 6, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0, 1, 10, 1},
    {5, 1, 1, 6, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0, 1, 10, 1},
    {5, 1, 0, 6, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0, 1, 10, 1},
    {5, 1, 1, 3, 1, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0, 1, 10, 1},
    {5, 1, 1, 3, 1, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0, 1, 10, 1},
};

// ORDER SECURITY
const settlement_cycle regular_way[security_count] = {
    cycle_government, cycle_same_day, cycle_same_day,          // bill, CP, BA
    cycle_same_day, cycle_same_day, cycle_corporate,           // CD, IBCP, municipal note
    cycle_government, cycle_government, cycle_government,      // Treasury, agency, FHLB
    cycle_corporate, cycle_corporate, cycle_corporate,         // municipal, corporate, MTN
    cycle_government, cycle_government, cycle_government,      // Treasury, agency, FHLB zero
    cycle_corporate, cycle_corporate,                          // municipal, corporate zero
    cycle_government, cycle_government, cycle_government,      // Treasury, agency, FHLB stepped
    cycle_corporate, cycle_corporate,                          // municipal, corporate stepped
};

namespace {

// Each cycle's lag from the trade date of its row on (year, month, day; 0 for always),
// the rows of a cycle in ascending order of date. The corporate and municipal cycle moved
// to T+2 with trades of 5 September 2017 and to T+1 with trades of 28 May 2024.
struct cycle_step {
    settlement_cycle cycle;
    int from;   // 10000 * year + 100 * month + day of the first trade date
    int days;
};
const cycle_step cycle_steps[] = {
    {cycle_same_day, 0, 0},
    {cycle_government, 0, 1},
    {cycle_corporate, 0, 3},
    {cycle_corporate, 20170905, 2},
    {cycle_corporate, 20240528, 1},
};

// ORDER CYCLE
const char* const cycle_texts[cycle_count] = {
    "T+0",
    "T+1",
    "T+3 to 09/04/2017, T+2 to 05/27/2024, T+1",
};

}  // namespace

int regular_way_days(int security_number, date_st trade) {
    const settlement_cycle cycle = regular_way[security_number];
    const int key = 10000 * trade.year + 100 * trade.month + trade.day;
    int days = 0;
    for (const cycle_step& step : cycle_steps)
        if (step.cycle == cycle && key >= step.from) days = step.days;
    return days;
}

const char* regular_way_text(int security_number) {
    return cycle_texts[regular_way[security_number]];
}

int security_control(calc_state& s, int column) {
    if (column == col_name) {
        std::strncpy(s.security_name, names[s.security_number], sizeof s.security_name - 1);
        s.security_name[sizeof s.security_name - 1] = '\0';
        return 0;
    }
    return control[s.security_number][column];
}
