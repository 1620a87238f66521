// The listings of calvorin-cli: the catalogue (--list, as text or JSON) and the inputs one
// security takes (--fields).
#pragma once
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

// The 22 securities with their preselected conventions, one line each.
void list_securities(std::ostream& out);
// The catalogue as JSON: the same columns as the list.
nlohmann::json securities_json();
// The fields and choices one security takes: option, batch column, required, default,
// meaning; non-zero for a security not in the catalogue.
int list_fields(const std::string& security, std::ostream& out);
