// The SSCM variables report: how the price or yield was found, the conventions, the variables.
#include "reports/reports.h"

#include <initializer_list>

#include "reports/report_buffer.h"
#include "reports/report_limits.h"

namespace {

bool uses(int formula, std::initializer_list<int> formulas) {
    for (int f : formulas)
        if (f == formula) return true;
    return false;
}

// One line per slot i = 1..count, the slot number first and its value second.
void append_slots(report_buffer& r, const char* format, const int* slots, int count) {
    for (int i = 1; i <= last_slot(count); ++i) append_line(r, format, i, slots[i]);
}

void append_method(const calc_state& s, report_buffer& r) {
    if (s.solve_for_price == 1) append_line(r, "  Price Calculation Formula: %d", s.formula);
    if (s.solve_for_yield == 1) {
        // The closed-form partner of a price formula is numbered one lower.
        switch (s.formula) {
        case 2: append_text(r, "  Yield Calculated Using Formula: 1"); break;
        case 4: append_text(r, "  Yield Calculated Using Formula: 3"); break;
        case 6: append_text(r, "  Yield Calculated Using Formula: 5"); break;
        case 11: append_text(r, "  Yield Calculated Using Formula: 10"); break;
        case 13: append_text(r, "  Yield Calculated Using Formula: 12"); break;
        case 21: append_text(r, "  Yield Calculated Using Formula: 20"); break;
        case 23: append_text(r, "  Yield Calculated Using Formula: 22"); break;
        case 7: case 8: case 9: case 14: case 15: case 16: case 17: case 18: case 19: case 25:
            append_text(r, "  Yield Calculated Using Iterative Procedure");
            append_line(r, "  on Pricing Formula %d", s.formula);
            break;
        default: break;
        }
    }
    if (s.solve_for_price == 1) {
        append_line(r, "  Decimal Places in Price: %d", s.price_accuracy);
        append_text(r, s.price_rounding == 0 ? "  Calculated Prices Were Rounded"
                                             : "  Calculated Prices Were Truncated");
    }
}

void append_basis(const calc_state& s, report_buffer& r) {
    switch (s.day_count_basis) {
    case 1: append_text(r, "  Day Count Basis: 30/360"); break;
    case 2: append_text(r, "  Day Count Basis: Actual/Actual"); break;
    case 3: append_text(r, "  Day Count Basis: Actual/360"); break;
    case 4: append_text(r, "  Day Count Basis: Actual/365"); break;
    default: break;
    }
}

// The variables in alphabetical order, each shown only for the formulas that use it.
void append_variables(const calc_state& s, report_buffer& r) {
    const int f = s.formula;
    const bool municipal = s.municipal_issue.month != 0;
    const bool long_first = uses(f, {9, 17, 19});
    const bool long_last = uses(f, {15, 18, 19});

    if (uses(f, {4, 6, 7, 8, 11, 14, 15, 16, 18, 25})) {
        append_line(r, "  A: %d", s.A);
        if (municipal) append_line(r, "  A: %d   (Unadjusted Actual)", s.A_municipal);
    }
    if (long_first) append_slots(r, "  A%d: %d", s.Ai, s.NCF);
    if (f == 13) append_slots(r, "  A%d: %d", s.Ai, s.NCL);
    if (uses(f, {2, 4})) append_line(r, "  B: %d", s.B);
    if (uses(f, {8, 16, 18})) append_line(r, "  DFC: %d", s.DFC);
    if (long_first) append_slots(r, "  DFC%d: %d", s.DFCi, s.NCF);
    if (f == 4) append_line(r, "  DIM: %d", s.DIM);
    if (uses(f, {11, 14, 16, 17})) append_line(r, "  DLC: %d", s.DLC);
    if (f == 13 || long_last) append_slots(r, "  DLC%d: %d", s.DLCi, s.NCL);
    if (long_last) append_line(r, "  DLQ: %d", s.DLQ);
    if (f == 2) append_line(r, "  DR: %12.8f%%", s.DR * 100.0);
    if (uses(f, {7, 8, 9, 14, 15, 16, 17, 18, 19, 23, 25})) append_line(r, "  DSC: %d", s.DSC);
    if (f == 13) append_slots(r, "  DSC%d: %d", s.DSCi, s.NCL);
    if (uses(f, {2, 4})) append_line(r, "  DSM: %d", s.DSM);
    if (uses(f, {6, 11, 21})) append_line(r, "  DSR: %d", s.DSR);
    if (!uses(f, {2, 4, 13})) append_line(r, "  E: %d", s.E);
    if (long_last) append_line(r, "  LQL: %d", s.LQL);
    if (!uses(f, {2, 4})) append_line(r, "  M: %d", s.M);
    if (uses(f, {7, 8, 9, 14, 15, 16, 17, 18, 19})) append_line(r, "  N: %d", s.N);
    if (f == 25) append_slots(r, "  Ni%d: %d", s.Ni, s.nc + 1);
    if (long_first) append_line(r, "  NCF: %d", s.NCF);
    if (f == 13 || long_last) append_line(r, "  NCL: %d", s.NCL);
    if (long_first) append_slots(r, "  NLF%d: %d", s.NLFi, s.NCF);
    if (uses(f, {14, 16, 17})) append_line(r, "  NLL: %d", s.NLL);
    if (f == 13 || long_last) append_slots(r, "  NLL%d: %d", s.NLLi, s.NCL);
    if (f == 23) append_line(r, "  Nq: %d", s.Nq);
    if (long_first) append_line(r, "  Nqf: %d", s.Nqf);
    if (long_last) append_line(r, "  Nql: %d", s.Nql);
    append_line(r, "  P: $%13.8f", s.P);
    append_line(r, "  Price Before Conventions: $%13.8f", s.dollar_price);
    if (!uses(f, {2, 21, 23, 25})) append_line(r, "  R: %12.8f%%", s.R * 100.0);
    if (f == 25) {
        for (int i = 1; i <= last_slot(s.nc + 1); ++i)
            append_line(r, "  R%d: %12.8f%%", i, s.Ri[i] * 100.0);
    }
    if (f != 4) append_line(r, "  RV: $%12.8f", s.RV);
    if (f != 2) append_line(r, "  Y: %12.8f%%", s.Y * 100.0);
}

void append_municipal_note(report_buffer& r) {
    static const char* const note[] = {
        " ",
        "  NOTE:",
        "  Dates entered for this security incorporated",
        "  odd first and/or odd last coupon periods.",
        "  Per M.S.R.B. Rule G-33 the odd coupon periods",
        "  are ignored for purposes of calculating",
        "  price/yield.",
        "  Consequently, the later of issue date or",
        "  first coupon date preceeding settlement,",
        "  the next coupon date following settlement",
        "  and the final coupon date may have been",
        "  adjusted to conform to these industry standards.",
        "  Any accrued interest,",
        "  is based upon actual number of days accrued.",
    };
    for (const char* line : note) append_text(r, line);
}

}  // namespace

void SetSSCMVariableDisplay(const calc_state& s, report_buffer& r) {
    append_text(r, " ");
    append_text(r, "SSCM VARIABLES");
    append_text(r, " ");
    append_method(s, r);
    append_text(r, " ");
    append_basis(s, r);
    append_variables(s, r);
    if (s.municipal_issue.month != 0) append_municipal_note(r);
}
