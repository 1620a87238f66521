// A callable bond's redemption candidates and the worst of them.
#include "calculation/redemption_candidates.h"

#include <algorithm>
#include <numeric>

#include "calculation/driver.h"
#include "core/calendar.h"
#include "core/coupon_dates.h"
#include "core/state.h"

namespace {

redemption_candidate candidate_of(const calc_state& s) {
    redemption_candidate c;
    c.date = s.maturity;
    c.redemption = s.RV;
    c.price = s.P;
    c.dollar_price = s.dollar_price;
    c.yield = s.Y;
    c.accrued_interest = s.accrued_interest;
    c.modified_duration = s.modified_duration;
    c.macaulay_duration = s.macaulay_duration;
    c.convexity = s.convexity_value;
    c.pvbp = s.pvbp;
    c.formula = s.formula;
    return c;
}

// Adds a candidate, the next in date order; the worst is the strictly lowest, so that the
// earlier date keeps a tie.
void consider(redemption_analysis& a, const redemption_candidate& c, const calc_state& s) {
    const bool first = a.candidates.empty();
    const redemption_candidate* w = first ? nullptr : &a.candidates[a.worst];
    if (first || (a.from_price ? c.yield < w->yield : c.dollar_price < w->dollar_price)) {
        a.worst = a.candidates.size();
        a.worst_state = s;
    }
    a.candidates.push_back(c);
}

}  // namespace

calc_state retargeted(const calc_state& validated, date_st date, double price) {
    calc_state s = validated;
    s.maturity = date;
    s.RV = price;
    // The bond's own schedule ends on its final coupon date; the date on or before `date`.
    date_st final = validated.final_coupon;
    if (valid_coupon_date(validated, date, validated.final_coupon) == 0)
        final = date;
    else
        final = schedule_date_before(validated, validated.final_coupon, caldat(date.julian + 1));
    if (final.julian <= validated.settle.julian || final.julian < validated.next_coupon.julian) {
        // No coupon of the bond is paid after settlement and on or before the date.
        s.next_coupon = validated.issue;
        s.final_coupon = validated.issue;
    } else {
        s.final_coupon = final;
    }
    return s;
}

redemption_analysis analyse_redemptions(const calc_state& validated, const calc_state& bullet,
                                        std::span<const call_redemption> calls,
                                        call_refusal& refusal) {
    refusal = {};
    redemption_analysis a;
    a.from_price = price_is_input(validated);
    std::vector<std::size_t> order(calls.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return calls[x].date.julian < calls[y].date.julian;
    });
    a.candidates.reserve(calls.size() + 1);
    for (const std::size_t k : order) {
        const call_redemption& call = calls[k];
        if (call.date.julian >= validated.maturity.julian) {
            refusal = {call_refusal::not_before_maturity, k};
            return {};
        }
        if (call.date.julian <= validated.settle.julian) {
            a.passed.push_back(k);
            continue;
        }
        calc_state s = retargeted(validated, call.date, call.price);
        date_order_fault fault = final_coupon_order(s, {});
        if (fault == date_order_fault::none) fault = maturity_order(s, {});
        if (fault != date_order_fault::none) {
            refusal = {call_refusal::dates_out_of_order, k, fault};
            return {};
        }
        compute_control(s);
        redemption_candidate c = candidate_of(s);
        c.call = k;
        consider(a, c, s);
    }
    redemption_candidate maturity = candidate_of(bullet);
    maturity.maturity = true;
    consider(a, maturity, bullet);
    return a;
}
