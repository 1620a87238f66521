// The calculation driver: preparation by class, the pipeline in its fixed order, the
// price conventions and the municipal accrued interest.
#pragma once
#include "calvorin.h"

void compute_control(calc_state& s);
void price_calc(calc_state& s);
void price_display(calc_state& s);
void accrued_display(calc_state& s);
