// Price of a stepped coupon security (formula 25), a root function like the periodic ones.
#pragma once
#include "calvorin.h"

double formula_25(calc_state& s, double yield);
