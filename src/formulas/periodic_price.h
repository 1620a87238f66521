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

// The yield from the price under the current formula (one of the above): the solver with the
// price inlined and what does not depend on the trial yield taken once.
void periodic_yield(calc_state& s, price_memo& memo);
