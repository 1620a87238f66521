// Price formulas of periodic coupon securities with more than one period to redemption.
// Each is a root function: it stores the clean price in `P` and returns it.
#pragma once
#include "calvorin.h"
#include "formulas/formula_row.h"
#include "formulas/yield_solver.h"

double formula_7(calc_state& s, double yield);
double formula_8(calc_state& s, double yield);
double formula_9(calc_state& s, double yield);
double formula_14(calc_state& s, double yield);
double formula_15(calc_state& s, double yield);
double formula_16(calc_state& s, double yield);
double formula_17(calc_state& s, double yield);
double formula_18(calc_state& s, double yield);
double formula_19(calc_state& s, double yield);

// The yields of `count` target prices under the formula of these first and last periods
// (one of the above): the solver side by side with the price inlined and what does not
// depend on the trial yield taken once (see yield_calc_side_by_side). Defined for the nine
// shapes of the formulas above.
template <period_shape first, period_shape last>
void periodic_yield(calc_state& s, const double* targets, double* yields, int count,
                    price_memo& memo);
