// The iterative yield solver: bracketing and Brent's method on a root function, and the memo of
// prices it keeps for one calculation.
#pragma once
#include "calvorin.h"

// A price formula taken as a function of a trial yield: the computed price minus target_price.
using root_function = double (*)(calc_state& s, double yield);

// Prices that a root function found during one calculation, by trial yield, so that a yield
// the solver meets again (the 4 % and 7 % of every bracketing, the ends handed on to Brent's
// method) is not priced twice; the results are those of pricing again, only the work is
// saved. The calculation owns one and hands it to each solve. It also counts the root
// function's evaluations, a measurement aid.
struct price_memo {
    static constexpr int size = 8;
    root_function func = nullptr;
    int next = 0;
    int used = 0;
    double yield[size] = {};
    double price[size] = {};
    unsigned long evaluations = 0;
};

void yield_calc(calc_state& s, root_function funcd, price_memo& memo);
int wqzbrac(calc_state& s, root_function func, double& x1, double& x2, price_memo& memo);
double wqzbrent(calc_state& s, root_function func, double x1, double x2, double tol,
                price_memo& memo);
// The same with a memo of their own, for a solve on its own.
void yield_calc(calc_state& s, root_function funcd);
int wqzbrac(calc_state& s, root_function func, double& x1, double& x2);
double wqzbrent(calc_state& s, root_function func, double x1, double x2, double tol);
