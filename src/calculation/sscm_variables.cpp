// The SSCM variables: each computed only for the formulas that use it.
#include "calculation/sscm_variables.h"

#include "calculation/formula_selection.h"
#include "core/calendar.h"
#include "core/catalogue.h"
#include "core/coupon_dates.h"
#include "core/day_count_bases.h"
#include "core/state.h"
#include "formulas/formula_table.h"

namespace {

bool reads(const calc_state& s, std::uint32_t quantity) { return formula_reads(s, quantity); }

// Settlement in the final period after an odd short last coupon date (formula 11): its
// days are counted from the final coupon date.
bool after_short_last_coupon(const calc_state& s) {
    return first_period(s) == period_shape::none && last_period(s) == period_shape::odd_short;
}

int cd(const calc_state& s, date_st a, date_st b) { return count_days(s, a, b); }
int cp(const calc_state& s, date_st a, date_st b, int whole) {
    return count_coupon_periods(s, a, b, whole);
}
const date_st& earlier(const date_st& a, const date_st& b) { return a.julian < b.julian ? a : b; }
const date_st& later(const date_st& a, const date_st& b) { return a.julian > b.julian ? a : b; }

// The quasi-coupon period of an odd long first period that contains settlement: the
// smallest index s from 1 whose date lies after settlement.
int first_after_settlement(const calc_state& s) {
    for (int i = 1; i <= s.NCF + 1; ++i)
        if (s.first_coupon[i].julian > s.settle.julian) return i;
    return s.NCF + 1;
}

// The largest index from NCF down whose date is not after settlement.
int last_not_after_settlement(const calc_state& s) {
    for (int i = s.NCF; i >= 1; --i)
        if (s.first_coupon[i].julian <= s.settle.julian) return i;
    return 1;
}

// The length of a coupon period of a municipal security: that of the 30/360 calendar.
int municipal_period(const calc_state& s) { return s.M > 0 ? 360 / s.M : 180; }

}  // namespace

void variable_calc(calc_state& s) {
    if (reads(s, reads_NCF)) schedule_first_coupon(s);
    if (reads(s, reads_NCL | reads_NLL)) schedule_last_coupon(s);
    // The order carries dependencies: E before every period count and before DSC; A, Ai and
    // DFCi before DSC; DIM before DSM; DLCi before DLQ and DSCi; NLLi before LQL; DSC, DLQ
    // and LQL before Nqf and Nql.
    variable_A(s);
    variable_Ai(s);
    variable_B(s);
    variable_E(s);
    variable_DFC(s);
    variable_DFCi(s);
    variable_DIM(s);
    variable_DLC(s);
    variable_DLCi(s);
    variable_DLQ(s);
    variable_DSC(s);
    variable_DSCi(s);
    variable_DSM(s);
    variable_DSR(s);
    variable_N(s);
    variable_Ni(s);
    variable_NLFi(s);
    variable_NLL(s);
    variable_NLLi(s);
    variable_LQL(s);
    variable_Nq(s);
    variable_Nqf(s);
    variable_Nql(s);
}

void variable_A(calc_state& s) {
    if (!reads(s, reads_A)) return;
    if (after_short_last_coupon(s)) {
        s.A = cd(s, s.final_coupon, s.settle);
        return;
    }
    s.A = cd(s, s.issue, s.settle);
    if (municipal_rebased(s) && s.municipal_issue.julian != s.issue.julian)
        s.A_municipal = cd(s, s.municipal_issue, s.settle);
}

void variable_Ai(calc_state& s) {
    if (!reads(s, reads_Ai)) return;
    if (reads(s, reads_NCF)) {
        auto clip = [&](const date_st& d) -> const date_st& {
            if (d.julian < s.issue.julian) return s.issue;
            if (d.julian > s.settle.julian) return s.settle;
            return d;
        };
        for (int i = 1; i <= s.NCF; ++i)
            s.Ai[i] = cd(s, clip(s.first_coupon[i]), clip(s.first_coupon[i + 1]));
    } else {
        for (int i = 1; i <= s.NCL; ++i)
            s.Ai[i] = cd(s, earlier(s.last_coupon[i - 1], s.settle),
                         earlier(s.last_coupon[i], s.settle));
    }
}

void variable_B(calc_state& s) {
    if (!reads(s, reads_B)) return;
    if (const day_count_basis* b = find_basis(s.day_count_basis)) {
        s.B = b->year_days != 0 ? b->year_days : days_in_year(s);
        s.B_DSM = span_year(s, s.settle, s.maturity);
        s.B_DIM = span_year(s, s.issue, s.maturity);
        s.B_A = span_year(s, s.issue, s.settle);
    }
}

void variable_E(calc_state& s) {
    if (!reads(s, reads_E)) return;
    if (first_period(s) == period_shape::odd_short) {
        // The quasi-coupon date before settlement on the schedule of the final coupon date.
        s.previous_coupon = schedule_date_before(s, s.final_coupon, s.settle);
        s.E = cd(s, s.previous_coupon, s.next_coupon);
    } else if (first_period(s) == period_shape::odd_long) {
        const int k = first_after_settlement(s);
        s.E = cd(s, s.first_coupon[k - 1], s.first_coupon[k]);
    } else if (after_short_last_coupon(s)) {
        // The period's end is the quasi-coupon date after the final coupon date.
        s.next_coupon = get_coupon_date(s, s.issue, s.settle, +1);
        s.E = cd(s, s.issue, s.next_coupon);
    } else if (s.security_type == class_stepped) {
        // Both ends of the period already lie on the schedule of the maturity.
        s.E = cd(s, s.issue, s.next_coupon);
    } else {
        s.E = is_municipal(s) ? municipal_period(s) : cd(s, s.issue, s.next_coupon);
    }
    // The spreadsheet's period: the basis' year over M, where the basis has a year of fixed
    // length.
    const day_count_basis* b = find_basis(s.day_count_basis);
    if (pricing_days(s) == period_days::year_fraction && b != nullptr && b->year_days != 0 &&
        s.M > 0)
        s.E = static_cast<double>(b->year_days) / s.M;
}

void variable_DFC(calc_state& s) {
    if (reads(s, reads_DFC)) s.DFC = cd(s, s.issue, s.next_coupon);
}

void variable_DFCi(calc_state& s) {
    if (!reads(s, reads_DFCi)) return;
    for (int i = 1; i <= s.NCF; ++i)
        s.DFCi[i] = cd(s, later(s.first_coupon[i], s.issue), s.first_coupon[i + 1]);
}

void variable_DIM(calc_state& s) {
    if (reads(s, reads_DIM)) s.DIM = cd(s, s.issue, s.maturity);
}

void variable_DLC(calc_state& s) {
    if (reads(s, reads_DLC)) s.DLC = cd(s, s.final_coupon, s.maturity);
}

void variable_DLCi(calc_state& s) {
    if (!reads(s, reads_DLCi)) return;
    for (int i = 1; i <= s.NCL; ++i)
        s.DLCi[i] = cd(s, s.last_coupon[i - 1], earlier(s.last_coupon[i], s.maturity));
}

void variable_DLQ(calc_state& s) {
    if (reads(s, reads_DLQ)) s.DLQ = s.DLCi[s.NCL];
}

void variable_DSC(calc_state& s) {
    if (!reads(s, reads_DSC)) return;
    switch (first_period(s)) {
    case period_shape::regular:
        s.DSC = pricing_days(s) == period_days::year_fraction ? cd(s, s.settle, s.next_coupon)
                                                               : static_cast<int>(s.E) - s.A;
        break;
    case period_shape::odd_long: {
        const int k = last_not_after_settlement(s);
        s.DSC = s.DFCi[k] - s.Ai[k];
        break;
    }
    default: s.DSC = cd(s, s.settle, s.next_coupon); break;   // odd short first, zero coupon
    }
}

void variable_DSCi(calc_state& s) {
    if (!reads(s, reads_DSCi)) return;
    for (int i = 1; i <= s.NCL; ++i) s.DSCi[i] = s.DLCi[i] - s.Ai[i];
}

void variable_DSM(calc_state& s) {
    if (!reads(s, reads_DSM)) return;
    // The spreadsheet's counts each span by the basis, as it does a coupon period's days.
    s.DSM = reads(s, reads_DIM) && pricing_days(s) == period_days::counted
                ? s.DIM - s.A
                : cd(s, s.settle, s.maturity);
}

void variable_DSR(calc_state& s) {
    if (!reads(s, reads_DSR)) return;
    s.DSR = first_period(s) == period_shape::regular && pricing_days(s) == period_days::counted
                ? static_cast<int>(s.E) - s.A
                : cd(s, s.settle, s.maturity);
}

void variable_N(calc_state& s) {
    if (!reads(s, reads_N)) return;
    // The regular coupons from settlement (from the first coupon after a long first period)
    // to maturity (to the final coupon date before an odd last period).
    const date_st& from = first_period(s) == period_shape::odd_long ? s.next_coupon : s.settle;
    const date_st& to = last_period(s) == period_shape::regular ? s.maturity : s.final_coupon;
    s.N = cp(s, from, to, 1);
}

void variable_Ni(calc_state& s) {
    if (!reads(s, reads_Ni) || s.nc < 1) return;
    // The coupon dates of each rate segment, counted on the schedule that ends at maturity
    // (a step date such as 11/30 must not stand for a month-end schedule of its own): the
    // dates after the segment's start up to maturity, less those after its end.
    auto to_maturity = [&](const date_st& from) { return cp(s, from, s.maturity, 1); };
    s.Ni[1] = to_maturity(s.settle) - to_maturity(s.conversion_date[1]);
    for (int i = 2; i <= s.nc; ++i)
        s.Ni[i] = to_maturity(s.conversion_date[i - 1]) - to_maturity(s.conversion_date[i]);
    s.Ni[s.nc + 1] = to_maturity(s.conversion_date[s.nc]);
}

void variable_NLFi(calc_state& s) {
    if (!reads(s, reads_NCF)) return;
    for (int i = 1; i <= s.NCF; ++i) s.NLFi[i] = cd(s, s.first_coupon[i], s.first_coupon[i + 1]);
}

void variable_NLL(calc_state& s) {
    if (reads(s, reads_NLL)) s.NLL = cd(s, s.final_coupon, s.last_coupon[s.NCL]);
}

void variable_NLLi(calc_state& s) {
    if (!reads(s, reads_NCL)) return;
    for (int i = 1; i <= s.NCL; ++i) s.NLLi[i] = cd(s, s.last_coupon[i - 1], s.last_coupon[i]);
}

void variable_LQL(calc_state& s) {
    if (reads(s, reads_LQL)) s.LQL = s.NLLi[s.NCL];
}

void variable_Nq(calc_state& s) {
    if (reads(s, reads_Nq)) s.Nq = cp(s, s.settle, s.maturity, 1);
}

void variable_Nqf(calc_state& s) {
    if (!reads(s, reads_NCF)) return;
    // The quasi-coupon dates of the long first period after settlement and before the first
    // coupon: the whole periods from settlement to the first coupon, less the one that
    // settlement starts when it falls on a quasi-coupon date.
    s.Nqf = 0;
    for (int i = 1; i <= s.NCF && i < period_slots; ++i)
        if (s.first_coupon[i].julian > s.settle.julian) ++s.Nqf;
}

void variable_Nql(calc_state& s) {
    if (!reads(s, reads_Nql)) return;
    // The quasi-coupon periods of the long last period before the one that maturity ends:
    // final_coupon = lc[0] < ... < lc[NCL-1] < maturity <= lc[NCL].
    s.Nql = s.NCL - 1;
}
