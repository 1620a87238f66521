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

// While one of these lives, the root function's prices for the state are remembered by trial
// yield, so that a yield the solver meets again within one calculation (the 4 % and 7 % of
// every bracketing, the ends handed on to Brent's method) is not priced twice. The results
// are those of pricing again; only the work is saved.
class price_memo_scope {
public:
    explicit price_memo_scope(const calc_state& s);
    ~price_memo_scope();
    price_memo_scope(const price_memo_scope&) = delete;
    price_memo_scope& operator=(const price_memo_scope&) = delete;
};
