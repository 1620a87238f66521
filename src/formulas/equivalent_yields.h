// Money-market, bond-equivalent, current, effective and compounding-equivalent yields.
#pragma once
#include "calvorin.h"

void equivalent_yields(calc_state& s);
// The yield restated on one basis for every kind of security, bond-equivalent: a discount
// security's BEY, an interest-at-maturity security's yield restated as a discount
// security's BEY is (from its price and accrued interest to what it pays at maturity), and
// the semi-annual equivalent yield of the rest. After equivalent_yields.
double bond_equivalent(const calc_state& s);
