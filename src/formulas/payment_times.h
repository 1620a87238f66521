// When a periodic coupon security pays, in coupon periods from settlement: the odd first
// coupon, the run of regular coupons, and the redemption with any odd last coupon. The price
// formulas and the cash-flow schedule both read these, so they cannot drift apart.
#pragma once
#include "calvorin.h"
#include "formulas/formula_row.h"

struct payment_times {
    period_shape first, last;   // the shapes of the first and last periods
    double f;                   // DSC/E: settlement to the next (quasi-)coupon date
    int run_first;              // the first regular coupon K (2 after an odd short first)
    int run_count;              // coupons K = run_first .. N
    int run_offset;             // coupon K falls (K + run_offset) + f periods away
    double run_start;           // the time of coupon run_first
    double first_coupon;        // an odd first coupon's time (f, or Nqf + f); 0 when none
    double first_units;         // its size in regular coupons (DFC/E, or SF); 0 when none
    double redemption;          // the redemption's time, with the odd last coupon's
    double last_units;          // the odd last coupon in regular coupons (DLC/NLL, or SL)
};

// The times under a periodic formula (7, 8, 9, 14 to 19), by default the current one.
payment_times periodic_payment_times(const calc_state& s, int formula);
payment_times periodic_payment_times(const calc_state& s);

// SF, SA and SL: an odd long first coupon, its accrued part, and an odd long last coupon,
// each in units of regular coupons.
double long_first_fraction(const calc_state& s);
double long_first_accrued(const calc_state& s);
double long_last_fraction(const calc_state& s);
