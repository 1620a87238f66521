// The order a coupon security's final coupon and maturity must keep with the dates before them.
#include "calculation/coupon_date_order.h"

#include "core/calendar.h"

date_order_fault final_coupon_order(const calc_state& s, const shown_dates& shown) {
    if (shown.next_coupon && s.final_coupon.julian < s.next_coupon.julian)
        return date_order_fault::final_before_next;
    if (shown.next_coupon && shown.settlement && shown.issue &&
        s.next_coupon.julian <= s.settle.julian && s.final_coupon.julian > s.next_coupon.julian)
        return date_order_fault::next_not_after_settlement;
    return date_order_fault::none;
}

date_order_fault maturity_order(const calc_state& s, const shown_dates& shown) {
    if (shown.final_coupon && s.maturity.julian < s.final_coupon.julian)
        return date_order_fault::maturity_before_final;
    if (shown.next_coupon && s.maturity.julian < s.next_coupon.julian)
        return date_order_fault::maturity_before_next;
    // Under 30/360 from the 30th to the 31st there is no day, nor counted from the issue
    // date (from the 1st, settlement on the 31st and maturity on the 1st count the same
    // days from issue).
    if (shown.settlement &&
        (s.maturity.julian <= s.settle.julian ||
         (s.day_count_basis != 0 &&
          (count_days(s, s.settle, s.maturity) <= 0 ||
           (shown.issue &&
            count_days(s, s.issue, s.maturity) - count_days(s, s.issue, s.settle) <= 0)))))
        return date_order_fault::maturity_not_after_settlement;
    if (shown.issue && s.maturity.julian <= s.issue.julian)
        return date_order_fault::maturity_not_after_issue;
    return date_order_fault::none;
}
