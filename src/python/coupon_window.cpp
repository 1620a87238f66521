// The coupon dates around a settlement date, derived from the maturity.
#include "python/coupon_window.h"

#include "core/calendar.h"
#include "core/coupon_dates.h"

namespace {

// One coupon period from `date`, its day that of a coupon date of `maturity`'s schedule.
date_st step(const calc_state& s, date_st date, date_st maturity, int sign) {
    date = increment_coupon_date(s, date, sign);
    date.day = static_cast<std::int16_t>(set_coupon_day(s, maturity, date));
    date.julian = julday(date.month, date.day, date.year);
    return date;
}

}  // namespace

coupon_window derive_coupon_window(const calc_state& s, date_st settlement, date_st maturity) {
    coupon_window w;
    // The last coupon date strictly before settlement, then the one after it; a settlement
    // on a coupon date is its own previous coupon date.
    w.previous = get_coupon_date(s, maturity, settlement, -1);
    w.next = step(s, w.previous, maturity, +1);
    if (w.next.julian <= settlement.julian) {
        w.previous = w.next;
        w.next = step(s, w.next, maturity, +1);
    }
    return w;
}
