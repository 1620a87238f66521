// A security's spreads to a curve and its key rates as the JSON, the batch and the summary
// write them.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "calculation/curve_spreads.h"
#include "batch/curve_source.h"

// The batch's spread columns, after the figures to worst, when a curve is given: g_spread,
// g_spread_to_worst (with a `calls` column), z_spread, curve_duration, then krd_ and each
// node's label (krd_2Y). ORDER SPREAD COLUMN
std::vector<std::string> spread_column_names(const curve_source& curve, bool calls);

// curve_kind, curve_yield and zero_rate at maturity (fractions), g_spread (and with calls
// g_spread_to_worst and worst_curve_yield), z_spread (basis points), curve_duration and
// key_rate_durations: one object per node with its tenor and duration.
void add_spread_json(nlohmann::json& j, const spread_figures& f, const curve_set& curve);

// The cells of spread_column_names, each after a comma; `count` empty cells without figures.
void append_spread_cells(std::string& out, const spread_figures* f, bool calls, std::size_t count);

// The value-weighted spreads and key rates of a portfolio: each row's figures weighted by
// its dirty value, over the rows that have them.
struct spread_totals {
    double weight = 0, g_spread = 0, z_spread = 0, curve_duration = 0;
    std::vector<double> key_rates;
    void add_row(const spread_figures& f, double dirty_value);
    void add(const spread_totals& o);
    double average(double sum) const;
};
// The summary's cells under the spread columns (g_spread_to_worst left empty), each after a
// comma; and the same as JSON.
void append_spread_summary(std::string& out, const spread_totals& t, bool calls, std::size_t nodes);
void add_spread_summary(nlohmann::ordered_json& j, const spread_totals& t, const curve_source& curve);
