// The calculation state as one JSON object, and errors as JSON.
#pragma once
#include <nlohmann/json.hpp>

#include "calvorin.h"
#include "batch/request.h"

// With `iso_dates` the dates are YYYY-MM-DD; with `explain` the formula's situation is
// named too (formula_name), and how the settlement was found from the deal date when it
// was (`outcome`'s note). With `outcome`, each cash flow has its payment date on the
// outcome's calendar.
struct json_style {
    bool iso_dates = false;
    bool explain = false;
    const calc_outcome* outcome = nullptr;
};
nlohmann::json state_json(const calc_state& s, const json_style& style = {});
// In words, the situation the state's formula prices ("odd short first coupon, regular last
// period"); empty without a formula.
std::string formula_name(const calc_state& s);
nlohmann::json error_json(const calc_outcome& outcome);
// The option name of a focused control ("maturity", "step", "basis"), or empty.
std::string field_name(int id);
// The batch column of a focused control ("final_coupon", "steps", "basis"), or empty.
std::string field_column_name(int id);
