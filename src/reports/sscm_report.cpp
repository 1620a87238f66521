// The SSCM variables report: how the price or yield was found, the conventions, the variables.
#include "reports/reports.h"

#include "core/day_count_bases.h"
#include "core/state.h"
#include "formulas/formula_table.h"
#include "reports/report_buffer.h"
#include "reports/report_limits.h"

namespace {

// One line per slot i = 1..count, the slot number first and its value second.
void append_slots(report_buffer& r, const char* format, const int* slots, int count) {
    for (int i = 1; i <= last_slot(count); ++i) append_line(r, format, i, slots[i]);
}

void append_method(const calc_state& s, report_buffer& r) {
    if (s.solve_for_price == 1) append_line(r, "  Price Calculation Formula: %d", s.formula);
    if (s.solve_for_yield == 1) {
        const formula_row* row = find_formula(s.formula);
        if (row != nullptr && row->street.yield != nullptr) {
            append_line(r, "  Yield Calculated Using Formula: %d", row->street.yield_formula);
        } else if (row != nullptr) {
            append_text(r, "  Yield Calculated Using Iterative Procedure");
            append_line(r, "  on Pricing Formula %d", s.formula);
        }
    }
    if (s.solve_for_price == 1) {
        append_line(r, "  Decimal Places in Price: %d", s.price_accuracy);
        append_text(r, s.price_rounding == 0 ? "  Calculated Prices Were Rounded"
                                             : "  Calculated Prices Were Truncated");
    }
}

void append_basis(const calc_state& s, report_buffer& r) {
    if (const day_count_basis* b = find_basis(s.day_count_basis))
        append_line(r, "  Day Count Basis: %s", b->title);
}

// The variables in alphabetical order, each shown only for the formulas that use it.
void append_variables(const calc_state& s, report_buffer& r) {
    const bool municipal = municipal_rebased(s);
    auto reads = [&](std::uint32_t quantity) { return formula_reads(s, quantity); };
    // The slots of Ai: the quasi-coupon periods of a long first period, else of a long last.
    const int ai_count = reads(reads_NCF) ? s.NCF : s.NCL;

    if (reads(reads_A)) {
        append_line(r, "  A: %d", s.A);
        if (municipal) append_line(r, "  A: %d   (Unadjusted Actual)", s.A_municipal);
    }
    if (reads(reads_Ai)) append_slots(r, "  A%d: %d", s.Ai, ai_count);
    if (reads(reads_B)) append_line(r, "  B: %d", s.B);
    if (reads(reads_DFC)) append_line(r, "  DFC: %d", s.DFC);
    if (reads(reads_DFCi)) append_slots(r, "  DFC%d: %d", s.DFCi, s.NCF);
    if (reads(reads_DIM)) append_line(r, "  DIM: %d", s.DIM);
    if (reads(reads_DLC)) append_line(r, "  DLC: %d", s.DLC);
    if (reads(reads_DLCi)) append_slots(r, "  DLC%d: %d", s.DLCi, s.NCL);
    if (reads(reads_DLQ)) append_line(r, "  DLQ: %d", s.DLQ);
    if (reads(reads_DR)) append_line(r, "  DR: %12.8f%%", s.DR * 100.0);
    if (reads(reads_DSC)) append_line(r, "  DSC: %d", s.DSC);
    if (reads(reads_DSCi)) append_slots(r, "  DSC%d: %d", s.DSCi, s.NCL);
    if (reads(reads_DSM)) append_line(r, "  DSM: %d", s.DSM);
    if (reads(reads_DSR)) append_line(r, "  DSR: %d", s.DSR);
    if (reads(reads_E)) append_line(r, "  E: %g", s.E);
    if (reads(reads_LQL)) append_line(r, "  LQL: %d", s.LQL);
    if (reads(reads_M)) append_line(r, "  M: %d", s.M);
    if (reads(reads_N)) append_line(r, "  N: %d", s.N);
    if (reads(reads_Ni)) append_slots(r, "  Ni%d: %d", s.Ni, s.nc + 1);
    if (reads(reads_NCF)) append_line(r, "  NCF: %d", s.NCF);
    if (reads(reads_NCL)) append_line(r, "  NCL: %d", s.NCL);
    if (reads(reads_NCF)) append_slots(r, "  NLF%d: %d", s.NLFi, s.NCF);
    if (reads(reads_NLL)) append_line(r, "  NLL: %d", s.NLL);
    if (reads(reads_NCL)) append_slots(r, "  NLL%d: %d", s.NLLi, s.NCL);
    if (reads(reads_Nq)) append_line(r, "  Nq: %d", s.Nq);
    if (reads(reads_NCF)) append_line(r, "  Nqf: %d", s.Nqf);
    if (reads(reads_Nql)) append_line(r, "  Nql: %d", s.Nql);
    append_line(r, "  P: $%13.8f", s.P);
    append_line(r, "  Price Before Conventions: $%13.8f", s.dollar_price);
    if (reads(reads_R)) append_line(r, "  R: %12.8f%%", s.R * 100.0);
    if (reads(reads_Ri)) {
        for (int i = 1; i <= last_slot(s.nc + 1); ++i)
            append_line(r, "  R%d: %12.8f%%", i, s.Ri[i] * 100.0);
    }
    if (reads(reads_RV)) append_line(r, "  RV: $%12.8f", s.RV);
    if (reads(reads_Y)) append_line(r, "  Y: %12.8f%%", s.Y * 100.0);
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
    if (municipal_rebased(s)) append_municipal_note(r);
}
