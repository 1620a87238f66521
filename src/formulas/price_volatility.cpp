// Price value of a basis point, yield values of 1/8 and 1/32, durations, duration moments
// and convexity; the factorial and log-gamma they rest on.
#include "formulas/price_volatility.h"

#include <cmath>

#include "core/driver.h"
#include "formulas/yield_solver.h"

void pv_basis_point(calc_state& s) {
    const double save_price = s.P;
    const double save_yield = s.Y;
    const double save_discount_rate = s.DR;
    s.Y += 0.0001;
    s.DR += 0.0001;   // discount securities price from the discount rate
    s.P = 0.0;
    price_calc(s);
    s.pvbp = save_price - s.P;
    s.P = save_price;
    s.Y = save_yield;
    s.DR = save_discount_rate;
}

void yield_value_pc(calc_state& s) {
    const double save_price = s.P;
    const double save_yield = s.Y;
    const double save_discount_rate = s.DR;
    s.P = save_price + 0.125;
    yield_value(s);
    s.yv8 = (save_yield - s.Y) * 100.0;
    s.P = save_price + 0.03125;
    yield_value(s);
    s.yv32 = (save_yield - s.Y) * 100.0;
    s.P = save_price;
    s.Y = save_yield;
    s.DR = save_discount_rate;
}

namespace {

// Moment sums Sm[m] = sum over k = 1 .. N of (k - f)^m / (1 + i)^(k - f), m = 0 .. 4.
// The recurrence divides by i at every order and so loses about log10(1 / (|i| N)) digits
// per order when |i| N is small; there the sums are taken term by term, which at i = 0 is
// their limit (plain powers of the payment times).
constexpr double recurrence_threshold = 0.5;

void moment_sums(const calc_state& s, double i, double f, double Sm[6]) {
    const int N = s.N;
    if (std::fabs(i) * N >= recurrence_threshold) {
        Sm[0] = (std::pow(1.0 + i, f) / i) * (1.0 - 1.0 / std::pow(1.0 + i, N));
        for (int m = 1; m <= 4; ++m) {
            double sum = 0.0;
            for (int t = 0; t <= m - 1; ++t) {
                const double mCt = factrl(m) / (factrl(m - t) * factrl(t));
                sum += Sm[t] * mCt;
            }
            Sm[m] = (std::pow(1.0 - f, m) * std::pow(1.0 + i, f) + sum -
                     std::pow(N + 1 - f, m) / std::pow(1.0 + i, N - f)) / i;
        }
        return;
    }
    for (int m = 0; m <= 4; ++m) Sm[m] = 0.0;
    for (int k = 1; k <= N; ++k) {
        const double t = k - f;
        const double pv = 1.0 / std::pow(1.0 + i, t);
        for (int m = 0; m <= 4; ++m) Sm[m] += std::pow(t, m) * pv;
    }
}

// Closed-form measures of a regular periodic security at periodic yield i: the moments
// of the payment times (a coupon c per period, par at the last), Macaulay and modified
// duration from the first, convexity from the first two.
void closed_form_measures(calc_state& s, double i) {
    const int N = s.N;
    const double f = static_cast<double>(s.A) / s.E;
    const double c = s.R / s.M;
    double Sm[6] = {};
    moment_sums(s, i, f, Sm);
    // Where the sums were taken term by term, the moments are taken the same way: the
    // recurrence's quotient with both parts multiplied by i / (1 + i)^(N - f), free of i.
    const double v_last = 1.0 / std::pow(1.0 + i, N - f);
    const double pv_total = c * Sm[0] + v_last;
    for (int m = 1; m <= 4; ++m) {
        if (std::fabs(i) * N >= recurrence_threshold)
            s.duration_vector[m] = (std::pow(N - f, m) + std::pow(1.0 + i, N - f) * Sm[m] * c) * i /
                                   ((std::pow(1.0 + i, N) - 1.0) * c + i);
        else
            s.duration_vector[m] = (c * Sm[m] + std::pow(N - f, m) * v_last) / pv_total;
    }
    s.macaulay_duration = s.duration_vector[1] / s.M;
    s.modified_duration = s.macaulay_duration / (1.0 + s.Y / s.M);
    convexity(s, i);
}

}  // namespace

void duration(calc_state& s) {
    const double save_price = s.P;
    const double save_yield = s.Y;
    if (!(s.security_type == class_discount || s.security_type == class_interest_at_maturity ||
          s.formula == 0)) {
        // Re-price 1e-5 above and below the yield; the quotient is over the full price.
        s.Y += 1e-5;
        s.P = 0.0;
        price_calc(s);
        const double price_plus = s.P;
        s.Y -= 2e-5;
        s.P = 0.0;
        price_calc(s);
        const double price_minus = s.P;
        s.modified_duration = (price_minus - price_plus) / ((save_price + s.accrued_interest) * 2e-5);
        s.macaulay_duration = (1.0 + save_yield / s.M) * s.modified_duration;
        s.P = save_price;
        s.Y = save_yield;
    }
    // Regular periodic securities: closed-form measures at the bond's own periodic yield.
    if (s.formula == 7) closed_form_measures(s, s.Y / s.M);
}

void convexity(calc_state& s, double adj_yield) {
    s.convexity_value = (s.duration_vector[1] + s.duration_vector[2]) / std::pow(1.0 + adj_yield, 2.0);
    s.convexity_value = s.convexity_value / std::pow(static_cast<double>(s.M), 2.0);
}

namespace {

// n! for n = 0 .. 32, exact in doubles up to 22! and correctly rounded beyond. A constant
// table: several calculations may run at once on separate threads.
constexpr int factorial_top = 32;

constexpr auto make_factorials() {
    struct table { double a[factorial_top + 1]; } t{};
    t.a[0] = 1.0;
    for (int j = 1; j <= factorial_top; ++j) t.a[j] = j * t.a[j - 1];
    return t;
}

constexpr auto factorials = make_factorials();

}  // namespace

double factrl(int n) {
    if (n < 0) program_error("Negative factorial in routine FACTRL");
    if (n > factorial_top) return std::exp(gammln(n + 1.0));
    return factorials.a[n];
}

// Natural logarithm of the gamma function, xx > 0: Lanczos approximation, six terms.
double gammln(double xx) {
    static constexpr double cof[6] = {76.18009173,  -86.50532033,   24.01409822,
                                      -1.231739516, 0.00120858003, -5.36382e-06};
    double x = xx - 1.0;
    double tmp = x + 5.5;
    tmp -= (x + 0.5) * std::log(tmp);
    double ser = 1.0;
    for (int j = 0; j <= 5; ++j) {
        x += 1.0;
        ser += cof[j] / x;
    }
    return -tmp + std::log(2.50662827465 * ser);
}
