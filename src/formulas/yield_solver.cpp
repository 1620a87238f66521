// The iterative yield: bracketing and Brent's method on a root function.
#include "formulas/yield_solver.h"

#include <cmath>


namespace {

// Evaluates the root function; with `remember`, a price already found at this yield during
// the calculation is taken again, and a new one kept. Only the bracketing's yields and the
// ends it hands on recur, so only those are looked up.
double evaluate(calc_state& s, root_function func, double yield, price_memo& memo,
                bool remember = false) {
    if (remember) {
        if (memo.func != func) {
            memo.func = func;
            memo.used = memo.next = 0;
        }
        for (int i = 0; i < memo.used; ++i) {
            if (memo.yield[i] == yield) {
                // The price is what the formula would store again; the accrued interest does
                // not depend on the yield and is already in place.
                s.P = memo.price[i];
                return s.P - s.target_price;
            }
        }
    }
    ++memo.evaluations;
    const double difference = func(s, yield);
    if (remember) {
        memo.yield[memo.next] = yield;
        memo.price[memo.next] = s.P;
        memo.next = (memo.next + 1) % price_memo::size;
        if (memo.used < price_memo::size) ++memo.used;
    }
    return difference;
}

}  // namespace

// Brackets the yield from 4 % and 7 %, then refines it to 1e-12 with Brent's method.
void yield_calc(calc_state& s, root_function funcd, price_memo& memo) {
    double x1 = 0.04;
    double x2 = 0.07;
    const double tol = 1e-12;
    s.target_price = s.P;
    const int test = wqzbrac(s, funcd, x1, x2, memo);
    if (test == 0) program_error("Unable to bracket estimated yield in yield_calc()");
    s.Y = wqzbrent(s, funcd, x1, x2, tol, memo);
    // The last evaluation left its own price in P, within the solver's tolerance of the
    // price matched; the price stays the one matched, which for a typed target price is the
    // user's (at extreme yields the two can differ in the shown decimals).
    s.P = s.target_price;
}

// Widens [x1, x2] geometrically, each time at the end whose difference is smaller in size
// (the upper end when they are equal), until the root function changes sign; 50 tries. The
// range of the last widening is not tested again.
int wqzbrac(calc_state& s, root_function func, double& x1, double& x2, price_memo& memo) {
    const double factor = 1.6;
    const int tries = 50;
    if (x1 == x2) program_error("Bad initial range in WQZBRAC()");
    double f1 = evaluate(s, func, x1, memo, true);
    double f2 = evaluate(s, func, x2, memo, true);
    for (int j = 1; j <= tries; ++j) {
        if (f1 * f2 < 0.0) return 1;
        if (std::fabs(f1) < std::fabs(f2)) {
            x1 += factor * (x1 - x2);
            f1 = evaluate(s, func, x1, memo, true);
        } else {
            x2 += factor * (x2 - x1);
            f2 = evaluate(s, func, x2, memo, true);
        }
    }
    return 0;
}

// Brent's method: inverse quadratic interpolation safeguarded by bisection, on a range
// whose ends bracket a root; at most 100 iterations.
double wqzbrent(calc_state& s, root_function func, double x1, double x2, double tol,
                price_memo& memo) {
    const int max_iterations = 100;
    const double relative = 6e-12;
    double a = x1, b = x2, c = x2, d = 0.0, e = 0.0;
    double fa = evaluate(s, func, a, memo, true);
    double fb = evaluate(s, func, b, memo, true);
    if (fa * fb > 0.0) program_error("Root must be bracketed in WQZBRENT");
    double fc = fb;
    for (int iter = 1; iter <= max_iterations; ++iter) {
        if (fb * fc > 0.0) {
            c = a;
            fc = fa;
            e = d = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {   // b becomes the best estimate
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol1 = relative * std::fabs(b) + 0.5 * tol;
        const double xm = 0.5 * (c - b);
        if (std::fabs(xm) <= tol1 || fb == 0.0) return b;
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            double p, q, r;
            const double s_ratio = fb / fa;
            if (a == c) {   // secant
                p = 2.0 * xm * s_ratio;
                q = 1.0 - s_ratio;
            } else {        // inverse quadratic
                q = fa / fc;
                r = fb / fc;
                p = s_ratio * (2.0 * xm * q * (q - r) - (b - a) * (r - 1.0));
                q = (q - 1.0) * (r - 1.0) * (s_ratio - 1.0);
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
        if (std::fabs(d) > tol1)
            b += d;
        else
            b += (xm > 0.0 ? std::fabs(tol1) : -std::fabs(tol1));
        fb = evaluate(s, func, b, memo);
    }
    program_error("Maximum number of iterations exceeded in WQZBRENT");
}

void yield_calc(calc_state& s, root_function funcd) {
    price_memo memo;
    yield_calc(s, funcd, memo);
}

int wqzbrac(calc_state& s, root_function func, double& x1, double& x2) {
    price_memo memo;
    return wqzbrac(s, func, x1, x2, memo);
}

double wqzbrent(calc_state& s, root_function func, double x1, double x2, double tol) {
    price_memo memo;
    return wqzbrent(s, func, x1, x2, tol, memo);
}
