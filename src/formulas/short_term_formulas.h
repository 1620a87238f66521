// Simple-interest formulas: discount securities (1, 2), interest at maturity (3, 4) and
// the final regular coupon period (5, 6). Odd numbers give the yield, even the price.
#pragma once
#include "calvorin.h"

void formula_1(calc_state& s);
void formula_2(calc_state& s);
void formula_3(calc_state& s);
void formula_4(calc_state& s);
void formula_5(calc_state& s);
void formula_6(calc_state& s);
