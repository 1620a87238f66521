// The calculation references report: the published sources behind each group of calculations.
#include "reports/reports.h"

#include <initializer_list>

#include "formulas/formula_row.h"
#include "reports/report_buffer.h"

namespace {

// The bond-markets textbook; its citation line is repeated in every volatility group.
constexpr const char* textbook_citation = "    Frank J. Fabozzi, 2d. ed., Prentice-Hall,";
constexpr const char* money_market_calculations_citation =
    "    Break-Evens and Arbitrage, Marcia Stigum with";

void append_all(report_buffer& r, std::initializer_list<const char*> lines) {
    for (const char* line : lines) append_text(r, line);
}

// Price, yield and accrued interest, and the basis point and yield value measures.
void append_sources_of_every_security(report_buffer& r) {
    append_all(r, {
        " ",
        "CALCULATION REFERENCES",
        " ",
        "  Price, Yield, and Accrued Interest Calculations:",
        "    All calculations were based upon formulas in:",
        "    Standard Securities Calculation Methods - ",
        "    Fixed Income Securities Formulas for",
        "    Price, Yield and Accrued Interest, 3d.,",
        "    Securities Industry Association,",
        "    Volume I, 1993.",
        " ",
        "  Price Volatility Calculations:",
        "    Present value of basis point and yield value",
        "    of 8th and 32nd calculations were based upon:",
        "    Bond Markets, Analysis and Strategies,",
        textbook_citation,
        "    1993, pp. 65-67.",
    });
}

// Durations approximated from prices a basis point apart.
void append_approximated_duration_sources(report_buffer& r) {
    append_all(r, {
        " ",
        "    Modified duration approximation was based,",
        "    upon a procedure discussed by Frank J. Fabozzi",
        "    at pp. 5-6 of the Outline provided",
        "    participants in his 9/30 - 10/1/1993",
        "    Interest Rate Risk Control Tools Tutorial.",
        "    Fabozzi's procedure was modified to add accrued",
        "    interest to all prices used in the calculation",
        " ",
        "    Macaulay duration was derived from modified",
        "    duration based upon procedure described in",
        "    Bond Markets, Analysis and Strategies,",
        textbook_citation,
        "    1993, pp. 65-67.",
    });
}

// Closed-form duration and convexity of a regular bond with more than one period left.
void append_closed_form_duration_sources(report_buffer& r) {
    append_all(r, {
        " ",
        "    Macaulay duration, and convexity were",
        "    calculated based upon procedures described in:",
        "    Closed-Form Duration Measures and Strategy",
        "    Applications, Robert Brooks and",
        "    Miles Livingston, The Research",
        "    Foundation of The Institute of Chartered",
        "    Financial Analysts, 1990, and Generalized",
        "    Solutions of Higher-Order Duration Measures,",
        "    Miles Livingston and Robert Brooks,",
        "    Journal of Banking and Finance,",
        "    December 1990, pp. 1143-1150.",
        " ",
        "    Modified Duration was derived from",
        "    Macaulay Duration using procedure in:",
        "    Bond Markets, Analysis and Strategies,",
        textbook_citation,
        "    1993, pp. 65-67.",
    });
}

void append_equivalent_yield_sources(const calc_state& s, report_buffer& r) {
    append_text(r, " ");
    append_text(r, "  Equivalent Yield Calculations:");
    const yield_family family = formula_yields(s);
    if (family == yield_family::discount) {
        append_all(r, {
            "    Calculations were based upon:",
            "    The Money Market, 3d. ed., Marcia Stigum, 1990,",
            "    pp. 67-70, and Money Market Calculations Yields,",
            money_market_calculations_citation,
            "    John Mann, Dow Jones-Irwin, 1981, pp. 31-35.",
        });
    } else if (family == yield_family::money_market) {
        append_all(r, {
            "    Calculations were based upon:",
            "    Money Market Calculations Yields,",
            money_market_calculations_citation,
            "    John Mann, Dow Jones-Irwin, 1981, pp. 19 and 73.",
        });
    } else {
        append_all(r, {
            "    Mathematical Applications For Management,",
            "    Life and Social Sciences, Ronald J. Harshbarger",
            "    and James J. Reynolds, 3d. ed., D. C. Heath and",
            "    Company, Lexington, MA., 1989, pp. 298-299.",
        });
    }
}

// The sources of the durations and convexity, by how they were found.
void append_duration_sources(duration_method method, report_buffer& r) {
    switch (method) {
    case duration_method::none: break;
    case duration_method::approximated: append_approximated_duration_sources(r); break;
    case duration_method::closed_form: append_closed_form_duration_sources(r); break;
    case duration_method::single_payment: break;   // the spreadsheet functions', not reported
    case duration_method::auction:   // the command line's Treasury auction convention
        append_all(r, {
            " ",
            "  Treasury Auction Convention:",
            "    Price and yield were calculated with the",
            "    Treasury's formula in 31 CFR Part 356,",
            "    Appendix B: whole coupon periods compounded,",
            "    the period in which settlement falls at",
            "    simple interest. Durations and convexity",
            "    are from the first and second derivatives",
            "    of that price.",
        });
        break;
    }
}

}  // namespace

void SetCalculationReferenceDisplay(const calc_state& s, report_buffer& r) {
    append_sources_of_every_security(r);
    const pricing* p = current_pricing(s);
    if (p != nullptr) append_duration_sources(p->durations, r);
    append_equivalent_yield_sources(s, r);
}
