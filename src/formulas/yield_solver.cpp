// The iterative yield on a root function by address: the solver's template with the memo
// keyed by that function.
#include "formulas/yield_solver.h"

void yield_calc(calc_state& s, root_function funcd, price_memo& memo) {
    memo.prices_of(funcd);
    yield_calc<root_function>(s, funcd, memo);
}

int wqzbrac(calc_state& s, root_function func, double& x1, double& x2, price_memo& memo) {
    memo.prices_of(func);
    return wqzbrac<root_function>(s, func, x1, x2, memo);
}

double wqzbrent(calc_state& s, root_function func, double x1, double x2, double tol,
                price_memo& memo) {
    memo.prices_of(func);
    return wqzbrent<root_function>(s, func, x1, x2, tol, memo);
}

void yield_calc(calc_state& s, root_function funcd) {
    price_memo memo;
    yield_calc(s, funcd, memo);
}

int wqzbrac(calc_state& s, root_function func, double& x1, double& x2) {
    price_memo memo;
    return wqzbrac(s, func, x1, x2, memo);
}

double wqzbrent(calc_state& s, root_function func, double x1, double x2, double tol) {
    price_memo memo;
    return wqzbrent(s, func, x1, x2, tol, memo);
}
