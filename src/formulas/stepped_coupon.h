// Price of a stepped coupon security (formula 25), a root function like the periodic ones.
#pragma once
#include "calvorin.h"
#include "formulas/yield_solver.h"

double formula_25(calc_state& s, double yield);

// The yields of `count` target prices under formula 25: the solver side by side with the
// price inlined (see yield_calc_side_by_side).
void stepped_yield(calc_state& s, const double* targets, double* yields, int count,
                   price_memo& memo);
