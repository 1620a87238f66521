// Prices of Treasury notes and bonds as the Treasury prices its auctions (31 CFR Part 356,
// Appendix B): whole periods compounded, the period in which settlement falls at simple interest.
#pragma once
#include <string>

#include "calvorin.h"

// True for the price formulas whose schedules the auction formula covers (the rows that
// point to its pricing): a regular (7), odd short (8) or odd long (9) first period, then
// regular coupons to a regular last period.
bool treasury_auction_covers(int formula);
// The formulas it covers in words, from the rows: "formulas 7, 8 and 9".
std::string treasury_auction_formulas();

// The root function of the convention, for formulas 7, 8 and 9. With v = 1/(1 + y/M), the
// value at the next (quasi-)coupon date of the payments from there on,
//   V = F v^j0 + cpn (v^(j0+1) + ... + v^(j0+n)) + RV v^(j0+n),
// F the first coupon (cpn, cpn DFC/E, cpn SF) at j0 whole periods (0, or Nqf after an odd
// long first period), n the regular coupons after it, is brought to settlement at simple
// interest over the fraction f = DSC/E of the period in which settlement falls:
//   P = V / (1 + f y/M) - accrued interest.
// Stores the clean price in `P` and the accrued interest, and returns the price.
double treasury_auction_price(calc_state& s, double yield);

// Modified and Macaulay duration and convexity at `Y` from the first and second derivatives
// of the auction price; the moments of payment times (duration_vector) are left at zero.
void treasury_auction_measures(calc_state& s);

// The discount factor at `Y` of a payment `periods` coupon periods after settlement (an
// integer number of periods after the next quasi-coupon date, plus f), as the auction
// formula discounts it: the present values of the payments add up to the full price.
double treasury_auction_factor(const calc_state& s, double periods);
