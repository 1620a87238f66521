// The iterative yield solver: bracketing and Brent's method on a root function, and the memo of
// prices it keeps for one calculation.
#pragma once
#include <cmath>
#include <optional>

#include "calvorin.h"

// A price formula taken as a function of a trial yield: stores the computed clean price in P
// and returns it. The solver finds the yield at which it equals the target price.
using root_function = double (*)(calc_state& s, double yield);

// Prices that a root function found during one calculation, by trial yield, so that a yield
// the solver meets again (the 4 % and 7 % of every bracketing, the widened ends of a solve
// that widens as the one before it did) is not priced twice; the results are those of
// pricing again, only the work is saved. The calculation owns one and hands it to each solve.
// It also counts the root function's evaluations, a measurement aid.
struct price_memo {
    static constexpr int size = 8;
    root_function func = nullptr;   // the formula whose prices are kept
    int next = 0;
    int used = 0;
    double yield[size] = {};
    double price[size] = {};
    unsigned long evaluations = 0;

    // From now on the prices kept are those of `f`; any kept for another formula are dropped.
    void prices_of(root_function f) {
        if (func != f) {
            func = f;
            used = next = 0;
        }
    }
};

// The yield at which the root function `func(s, yield)`, which stores the price in P and
// returns it, prices at `target`: any price formula, such as one with everything that does
// not depend on the yield taken out (the formulas' own solves do this), so that the price
// inlines into the iterations. The memo must hold prices of that formula only
// (price_memo::prices_of). Leaves the yield in Y, the target in P and in target_price.
template <class Root>
void yield_calc(calc_state& s, const Root& funcd, double target, price_memo& memo);

// The yields of `count` target prices (at most side_by_side_most) over one formula, as
// yield_calc finds each with the state's P at that target, in order; `price(s, yield)` gives
// the clean price at a trial yield and stores nothing. Brent's iterations of the targets take
// their steps in turn, so that the evaluations of one overlap those of the others in the
// processor; the trial yields of each are still those of its own yield_calc. The state is
// left as yield_calc leaves it for the last target.
constexpr int side_by_side_most = 3;
template <class Price>
void yield_calc_side_by_side(calc_state& s, const Price& price, const double* targets,
                             double* yields, int count, price_memo& memo);

// The same on a root function by address, its prices kept in the memo under it.
void yield_calc(calc_state& s, root_function funcd, double target, price_memo& memo);

namespace yield_solver_detail {

// A fresh evaluation of the root function, counted: its price less the target.
template <class Root>
double evaluate(calc_state& s, const Root& func, double yield, double target,
                price_memo& memo) {
    ++memo.evaluations;
    return func(s, yield) - target;
}

// The same, but a price already found at this yield during the calculation is taken again
// and a new one kept. Only the bracketing's yields recur, so only those are looked up.
template <class Root>
double evaluate_remembered(calc_state& s, const Root& func, double yield, double target,
                           price_memo& memo) {
    for (int i = 0; i < memo.used; ++i) {
        if (memo.yield[i] == yield) {
            // The price is what the formula would store again; the accrued interest does
            // not depend on the yield and is already in place.
            s.P = memo.price[i];
            return memo.price[i] - target;
        }
    }
    const double difference = evaluate(s, func, yield, target, memo);
    memo.yield[memo.next] = yield;
    memo.price[memo.next] = s.P;
    memo.next = (memo.next + 1) % price_memo::size;
    if (memo.used < price_memo::size) ++memo.used;
    return difference;
}

// Widens [x1, x2] geometrically, each time at the end whose difference from the target is
// smaller in size (the upper end when they are equal), until the difference changes sign;
// 50 tries. The range of the last widening is not tested again. f1 and f2 are left at the
// two ends.
template <class Root>
int bracket(calc_state& s, const Root& func, double target, double& x1, double& x2,
            double& f1, double& f2, price_memo& memo) {
    const double factor = 1.6;
    const int tries = 50;
    if (x1 == x2) program_error("Bad initial range in WQZBRAC()");
    f1 = evaluate_remembered(s, func, x1, target, memo);
    f2 = evaluate_remembered(s, func, x2, target, memo);
    for (int j = 1; j <= tries; ++j) {
        if (f1 * f2 < 0.0) return 1;
        if (std::fabs(f1) < std::fabs(f2)) {
            x1 += factor * (x1 - x2);
            f1 = evaluate_remembered(s, func, x1, target, memo);
        } else {
            x2 += factor * (x2 - x1);
            f2 = evaluate_remembered(s, func, x2, target, memo);
        }
    }
    return 0;
}

// Brent's method: inverse quadratic interpolation safeguarded by bisection, on a range
// [x1, x2] whose ends bracket a root, fa and fb the root function there; at most 100
// iterations. Kept as the state of one iteration so that several solves can take their
// steps in turn (their evaluations then overlap in the processor): next() runs to the next
// trial yield, `b`, whose difference the caller puts in `fb`, or finds `b` the root.
struct brent_iteration {
    static constexpr int max_iterations = 100;
    static constexpr double relative = 6e-12;
    double a, b, c, d = 0.0, e = 0.0;
    double fa, fb, fc;
    double tol;
    int iter = 0;

    brent_iteration(double x1, double f1, double x2, double f2, double tolerance)
        : a(x1), b(x2), c(x2), fa(f1), fb(f2), fc(f2), tol(tolerance) {
        if (fa * fb > 0.0) program_error("Root must be bracketed in WQZBRENT");
    }

    // False when b is the root; true when b is a new trial yield to price.
    bool next() {
        if (iter == max_iterations)
            program_error("Maximum number of iterations exceeded in WQZBRENT");
        ++iter;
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
        if (std::fabs(xm) <= tol1 || fb == 0.0) return false;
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
        return true;
    }
};

// Brent's method on one root function; every iterate is a new yield, priced afresh.
template <class Root>
double brent(calc_state& s, const Root& func, double target, double x1, double fa, double x2,
             double fb, double tol, price_memo& memo) {
    brent_iteration it(x1, fa, x2, fb, tol);
    while (it.next()) it.fb = evaluate(s, func, it.b, target, memo);
    return it.b;
}

}  // namespace yield_solver_detail

// Brackets the yield from 4 % and 7 %, then refines it to 1e-12 with Brent's method, which
// starts from the differences the bracketing left at the two ends.
template <class Root>
void yield_calc(calc_state& s, const Root& funcd, double target, price_memo& memo) {
    double x1 = 0.04;
    double x2 = 0.07;
    const double tol = 1e-12;
    s.target_price = target;
    double f1, f2;
    const int test = yield_solver_detail::bracket(s, funcd, target, x1, x2, f1, f2, memo);
    if (test == 0) program_error("Unable to bracket estimated yield in yield_calc()");
    s.Y = yield_solver_detail::brent(s, funcd, target, x1, f1, x2, f2, tol, memo);
    // The last evaluation left its own price in P, within the solver's tolerance of the
    // price matched; the price stays the one matched, which for a typed target price is the
    // user's (at extreme yields the two can differ in the shown decimals).
    s.P = target;
}

template <class Price>
void yield_calc_side_by_side(calc_state& s, const Price& price, const double* targets,
                             double* yields, int count, price_memo& memo) {
    const auto root = [&price](calc_state& st, double yield) {
        st.P = price(st, yield);
        return st.P;
    };
    if (count < 1 || count > side_by_side_most) program_error("Invalid number of target prices");
    // Each target bracketed in turn (mostly from the memo), as its own yield_calc would.
    std::optional<yield_solver_detail::brent_iteration> runs[side_by_side_most];
    bool running[side_by_side_most] = {};
    int bracketed = 0;
    for (; bracketed < count; ++bracketed) {
        double x1 = 0.04, x2 = 0.07, f1, f2;
        s.P = s.target_price = targets[bracketed];
        if (yield_solver_detail::bracket(s, root, targets[bracketed], x1, x2, f1, f2, memo) == 0)
            break;
        runs[bracketed].emplace(x1, f1, x2, f2, 1e-12);
        running[bracketed] = true;
    }
    // Brent's iterations in turn. A target that could not be bracketed ends the calculation
    // once those before it are solved, where the solves one after the other would end it.
    for (int active = bracketed; active > 0;) {
        for (int k = 0; k < bracketed; ++k) {
            if (!running[k]) continue;
            if (runs[k]->next()) {
                ++memo.evaluations;
                runs[k]->fb = price(s, runs[k]->b) - targets[k];
            } else {
                yields[k] = runs[k]->b;
                running[k] = false;
                --active;
            }
        }
    }
    if (bracketed < count) program_error("Unable to bracket estimated yield in yield_calc()");
    s.target_price = s.P = targets[count - 1];
    s.Y = yields[count - 1];
}
