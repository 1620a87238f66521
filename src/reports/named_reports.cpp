// The reports by the names the command line gives them.
#include "reports/reports.h"

#include "reports/print_report.h"

bool build_named_report(const calc_state& s, report_buffer& r, const std::string& name) {
    if (name == "price-yield") SetPriceYieldDisplay(s, r);
    else if (name == "sscm") SetSSCMVariableDisplay(s, r);
    else if (name == "equivalent-yields") SetEquivalentYieldDisplay(s, r);
    else if (name == "volatility") SetPriceVolatilityDisplay(s, r);
    else if (name == "references") SetCalculationReferenceDisplay(s, r);
    else if (name == "print") build_print_report(s, r);
    else if (name == "cashflows") SetCashFlowDisplay(s, r);
    else return false;
    return true;
}
