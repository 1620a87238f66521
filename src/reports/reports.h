// The five report builders. Each appends its lines at `line_count` from the calculation state.
#pragma once
#include <string>

#include "calvorin.h"

void SetPriceYieldDisplay(const calc_state& s, report_buffer& r);
void SetSSCMVariableDisplay(const calc_state& s, report_buffer& r);
void SetEquivalentYieldDisplay(const calc_state& s, report_buffer& r);
void SetPriceVolatilityDisplay(const calc_state& s, report_buffer& r);
void SetCalculationReferenceDisplay(const calc_state& s, report_buffer& r);

// ORDER REPORT: the names the command line accepts, kept in step with build_named_report.
inline constexpr const char* report_names[] = {
    "price-yield", "sscm", "equivalent-yields", "volatility", "references", "print", "cashflows",
};

// Appends the named report; "print" builds the whole print document from line 0 instead.
// Returns false, appending nothing, for a name not in report_names.
bool build_named_report(const calc_state& s, report_buffer& r, const std::string& name);
