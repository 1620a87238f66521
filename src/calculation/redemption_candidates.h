// A callable bond's redemption candidates: the maturity at its redemption value and each
// call after settlement at its call price, each priced (or yielded) as the engine's own
// bullet calculation of a bond that matures on that date, and the worst of them.
#pragma once
#include <cstddef>
#include <span>
#include <vector>

#include "calvorin.h"
#include "calculation/coupon_date_order.h"

// An in-whole redemption by the issuer on `date` at `price` per 100 of par.
struct call_redemption {
    date_st date;
    double price = 0.0;
};

// The most calls a schedule holds: monthly calls over ten years.
constexpr std::size_t call_limit = 120;

// One candidate calculated: its date and redemption, the price and the yield (the price as
// its conventions show it, `P`), and the risk figures of the bond priced to that date.
struct redemption_candidate {
    date_st date;
    double redemption = 0.0;
    bool maturity = false;     // the bond's maturity, not a call
    std::size_t call = 0;      // a call: its place in the schedule as given
    double price = 0.0;        // P
    double dollar_price = 0.0; // the price before its rounding or truncation
    double yield = 0.0;        // Y
    double accrued_interest = 0.0;
    double modified_duration = 0.0;
    double macaulay_duration = 0.0;
    double convexity = 0.0;
    double pvbp = 0.0;
    int formula = 0;
};

// The candidates in date order (the maturity last) and which is the worst: the lowest
// price from a yield, the lowest yield from a price, the earlier date on a tie.
struct redemption_analysis {
    std::vector<redemption_candidate> candidates;
    std::size_t worst = 0;
    std::vector<std::size_t> passed;   // calls on or before settlement, no candidates
    bool from_price = false;           // the yields were solved from the price
    calc_state worst_state;            // the worst candidate's whole calculation
    const redemption_candidate& worst_candidate() const { return candidates[worst]; }
    double price_to_worst() const { return candidates[worst].price; }
    double yield_to_worst() const { return candidates[worst].yield; }
};

// Why a call cannot be a candidate; `call` its place in the schedule as given.
struct call_refusal {
    enum kind_t { none, not_before_maturity, dates_out_of_order } kind = none;
    std::size_t call = 0;
    date_order_fault fault = date_order_fault::none;   // dates_out_of_order: which
};

// The coupon dates of a bond on `validated`'s schedule that matures on `date` at `price`:
// the final coupon the last date of the schedule on or before `date`; when that is not after
// settlement (or before the next coupon), the bond is in its final period, its next and
// final coupon the date before settlement the issue field holds.
calc_state retargeted(const calc_state& validated, date_st date, double price);

// The candidates of `validated` (a coupon security as validation leaves it, not yet
// calculated) given its calculation to maturity `bullet` and its calls. Calls need not be in
// order; their dates must differ and lie before the maturity (the caller checks the dates
// and prices as it reads them). A refused call stops it: `refusal` says which.
redemption_analysis analyse_redemptions(const calc_state& validated, const calc_state& bullet,
                                        std::span<const call_redemption> calls,
                                        call_refusal& refusal);
