// The master table of price formulas, and the price and yield steps that read it.
#include "formulas/formula_table.h"

#include "formulas/closed_form_yield.h"
#include "formulas/periodic_price.h"
#include "formulas/short_term_formulas.h"
#include "formulas/stepped_coupon.h"
#include "formulas/treasury_auction.h"

namespace {

// Formula 11 prices at the yield it is given; the driver's price step gives it `Y`.
void formula_11_at_yield(calc_state& s) { formula_11(s, s.Y); }

using P = period_shape;
using K = discounting;

// The inputs every coupon formula reads besides its SSCM variables.
constexpr std::uint32_t coupon_inputs = reads_M | reads_R | reads_RV | reads_Y;
constexpr std::uint32_t long_first = reads_NCF | reads_Ai | reads_DFCi;
constexpr std::uint32_t long_last = reads_NCL | reads_DLCi | reads_DLQ | reads_LQL | reads_Nql;

// ORDER FORMULA
constexpr formula_row formula_rows[] = {
    {2, "discount security: price from the discount rate", formula_2, nullptr, 1, formula_1,
     P::none, P::none, K::money_market, reads_B | reads_DSM | reads_DR | reads_RV, {}},
    {4, "interest at maturity: simple interest on the price and accrued interest", formula_4,
     nullptr, 3, formula_3, P::none, P::none, K::money_market,
     reads_A | reads_B | reads_DIM | reads_DSM | reads_R | reads_Y, {}},
    {6, "final coupon period: simple interest", formula_6, nullptr, 5, formula_5, P::regular,
     P::regular, K::final_period, coupon_inputs | reads_A | reads_E | reads_DSR,
     {"  Regular Periodic Security with One Coupon Period", "  or Less Remaining Until Maturity"}},
    {7, "regular first and last coupon periods", nullptr, formula_7, 0, nullptr, P::regular,
     P::regular, K::periodic, coupon_inputs | reads_A | reads_E | reads_DSC | reads_N, {},
     periodic_yield},
    {8, "odd short first coupon, regular last period", nullptr, formula_8, 0, nullptr,
     P::odd_short, P::regular, K::periodic,
     coupon_inputs | reads_A | reads_E | reads_DFC | reads_DSC | reads_N,
     {"  Odd Short-Length First Coupon"}, periodic_yield},
    {9, "odd long first coupon, regular last period", nullptr, formula_9, 0, nullptr,
     P::odd_long, P::regular, K::periodic,
     coupon_inputs | long_first | reads_E | reads_DSC | reads_N,
     {"  Odd Long-Length First Coupon"}, periodic_yield},
    {11, "final coupon period, odd short last coupon: simple interest", formula_11_at_yield,
     nullptr, 10, formula_10, P::none, P::odd_short, K::final_period,
     coupon_inputs | reads_A | reads_E | reads_DLC | reads_DSR,
     {"  Odd Short-Length Last Coupon", "  with One Coupon Period or Less until Redemption"}},
    {13, "final coupon period, odd long last coupon: simple interest", formula_13, nullptr, 12,
     formula_12, P::none, P::odd_long, K::final_period,
     coupon_inputs | reads_NCL | reads_Ai | reads_DLCi | reads_DSCi,
     {"  Odd Long-Length Last Coupon", "  with One Coupon Period or Less until Redemption"}},
    {14, "regular first period, odd short last coupon", nullptr, formula_14, 0, nullptr,
     P::regular, P::odd_short, K::periodic,
     coupon_inputs | reads_A | reads_E | reads_DLC | reads_DSC | reads_N | reads_NLL,
     {"  Odd Short-Length Last Coupon"}, periodic_yield},
    {15, "regular first period, odd long last coupon", nullptr, formula_15, 0, nullptr,
     P::regular, P::odd_long, K::periodic,
     coupon_inputs | long_last | reads_A | reads_E | reads_DSC | reads_N,
     {"  Odd Long-Length Last Coupon"}, periodic_yield},
    {16, "odd short first and odd short last coupons", nullptr, formula_16, 0, nullptr,
     P::odd_short, P::odd_short, K::periodic,
     coupon_inputs | reads_A | reads_E | reads_DFC | reads_DLC | reads_DSC | reads_N |
         reads_NLL,
     {"  Odd Short-Length First and Last Coupon"}, periodic_yield},
    {17, "odd long first and odd short last coupons", nullptr, formula_17, 0, nullptr,
     P::odd_long, P::odd_short, K::periodic,
     coupon_inputs | long_first | reads_E | reads_DLC | reads_DSC | reads_N | reads_NLL,
     {"  Odd Long-Length First and Short-Length Last Coupon"}, periodic_yield},
    {18, "odd short first and odd long last coupons", nullptr, formula_18, 0, nullptr,
     P::odd_short, P::odd_long, K::periodic,
     coupon_inputs | long_last | reads_A | reads_E | reads_DFC | reads_DSC | reads_N,
     {"  Odd Short-Length First and Long-Length Last Coupon"}, periodic_yield},
    {19, "odd long first and odd long last coupons", nullptr, formula_19, 0, nullptr,
     P::odd_long, P::odd_long, K::periodic,
     coupon_inputs | long_first | long_last | reads_E | reads_DSC | reads_N,
     {"  Odd Long-Length First and Long-Length Last Coupon"}, periodic_yield},
    {21, "zero coupon, one period or less to maturity: simple interest", formula_21, nullptr,
     20, formula_20, P::none, P::regular, K::final_period,
     reads_M | reads_RV | reads_Y | reads_E | reads_DSR, {}},
    {23, "zero coupon, more than one period to maturity", formula_23, nullptr, 22, formula_22,
     P::none, P::regular, K::periodic,
     reads_M | reads_RV | reads_Y | reads_E | reads_DSC | reads_Nq, {}},
    {25, "stepped coupon: each rate over its own coupon periods", nullptr, formula_25, 0,
     nullptr, P::regular, P::regular, K::periodic,
     reads_M | reads_Ri | reads_RV | reads_Y | reads_A | reads_E | reads_DSC | reads_Ni, {},
     stepped_yield},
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

const formula_row* find_formula(int number) {
    if (number < 0 || number > highest_formula) return nullptr;
    return formula_index.by_number[number];
}

bool formula_reads(const calc_state& s, std::uint32_t quantity) {
    const formula_row* row = find_formula(s.formula);
    return row != nullptr && (row->reads & quantity) != 0;
}

period_shape first_period(const calc_state& s) {
    const formula_row* row = find_formula(s.formula);
    return row != nullptr ? row->first : period_shape::none;
}

period_shape last_period(const calc_state& s) {
    const formula_row* row = find_formula(s.formula);
    return row != nullptr ? row->last : period_shape::none;
}

void price_calc(calc_state& s) {
    if (s.P != 0.0) return;  // the price is an input
    if (uses_treasury_auction(s)) {
        treasury_auction_price(s, s.Y);
        return;
    }
    if (s.formula == 0) program_error("No price calculation formula assigned");
    const formula_row* row = find_formula(s.formula);
    if (row == nullptr) program_error("Invalid price calculation formula assigned");
    if (row->price != nullptr) row->price(s);
    else row->root(s, s.Y);
}

namespace {

// The row of the current formula for a yield step.
const formula_row* yield_row(const calc_state& s) {
    if (s.formula == 0) program_error("No price calculation formula assigned");
    const formula_row* row = find_formula(s.formula);
    if (row == nullptr) program_error("Invalid price calculation formula assigned");
    return row;
}

}  // namespace

void yield_value(calc_state& s, price_memo& memo) {
    s.target_price = s.P;
    if (uses_treasury_auction(s)) {   // the Treasury's own price function, solved alone
        yield_calc(s, treasury_auction_price, memo);
        return;
    }
    const formula_row* row = yield_row(s);
    if (row->yield != nullptr) {
        row->yield(s);
    } else if (row->solve != nullptr) {
        memo.prices_of(row->root);   // its prices are those of the row's root function
        const double target = s.P;
        double yield;
        row->solve(s, &target, &yield, 1, memo);
    } else {
        yield_calc(s, row->root, memo);
    }
}

void yield_values(calc_state& s, const double* targets, double* yields, int count,
                  price_memo& memo) {
    s.target_price = s.P = targets[0];
    const formula_row* row = yield_row(s);
    if (solves_side_by_side(s)) {
        memo.prices_of(row->root);
        row->solve(s, targets, yields, count, memo);
        return;
    }
    for (int k = 0; k < count; ++k) {
        s.P = targets[k];
        yield_value(s, memo);
        yields[k] = s.Y;
    }
}

bool solves_side_by_side(const calc_state& s) {
    if (uses_treasury_auction(s)) return false;
    const formula_row* row = find_formula(s.formula);
    return row != nullptr && row->yield == nullptr && row->solve != nullptr;
}

void yield_value(calc_state& s) {
    price_memo memo;
    yield_value(s, memo);
}
