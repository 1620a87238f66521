// Price value of a basis point, yield values of 1/8 and 1/32, durations, duration moments
// and convexity; the factorial and log-gamma they rest on.
#include "formulas/price_volatility.h"

#include <cmath>

#include "formulas/formula_table.h"
#include "formulas/treasury_auction.h"

void pv_basis_point(calc_state& s) {
    const double save_price = s.P;
    const double save_yield = s.Y;
    const double save_discount_rate = s.DR;
    s.Y += 0.0001;
    s.DR += 0.0001;   // discount securities price from the discount rate
    price_at_current_yield(s);
    s.pvbp = save_price - s.P;
    s.P = save_price;
    s.Y = save_yield;
    s.DR = save_discount_rate;
}

void yield_value_pc(calc_state& s, price_memo& memo) {
    const double save_price = s.P;
    const double save_yield = s.Y;
    const double save_discount_rate = s.DR;
    // The two shifted prices solved side by side, each as its own yield step would.
    const double targets[2] = {save_price + 0.125, save_price + 0.03125};
    double yields[2];
    yield_values(s, targets, yields, 2, memo);
    s.yv8 = (save_yield - yields[0]) * 100.0;
    s.yv32 = (save_yield - yields[1]) * 100.0;
    s.P = save_price;
    s.Y = save_yield;
    s.DR = save_discount_rate;
}

void yield_and_yield_values(calc_state& s, price_memo& memo) {
    if (!solves_side_by_side(s)) {
        yield_value(s, memo);
        yield_value_pc(s, memo);
        return;
    }
    const double price = s.P;
    const double targets[3] = {price, price + 0.125, price + 0.03125};
    double yields[3];
    yield_values(s, targets, yields, 3, memo);
    s.yv8 = (yields[0] - yields[1]) * 100.0;
    s.yv32 = (yields[0] - yields[2]) * 100.0;
    s.P = price;
    s.Y = yields[0];
}

namespace {

// Moment sums Sm[m] = sum over k = 1 .. N of (k - f)^m / (1 + i)^(k - f), m = 0 .. 4.
// With v = 1/(1 + i), multiplying by (1 + i) moves every discount one period earlier:
//   (1 + i) Sm[m] = sum over k = 0 .. N-1 of (k + 1 - f)^m v^(k - f)
//                 = (1 - f)^m (1 + i)^f - (N + 1 - f)^m v^(N - f)
//                   + sum over k = 1 .. N of (k + 1 - f)^m v^(k - f),
// and by the binomial expansion of (k + 1 - f)^m the last sum is Sm[m] + sum over t < m of
// C(m, t) Sm[t]. So, the recurrence below:
//   i Sm[m] = (1 - f)^m (1 + i)^f + sum over t < m of C(m, t) Sm[t] - (N + 1 - f)^m v^(N - f),
// starting from the annuity Sm[0] = (1 + i)^f (1 - v^N) / i.
// The recurrence divides by i at every order and so loses about log10(1 / (|i| N)) digits
// per order when |i| N is small; there the sums are taken term by term, which at i = 0 is
// their limit (plain powers of the payment times).
constexpr double recurrence_threshold = 0.5;

// Powers of the growth factor 1 + i that the measures use, each taken once.
struct growth_powers {
    double to_f;         // (1 + i)^f
    double to_N;         // (1 + i)^N
    double to_N_less_f;  // (1 + i)^(N - f)
};

void moment_sums(const calc_state& s, double i, double f, const growth_powers& g, double Sm[6]) {
    const int N = s.N;
    if (std::fabs(i) * N >= recurrence_threshold) {
        Sm[0] = (g.to_f / i) * (1.0 - 1.0 / g.to_N);
        // Integer powers of (1 - f) and (N + 1 - f) as running products.
        double first_m = 1.0, last_m = 1.0;
        for (int m = 1; m <= 4; ++m) {
            first_m *= 1.0 - f;
            last_m *= N + 1 - f;
            double sum = 0.0;
            for (int t = 0; t <= m - 1; ++t) {
                const double mCt = factrl(m) / (factrl(m - t) * factrl(t));
                sum += Sm[t] * mCt;
            }
            Sm[m] = (first_m * g.to_f + sum - last_m / g.to_N_less_f) / i;
        }
        return;
    }
    for (int m = 0; m <= 4; ++m) Sm[m] = 0.0;
    const double log_growth = std::log1p(i);
    for (int k = 1; k <= N; ++k) {
        const double t = k - f;
        const double pv = std::exp(-t * log_growth);
        double t_m = 1.0;
        for (int m = 0; m <= 4; ++m, t_m *= t) Sm[m] += t_m * pv;
    }
}

// Closed-form measures of a regular periodic security at periodic yield i: the moments
// of the payment times (a coupon c per period, the redemption value r at the last, both
// per unit of par), Macaulay and modified duration from the first, convexity from the
// first two. They are the derivatives of formula 7's full price.
void closed_form_measures(calc_state& s, double i) {
    const int N = s.N;
    // The part of the current period gone; on the spreadsheet's days, where A + DSC need not
    // be E, what the days to the next coupon leave of it.
    const double f = pricing_days(s) == period_days::year_fraction
                         ? 1.0 - static_cast<double>(s.DSC) / s.E
                         : static_cast<double>(s.A) / s.E;
    const double c = s.R / s.M;
    const double r = s.RV / 100.0;
    // The three powers from one logarithm of the growth factor.
    const double log_growth = std::log1p(i);
    const double to_f = std::exp(f * log_growth);
    const double to_N_less_f = std::exp((N - f) * log_growth);
    const growth_powers g{to_f, to_f * to_N_less_f, to_N_less_f};
    double Sm[6] = {};
    moment_sums(s, i, f, g, Sm);
    // Where the sums were taken term by term, the moments are taken the same way: the
    // recurrence's quotient with both parts multiplied by i / (1 + i)^(N - f), free of i.
    const double v_last = 1.0 / g.to_N_less_f;
    const double pv_total = c * Sm[0] + r * v_last;
    const bool recurrence = std::fabs(i) * N >= recurrence_threshold;
    double time_m = 1.0;   // (N - f)^m
    for (int m = 1; m <= 4; ++m) {
        time_m *= N - f;
        if (recurrence)
            s.duration_vector[m] = (r * time_m + g.to_N_less_f * Sm[m] * c) * i /
                                   ((g.to_N - 1.0) * c + r * i);
        else
            s.duration_vector[m] = (c * Sm[m] + r * time_m * v_last) / pv_total;
    }
    s.macaulay_duration = s.duration_vector[1] / s.M;
    s.modified_duration = s.macaulay_duration / (1.0 + s.Y / s.M);
    convexity(s, i);
}

}  // namespace

namespace {

// Modified and Macaulay duration from prices 1e-5 above and below the yield; the quotient is
// over the full price.
void approximated_durations(calc_state& s) {
    const double save_price = s.P;
    const double save_yield = s.Y;
    s.Y += 1e-5;
    price_at_current_yield(s);
    const double price_plus = s.P;
    s.Y -= 2e-5;
    price_at_current_yield(s);
    const double price_minus = s.P;
    s.modified_duration = (price_minus - price_plus) / ((save_price + s.accrued_interest) * 2e-5);
    s.macaulay_duration = (1.0 + save_yield / s.M) * s.modified_duration;
    s.P = save_price;
    s.Y = save_yield;
}

}  // namespace

void duration(calc_state& s) {
    const pricing* p = current_pricing(s);
    if (p == nullptr) return;
    switch (p->durations) {
    case duration_method::none: break;
    case duration_method::approximated: approximated_durations(s); break;
    // Regular periodic securities: closed-form measures at the bond's own periodic yield.
    case duration_method::closed_form: closed_form_measures(s, s.Y / s.M); break;
    // From the derivatives of the auction formula's price.
    case duration_method::auction: treasury_auction_measures(s); break;
    // One payment DSR / E periods away: its time is the duration.
    case duration_method::single_payment:
        s.macaulay_duration = static_cast<double>(s.DSR) / s.E / s.M;
        s.modified_duration = s.macaulay_duration / (1.0 + s.Y / s.M);
        break;
    }
}

void convexity(calc_state& s, double adj_yield) {
    // Squares as products: the same values as the power function gives them.
    const double growth = 1.0 + adj_yield;
    s.convexity_value = (s.duration_vector[1] + s.duration_vector[2]) / (growth * growth);
    s.convexity_value = s.convexity_value / (static_cast<double>(s.M) * s.M);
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
