// The yield solver as the published method writes it: every trial yield priced by calling the
// root function, no memo.
#include "reference_solver.h"

#include <cmath>

namespace reference {

int wqzbrac(calc_state& s, const root& func, double& x1, double& x2) {
    if (x1 == x2) program_error("Bad initial range in WQZBRAC()");
    double f1 = func(s, x1);
    double f2 = func(s, x2);
    for (int j = 1; j <= 50; ++j) {
        if (f1 * f2 < 0.0) return 1;
        if (std::fabs(f1) < std::fabs(f2)) {
            x1 += 1.6 * (x1 - x2);
            f1 = func(s, x1);
        } else {
            x2 += 1.6 * (x2 - x1);
            f2 = func(s, x2);
        }
    }
    return 0;
}

double wqzbrent(calc_state& s, const root& func, double x1, double x2, double tol) {
    double a = x1, b = x2, c = x2, d = 0.0, e = 0.0;
    double fa = func(s, a);
    double fb = func(s, b);
    if (fa * fb > 0.0) program_error("Root must be bracketed in WQZBRENT");
    double fc = fb;
    for (int iter = 1; iter <= 100; ++iter) {
        if (fb * fc > 0.0) {
            c = a;
            fc = fa;
            e = d = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol1 = 6e-12 * std::fabs(b) + 0.5 * tol;
        const double xm = 0.5 * (c - b);
        if (std::fabs(xm) <= tol1 || fb == 0.0) return b;
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            double p, q, r;
            const double ratio = fb / fa;
            if (a == c) {
                p = 2.0 * xm * ratio;
                q = 1.0 - ratio;
            } else {
                q = fa / fc;
                r = fb / fc;
                p = ratio * (2.0 * xm * q * (q - r) - (b - a) * (r - 1.0));
                q = (q - 1.0) * (r - 1.0) * (ratio - 1.0);
            }
            if (p > 0.0) q = -q;
            p = std::fabs(p);
            const double min1 = 3.0 * xm * q - std::fabs(tol1 * q);
            const double min2 = std::fabs(e * q);
            if (2.0 * p < (min1 < min2 ? min1 : min2)) {
                e = d;
                d = p / q;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }
        a = b;
        fa = fb;
        if (std::fabs(d) > tol1) b += d;
        else b += (xm > 0.0 ? std::fabs(tol1) : -std::fabs(tol1));
        fb = func(s, b);
    }
    program_error("Maximum number of iterations exceeded in WQZBRENT");
}

}  // namespace reference
