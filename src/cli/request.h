// One calculation as the command line and the batch reader ask for it: a security, the
// texts of its fields and its choices, run through the same validation and driver as the
// input dialog.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "calvorin.h"

// The texts a user would type, by option name ("deal", "settlement", "price", ...), and
// the choices by option name ("solve-for", "basis", ...).
struct calc_request {
    std::string security;
    std::map<std::string, std::string> fields;
    std::map<std::string, std::string> choices;
    std::vector<std::string> steps;   // "RATE@DATE" each
};

enum class outcome_kind { ok, usage, input, fatal };

struct calc_outcome {
    outcome_kind kind = outcome_kind::ok;
    int code = 0;          // the input error code
    int field = 0;         // the control the validation focused
    std::string message;   // the message, without its caption
    int exit_status() const;
    // "Error Invalid Input: …" or "Fatal Program Error: …"; the bare message for usage.
    std::string error_text() const;
};

// The price convention a name gives (case-insensitive), -1 for none; and the name of one.
int find_convention(std::string_view text);
const char* convention_name(int convention);

// The security number for a menu item text, a catalogue name (case-insensitive) or a
// number 0 to 21; -1 when there is none.
int find_security(const std::string& text);

// Fills the form and validates it into `s` (a fresh state is expected), without calculating.
calc_outcome validate_request(const calc_request& request, calc_state& s);

// Fills the form, validates it and calculates into `s` (a fresh state is expected).
calc_outcome run_request(const calc_request& request, calc_state& s);
