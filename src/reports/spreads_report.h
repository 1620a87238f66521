// The spreads report of a security priced against a yield curve: the curve at maturity, the
// G- and Z-spread, the durations to the curve and the key rates as a small table.
#pragma once
#include "calvorin.h"
#include "calculation/curve_spreads.h"

// The report's name on the command line (--report spreads).
inline constexpr const char* spreads_report_name = "spreads";

// Appends " ", "SPREADS TO THE CURVE", " ", the curve's par yield and zero rate at maturity,
// the G-spread (to worst too, for a callable bond), the Z-spread and the curve duration, then
// a table of the nodes: tenor, yield, key-rate duration.
void SetSpreadsDisplay(const calc_state& s, const curve_set& curve, const spread_figures& f,
                       report_buffer& r);
