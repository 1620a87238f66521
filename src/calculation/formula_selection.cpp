// Formula selection and the quasi-coupon schedules of odd first and last periods.
#include "calculation/formula_selection.h"

#include <string>

#include "core/calendar.h"
#include "core/catalogue.h"
#include "core/coupon_dates.h"
#include "formulas/treasury_auction.h"

void select_formula(calc_state& s) {
    switch (s.security_type) {
    case class_discount: s.formula = 2; break;
    case class_interest_at_maturity: s.formula = 4; break;
    case class_periodic:
        periodic_type(s);
        if (is_municipal(s)) municipal(s);
        break;
    case class_zero: zero_type(s); break;
    case class_stepped:
        maturity_based_dates(s);
        s.formula = 25;
        break;
    default: break;
    }
}

void periodic_type(calc_state& s) {
    // The first period against the regular coupon date one period before the next coupon,
    // on the schedule of the final coupon date (the regular coupons' anchor): an issue on
    // 9/30 of a schedule paying on the 30th is that coupon date, not a month end from which
    // the end-of-month rule would step to 3/31.
    // Validation keeps the final coupon on or after the next one: the index is not negative.
    const int periods_to_final = schedule_index(s, s.next_coupon, s.final_coupon);
    const date_st regular_start = coupon_date_before(s, s.final_coupon, periods_to_final + 1);
    if (s.issue.julian > regular_start.julian) s.first_coupon_length = -1;
    else if (s.issue.julian == regular_start.julian) s.first_coupon_length = 0;
    else s.first_coupon_length = 1;

    if (s.final_coupon.julian == s.maturity.julian) {
        s.last_coupon_length = 0;
    } else {
        const date_st d2 = coupon_date_before(s, s.final_coupon, -1);
        s.last_coupon_length = d2.julian > s.maturity.julian ? -1 : 1;
    }

    // Columns: odd short, regular, odd long first period.
    const int first = s.first_coupon_length + 1;
    const bool in_last_period = s.issue.julian == s.final_coupon.julian;
    switch (s.last_coupon_length) {
    case 1: {
        static constexpr int long_last[3] = {18, 15, 19};
        s.formula = in_last_period ? 13 : long_last[first];
        break;
    }
    case -1: {
        static constexpr int short_last[3] = {16, 14, 17};
        s.formula = in_last_period ? 11 : short_last[first];
        break;
    }
    default:
        if (s.first_coupon_length == -1) s.formula = 8;
        else if (s.first_coupon_length == 1) s.formula = 9;
        else if (s.next_coupon.julian == s.final_coupon.julian) s.formula = 6;
        else if (s.next_coupon.julian < s.final_coupon.julian) s.formula = 7;
        break;
    }
}

void maturity_based_dates(calc_state& s) {
    // The quasi-coupon dates around settlement on the schedule counted back from maturity.
    const coupon_window w = coupon_window_around(s, s.settle, s.maturity);
    s.issue = w.previous;
    s.next_coupon = w.next;
}

void municipal(calc_state& s) {
    // Odd coupon periods are set aside: price and yield on the regular schedule counted
    // back from maturity, accrued interest from the entered date.
    if (s.formula == 6 || s.formula == 7) return;
    s.municipal_issue = s.issue;
    s.final_coupon = s.maturity;
    maturity_based_dates(s);
    s.formula = (s.next_coupon.julian == s.final_coupon.julian &&
                 s.final_coupon.julian == s.maturity.julian)
                    ? 6
                    : 7;
}

void zero_type(calc_state& s) {
    maturity_based_dates(s);
    s.E = count_days(s, s.issue, s.next_coupon);
    s.formula = count_coupon_periods(s, s.settle, s.maturity, 1) > 1 ? 23 : 21;
}

void schedule_first_coupon(calc_state& s) {
    // The quasi-coupon dates before the first coupon lie on the schedule that ends on the
    // final coupon date, each taking its day from there: a first coupon on 4/30 of a bond
    // paying on the 30th is no month end from which the end-of-month rule would step to 1/31.
    const int first = schedule_index(s, s.next_coupon, s.final_coupon);
    date_st d[period_slots];
    d[0] = s.next_coupon;
    s.NCF = 0;
    while (d[s.NCF].julian > s.issue.julian) {
        ++s.NCF;
        if (s.NCF > 14) program_error("Quasi-coupon periods in 1st period exceeds max permitted.");
        d[s.NCF] = coupon_date_before(s, s.final_coupon, first + s.NCF);
    }
    for (int i = 0; i <= s.NCF; ++i) s.first_coupon[i + 1] = d[s.NCF - i];
}

void schedule_last_coupon(calc_state& s) {
    // The schedule of the final coupon date goes on past it, every date taking its day from
    // the final coupon date (a day cut to 28 in February does not carry on).
    s.last_coupon[0] = s.final_coupon;
    s.NCL = 0;
    while (s.last_coupon[s.NCL].julian < s.maturity.julian) {
        ++s.NCL;
        if (s.NCL > 15) program_error("Quasi-coupon periods in last period exceeds max allowed.");
        s.last_coupon[s.NCL] = coupon_date_before(s, s.final_coupon, -s.NCL);
    }
}

std::string treasury_auction_refusal(const calc_state& s) {
    if (!security_of(s).treasury_auction) return "prices Treasury Coupon securities only";
    if (s.day_count_basis != basis_actual_actual) return "counts actual days: it needs the actual/actual basis";
    if (s.M != 2) return "prices semiannual coupons: it needs 2 coupons a year";
    calc_state selected = s;
    periodic_type(selected);
    if (!treasury_auction_covers(selected.formula))
        return "prices more than one coupon to a regular last period, after a regular, odd "
               "short or odd long first period (" + treasury_auction_formulas() +
               "), not formula " + std::to_string(selected.formula);
    return {};
}
