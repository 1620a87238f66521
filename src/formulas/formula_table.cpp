// The master table of price formulas, and the price and yield steps that read it.
#include "formulas/formula_table.h"

#include "core/state.h"
#include "formulas/cash_flows.h"
#include "formulas/closed_form_yield.h"
#include "formulas/discounting.h"
#include "formulas/periodic_price.h"
#include "formulas/short_term_formulas.h"
#include "formulas/stepped_coupon.h"
#include "formulas/treasury_auction.h"

namespace {

// Formula 11 prices at the yield it is given; the driver's price step gives it `Y`.
void formula_11_at_yield(calc_state& s) { formula_11(s, s.Y); }

using P = period_shape;
using K = discounting;
using D = duration_method;
using Y = yield_family;

// The inputs every coupon formula reads besides its SSCM variables.
constexpr std::uint32_t coupon_inputs = reads_M | reads_R | reads_RV | reads_Y;
constexpr std::uint32_t long_first = reads_NCF | reads_Ai | reads_DFCi;
constexpr std::uint32_t long_last = reads_NCL | reads_DLCi | reads_DLQ | reads_LQL | reads_Nql;

// The street pricing of a closed-form pair, and of a root function with its side-by-side
// solve.
constexpr pricing closed_form(void (*price)(calc_state&), int yield_formula,
                              void (*yield)(calc_state&), duration_method durations) {
    return {price, nullptr, yield_formula, yield, nullptr, durations, compounded_factor};
}
constexpr pricing solved(root_function root, solve_function solve, duration_method durations) {
    return {nullptr, root, 0, nullptr, solve, durations, compounded_factor};
}

// The Treasury's auction formula: its own price function, solved alone, its own durations
// and its own discounting of each cash flow.
constexpr pricing treasury_auction_pricing = {
    nullptr, treasury_auction_price, 0, nullptr, nullptr, D::auction, treasury_auction_factor};

// The spreadsheet's bond functions: the formulas of the street, on the spreadsheet's days
// (and a bill's bond-equivalent yield on 365 days); in the final period the duration is the
// time of its one payment.
constexpr pricing spreadsheet_bill = {
    formula_2, nullptr, 1, formula_1, nullptr, D::none, compounded_factor,
    period_days::counted, bill_equivalent::simple_365};
constexpr pricing spreadsheet_final_period = {
    formula_6, nullptr, 5, formula_5, nullptr, D::single_payment, compounded_factor,
    period_days::year_fraction, bill_equivalent::actual_year};
constexpr pricing spreadsheet_regular = {
    nullptr, formula_7, 0, nullptr, periodic_yield<P::regular, P::regular>, D::closed_form,
    compounded_factor, period_days::year_fraction, bill_equivalent::actual_year};

// A security paying at maturity: the street's formulas, each span counted by the basis.
constexpr pricing spreadsheet_maturity = {
    formula_4, nullptr, 3, formula_3, nullptr, D::none, compounded_factor,
    period_days::year_fraction, bill_equivalent::actual_year};

// The odd first and last periods on the spreadsheet's days: the street's formulas.
constexpr pricing on_spreadsheet_days(pricing street) {
    street.days = period_days::year_fraction;
    return street;
}
constexpr pricing spreadsheet_short_first = on_spreadsheet_days(
    solved(formula_8, periodic_yield<P::odd_short, P::regular>, D::approximated));
constexpr pricing spreadsheet_long_first = on_spreadsheet_days(
    solved(formula_9, periodic_yield<P::odd_long, P::regular>, D::approximated));
constexpr pricing spreadsheet_short_last_final =
    on_spreadsheet_days(closed_form(formula_11_at_yield, 10, formula_10, D::approximated));
constexpr pricing spreadsheet_long_last_final =
    on_spreadsheet_days(closed_form(formula_13, 12, formula_12, D::approximated));
constexpr pricing spreadsheet_short_last = on_spreadsheet_days(
    solved(formula_14, periodic_yield<P::regular, P::odd_short>, D::approximated));
constexpr pricing spreadsheet_long_last = on_spreadsheet_days(
    solved(formula_15, periodic_yield<P::regular, P::odd_long>, D::approximated));

// The figures of every coupon, zero and stepped security but the regular bond.
constexpr std::uint32_t durations_only = figure_duration;

// ORDER FORMULA
constexpr formula_row formula_rows[] = {
    {.number = 2, .situation = "discount security: price from the discount rate",
     .first = P::none, .last = P::none, .kind = K::money_market,
     .reads = reads_B | reads_DSM | reads_DR | reads_RV, .description = {},
     .rebased_description = {}, .rebased_shows_shape = false, .yields = Y::discount,
     .figures = 0, .flows = discount_flows,
     .street = closed_form(formula_2, 1, formula_1, D::none), .treasury_auction = nullptr,
     .spreadsheet = &spreadsheet_bill},
    {.number = 4,
     .situation = "interest at maturity: simple interest on the price and accrued interest",
     .first = P::none, .last = P::none, .kind = K::money_market,
     .reads = reads_A | reads_B | reads_DIM | reads_DSM | reads_R | reads_Y, .description = {},
     .rebased_description = {}, .rebased_shows_shape = false, .yields = Y::money_market,
     .figures = 0, .flows = maturity_flows,
     .street = closed_form(formula_4, 3, formula_3, D::none), .treasury_auction = nullptr,
     .spreadsheet = &spreadsheet_maturity},
    {.number = 6, .situation = "final coupon period: simple interest",
     .first = P::regular, .last = P::regular, .kind = K::final_period,
     .reads = coupon_inputs | reads_A | reads_E | reads_DSR,
     .description = {"  Regular Periodic Security with One Coupon Period",
                     "  or Less Remaining Until Maturity"},
     .rebased_description = {"  An Odd Coupon Period Municipal Security",
                             "  with One Coupon or Less Until Maturity",
                             "  adjusted to ignore odd coupon per MSRB Rule G-33"},
     .rebased_shows_shape = false,
     .yields = Y::compounding, .figures = durations_only, .flows = final_period_flows,
     .street = closed_form(formula_6, 5, formula_5, D::approximated),
     .treasury_auction = nullptr, .spreadsheet = &spreadsheet_final_period},
    {.number = 7, .situation = "regular first and last coupon periods",
     .first = P::regular, .last = P::regular, .kind = K::periodic,
     .reads = coupon_inputs | reads_A | reads_E | reads_DSC | reads_N, .description = {},
     .rebased_description = {"  Odd Coupon Period Municipal Security adjusted",
                             "  to ignore odd coupon per MSRB Rule G-33",
                             "  Security origninally had:"},
     .rebased_shows_shape = true,
     .yields = Y::compounding, .figures = figure_duration | figure_convexity,
     .flows = periodic_flows,
     .street = solved(formula_7, periodic_yield<P::regular, P::regular>, D::closed_form),
     .treasury_auction = &treasury_auction_pricing, .spreadsheet = &spreadsheet_regular},
    {.number = 8, .situation = "odd short first coupon, regular last period",
     .first = P::odd_short, .last = P::regular, .kind = K::periodic,
     .reads = coupon_inputs | reads_A | reads_E | reads_DFC | reads_DSC | reads_N,
     .description = {"  Odd Short-Length First Coupon"}, .rebased_description = {},
     .rebased_shows_shape = false, .yields = Y::compounding, .figures = durations_only,
     .flows = periodic_flows,
     .street = solved(formula_8, periodic_yield<P::odd_short, P::regular>, D::approximated),
     .treasury_auction = &treasury_auction_pricing,
     .spreadsheet = &spreadsheet_short_first},
    {.number = 9, .situation = "odd long first coupon, regular last period",
     .first = P::odd_long, .last = P::regular, .kind = K::periodic,
     .reads = coupon_inputs | long_first | reads_E | reads_DSC | reads_N,
     .description = {"  Odd Long-Length First Coupon"}, .rebased_description = {},
     .rebased_shows_shape = false, .yields = Y::compounding, .figures = durations_only,
     .flows = periodic_flows,
     .street = solved(formula_9, periodic_yield<P::odd_long, P::regular>, D::approximated),
     .treasury_auction = &treasury_auction_pricing,
     .spreadsheet = &spreadsheet_long_first},
    {.number = 11, .situation = "final coupon period, odd short last coupon: simple interest",
     .first = P::none, .last = P::odd_short, .kind = K::final_period,
     .reads = coupon_inputs | reads_A | reads_E | reads_DLC | reads_DSR,
     .description = {"  Odd Short-Length Last Coupon",
                     "  with One Coupon Period or Less until Redemption"},
     .rebased_description = {}, .rebased_shows_shape = false, .yields = Y::compounding,
     .figures = durations_only, .flows = short_last_final_flows,
     .street = closed_form(formula_11_at_yield, 10, formula_10, D::approximated),
     .treasury_auction = nullptr,
     .spreadsheet = &spreadsheet_short_last_final},
    {.number = 13, .situation = "final coupon period, odd long last coupon: simple interest",
     .first = P::none, .last = P::odd_long, .kind = K::final_period,
     .reads = coupon_inputs | reads_NCL | reads_Ai | reads_DLCi | reads_DSCi,
     .description = {"  Odd Long-Length Last Coupon",
                     "  with One Coupon Period or Less until Redemption"},
     .rebased_description = {}, .rebased_shows_shape = false, .yields = Y::compounding,
     .figures = durations_only, .flows = long_last_final_flows,
     .street = closed_form(formula_13, 12, formula_12, D::approximated),
     .treasury_auction = nullptr,
     .spreadsheet = &spreadsheet_long_last_final},
    {.number = 14, .situation = "regular first period, odd short last coupon",
     .first = P::regular, .last = P::odd_short, .kind = K::periodic,
     .reads = coupon_inputs | reads_A | reads_E | reads_DLC | reads_DSC | reads_N | reads_NLL,
     .description = {"  Odd Short-Length Last Coupon"}, .rebased_description = {},
     .rebased_shows_shape = false, .yields = Y::compounding, .figures = durations_only,
     .flows = periodic_flows,
     .street = solved(formula_14, periodic_yield<P::regular, P::odd_short>, D::approximated),
     .treasury_auction = nullptr,
     .spreadsheet = &spreadsheet_short_last},
    {.number = 15, .situation = "regular first period, odd long last coupon",
     .first = P::regular, .last = P::odd_long, .kind = K::periodic,
     .reads = coupon_inputs | long_last | reads_A | reads_E | reads_DSC | reads_N,
     .description = {"  Odd Long-Length Last Coupon"}, .rebased_description = {},
     .rebased_shows_shape = false, .yields = Y::compounding, .figures = durations_only,
     .flows = periodic_flows,
     .street = solved(formula_15, periodic_yield<P::regular, P::odd_long>, D::approximated),
     .treasury_auction = nullptr,
     .spreadsheet = &spreadsheet_long_last},
    {.number = 16, .situation = "odd short first and odd short last coupons",
     .first = P::odd_short, .last = P::odd_short, .kind = K::periodic,
     .reads = coupon_inputs | reads_A | reads_E | reads_DFC | reads_DLC | reads_DSC | reads_N |
              reads_NLL,
     .description = {"  Odd Short-Length First and Last Coupon"}, .rebased_description = {},
     .rebased_shows_shape = false, .yields = Y::compounding, .figures = durations_only,
     .flows = periodic_flows,
     .street = solved(formula_16, periodic_yield<P::odd_short, P::odd_short>, D::approximated),
     .treasury_auction = nullptr,
     .spreadsheet = nullptr},
    {.number = 17, .situation = "odd long first and odd short last coupons",
     .first = P::odd_long, .last = P::odd_short, .kind = K::periodic,
     .reads = coupon_inputs | long_first | reads_E | reads_DLC | reads_DSC | reads_N | reads_NLL,
     .description = {"  Odd Long-Length First and Short-Length Last Coupon"},
     .rebased_description = {}, .rebased_shows_shape = false, .yields = Y::compounding,
     .figures = durations_only, .flows = periodic_flows,
     .street = solved(formula_17, periodic_yield<P::odd_long, P::odd_short>, D::approximated),
     .treasury_auction = nullptr,
     .spreadsheet = nullptr},
    {.number = 18, .situation = "odd short first and odd long last coupons",
     .first = P::odd_short, .last = P::odd_long, .kind = K::periodic,
     .reads = coupon_inputs | long_last | reads_A | reads_E | reads_DFC | reads_DSC | reads_N,
     .description = {"  Odd Short-Length First and Long-Length Last Coupon"},
     .rebased_description = {}, .rebased_shows_shape = false, .yields = Y::compounding,
     .figures = durations_only, .flows = periodic_flows,
     .street = solved(formula_18, periodic_yield<P::odd_short, P::odd_long>, D::approximated),
     .treasury_auction = nullptr,
     .spreadsheet = nullptr},
    {.number = 19, .situation = "odd long first and odd long last coupons",
     .first = P::odd_long, .last = P::odd_long, .kind = K::periodic,
     .reads = coupon_inputs | long_first | long_last | reads_E | reads_DSC | reads_N,
     .description = {"  Odd Long-Length First and Long-Length Last Coupon"},
     .rebased_description = {}, .rebased_shows_shape = false, .yields = Y::compounding,
     .figures = durations_only, .flows = periodic_flows,
     .street = solved(formula_19, periodic_yield<P::odd_long, P::odd_long>, D::approximated),
     .treasury_auction = nullptr,
     .spreadsheet = nullptr},
    {.number = 21, .situation = "zero coupon, one period or less to maturity: simple interest",
     .first = P::none, .last = P::regular, .kind = K::final_period,
     .reads = reads_M | reads_RV | reads_Y | reads_E | reads_DSR, .description = {},
     .rebased_description = {}, .rebased_shows_shape = false, .yields = Y::compounding,
     .figures = durations_only, .flows = zero_final_flows,
     .street = closed_form(formula_21, 20, formula_20, D::approximated),
     .treasury_auction = nullptr,
     .spreadsheet = nullptr},
    {.number = 23, .situation = "zero coupon, more than one period to maturity",
     .first = P::none, .last = P::regular, .kind = K::periodic,
     .reads = reads_M | reads_RV | reads_Y | reads_E | reads_DSC | reads_Nq, .description = {},
     .rebased_description = {}, .rebased_shows_shape = false, .yields = Y::compounding,
     .figures = durations_only, .flows = zero_periodic_flows,
     .street = closed_form(formula_23, 22, formula_22, D::approximated),
     .treasury_auction = nullptr,
     .spreadsheet = nullptr},
    {.number = 25, .situation = "stepped coupon: each rate over its own coupon periods",
     .first = P::regular, .last = P::regular, .kind = K::periodic,
     .reads = reads_M | reads_Ri | reads_RV | reads_Y | reads_A | reads_E | reads_DSC | reads_Ni,
     .description = {}, .rebased_description = {}, .rebased_shows_shape = false,
     .yields = Y::compounding, .figures = durations_only, .flows = stepped_flows,
     .street = solved(formula_25, stepped_yield, D::approximated), .treasury_auction = nullptr,
     .spreadsheet = nullptr},
};

}  // namespace

namespace {

// The rows by formula number, for a lookup in constant time.
constexpr int highest_formula = 25;
struct row_index {
    const formula_row* by_number[highest_formula + 1] = {};
};
constexpr row_index make_index() {
    row_index index;
    for (const formula_row& row : formula_rows) index.by_number[row.number] = &row;
    return index;
}
constexpr row_index formula_index = make_index();

}  // namespace

std::span<const formula_row> formula_table_rows() { return formula_rows; }

const formula_row* find_formula(int number) {
    if (number < 0 || number > highest_formula) return nullptr;
    return formula_index.by_number[number];
}

const formula_row* current_formula(const calc_state& s) { return find_formula(s.formula); }

const pricing* current_pricing(const calc_state& s) {
    const formula_row* row = find_formula(s.formula);
    if (row == nullptr) return nullptr;
    if (s.convention == convention_treasury_auction && row->treasury_auction != nullptr)
        return row->treasury_auction;
    if (s.convention == convention_spreadsheet && row->spreadsheet != nullptr)
        return row->spreadsheet;
    return &row->street;
}

period_days pricing_days(const calc_state& s) {
    const pricing* p = current_pricing(s);
    return p != nullptr ? p->days : period_days::counted;
}

bool formula_reads(const calc_state& s, std::uint32_t quantity) {
    const formula_row* row = find_formula(s.formula);
    return row != nullptr && (row->reads & quantity) != 0;
}

bool formula_shows(const calc_state& s, formula_figure figure) {
    const formula_row* row = find_formula(s.formula);
    return row != nullptr && (row->figures & figure) != 0;
}

yield_family formula_yields(const calc_state& s) {
    const formula_row* row = find_formula(s.formula);
    return row != nullptr ? row->yields : yield_family::compounding;
}

period_shape first_period(const calc_state& s) {
    const formula_row* row = find_formula(s.formula);
    return row != nullptr ? row->first : period_shape::none;
}

period_shape last_period(const calc_state& s) {
    const formula_row* row = find_formula(s.formula);
    return row != nullptr ? row->last : period_shape::none;
}

namespace {

// The pricing of the current formula for a price or yield step.
const pricing* step_pricing(const calc_state& s) {
    if (s.formula == 0) program_error("No price calculation formula assigned");
    const pricing* p = current_pricing(s);
    if (p == nullptr) program_error("Invalid price calculation formula assigned");
    return p;
}

// The formula's closed form at `Y` (or `DR`), or its root function there.
void price_by_formula(calc_state& s) {
    const pricing* p = step_pricing(s);
    if (p->price != nullptr) p->price(s);
    else p->root(s, s.Y);
}

}  // namespace

void price_calc(calc_state& s) {
    if (price_is_input(s)) return;
    price_by_formula(s);
}

void price_at_current_yield(calc_state& s) {
    s.P = 0.0;
    price_by_formula(s);
}

void yield_value(calc_state& s, price_memo& memo) {
    s.target_price = s.P;
    const pricing* p = step_pricing(s);
    if (p->yield != nullptr) {
        p->yield(s);
    } else if (p->solve != nullptr) {
        memo.prices_of(p->root);   // its prices are those of the root function
        const double target = s.P;
        double yield;
        p->solve(s, &target, &yield, 1, memo);
    } else {
        yield_calc(s, p->root, s.P, memo);
    }
}

void yield_values(calc_state& s, const double* targets, double* yields, int count,
                  price_memo& memo) {
    s.target_price = s.P = targets[0];
    const pricing* p = step_pricing(s);
    if (p->yield == nullptr && p->solve != nullptr) {
        memo.prices_of(p->root);
        p->solve(s, targets, yields, count, memo);
        return;
    }
    for (int k = 0; k < count; ++k) {
        s.P = targets[k];
        yield_value(s, memo);
        yields[k] = s.Y;
    }
}

bool solves_side_by_side(const calc_state& s) {
    const pricing* p = current_pricing(s);
    return p != nullptr && p->yield == nullptr && p->solve != nullptr;
}
