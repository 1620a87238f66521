// The security catalogue: aliases, regular-way cycles and the columns by number.
#include "core/catalogue.h"

#include <cstring>

// Only names that mean one row: a "Treasury Note" or "Treasury Bond" is a Treasury coupon
// security, whatever its term, "UST" names them in a holdings sheet, and a corporate or
// agency bond pays coupons.
constexpr security_alias alias_rows[] = {
    {"Treasury Note", 6}, {"Treasury Bond", 6}, {"UST", 6},
    {"T-Bill", 0},        {"Agency Bond", 7},   {"Corporate Bond", 10},
};
const std::span<const security_alias> security_aliases(alias_rows);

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
    const settlement_cycle cycle = securities[security_number].settles;
    const int key = 10000 * trade.year + 100 * trade.month + trade.day;
    int days = 0;
    for (const cycle_step& step : cycle_steps)
        if (step.cycle == cycle && key >= step.from) days = step.days;
    return days;
}

const char* regular_way_text(int security_number) {
    return cycle_texts[securities[security_number].settles];
}

int security_control(calc_state& s, int column) {
    const security_row& row = securities[s.security_number];
    const shown_inputs& shows = row.shows;
    switch (column) {
    case col_name:
        std::strncpy(s.security_name, row.name, sizeof s.security_name - 1);
        s.security_name[sizeof s.security_name - 1] = '\0';
        return 0;
    case col_class: return row.type;
    case col_basis: return row.basis;
    case col_eom: return row.eom;
    case col_decimals: return row.decimals;
    case col_rounding: return row.rounding;
    case col_deal: return shows.deal;
    case col_issue: return shows.issue;
    case col_settle: return shows.settle;
    case col_next: return shows.next;
    case col_final: return shows.final;
    case col_maturity: return shows.maturity;
    case col_steps: return shows.steps;
    case col_coupons: return shows.coupons;
    case col_rate: return shows.rate;
    case col_redemption: return shows.redemption;
    case col_discount: return shows.discount;
    case col_yield: return shows.yield;
    case col_format: return row.format;
    case col_solve_for: return row.solve_for;
    default: return 0;
    }
}
