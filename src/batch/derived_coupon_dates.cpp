// The coupon dates a request does not type, derived around settlement from the maturity.
#include "batch/request_steps.h"

#include "batch/messages.h"
#include "core/coupon_dates.h"
#include "input/validation.h"

namespace request_detail {

// The state value the form's checked button of group `g` sets.
int checked_value(const table_form& form, const choice_group& g) {
    const int id = checked_button(form, g);
    for (const choice_button& b : g.buttons)
        if (b.id == id) return b.value;
    return g.unchecked;
}

// The coupon dates not typed, derived as the schedule that ends on the final coupon date
// (the maturity when that is not typed either) lays them around settlement: the previous
// coupon date on or before settlement as the later of issue or last coupon (the dated date
// when that falls after it: an odd first coupon), the next one after settlement. Typed
// dates are used as typed; a typed date that disagrees with the dates derived beside it is
// an input error that names it.
calc_outcome derive_coupon_dates(calc_state& s, const table_form& form, std::string_view* text,
                                 std::string (&made)[2], const bool* given, bool* derived) {
    const input_places& p = places();
    const auto issue = p.issue, next = p.next, last = p.last, maturity = p.maturity,
               settlement = p.settlement, dated = p.dated;
    const bool need_issue = text[issue].empty(), need_next = text[next].empty(),
               need_last = text[last].empty();
    if (given[dated] && !need_issue)
        return usage("--dated-date goes with an issue date derived from --maturity: give "
                     "--dated-date or --issue");
    // Dates not typed are derived, or else left empty for the form to refuse: they are
    // never missing on their own (the maturity or the settlement they come from is).
    derived[issue] = need_issue;
    derived[next] = need_next;
    derived[last] = need_last;
    if ((!need_issue && !need_next && !need_last) || text[maturity].empty()) return {};
    // A date the others are derived from that the form would refuse is refused here, as the
    // form refuses it (the form checks the derived dates before it).
    auto refused = [](int code, int field) {
        calc_outcome outcome = date_error(field, input_error_text(code, ""));
        outcome.code = code;
        return outcome;
    };
    date_st end{}, settle{};
    if (const int code = enter_date_text(text[maturity], end); code != 0) return refused(code, id_maturity);
    if (need_last) {
        text[last] = text[maturity];
    } else if (const int code = enter_date_text(text[last], end); code != 0) {
        return refused(code, id_final_coupon);
    }
    if (!need_issue && !need_next) return {};
    if (text[settlement].empty()) return {};
    if (const int code = enter_date_text(text[settlement], settle); code != 0)
        return refused(code, id_settlement);
    s.M = checked_value(form, choice_groups[choice_coupons]);
    s.eom_rule = checked_value(form, choice_groups[choice_eom]);
    if (s.M <= 0 || 12 % s.M != 0) return {};
    const coupon_window window = coupon_window_around(s, settle, end);
    // The schedule's end is the date to correct: the maturity, or the final coupon typed.
    if (window.periods <= 0)
        return date_error(need_last ? id_maturity : id_final_coupon, "settlement " + std::string(text[settlement]) +
                                             " is not before the final coupon date " +
                                             date_text(end) + ": no coupon date to derive");
    const date_st previous = window.previous;
    const date_st following = window.next;
    auto schedule = [&] { return " of the coupon schedule ending " + date_text(end); };
    date_st typed{};
    if (!need_next && enter_date_text(text[next], typed) == 0 && typed.julian != following.julian)
        return date_error(id_next_coupon, "--next-coupon " + std::string(text[next]) +
                                              " is not the next coupon date after settlement" +
                                              schedule() + " (" + date_text(following) + ")");
    if (!need_issue && enter_date_text(text[issue], typed) == 0 &&
        typed.julian < previous.julian)
        return date_error(id_issue, "--issue " + std::string(text[issue]) + " is before the previous coupon date" +
                                        schedule() + " (" + date_text(previous) +
                                        "); give --next-coupon too for an odd long first coupon");
    if (need_next) text[next] = made[0] = date_text(following);
    if (need_issue) {
        date_st first{};
        if (given[dated] && !text[dated].empty()) {
            if (const int code = enter_date_text(text[dated], first); code != 0)
                return usage("--dated-date: " + refused(code, 0).message);
        }
        const bool odd = given[dated] && !text[dated].empty() && first.julian > previous.julian;
        text[issue] = odd ? text[dated] : std::string_view(made[1] = date_text(previous));
    }
    return {};
}

// A date the form refused that nobody typed is named by the field it came from: the deal
// date by the settlement date it copies (`deal_from`, or -1 for a typed deal date), a
// derived coupon date by the settlement or the maturity, the message saying what was derived
// (a date that could not be derived, by the empty date it would have come from).
void name_typed_date(calc_outcome& outcome, const std::string_view* text, const bool* derived,
                     std::ptrdiff_t deal_from) {
    const input_places& p = places();
    if (outcome.field == id_deal && deal_from >= 0) {
        outcome.field = inputs[deal_from].id;
        return;
    }
    for (const std::ptrdiff_t i : {p.issue, p.next, p.last}) {
        if (outcome.field != inputs[i].id || !derived[i]) continue;
        const bool from_maturity = i == p.last;
        // Nothing was derived from an empty maturity or settlement: the empty one is refused.
        if (text[i].empty()) {
            outcome.field = from_maturity || text[p.maturity].empty() ? id_maturity : id_settlement;
            return;
        }
        outcome.field = from_maturity ? id_maturity : id_settlement;
        outcome.message += std::string(": --") + inputs[i].option +
                           (from_maturity ? " is the maturity date, "
                                          : " is derived from the settlement and maturity dates as ") +
                           shown(text[i]);
        return;
    }
}

}  // namespace request_detail
