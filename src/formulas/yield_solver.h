// The yield step: closed-form yield twins, or bracketing and Brent's method on a root function.
#pragma once
#include "calvorin.h"

// A price formula taken as a function of a trial yield: the computed price minus target_price.
using root_function = double (*)(calc_state& s, double yield);

void yield_value(calc_state& s);
void yield_calc(calc_state& s, root_function funcd);
int wqzbrac(calc_state& s, root_function func, double& x1, double& x2);
double wqzbrent(calc_state& s, root_function func, double x1, double x2, double tol);

// Root-function evaluations made by the calling thread's solver so far (bracketing and
// Brent's method together); a measurement aid, the difference across a solve is its cost.
unsigned long root_evaluation_count();
