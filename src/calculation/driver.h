// The calculation driver: preparation by class, the pipeline in its fixed order, the
// price conventions and the municipal accrued interest.
#pragma once
#include "calvorin.h"
#include "core/state.h"
#include "formulas/formula_table.h"

// Prepares the security by its class and runs the pipeline. The memo, when given, keeps the
// prices the yield solver found (and counts its evaluations) for the caller to read.
void compute_control(calc_state& s);
void compute_control(calc_state& s, price_memo& memo);
// The preparation by class that compute_control starts with: the formula and the dates the
// variables are counted from (quasi-coupon dates for zero, stepped and re-based securities).
void prepare_security(calc_state& s);
void price_display(calc_state& s);
void accrued_display(calc_state& s);

// The accrued interest that the price formula subtracted from the present value: for a
// re-based municipal security that of the regular schedule, not the reported one.
double price_accrued_interest(const calc_state& s);
