// Closed-form pairs: odd short last period (11/10), odd long last period (13/12),
// zero coupon within one period (21/20) and beyond (23/22).
#pragma once
#include "calvorin.h"

void formula_10(calc_state& s);
void formula_11(calc_state& s, double yield);
void formula_12(calc_state& s);
void formula_13(calc_state& s);
void formula_20(calc_state& s);
void formula_21(calc_state& s);
void formula_22(calc_state& s);
void formula_23(calc_state& s);
