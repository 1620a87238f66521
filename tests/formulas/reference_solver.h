// The yield solver as the published method writes it: every trial yield priced by calling the
// root function, no memo. The engine's solver must follow it iterate for iterate.
#pragma once
#include <functional>

#include "calvorin.h"

namespace reference {

using root = std::function<double(calc_state& s, double yield)>;

int wqzbrac(calc_state& s, const root& func, double& x1, double& x2);
double wqzbrent(calc_state& s, const root& func, double x1, double x2, double tol);

}  // namespace reference
