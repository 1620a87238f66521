// The iterative yield on a root function by address: the solver's template with the memo
// keyed by that function.
#include "formulas/yield_solver.h"

void yield_calc(calc_state& s, root_function funcd, double target, price_memo& memo) {
    memo.prices_of(funcd);
    yield_calc<root_function>(s, funcd, target, memo);
}
