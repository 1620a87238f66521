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

// The times under a periodic formula (7, 8, 9, 14 to 19) of these first and last periods.
payment_times periodic_payment_times(const calc_state& s, period_shape first,
                                     period_shape last);

// A quasi-coupon period's length in days: its counted days `counted`, or on the spreadsheet's
// days the basis' year over M where the basis has a year of fixed length (as E).
double quasi_length(const calc_state& s, int counted);

// The sum of days[i] / lengths[i] over the quasi-coupon periods i = 1 .. count (at most the
// slots the state has), added in that order, each length as quasi_length takes it.
double quasi_period_sum(const calc_state& s, const int* days, const int* lengths, int count);

// SF, SA and SL: an odd long first coupon, its accrued part, and an odd long last coupon,
// each in units of regular coupons.
double long_first_fraction(const calc_state& s);
double long_first_accrued(const calc_state& s);
double long_last_fraction(const calc_state& s);
// SD and SA of an odd long last period: settlement to maturity and the accrued days, in
// units of its quasi-coupon periods.
double long_last_settlement_fraction(const calc_state& s);
double long_last_accrued(const calc_state& s);
