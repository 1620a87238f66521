// One calculation as the command line and the batch reader ask for it: a security, the
// texts of its fields and its choices, run through the same validation and driver as the
// input dialog.
#pragma once
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calvorin.h"
#include "batch/curve_source.h"
#include "batch/inputs.h"
#include "batch/trade_settlement.h"
#include "core/business_days.h"
#include "core/catalogue.h"
#include "input/table_form.h"

// The texts a user would type, by option name ("deal", "settlement", "price", ...), and
// the choices by option name ("solve-for", "basis", ...). A field given with an empty text
// is an empty field of the form; a field not given at all that the security shows is
// missing, unless it is derived: the coupon dates from the maturity, the deal date from
// the settlement.
struct calc_request {
    std::string security;
    std::map<std::string, std::string> fields;
    std::map<std::string, std::string> choices;
    std::vector<std::string> steps;   // "RATE@DATE" each
    std::vector<std::string> calls;   // "PRICE@DATE" each: a callable bond's schedule
    std::string face;                 // the batch's par amount held; empty for 100
    std::span<const std::int32_t> holidays;   // closes added to the calendar (--holidays)
    // The curve the spreads are figured to (--curve), or null; a spread given instead of a
    // yield or a price (spread_input), -1 for none, and its text in basis points.
    const curve_source* curve = nullptr;
    int spread = -1;
    std::string spread_text;
};

// A batch row's request: the same as calc_request, its texts views into the row, in slots
// of fixed room, so that a row costs no allocation. The fields and the choices in the order
// of their option names, as calc_request's maps keep them.
struct text_pair {
    std::string_view name, value;
};
template <std::size_t N>
struct text_pairs {
    text_pair items[N];
    std::size_t size = 0;
    const text_pair* begin() const { return items; }
    const text_pair* end() const { return items + size; }
    void clear() { size = 0; }
    void push_back(text_pair pair) { items[size++] = pair; }
};
struct row_request {
    std::string_view security;
    text_pairs<input_count> fields;   // a row names each input once at most
    text_pairs<input_count> choices;
    std::vector<std::string_view> steps;   // its room kept from row to row
    std::vector<std::string_view> calls;   // the same
    std::string_view face;
    std::span<const std::int32_t> holidays;   // the batch's --holidays, for every row
    const curve_source* curve = nullptr;      // the batch's --curve, for every row
    int spread = -1;                          // as calc_request's
    std::string_view spread_text;
    char number[4] = {};   // the security's number, when `security` is given as one
    void clear() {
        security = face = spread_text = {};
        spread = -1;
        fields.clear();
        choices.clear();
        steps.clear();
        calls.clear();
    }
};

// What a batch worker keeps from row to row: the fresh form of each security it has met,
// built once, and the form a row fills, reset in place.
class request_workspace {
public:
    // The form of the state's security as table_form(s) sets it up, in `form`.
    table_form& fresh_form(calc_state& s);

private:
    std::unique_ptr<table_form> fresh_[security_count];
    table_form form_;
};

enum class outcome_kind { ok, usage, input, fatal };
struct redemption_analysis;
struct spread_figures;
struct curve_set;

struct calc_outcome {
    outcome_kind kind = outcome_kind::ok;
    int code = 0;          // the input error code
    int field = 0;         // the control the validation focused
    std::string message;   // the message, without its caption
    // Inputs that are taken as typed but are likely not what was meant ("rate 0.0575 is
    // read as 0.0575 %; for 5.75 % type 5.75"), "; " between them.
    std::string warning;
    // The calendar of the settlement and the payment dates, and how a settlement found from
    // the deal date was found (its `text` empty when the settlement was given).
    business_calendar calendar;
    trade_settlement settlement;
    // With calls: the candidates and the worst of them (see call_schedule).
    std::shared_ptr<const redemption_analysis> calls;
    // With a curve: the spreads and the key rates, and the curve they are to.
    std::shared_ptr<const spread_figures> spreads;
    const curve_set* curve = nullptr;
    int exit_status() const;
    // "Error Invalid Input: …" or "Fatal Program Error: …"; the bare message for usage.
    std::string error_text() const;
};

// The price convention a name gives (case-insensitive), -1 for none; and the name of one.
int find_convention(std::string_view text);
const char* convention_name(int convention);

// The security number for a menu item text, a catalogue name or a market name of the
// catalogue's aliases (case-insensitive), or a number 0 to 21; -1 when there is none.
int find_security(const std::string& text);
// The message for a security text that names none: with the nearest names, when some are
// near ("unknown security 'Treasury Notes'; did you mean 'Treasury Coupon'?").
std::string unknown_security(std::string_view text);

// Fills the form and validates it into `s` (a fresh state is expected), without calculating.
calc_outcome validate_request(const calc_request& request, calc_state& s);

// Fills the form, validates it and calculates into `s` (a fresh state is expected); the
// outcome carries the inputs' warnings.
calc_outcome run_request(const calc_request& request, calc_state& s);
// The same for a batch row, with the worker's forms.
calc_outcome run_request(const row_request& request, calc_state& s, request_workspace& space);

// Choices the options do not offer, set on the validated state: a price convention (the
// spreadsheet's) and a basis code (the European 30/360; 0 keeps the form's basis).
struct engine_choices {
    int convention = convention_street;
    int basis = 0;
};
// `run_request` with those choices in place of the request's convention.
calc_outcome run_request(const calc_request& request, calc_state& s, engine_choices choices);
