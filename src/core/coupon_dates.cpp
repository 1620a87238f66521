// Coupon date arithmetic: moving by a coupon period, the coupon day under the
// end-of-month rule, stepping to a target date, checking a coupon date, counting the
// coupon dates between two dates.
#include "core/coupon_dates.h"

#include "core/calendar.h"

namespace {

int month_length(int month, int year) {
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    case 2: return leap_year(year) ? 29 : 28;
    default: return 0;
    }
}

// At the end of its month: in a leap year 28 February is an ordinary day of February and
// 29 February its end.
bool at_month_end(date_st d) {
    const int length = month_length(d.month, d.year);
    return length != 0 && d.day == length;
}

}  // namespace

int months_per_period(const calc_state& s) { return s.M > 0 ? 12 / s.M : 12; }

date_st increment_coupon_date(const calc_state& s, date_st date, int sign) {
    int month = date.month + months_per_period(s) * sign;
    int year = date.year;
    if (month > 12) {
        month -= 12;
        ++year;
    } else if (month < 1) {
        month += 12;
        --year;
    }
    date.month = static_cast<std::int16_t>(month);
    date.year = static_cast<std::int16_t>(year);
    return date;
}

int set_coupon_day(const calc_state& s, date_st date1, date_st date2) {
    const bool eom = at_month_end(date1);
    if (s.eom_rule == 1 && eom) return month_length(date2.month, date2.year);
    if (date1.month == 2 && date2.month != 2 && eom) return 30;
    switch (date2.month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return date1.day;
    case 4: case 6: case 9: case 11: return date1.day == 31 ? 30 : date1.day;
    case 2: {
        const int last = leap_year(date2.year) ? 29 : 28;
        return date1.day > last ? last : date1.day;
    }
    default: return date2.day;
    }
}

date_st get_coupon_date(const calc_state& s, date_st reference_date, date_st target_date,
                        int sign) {
    // Every stepped date takes its day from the reference, so the schedule does not drift.
    const date_st reference = reference_date;
    date_st current = reference_date;
    auto step = [&](int direction) {
        current = increment_coupon_date(s, current, direction);
        current.day = static_cast<std::int16_t>(set_coupon_day(s, reference, current));
        current.julian = julday(current.month, current.day, current.year);
    };
    if (sign == 1) {
        while (current.julian <= target_date.julian) step(+1);
    } else if (sign == -1) {
        while (current.julian >= target_date.julian) step(-1);
    }
    return current;
}

int valid_coupon_date(const calc_state& s, date_st date1, date_st date2) {
    int valid = 0;
    const int nmonths = months_per_period(s);
    if (date1.month != date2.month) {
        int month = date1.month;
        const int step = date1.month < date2.month ? nmonths : -nmonths;
        while (month >= 1 && month <= 12 && month != date2.month) month += step;
        if (month != date2.month) valid = 1;
    }
    if (set_coupon_day(s, date2, date1) != date1.day) valid = 1;
    return valid;
}

date_st coupon_date_before(const calc_state& s, date_st reference, int k) {
    // Months counted from January of year 0, so that the division rounds toward minus infinity.
    const int months = reference.year * 12 + (reference.month - 1) - k * months_per_period(s);
    const int year = months >= 0 ? months / 12 : -((11 - months) / 12);
    date_st moved = reference;
    moved.month = static_cast<std::int16_t>(months - year * 12 + 1);
    moved.year = static_cast<std::int16_t>(year);
    moved.day = static_cast<std::int16_t>(set_coupon_day(s, reference, moved));
    moved.julian = julday(moved.month, moved.day, moved.year);
    return moved;
}

int schedule_index(const calc_state& s, date_st date, date_st end) {
    const int months = (end.year - date.year) * 12 + (end.month - date.month);
    const int length = months_per_period(s);
    // Rounded toward minus infinity, so that a date after `end` has a negative index.
    return months >= 0 ? months / length : -((length - 1 - months) / length);
}

date_st schedule_date_before(const calc_state& s, date_st end, date_st target) {
    // From the index of target's month, forward to the first date strictly before target.
    int k = schedule_index(s, target, end);
    date_st date = coupon_date_before(s, end, k);
    while (date.julian >= target.julian) date = coupon_date_before(s, end, ++k);
    return date;
}

int count_coupon_periods(const calc_state& s, date_st date1, date_st date2, int whole) {
    // The schedule is the one that ends on date2: c(k) = coupon_date_before(date2, k). With
    // whole = 1 the count is the number of its dates after date1 up to date2, that is the
    // smallest k with c(k) on or before date1; with whole = 0 the whole periods between the
    // two dates, the largest k with c(k) on or after date1. Counting dates rather than
    // dividing a day difference by a period length keeps month ends exact (4/30 to 10/31 is
    // one period, as is 2/28 to 8/31).
    if (date1.julian == date2.julian) return 0;
    // A backward span counts its whole periods, negative.
    if (date1.julian > date2.julian) return -count_coupon_periods(s, date2, date1, 0);
    const int months = (date2.year - date1.year) * 12 + (date2.month - date1.month);
    const int k = months / months_per_period(s);  // c(k) lies in date1's month or after it
    const bool on_or_before = coupon_date_before(s, date2, k).julian <= date1.julian;
    if (whole == 1) return on_or_before ? k : k + 1;
    return coupon_date_before(s, date2, k).julian >= date1.julian ? k : k - 1;
}

coupon_window coupon_window_around(const calc_state& s, date_st settlement, date_st end) {
    // Stepping from the earlier date instead would take a February 28 for a month end and
    // move the next date to the 31st of a schedule that pays on the 28th.
    coupon_window w;
    w.periods = count_coupon_periods(s, settlement, end, 1);
    w.previous = coupon_date_before(s, end, w.periods);
    w.next = coupon_date_before(s, end, w.periods - 1);
    return w;
}
