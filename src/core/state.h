// Reset of the calculation state before every calculation.
#pragma once
#include "calvorin.h"

void initialize_global_variables(calc_state& s);
