// The figures of a calculation as the batch and the JSON write them.
#include "batch/results.h"

#include "formulas/formula_row.h"

namespace {

// The figures each kind of security has, as its reports show them: by the equivalent yields
// and the figures of its formula's row.
bool always(const calc_state&) { return true; }
bool discount(const calc_state& s) { return formula_yields(s) == yield_family::discount; }
bool money_market(const calc_state& s) { return formula_yields(s) != yield_family::compounding; }
bool compounding(const calc_state& s) { return formula_yields(s) == yield_family::compounding; }
bool has_duration(const calc_state& s) { return formula_shows(s, figure_duration); }
bool has_convexity(const calc_state& s) { return formula_shows(s, figure_convexity); }

using u = figure_unit;
const result_figure table[] = {
    {"P", u::per_100, [](const calc_state& s) { return s.P; }, always},
    {"dollar_price", u::per_100, [](const calc_state& s) { return s.dollar_price; }, always},
    {"Y", u::fraction, [](const calc_state& s) { return s.Y; }, always},
    {"DR", u::fraction, [](const calc_state& s) { return s.DR; }, discount},
    // What has accrued: nothing, for a security that accrues no interest.
    {"accrued_interest", u::per_100, [](const calc_state& s) { return s.accrued_interest; },
     always},
    {"Y360", u::fraction, [](const calc_state& s) { return s.Y360; }, money_market},
    {"Y_actual_year", u::fraction, [](const calc_state& s) { return s.Y_actual_year; },
     money_market},
    {"BEY", u::fraction, [](const calc_state& s) { return s.BEY; }, discount},
    {"current_yield", u::fraction, [](const calc_state& s) { return s.current_yield; },
     compounding},
    {"annual_effective_yield", u::fraction,
     [](const calc_state& s) { return s.annual_effective_yield; }, compounding},
    {"semi_equiv_yield", u::fraction, [](const calc_state& s) { return s.semi_equiv_yield; },
     compounding},
    {"quarterly_equiv_yield", u::fraction,
     [](const calc_state& s) { return s.quarterly_equiv_yield; }, compounding},
    {"monthly_equiv_yield", u::fraction,
     [](const calc_state& s) { return s.monthly_equiv_yield; }, compounding},
    {"continuous_equiv_yield", u::fraction,
     [](const calc_state& s) { return s.continuous_equiv_yield; }, compounding},
    {"pvbp", u::per_100, [](const calc_state& s) { return s.pvbp; }, always},
    // The state holds the yield values in per cent, as the reports print them.
    {"yv8", u::fraction, [](const calc_state& s) { return s.yv8 / 100.0; }, always},
    {"yv32", u::fraction, [](const calc_state& s) { return s.yv32 / 100.0; }, always},
    {"macaulay_duration", u::years, [](const calc_state& s) { return s.macaulay_duration; },
     has_duration},
    {"modified_duration", u::years, [](const calc_state& s) { return s.modified_duration; },
     has_duration},
    {"convexity_value", u::years_squared, [](const calc_state& s) { return s.convexity_value; },
     has_convexity},
};

}  // namespace

const std::span<const result_figure> result_figures(table);

const char* unit_text(figure_unit unit) {
    switch (unit) {
    case u::per_100: return "per 100 of par";
    case u::fraction: return "fraction";
    case u::years: return "years";
    case u::years_squared: return "years squared";
    }
    return "";
}
