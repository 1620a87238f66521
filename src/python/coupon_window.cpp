// The coupon dates around a settlement date, derived from the maturity.
#include "python/coupon_window.h"

#include "core/coupon_dates.h"

coupon_window derive_coupon_window(const calc_state& s, date_st settlement, date_st maturity) {
    // On the schedule counted back from maturity, each date with maturity's day: the last
    // coupon date on or before settlement (a settlement on a coupon date is its own previous
    // coupon date) and the first after it.
    const int after_settlement = count_coupon_periods(s, settlement, maturity, 1);
    coupon_window w;
    w.previous = coupon_date_before(s, maturity, after_settlement);
    w.next = coupon_date_before(s, maturity, after_settlement - 1);
    return w;
}
