// Price of a stepped coupon security (formula 25), a root function like the periodic ones.
#pragma once
#include "calvorin.h"
#include "formulas/yield_solver.h"

double formula_25(calc_state& s, double yield);

// The yield from the price under formula 25: the solver with the price inlined.
void stepped_yield(calc_state& s, price_memo& memo);
