// The master table of price formulas (its rows in formula_row.h): price_calc and yield_value
// over it.
#pragma once
#include "calvorin.h"
#include "formulas/formula_row.h"
#include "formulas/yield_solver.h"

// The price from the yield (from the discount rate for a discount security), unless the
// price is already an input: the formula's closed form, or its root function at `Y`.
void price_calc(calc_state& s);
// The same whatever the price holds: the price is set aside and found at the current yield
// (the price volatility measures re-price at shifted yields with it).
void price_at_current_yield(calc_state& s);

// The yield from the price: the closed-form partner, or the solver on the root function.
// The memo remembers prices at trial yields met again within one calculation.
void yield_value(calc_state& s, price_memo& memo);

// The yields of `count` target prices (at most side_by_side_most), each as yield_value finds
// it with P at that target, in order, leaving the state as the last of those would; the
// formula's own solve takes them side by side.
void yield_values(calc_state& s, const double* targets, double* yields, int count,
                  price_memo& memo);
// Whether the current formula's yields come from its own solve, targets side by side.
bool solves_side_by_side(const calc_state& s);
