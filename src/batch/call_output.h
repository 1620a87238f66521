// A callable bond's figures to worst as the JSON and the batch write them.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "calvorin.h"
#include "calculation/redemption_candidates.h"

// The batch's columns of a callable bond, after the position figures, when the input has a
// `calls` column. ORDER CALL COLUMN
inline constexpr const char* call_column_names[] = {"price_to_worst", "yield_to_worst",
                                                    "worst_date", "worst_redemption"};

// price_to_worst, yield_to_worst, worst_date, worst_redemption, the risk figures to the
// worst date (modified_duration_to_worst, macaulay_duration_to_worst, convexity_to_worst,
// pvbp_to_worst; null where the bond priced to that date has no such figure) and `calls`:
// one object per call after settlement, in date order, with date, redemption, price, yield.
void add_call_json(nlohmann::json& j, const redemption_analysis& a, bool iso_dates);

// The cells of call_column_names, each after a comma; empty cells without an analysis.
void append_call_cells(std::string& out, const redemption_analysis* a, bool iso_dates);
