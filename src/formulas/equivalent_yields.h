// Money-market, bond-equivalent, current, effective and compounding-equivalent yields.
#pragma once
#include "calvorin.h"

void equivalent_yields(calc_state& s);
