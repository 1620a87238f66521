// Coupon date arithmetic: moving by a coupon period, the coupon day under the
// end-of-month rule, stepping to a target date, checking a coupon date, counting the
// coupon dates between two dates.
#pragma once
#include "calvorin.h"

// Months in one coupon period: 12 / M, a year while M is not set.
int months_per_period(const calc_state& s);
date_st increment_coupon_date(const calc_state& s, date_st date, int sign);
int set_coupon_day(const calc_state& s, date_st date1, date_st date2);
date_st get_coupon_date(const calc_state& s, date_st reference_date, date_st target_date,
                        int sign);
int valid_coupon_date(const calc_state& s, date_st date1, date_st date2);
// The coupon date `k` periods before `reference` (after it for a negative k), its day taken
// from the reference under the end-of-month rule, its Julian number filled in.
date_st coupon_date_before(const calc_state& s, date_st reference, int k);
// The index k of `date` on the schedule that ends on `end` (coupon_date_before(end, k) lies
// in date's month when date is one of its dates): the whole periods of months between
// them, negative for a date after `end`.
int schedule_index(const calc_state& s, date_st date, date_st end);
// The last date of the schedule that ends on `end` strictly before `target`; the schedule
// goes on past `end` for a later target.
date_st schedule_date_before(const calc_state& s, date_st end, date_st target);
// Coupon periods from date1 to date2 on the schedule that ends on date2: with whole = 1 the
// number of its coupon dates after date1 up to date2 (a fraction of a period counts as one),
// with whole = 0 the whole periods only.
int count_coupon_periods(const calc_state& s, date_st date1, date_st date2, int whole);

// The quasi-coupon dates around `settlement` on the schedule counted back from `end`, each
// taking its day from `end`: the last on or before settlement (settlement on one of them
// starts a new period) and the first after it.
struct coupon_window {
    date_st previous;   // the last date of the schedule on or before settlement
    date_st next;       // the first date after settlement
    int periods;        // the schedule's dates after settlement up to `end`; 0 or less for none
};
coupon_window coupon_window_around(const calc_state& s, date_st settlement, date_st end);
