// Prices of Treasury notes and bonds as the Treasury prices its auctions (31 CFR Part 356,
// Appendix B): whole periods compounded, the period in which settlement falls at simple interest.
#include "formulas/treasury_auction.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/coupon_dates.h"
#include "formulas/discounting.h"
#include "formulas/formula_row.h"
#include "formulas/payment_times.h"

namespace {

// The payments after settlement: the first coupon `first` j0 whole periods after the next
// (quasi-)coupon date, then n regular coupons one period apart, the redemption with the last.
struct auction_schedule {
    double first;   // per 100: cpn; cpn DFC/E after an odd short first period; cpn SF after a long
    int j0;         // 0, or Nqf when settlement is in an early quasi period of a long first period
    int n;          // regular coupons after the first
    double f;       // DSC/E, the fraction of the current period from settlement to its end
};

auction_schedule schedule_of(const calc_state& s) {
    const double cpn = coupon_per_period(s);
    // The periods from the next coupon up to maturity, rounded up, as months so that month
    // ends (4/30 to 10/31) count as the one period they are; none for a span not positive.
    const int periods = std::max(0, -schedule_index(s, s.maturity, s.next_coupon));
    auction_schedule a{cpn, 0, periods, static_cast<double>(s.DSC) / s.E};
    const period_shape first = first_period(s);
    if (first == period_shape::odd_short) a.first = cpn * s.DFC / s.E;
    if (first == period_shape::odd_long) {
        a.first = cpn * long_first_fraction(s);
        a.j0 = s.Nqf;
    }
    return a;
}

// The accrued interest as the Treasury computes it: the coupon's share of actual days from
// the dated date or last coupon, period by period across an odd long first period.
double accrued(const calc_state& s) {
    const double cpn = coupon_per_period(s);
    if (first_period(s) == period_shape::odd_long) return cpn * long_first_accrued(s);
    return cpn * s.A / s.E;
}

}  // namespace

bool treasury_auction_covers(int formula) {
    const formula_row* row = find_formula(formula);
    return row != nullptr && row->treasury_auction != nullptr;
}

std::string treasury_auction_formulas() {
    std::vector<int> covered;
    for (const formula_row& row : formula_table_rows())
        if (row.treasury_auction != nullptr) covered.push_back(row.number);
    if (covered.empty()) return "no formula";
    std::string words = covered.size() == 1 ? "formula " : "formulas ";
    for (std::size_t k = 0; k < covered.size(); ++k) {
        if (k > 0) words += k + 1 == covered.size() ? " and " : ", ";
        words += std::to_string(covered[k]);
    }
    return words;
}

double treasury_auction_price(calc_state& s, double yield) {
    const auction_schedule a = schedule_of(s);
    s.accrued_interest = accrued(s);
    if (!discountable(s, yield)) {
        s.P = unbounded_price;
        return s.P;
    }
    const discounter d(s, yield);
    // a(n) = v + ... + v^n = (1 - v^n) / (y/M), the annuity of the published formula.
    const discounter::powers_of_v run = d.powers(a.n);
    const double annuity = run.annuity / (1.0 + d.g);
    const double value = d.factor(a.j0) * (a.first + coupon_per_period(s) * annuity + s.RV * run.vn);
    s.P = bounded_price(value / (1.0 + a.f * d.g) - s.accrued_interest);
    return s.P;
}

void treasury_auction_measures(calc_state& s) {
    for (int m = 1; m <= 4; ++m) s.duration_vector[m] = 0.0;
    if (!discountable(s, s.Y)) return;
    const auction_schedule a = schedule_of(s);
    const double g = s.Y / s.M;
    const double L = std::log1p(g);
    // S0, S1, S2: the payments' values at the next quasi-coupon date times 1, j and j (j + 1),
    // j the whole periods from there. With u = 1 + g and q = 1 + f g the full price is
    // S0 / q; its derivatives in g are -S1 / (u q) - f S0 / q^2 and
    // S2 / (u^2 q) + 2 f S1 / (u q^2) + 2 f^2 S0 / q^3.
    double S0 = 0.0, S1 = 0.0, S2 = 0.0;
    auto add_payment = [&](double amount, int j) {
        const double value = amount * std::exp(-j * L);
        S0 += value;
        S1 += j * value;
        S2 += j * (j + 1.0) * value;
    };
    add_payment(a.first, a.j0);
    for (int k = 1; k <= a.n; ++k) add_payment(coupon_per_period(s), a.j0 + k);
    add_payment(s.RV, a.j0 + a.n);
    const double u = 1.0 + g;
    const double q = 1.0 + a.f * g;
    const double full = S0 / q;
    const double first = -S1 / (u * q) - a.f * S0 / (q * q);
    const double second =
        S2 / (u * u * q) + 2.0 * a.f * S1 / (u * q * q) + 2.0 * a.f * a.f * S0 / (q * q * q);
    // Per unit of annual yield: one period's yield is y/M.
    s.modified_duration = -first / (s.M * full);
    s.macaulay_duration = u * s.modified_duration;
    s.convexity_value = second / (static_cast<double>(s.M) * s.M * full);
}

double treasury_auction_factor(const calc_state& s, double periods) {
    const double f = static_cast<double>(s.DSC) / s.E;
    const double whole = std::nearbyint(periods - f);
    const double g = s.Y / s.M;
    return 1.0 / (std::pow(1.0 + g, whole) * (1.0 + f * g));
}
