// The price formulas evaluated term by term, a power per payment as the published method
// writes them: the reference that the engine's faster evaluation must agree with.
#pragma once
#include "calvorin.h"

namespace reference {
double formula_7(calc_state& s, double yield);
double formula_8(calc_state& s, double yield);
double formula_9(calc_state& s, double yield);
double formula_14(calc_state& s, double yield);
double formula_15(calc_state& s, double yield);
double formula_16(calc_state& s, double yield);
double formula_17(calc_state& s, double yield);
double formula_18(calc_state& s, double yield);
double formula_19(calc_state& s, double yield);
double formula_25(calc_state& s, double yield);
}  // namespace reference
