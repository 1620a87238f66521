// The payment times of a periodic coupon security, by the shapes of its first and last
// periods.
#include "formulas/payment_times.h"

#include "core/day_count_bases.h"
#include "formulas/formula_table.h"

double quasi_length(const calc_state& s, int counted) {
    const day_count_basis* b = find_basis(s.day_count_basis);
    if (pricing_days(s) == period_days::year_fraction && b != nullptr && b->year_days != 0 &&
        s.M > 0)
        return static_cast<double>(b->year_days) / s.M;
    return counted;
}

double quasi_period_sum(const calc_state& s, const int* days, const int* lengths, int count) {
    double sum = 0.0;
    for (int i = 1; i <= count && i < period_slots; ++i)
        sum += static_cast<double>(days[i]) / quasi_length(s, lengths[i]);
    return sum;
}

double long_first_fraction(const calc_state& s) { return quasi_period_sum(s, s.DFCi, s.NLFi, s.NCF); }
double long_first_accrued(const calc_state& s) { return quasi_period_sum(s, s.Ai, s.NLFi, s.NCF); }
double long_last_fraction(const calc_state& s) { return quasi_period_sum(s, s.DLCi, s.NLLi, s.NCL); }
double long_last_settlement_fraction(const calc_state& s) {
    return quasi_period_sum(s, s.DSCi, s.NLLi, s.NCL);
}
double long_last_accrued(const calc_state& s) { return quasi_period_sum(s, s.Ai, s.NLLi, s.NCL); }

//   first period   regular coupons                 first coupon
//   regular        K = 1 .. N at K - 1 + f         (among the regular)
//   odd short      K = 2 .. N at K - 1 + f         DFC/E at f
//   odd long       K = 1 .. N at K + Nqf + f       SF at Nqf + f
//
//   last period    redemption (and last coupon) at T
//   regular        with coupon N: T = N - 1 + f, or N + Nqf + f
//   odd short      DLC/NLL, T = f + (N - 1) + DLC/NLL, or (N + Nqf) + f + DLC/NLL
//   odd long       SL, T = f + ((N - 1) + Nql) + DLQ/LQL, or (N + Nqf + Nql) + f + DLQ/LQL
//
// Integer offsets are formed first and the fractions added after, in this order.
payment_times periodic_payment_times(const calc_state& s, period_shape first,
                                     period_shape last) {
    payment_times t{};
    t.first = first;
    t.last = last;
    t.f = static_cast<double>(s.DSC) / s.E;
    const bool long_first = t.first == period_shape::odd_long;
    t.run_first = t.first == period_shape::odd_short ? 2 : 1;
    t.run_offset = long_first ? s.Nqf : -1;
    t.run_count = s.N - t.run_first + 1;
    t.run_start = (t.run_first + t.run_offset) + t.f;
    if (t.first == period_shape::odd_short) {
        t.first_coupon = t.f;
        t.first_units = static_cast<double>(s.DFC) / s.E;
    } else if (long_first) {
        t.first_coupon = s.Nqf + t.f;
        t.first_units = long_first_fraction(s);
    }
    switch (t.last) {
    case period_shape::odd_short: {
        t.last_units = static_cast<double>(s.DLC) / quasi_length(s, s.NLL);
        t.redemption = long_first ? (s.N + s.Nqf) + t.f + t.last_units
                                  : t.f + (s.N - 1) + t.last_units;
        break;
    }
    case period_shape::odd_long: {
        const double tail = static_cast<double>(s.DLQ) / quasi_length(s, s.LQL);
        t.last_units = long_last_fraction(s);
        t.redemption = long_first ? (s.N + s.Nqf + s.Nql) + t.f + tail
                                  : t.f + ((s.N - 1) + s.Nql) + tail;
        break;
    }
    default:
        t.redemption = long_first ? (s.N + s.Nqf) + t.f : (s.N - 1) + t.f;
        break;
    }
    return t;
}
