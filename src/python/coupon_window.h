// The coupon dates around a settlement date, derived from the maturity on the security's
// coupon calendar (coupons per year `M` and the end-of-month rule of the state).
#pragma once
#include "calvorin.h"

struct coupon_window {
    date_st previous;   // the last coupon date on or before settlement
    date_st next;       // the first coupon date after settlement
};

// Steps back from the maturity one coupon period at a time, each date's day taken from the
// maturity under the end-of-month rule. `s.M` must be 1, 2, 3, 4, 6 or 12.
coupon_window derive_coupon_window(const calc_state& s, date_st settlement, date_st maturity);
