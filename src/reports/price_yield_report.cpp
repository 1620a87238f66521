// The price, yield and accrued interest report: heading, coupon structure, dates, rates, price.
#include "reports/reports.h"

#include "core/state.h"
#include "formulas/formula_row.h"
#include "reports/report_buffer.h"
#include "reports/report_limits.h"

namespace {

void append_date(report_buffer& r, const char* format, const date_st& d) {
    append_line(r, format, d.month, d.day, d.year);
}

// The shape a re-based municipal security had before its odd coupons were set aside.
// Five independent tests: a security odd at both ends shows two lines.
void append_original_shape(const calc_state& s, report_buffer& r) {
    if (s.first_coupon_length == 0 && s.last_coupon_length == 0)
        append_text(r, "  Regular Periodic Interest Payments");
    if (s.first_coupon_length == -1) append_text(r, "  Odd Short-Length First Coupon");
    if (s.first_coupon_length == 1) append_text(r, "  Odd Long-Length First Coupon");
    if (s.last_coupon_length == -1) append_text(r, "  Odd Short-Length Last Coupon");
    if (s.last_coupon_length == 1) append_text(r, "  Odd Long-Length Last Coupon");
}

void append_description(const calc_state& s, report_buffer& r) {
    const formula_row* row = current_formula(s);
    if (row == nullptr) return;
    // A re-based municipal security says so instead (formulas 6 and 7).
    if (municipal_rebased(s) && row->rebased_description[0] != nullptr) {
        for (const char* line : row->rebased_description)
            if (line != nullptr) append_text(r, line);
        if (row->rebased_shows_shape) append_original_shape(s, r);
        return;
    }
    for (const char* line : row->description)
        if (line != nullptr) append_text(r, line);
}

void append_dates(const calc_state& s, report_buffer& r) {
    const bool periodic = s.security_type == class_periodic;
    const bool stepped = s.security_type == class_stepped;

    append_text(r, " ");
    append_text(r, "  Dates");
    append_date(r, "    Deal:  %d/%d/%d", s.deal);
    append_date(r, "    Settlement:  %d/%d/%d", s.settle);
    if (s.security_type == class_interest_at_maturity)
        append_date(r, "    Issue:  %d/%d/%d", s.issue);
    if (periodic || stepped) {
        // The input field "Later of issue or last coupon" is stored in `issue`.
        append_text(r, "    Later of Issue Date or Last");
        append_date(r, "    Coupon Date Preceeding Settlement:  %d/%d/%d", s.issue);
    }
    if (periodic) {
        if (s.settle.julian < s.next_coupon.julian && s.next_coupon.julian <= s.maturity.julian)
            append_date(r, "    Coupon Date Following Settlement:  %d/%d/%d", s.next_coupon);
        else
            append_text(r, "    Coupon Date Following Settlement:  None");
        append_date(r, "    Final Coupon Date:  %d/%d/%d", s.final_coupon);
    }
    if (stepped) {
        for (int i = 1; i <= last_slot(s.nc); ++i) {
            const date_st& d = s.conversion_date[i];
            append_line(r, "    Coupon Conversion Date %d:  %d/%d/%d", i, d.month, d.day, d.year);
        }
    }
    append_date(r, "    Maturity Date:  %d/%d/%d", s.maturity);
    append_text(r, " ");
}

void append_rates_and_price(const calc_state& s, report_buffer& r) {
    if (formula_reads(s, reads_R))
        append_line(r, "  Annual Rate of Interest: %12.8f%%", s.R * 100.0);
    if (formula_reads(s, reads_Ri)) {
        // The driver has put the initial rate in slot 1 and the rate after step k in slot k + 1.
        for (int i = 1; i <= last_slot(s.nc + 1); ++i)
            append_line(r, "  Annual Coupon Rate %d: %12.8f%%", i, s.Ri[i] * 100.0);
    }
    if (formula_reads(s, reads_DR)) append_line(r, "  Discount Rate: %12.8f%%", s.DR * 100.0);
    if (formula_reads(s, reads_RV)) append_line(r, "  Redemption Value: $%12.8f", s.RV);

    switch (s.price_accuracy) {
    case 3: append_line(r, "  Price: $%12.3f", s.P); break;
    case 6: append_line(r, "  Price: $%12.6f", s.P); break;
    case 7: append_line(r, "  Price: $%12.7f", s.P); break;
    default: break;
    }

    // A discount security's yield is its money-market yield.
    if (formula_yields(s) != yield_family::discount)
        append_line(r, "  Yield: %12.8f%%", s.Y * 100.0);
    else
        append_line(r, "  Equivalent Money Market Yield: %12.8f%%", s.Y360 * 100.0);
    if (formula_reads(s, reads_A | reads_Ai))
        append_line(r, "  Accrued Interest: $%12.5f", s.accrued_interest);
}

void append_municipal_note(report_buffer& r) {
    static const char* const note[] = {
        " ",
        "NOTE:",
        "  Dates entered for this security incorporated",
        "  odd first and/or odd last coupon periods.",
        "  Per M.S.R.B. Rule G-33 the odd coupon",
        "  periods are ignored for purposes of",
        "  calculating price and yield.",
        "  Consequently, the later of the issue date",
        "  or the first coupon date preceeding",
        "  settlement, the next coupon date following",
        "  settlement and the final coupon date may",
        "  have been adjusted to conform to these",
        "  industry standards",
        "  Accrued interest, if any, is based upon",
        "  the actual number of days accrued.",
    };
    for (const char* line : note) append_text(r, line);
}

}  // namespace

void SetPriceYieldDisplay(const calc_state& s, report_buffer& r) {
    append_text(r, " ");
    append_text(r, "PRICE, YIELD AND ACCRUED INTEREST");
    append_text(r, " ");
    append_description(s, r);
    append_dates(s, r);
    append_rates_and_price(s, r);
    if (municipal_rebased(s)) append_municipal_note(r);
}
