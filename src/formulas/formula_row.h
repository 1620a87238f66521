// A row of the master table of price formulas: for each formula number the situation it
// prices, the shapes of its first and last periods, the quantities it reads, its lines in
// the price/yield report, the yields and figures it reports, its cash flows, and how each
// price convention prices it; the lookups of a row. The table itself is in formula_table.cpp.
#pragma once
#include <cstdint>
#include <span>

#include "calvorin.h"
#include "formulas/yield_solver.h"

// The shape of a first or last coupon period. `none` where the formula has no coupon
// periods (discount and interest-at-maturity securities) or none before the last one.
enum class period_shape { none, regular, odd_short, odd_long };

// How the formula discounts the payments to settlement.
enum class discounting {
    money_market,     // simple interest over days / year (formulas 2 and 4)
    final_period,     // simple interest over the fraction of the final period (6, 11, 13, 21)
    periodic,         // compounding at the yield per coupon period
};

// What a formula reads: the SSCM variables that variable_calc computes for it and the
// inputs it uses, as a mask. The SSCM variables report shows the same set.
enum formula_reads : std::uint32_t {
    reads_A = 1u << 0,      // accrued days (A_municipal with it for a municipal security)
    reads_Ai = 1u << 1,
    reads_B = 1u << 2,
    reads_DFC = 1u << 3,
    reads_DFCi = 1u << 4,
    reads_DIM = 1u << 5,
    reads_DLC = 1u << 6,
    reads_DLCi = 1u << 7,
    reads_DLQ = 1u << 8,
    reads_DR = 1u << 9,
    reads_DSC = 1u << 10,
    reads_DSCi = 1u << 11,
    reads_DSM = 1u << 12,
    reads_DSR = 1u << 13,
    reads_E = 1u << 14,
    reads_LQL = 1u << 15,
    reads_M = 1u << 16,
    reads_N = 1u << 17,
    reads_Ni = 1u << 18,
    reads_NCF = 1u << 19,   // and the first_coupon schedule, NLFi, Nqf
    reads_NCL = 1u << 20,   // and the last_coupon schedule, NLLi
    reads_NLL = 1u << 21,
    reads_Nq = 1u << 22,
    reads_Nql = 1u << 23,
    reads_R = 1u << 24,
    reads_Ri = 1u << 25,
    reads_RV = 1u << 26,
    reads_Y = 1u << 27,
};

// The equivalent yields a formula's security reports: a discount security's money-market
// and bond-equivalent yields, an interest-at-maturity security's money-market yields, or the
// current, effective and compounding-equivalent yields of the rest.
enum class yield_family { discount, money_market, compounding };

// How durations and convexity are found: not at all (money-market securities), from prices
// a little above and below the yield, in closed form (a regular bond), from the derivatives
// of the Treasury auction price, or as the time of a single payment DSR / E periods away.
enum class duration_method { none, approximated, closed_form, auction, single_payment };

// How the days of the coupon period are counted.
enum class period_days {
    // E the basis' count of the period; DSC, and DSR in the final period, E - A; DSM of a
    // security paying at maturity DIM - A.
    counted,
    // The spreadsheet's: E the basis' year over M (the period's actual days where the year
    // is actual); A, DSC, DSR and DSM each counted by the basis, so that A + DSC need not be
    // E nor A + DSM be DIM.
    year_fraction,
};

// How a discount security's bond-equivalent yield is found.
enum class bill_equivalent {
    // The money-market yield on the actual year within half a year, beyond it the yield
    // that compounds once at half a year.
    actual_year,
    // 365 DR / (360 - DR DSM) on every term (the spreadsheet's).
    simple_365,
};

// The volatility figures a formula's security shows, as a mask.
enum formula_figure : std::uint32_t {
    figure_duration = 1u << 0,    // Macaulay and modified duration
    figure_convexity = 1u << 1,
};

// The yields of `count` target prices by the solver with the formula's price inlined
// (yield_calc_side_by_side).
using solve_function = void (*)(calc_state& s, const double* targets, double* yields,
                                int count, price_memo& memo);

// How one price convention prices a formula.
struct pricing {
    void (*price)(calc_state& s);   // a closed-form price at `Y` (or `DR`), else null
    root_function root;             // the price as a function of a trial yield, else null
    int yield_formula;              // the closed-form yield partner, 0 when solved iteratively
    void (*yield)(calc_state& s);   // that partner, else null
    solve_function solve;           // the side-by-side solve, else null: the solver on `root`
    duration_method durations;
    // The discount factor at `Y` of a periodic payment `periods` coupon periods away.
    double (*discount_factor)(const calc_state& s, double periods);
    period_days days = period_days::counted;
    bill_equivalent equivalent = bill_equivalent::actual_year;
};

struct formula_row;
class cash_flow_schedule;
// Adds the payments after settlement of a security priced by `row` (see cash_flows.h).
using flow_builder = void (*)(const calc_state& s, const formula_row& row,
                              cash_flow_schedule& out);

// ORDER FORMULA: one row per price formula number.
struct formula_row {
    int number;
    const char* situation;           // the security and period shapes it prices, in words
    period_shape first, last;
    discounting kind;
    std::uint32_t reads;
    const char* description[2];      // lines of the price/yield report (null when none)
    // Rows 6 and 7 of a municipal security whose odd coupons were set aside: the lines that
    // say so instead, and whether the shape the security had follows them.
    const char* rebased_description[3];
    bool rebased_shows_shape;
    yield_family yields;
    std::uint32_t figures;           // formula_figure
    flow_builder flows;
    pricing street;                  // the published method's convention
    const pricing* treasury_auction; // the Treasury auction's, null where it does not apply
    const pricing* spreadsheet;      // the spreadsheet functions', null where they have none
};

// Every row, in formula number order.
std::span<const formula_row> formula_table_rows();
// The row of a formula number; null for a number that has none.
const formula_row* find_formula(int number);
// The row of the current formula; null without one.
const formula_row* current_formula(const calc_state& s);
// The pricing of the current formula under the chosen convention: the Treasury auction's or
// the spreadsheet's where it is chosen and covers the formula, else the street's. Null
// without a formula.
const pricing* current_pricing(const calc_state& s);

// Whether the current formula reads a quantity (false when there is no formula).
bool formula_reads(const calc_state& s, std::uint32_t quantity);
// Whether the current formula's security shows a figure (false when there is no formula).
bool formula_shows(const calc_state& s, formula_figure figure);
// The equivalent yields of the current formula (compounding when there is no formula).
yield_family formula_yields(const calc_state& s);
// How the current pricing counts the coupon period's days (counted without a formula).
period_days pricing_days(const calc_state& s);

// The shapes of the current formula's first and last periods (none without a formula).
period_shape first_period(const calc_state& s);
period_shape last_period(const calc_state& s);
