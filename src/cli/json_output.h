// The calculation state as one JSON object, and errors as JSON.
#pragma once
#include <nlohmann/json.hpp>

#include "calvorin.h"
#include "cli/request.h"

nlohmann::json state_json(const calc_state& s);
nlohmann::json error_json(const calc_outcome& outcome);
// The option name of a focused control ("maturity", "step", "basis"), or empty.
std::string field_name(int id);
// A date as M/D/YYYY; empty for a zero date.
std::string date_text(const date_st& d);
