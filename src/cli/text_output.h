// The reports as text lines on an output stream.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "calvorin.h"
#include "calculation/curve_spreads.h"
#include "calculation/redemption_candidates.h"

bool is_report_name(const std::string& name);
// "calls" prints the calls report of `calls` (of the maturity alone without them);
// "spreads" the spreads report of `spreads` to `curve` (nothing without them).
void print_reports(const calc_state& s, const std::vector<std::string>& names, std::ostream& out,
                   const redemption_analysis* calls = nullptr, const curve_set* curve = nullptr,
                   const spread_figures* spreads = nullptr);
