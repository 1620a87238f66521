// Price formulas of periodic coupon securities with more than one period to redemption.
// Each is a root function: it stores the clean price in `P` and returns P - target_price.
#pragma once
#include "calvorin.h"

double formula_7(calc_state& s, double yield);
double formula_8(calc_state& s, double yield);
double formula_9(calc_state& s, double yield);
double formula_14(calc_state& s, double yield);
double formula_15(calc_state& s, double yield);
double formula_16(calc_state& s, double yield);
double formula_17(calc_state& s, double yield);
double formula_18(calc_state& s, double yield);
double formula_19(calc_state& s, double yield);
