// The calls report of a callable bond: each redemption candidate with its date, redemption,
// price and yield, the worst marked.
#pragma once
#include "calvorin.h"
#include "calculation/redemption_candidates.h"

// The report's name on the command line (--report calls).
inline constexpr const char* calls_report_name = "calls";

// Appends " ", "CALLS AND MATURITY", " ", a heading, one line per candidate in date order
// (the worst marked "<-"), and the line that says what the bond is priced to.
void SetCallsDisplay(const calc_state& s, const redemption_analysis& a, report_buffer& r);
// The same for a bond given no calls: its maturity the one candidate.
void SetNoCallsDisplay(const calc_state& s, report_buffer& r);
