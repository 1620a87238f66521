// Price formulas of periodic coupon securities with more than one period to redemption.
// Each is a root function: it stores the clean price in `P` and returns P - target_price.
#pragma once
#include "calvorin.h"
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

// The yields of `count` target prices under the current formula (one of the above): the
// solver side by side with the price inlined and what does not depend on the trial yield
// taken once (see yield_calc_side_by_side).
void periodic_yield(calc_state& s, const double* targets, double* yields, int count,
                    price_memo& memo);
