// A portfolio's positions: each row's figures at its face, their totals, the summary.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "calvorin.h"
#include "batch/batch_columns.h"
#include "batch/results.h"
#include "batch/spread_output.h"
#include "core/calendar.h"
#include "formulas/equivalent_yields.h"

namespace batch_detail {

// The totals of a portfolio's rows: sums, and sums weighted by dirty value with the weights
// of the rows that have the figure.
struct portfolio_totals {
    std::uint64_t calculated = 0, failed = 0;
    double market_value = 0, accrued_amount = 0, dirty_value = 0, dv01 = 0, duration_weight = 0,
           macaulay_weight = 0;
    double yield = 0, yield_weight = 0, convexity = 0, convexity_weight = 0;
    spread_totals spreads;   // with a curve
    void add(const portfolio_totals& o) {
        spreads.add(o.spreads);
        calculated += o.calculated;
        failed += o.failed;
        market_value += o.market_value;
        accrued_amount += o.accrued_amount;
        dirty_value += o.dirty_value;
        dv01 += o.dv01;
        duration_weight += o.duration_weight;
        macaulay_weight += o.macaulay_weight;
        yield += o.yield;
        yield_weight += o.yield_weight;
        convexity += o.convexity;
        convexity_weight += o.convexity_weight;
    }
    static double average(double sum, double weight) {
        return weight != 0 ? sum / weight : std::numeric_limits<double>::quiet_NaN();
    }
};

// A position's figures: per 100 of par times face / 100. Every position that calculated
// has a duration: a security whose figures have none (a discount or interest-at-maturity
// security, one payment at maturity) takes the years to maturity as its Macaulay duration
// and the price value of a basis point over the dirty price as its modified duration, so
// that the durations weighted by value agree with the summed dv01. Its yield is stated
// bond-equivalent, whatever the security's own yield basis.
struct position {
    double market_value, accrued_amount, dirty_value, dv01;
    double duration_weight;         // dirty value times modified duration
    double macaulay_weight;         // dirty value times Macaulay duration
    double bond_equivalent_yield;
};

// The entry of `result_figures` named `name`.
inline const result_figure& figure_named(std::string_view name) {
    for (const result_figure& figure : result_figures)
        if (name == figure.name) return figure;
    program_error("a result figure the batch needs is missing");
}

inline position position_of(const calc_state& s, double face) {
    static const result_figure& modified = figure_named("modified_duration");
    position p{};
    p.market_value = s.dollar_price * face / 100;
    p.accrued_amount = s.accrued_interest * face / 100;
    p.dirty_value = p.market_value + p.accrued_amount;
    p.dv01 = s.pvbp * face / 100;
    double macaulay = s.macaulay_duration, modified_duration = s.modified_duration;
    if (!modified.applies(s)) {
        macaulay = static_cast<double>(s.maturity.julian - s.settle.julian) / days_in_year(s);
        const double dirty_price = s.dollar_price + s.accrued_interest;   // per 100 of par
        modified_duration = dirty_price != 0 ? s.pvbp / dirty_price * 1e4 : 0;
    }
    p.duration_weight = p.dirty_value * modified_duration;
    p.macaulay_weight = p.dirty_value * macaulay;
    p.bond_equivalent_yield = bond_equivalent(s);
    return p;
}

inline void add_row(portfolio_totals& totals, const calc_state& s, const position& p) {
    ++totals.calculated;
    totals.market_value += p.market_value;
    totals.accrued_amount += p.accrued_amount;
    totals.dirty_value += p.dirty_value;
    totals.dv01 += p.dv01;
    totals.duration_weight += p.duration_weight;
    totals.macaulay_weight += p.macaulay_weight;
    if (std::isfinite(p.bond_equivalent_yield)) {
        totals.yield += p.dirty_value * p.bond_equivalent_yield;
        totals.yield_weight += p.dirty_value;
    }
    static const result_figure& convexity = figure_named("convexity_value");
    if (convexity.applies(s)) {
        totals.convexity += p.dirty_value * s.convexity_value;
        totals.convexity_weight += p.dirty_value;
    }
}

// A position's figures in a JSON object, after its face.
void add_position(nlohmann::json& j, const position& p, double face);

// The summary's figures, by name, as the summary object and the summary file give them;
// the yield is bond-equivalent (the `BEY` column of the summary line).
nlohmann::ordered_json summary_json(const portfolio_totals& t);

// The summary of the rows: a last CSV line under the same columns, or a JSON object.
// Where records span lines, it says how many lines the records came from.
std::string summary_line(const portfolio_totals& t, const column_layout& layout,
                         std::uint64_t data_lines);

// The summary as a file of its own: a JSON object (jsonl), or a CSV header and line of the
// summary object's names.
std::string summary_file_text(const portfolio_totals& t, const column_layout& layout);

}  // namespace batch_detail
