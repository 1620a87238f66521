// The coupon per period, discount factors over coupon periods, and the bound the root
// functions put on a price.
#pragma once
#include <cmath>

#include "calvorin.h"

// The regular coupon per 100 of par.
inline double coupon_per_period(const calc_state& s) { return 100.0 * s.R / s.M; }

// Price taken by every root function at a trial yield at or below -M, where 1 + y/M is no
// longer positive and no discount factor exists. The price grows without bound as the yield
// falls toward -M, so a large finite value keeps each root function decreasing: the
// bracketing sees a positive difference there and Brent's method stays inside a real root.
constexpr double unbounded_price = 1e100;

// True when 1 + y/M is positive, so that the trial yield can discount.
inline bool discountable(const calc_state& s, double yield) {
    return 1.0 + yield / s.M > 0.0;
}

// The growth of one period less 1, y/M, for one frequency: y times 1/M where 1/M is exact (M
// a power of two: the same value bit for bit, without a division), else y divided by M.
struct period_rate {
    double M;
    double inverse;
    bool exact;

    explicit period_rate(int m) : M(m), inverse(1.0 / m), exact((m & (m - 1)) == 0) {}
    double operator()(double yield) const { return exact ? yield * inverse : yield / M; }
};

// Discount factors at one trial yield, from the logarithm of one period's growth, so that
// each factor is one exponential and a run of coupons one closed-form sum instead of a power
// per payment. Agrees with the power-per-payment form to far better than 1e-12 relative.
struct discounter {
    double g;   // y/M, the growth of one period less 1
    double L;   // log(1 + y/M)

    discounter(const calc_state& s, double yield) : discounter(yield / s.M) {}
    // From y/M already formed.
    explicit discounter(double rate) : g(rate), L(std::log1p(rate)) {}

    // One unit discounted over `periods` coupon periods: (1 + y/M)^-periods.
    double factor(double periods) const { return std::exp(-periods * L); }

    // A run of n payments of one unit, one period apart, the first `first` periods away.
    struct run_values {
        double sum;     // their present value
        double start;   // the factor of the first payment's time
        double end;     // the factor of the last payment's time (first + n - 1 periods)
    };

    // (1 - v^n) / (1 - v) with 1 - v = g / (1 + g), and v^n, from one exponential, taken as
    // expm1 where v^n is near 1 so that 1 - v^n keeps its digits. n is at least 0.
    struct powers_of_v {
        double annuity;   // v^0 + ... + v^(n-1)
        double vn;        // v^n
    };
    powers_of_v powers(int n) const {
        const double x = n * L;
        double vn, one_less_vn;
        if (std::fabs(x) > 0.5) {
            vn = std::exp(-x);
            one_less_vn = 1.0 - vn;
        } else {
            const double e = std::expm1(-x);
            vn = 1.0 + e;
            one_less_vn = -e;
        }
        return {g == 0.0 ? n : one_less_vn * (1.0 + g) / g, vn};
    }

    // The sum is v^first times the annuity; the last payment is v^(n-1) = v^n (1 + g) after
    // the first.
    run_values run(double first, int n) const {
        const double start = factor(first);
        if (n < 0) return {0.0, start, factor(first + (n - 1))};
        const powers_of_v p = powers(n);
        return {start * p.annuity, start, start * p.vn * (1.0 + g)};
    }
};

// The street discount factor at `Y` of a payment `periods` coupon periods away, compounded
// over every period.
inline double compounded_factor(const calc_state& s, double periods) {
    return 1.0 / std::pow(1.0 + s.Y / s.M, periods);
}

// Caps a computed price at `unbounded_price`; an overflow (infinite or undefined) caps too,
// so near -M the difference never turns into a non-number.
inline double bounded_price(double price) {
    return price < unbounded_price ? price : unbounded_price;
}
