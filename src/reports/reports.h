// The report builders. Each appends its lines at `line_count` from the calculation state.
#pragma once
#include <string>

#include "calvorin.h"

void SetPriceYieldDisplay(const calc_state& s, report_buffer& r);
void SetSSCMVariableDisplay(const calc_state& s, report_buffer& r);
void SetEquivalentYieldDisplay(const calc_state& s, report_buffer& r);
void SetPriceVolatilityDisplay(const calc_state& s, report_buffer& r);
void SetCalculationReferenceDisplay(const calc_state& s, report_buffer& r);
// Appends " ", "CASH FLOWS", " ", a column heading, one line per payment, then the total
// of the present values, the price and accrued interest as the price/yield report shows
// them added up, and, where it differs, the price before conventions plus accrued interest.
// The lines may be wider than the other reports' 54 characters where cents of redemption
// values of billions need it.
void SetCashFlowDisplay(const calc_state& s, report_buffer& r);

// ORDER REPORT: the names the command line accepts, kept in step with build_named_report.
inline constexpr const char* report_names[] = {
    "price-yield", "sscm", "equivalent-yields", "volatility", "references", "print", "cashflows",
};

// Appends the named report; "print" builds the whole print document from line 0 instead.
// Returns false, appending nothing, for a name not in report_names.
bool build_named_report(const calc_state& s, report_buffer& r, const std::string& name);
