// The calculation driver: preparation by class, the pipeline in its fixed order, the
// price conventions and the municipal accrued interest.
#pragma once
#include "calvorin.h"

void compute_control(calc_state& s);
void price_calc(calc_state& s);
void price_display(calc_state& s);
void accrued_display(calc_state& s);

// Whether `municipal` set a municipal security's odd coupon periods aside and put it on
// the regular schedule counted back from maturity.
bool municipal_rebased(const calc_state& s);
// The accrued interest that the price formula subtracted from the present value: for a
// re-based municipal security that of the regular schedule, not the reported one.
double price_accrued_interest(const calc_state& s);
