// Reset of the calculation state before every calculation, and the modes the state is in.
#pragma once
#include "calvorin.h"

void initialize_global_variables(calc_state& s);

// Whether `municipal` set a municipal security's odd coupon periods aside and put it on
// the regular schedule counted back from maturity.
inline bool municipal_rebased(const calc_state& s) { return s.municipal_issue.month != 0; }
// Whether the price is an input (the yield is to be found); false when the price is to be
// found from the yield.
inline bool price_is_input(const calc_state& s) { return s.P != 0.0; }
// Whether the state holds a finished calculation: both the price and the yield are set.
inline bool calculation_done(const calc_state& s) { return s.P != 0.0 && s.Y != 0.0; }
