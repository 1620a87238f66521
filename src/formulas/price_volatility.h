// Price value of a basis point, yield values of 1/8 and 1/32, durations and convexity.
#pragma once
#include "calvorin.h"
#include "formulas/yield_solver.h"

void pv_basis_point(calc_state& s);
void yield_value_pc(calc_state& s, price_memo& memo);
// The yield step (yield_value) followed by yield_value_pc, the state left as those two leave
// it; where the formula solves side by side, the three solves take their steps together.
void yield_and_yield_values(calc_state& s, price_memo& memo);
void duration(calc_state& s);
void convexity(calc_state& s, double adj_yield);
double factrl(int n);
double gammln(double xx);
