// The order a coupon security's final coupon and maturity must keep with the dates before
// them: checked when the form is read, and for each date a callable bond may be redeemed on.
#pragma once
#include "calvorin.h"

// Which of the dates the form shows (a date not shown is not compared).
struct shown_dates {
    bool issue = true;
    bool settlement = true;
    bool next_coupon = true;
    bool final_coupon = true;
};

// What is wrong with the order of the dates; `none` when they are in order.
enum class date_order_fault {
    none,
    final_before_next,             // the final coupon before the next coupon
    next_not_after_settlement,     // a next coupon on or before settlement, not the issue date
    maturity_before_final,         // the maturity before the final coupon
    maturity_before_next,          // the maturity before the next coupon
    maturity_not_after_settlement, // no day from settlement to maturity
    maturity_not_after_issue,      // the maturity on or before the issue date
};

// The final coupon against the next coupon and settlement. A next coupon on the issue date,
// not after settlement, marks a security in its final period, whose final coupon is that
// date too: with a later final coupon the period around settlement would have no length.
date_order_fault final_coupon_order(const calc_state& s, const shown_dates& shown);
// The maturity against the final and next coupons, settlement and issue. A maturity no day
// after settlement under the security's own day count leaves nothing to discount over.
date_order_fault maturity_order(const calc_state& s, const shown_dates& shown);
