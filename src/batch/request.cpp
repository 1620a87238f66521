// One calculation as the command line and the batch reader ask for it.
#include "batch/request.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "batch/call_schedule.h"
#include "batch/inputs.h"
#include "batch/messages.h"
#include "batch/request_steps.h"
#include "batch/spread_request.h"
#include "batch/trade_settlement.h"
#include "calculation/driver.h"
#include "calculation/formula_selection.h"
#include "core/catalogue.h"
#include "core/coupon_dates.h"
#include "input/choice_groups.h"
#include "input/date_entry.h"
#include "input/table_form.h"
#include "input/validation.h"

namespace {

using namespace request_detail;

class recorded_notices : public notices {
public:
    std::string last;
    void message_box(const std::string& text, const std::string&, notice_icon) override {
        last = text;
    }
    bool ask_yes_no(const std::string&, const std::string&) override { return false; }
};

template <typename Request>
calc_outcome run_validated(const Request& request, calc_state& s, std::string& warning,
                           request_workspace* space, const engine_choices* choices = nullptr);

// The text of a choice of the request, or null.
const std::string* find_choice(const calc_request& request, const char* name) {
    const auto it = request.choices.find(name);
    return it != request.choices.end() ? &it->second : nullptr;
}
const std::string_view* find_choice(const row_request& request, std::string_view name) {
    for (const text_pair& choice : request.choices)
        if (choice.name == name) return &choice.value;
    return nullptr;
}
// The texts of the request's settle-days and calendar choices and its added closes.
template <typename Request>
settlement_request settlement_of(const Request& request, std::string_view (&room)[2]) {
    settlement_request rule;
    rule.holidays = request.holidays;
    if (const auto* days = find_choice(request, "settle-days")) rule.days = &(room[0] = *days);
    if (const auto* name = find_choice(request, "calendar")) rule.calendar = &(room[1] = *name);
    return rule;
}
}  // namespace

table_form& request_workspace::fresh_form(calc_state& s) {
    std::unique_ptr<table_form>& fresh = fresh_[s.security_number];
    if (!fresh) fresh = std::make_unique<table_form>(s);
    form_.reset(*fresh);
    return form_;
}

int calc_outcome::exit_status() const {
    switch (kind) {
    case outcome_kind::ok: return 0;
    case outcome_kind::fatal: return 1;
    default: return 2;
    }
}

std::string calc_outcome::error_text() const {
    switch (kind) {
    case outcome_kind::input: return "Error Invalid Input: " + message;
    case outcome_kind::fatal: return "Fatal Program Error: " + message;
    case outcome_kind::usage: return message;
    default: return {};
    }
}

namespace {


std::ptrdiff_t index_of(const input_column* input) { return input - inputs.data(); }

// The redemption's place among the inputs.
std::ptrdiff_t redemption_place() {
    static const std::ptrdiff_t place = index_of(input_by_option("redemption"));
    return place;
}

// The security of the request, selected as the menu command does: the number, the name and
// the class.
template <typename Request>
bool select_security(const Request& request, calc_state& s, calc_outcome& outcome) {
    if (request.security.empty()) return refuse(outcome, usage("a security is required (see --list)"));
    const int number = find_security(std::string(request.security));
    if (number < 0) return refuse(outcome, usage(unknown_security(request.security)));
    s.security_number = number;
    security_control(s, col_name);
    s.security_type = security_control(s, col_class);
    return true;
}

// The request's choices checked on the form; a choice the security has no input for, or a
// value none of its group's, is refused.
template <typename Request>
bool apply_choices(const Request& request, table_form& form, const calc_state& s,
                   calc_outcome& outcome) {
    for (const auto& [name, value] : request.choices) {
        const input_column* option = input_by_option(name);
        if (!option || option->kind != input_kind::choice)
            return refuse(outcome, usage("unknown choice --" + shown(name)));
        // The solve-for group is settled below; a choice beyond the form, by run_request.
        if (option->group == nullptr || option->group == &choice_groups[choice_solve_for])
            continue;
        if (!form.is_shown(option->id))
            return refuse(outcome, usage("--" + std::string(name) + " is not an input of " +
                                         std::string(s.security_name)));
        const choice_button* chosen = find_choice_value(*option->group, value);
        if (chosen == nullptr) {
            if (const char* meaning = refused_choice_value(*option->group, value))
                return refuse(outcome,
                              usage("--" + std::string(name) + ": '" + shown(value) + "' is " +
                                    meaning + ", which this calculator does not count; it counts " +
                                    choice_names(*option->group)));
            return refuse(outcome, usage("--" + std::string(name) + ": invalid value '" +
                                         shown(value) + "'"));
        }
        form.check(chosen->id);
    }
    return true;
}

// The price format a typed price is read in, when the form has one.
const choice_button* price_format(const table_form& form) {
    const choice_group& formats = choice_groups[choice_price_format];
    if (!form.is_shown(formats.shown_by)) return nullptr;
    for (const choice_button& b : formats.buttons)
        if (form.is_checked(b.id)) return &b;
    return nullptr;
}

// A field's text read into `t`: refused where the security has no such field, it is named
// twice or it is too long. A price in 32nds with a dash is kept exact.
bool read_field_text(std::string_view name, std::string_view value, const table_form& form,
                     const calc_state& s, const choice_button* format, field_texts& t,
                     std::string& warning, calc_outcome& outcome) {
    const input_places& p = places();
    const input_column* option = input_by_option(name);
    if (!option || (option->kind != input_kind::field && option->kind != input_kind::field_alias &&
                    option->kind != input_kind::dated))
        return refuse(outcome, usage("unknown field --" + shown(name)));
    const input_column* field =
        option->kind == input_kind::field_alias ? input_by_control(option->id) : option;
    // An empty text is an empty field, whether or not the security shows one (an empty
    // cell of a batch column that other securities take).
    const bool empty = value.empty();
    if (empty && (field->kind != input_kind::field || !form.is_shown(field->id))) return true;
    if (field->kind == input_kind::field && !form.is_shown(field->id))
        return refuse(outcome, usage("--" + std::string(name) + " is not a field of " +
                                     std::string(s.security_name)));
    if (field->kind == input_kind::dated && !form.is_shown(id_next_coupon))
        return refuse(outcome, usage("--" + std::string(name) + " is not an input of " +
                                     std::string(s.security_name)));
    const std::ptrdiff_t i = index_of(field);
    if (t.given[i] && !t.text[i].empty() && !empty)
        return refuse(outcome, usage("--" + std::string(field->option) + " and --" +
                                     std::string(name) + " name the same field: give one of them"));
    const std::string_view typed = normal_text(value, p.text[i], t.dates[i]);
    if (static_cast<int>(typed.size()) > option->limit)
        return refuse(outcome, usage("--" + std::string(name) + " holds at most " +
                                     std::to_string(option->limit) + " characters"));
    if (t.given[i] && empty) return true;   // the other name's text stands
    if (p.text[i] == input_text::rate) add_warning(warning, field->option, value);
    t.given[i] = true;
    t.text[i] = typed;
    if (i != p.price && i != redemption_place()) return true;
    const dash_price price = read_dash_price(field->option, typed);
    if (price.reading == dash_price::refused) return refuse(outcome, usage(price.message));
    if (price.reading == dash_price::read) {
        t.exact[i == p.price] = price.value;
        t.text[i] = t.exact_texts[i == p.price] = dash_price_text(price.value, field->limit);
    } else if (format != nullptr) {
        add_count_warning(warning, field->option, typed, *format);
    }
    return true;
}

template <typename Request>
bool read_field_texts(const Request& request, const table_form& form, const calc_state& s,
                      field_texts& t, std::string& warning, calc_outcome& outcome) {
    const choice_button* format = price_format(form);
    for (const auto& [name, value] : request.fields)
        if (!read_field_text(name, value, form, s, format, t, warning, outcome)) return false;
    return true;
}

// The texts not given that others give: the settlement from the deal date when only the
// deal is given (the days and the calendar checked either way); then the deal date from the
// settlement date, the redemption at par, and the coupon dates from the maturity.
template <typename Request>
bool derive_dates(const Request& request, const table_form& form, calc_state& s, field_texts& t,
                  trade_settlement& found, calc_outcome& outcome) {
    const input_places& p = places();
    std::string_view room[2];
    const bool from_deal =
        form.is_shown(id_deal) && t.text[p.settlement].empty() && !t.text[p.deal].empty();
    const std::string refusal = settle_from_deal(settlement_of(request, room), s.security_number,
                                                 from_deal ? t.text[p.deal] : std::string_view(),
                                                 found, t.deal_code);
    if (!refusal.empty()) return refuse(outcome, usage(refusal));
    if (from_deal && t.deal_code == 0) t.text[p.settlement] = found.text;
    t.deal_from_settlement = form.is_shown(id_deal) && t.text[p.deal].empty();
    if (t.deal_from_settlement) t.text[p.deal] = t.text[p.settlement];
    t.derived[p.settlement] = from_deal && t.deal_code == 0;
    // A redemption not given at all is at par, as a holdings sheet leaves it out (the dialog
    // asks for it); an empty one stays an empty field.
    if (form.is_shown(id_redemption) && !t.given[redemption_place()]) {
        t.text[redemption_place()] = "100";
        t.derived[redemption_place()] = true;
    }
    if (form.is_shown(id_next_coupon)) {
        calc_outcome disagreement = derive_coupon_dates(s, form, t.text, t.made, t.given, t.derived);
        if (disagreement.kind != outcome_kind::ok) return refuse(outcome, std::move(disagreement));
    } else if (t.given[p.dated]) {
        return refuse(outcome, usage("--dated-date is not an input of " + std::string(s.security_name)));
    }
    return true;
}

// Solve for: a target price implies the yield, a target yield or discount rate the price;
// without either, the --solve-for choice, else the security's preset.
template <typename Request>
bool settle_solve_for(const Request& request, calc_state& s, const field_texts& t,
                      std::string_view& solve_for, calc_outcome& outcome) {
    const input_places& p = places();
    const bool has_price = !t.text[p.price].empty();
    const bool has_yield = !t.text[p.yield].empty() || !t.text[p.discount_rate].empty();
    if (const auto* choice = find_choice(request, "solve-for")) {
        const choice_button* chosen = find_choice_value(choice_groups[choice_solve_for], *choice);
        if (chosen == nullptr)
            return refuse(outcome, usage("--solve-for: invalid value '" + shown(*choice) + "'"));
        solve_for = chosen->name;
    }
    if (has_price && has_yield)
        return refuse(outcome, usage("give a target price or a target yield, not both"));
    if (solve_for == "price" && has_price)
        return refuse(outcome, usage("--price contradicts --solve-for price"));
    if (solve_for == "yield" && has_yield)
        return refuse(outcome, usage("a target yield contradicts --solve-for yield"));
    if (solve_for.empty()) solve_for = has_price ? "yield" : has_yield ? "price" : "";
    if (solve_for.empty())
        solve_for = preset_button(s, choice_groups[choice_solve_for]) == id_solve_yield ? "yield"
                                                                                      : "price";
    return true;
}

void fill_form(table_form& form, const field_texts& t) {
    for (const std::ptrdiff_t i : places().form_fields())
        if (t.given[i] || t.derived[i] || !t.text[i].empty()) form.set_text(inputs[i].id, t.text[i]);
}

// The step rates and dates, each RATE@DATE, into the form's lists.
template <typename Request>
bool add_steps(const Request& request, table_form& form, const calc_state& s,
               calc_outcome& outcome) {
    const input_column& steps = *places().steps;
    if (!request.steps.empty() && !form.is_shown(steps.id))
        return refuse(outcome, usage("--step is not an input of " + std::string(s.security_name)));
    for (const auto& step : request.steps) {
        const auto at = step.find('@');
        if (at == std::string::npos) return refuse(outcome, usage("--step takes RATE@DATE: " + shown(step)));
        date_buffer buffer;
        const std::string_view rate = form_rate(std::string_view(step).substr(0, at));
        const std::string_view date = form_date(std::string_view(step).substr(at + 1), buffer);
        if (static_cast<int>(rate.size()) > steps.limit ||
            static_cast<int>(date.size()) > steps.limit)
            return refuse(outcome, usage("--step entries hold at most " +
                                         std::to_string(steps.limit) + " characters each"));
        form.list(id_step_rates).emplace_back(rate);
        form.list(id_step_dates).emplace_back(date);
    }
    return true;
}

void check_solve_for(table_form& form, calc_state& s, std::string_view solve_for) {
    const bool price = solve_for == "price";
    form.check(price ? id_solve_price : id_solve_yield);
    s.solve_for_price = price ? 1 : 0;
    s.solve_for_yield = price ? 0 : 1;
}

// The form read as the dialog's OK reads it. A refused date that nobody typed is named by
// the field it came from; a price read in 32nds takes its exact value.
calc_outcome run_edit_input(calc_state& s, table_form& form, const field_texts& t) {
    calc_outcome outcome;
    recorded_notices note;
    const int error = edit_input(s, form, note);
    if (error != 0) {
        outcome.kind = outcome_kind::input;
        outcome.code = error;
        outcome.field = form.focus();
        outcome.message = note.last;
        if (error >= error_date_format && error <= error_day)
            name_typed_date(outcome, t.text, t.derived,
                            t.deal_from_settlement ? places().settlement : -1);
        return outcome;
    }
    if (!std::isnan(t.exact[0])) s.RV = t.exact[0];
    if (!std::isnan(t.exact[1])) s.P = t.exact[1];
    return outcome;
}

// validate_request, the warnings of its inputs added to `warning`; with `space`, the form
// is the worker's. The stages run in order: each may refuse the request.
template <typename Request>
calc_outcome validate(const Request& request, calc_state& s, std::string& warning,
                      request_workspace* space, trade_settlement& found) {
    calc_outcome outcome;
    if (!select_security(request, s, outcome)) return outcome;
    // A fresh form of the security: what the catalogue shows and preselects.
    std::optional<table_form> own;
    table_form& form = space ? space->fresh_form(s) : own.emplace(s);
    if (!apply_choices(request, form, s, outcome)) return outcome;
    field_texts t;
    if (!read_field_texts(request, form, s, t, warning, outcome)) return outcome;
    if (!derive_dates(request, form, s, t, found, outcome)) return outcome;
    std::string missing = missing_fields(form, t);
    std::string_view solve_for;
    if (!settle_solve_for(request, s, t, solve_for, outcome)) return outcome;
    add_missing_target(form, t, solve_for, missing);
    if (!refuse_missing(s, t, missing, outcome)) return outcome;
    fill_form(form, t);
    if (!add_steps(request, form, s, outcome)) return outcome;
    check_solve_for(form, s, solve_for);
    return run_edit_input(s, form, t);
}

}  // namespace

calc_outcome validate_request(const calc_request& request, calc_state& s) {
    std::string warning;
    trade_settlement found;
    calc_outcome outcome = validate(request, s, warning, nullptr, found);
    outcome.warning = std::move(warning);
    outcome.calendar = found.calendar;
    outcome.settlement = found;
    return outcome;
}

calc_outcome run_request(const calc_request& request, calc_state& s) {
    std::string warning;
    calc_outcome outcome = run_validated(request, s, warning, nullptr);
    outcome.warning = std::move(warning);
    return outcome;
}

calc_outcome run_request(const calc_request& request, calc_state& s, engine_choices choices) {
    std::string warning;
    calc_outcome outcome = run_validated(request, s, warning, nullptr, &choices);
    outcome.warning = std::move(warning);
    return outcome;
}

calc_outcome run_request(const row_request& request, calc_state& s, request_workspace& space) {
    std::string warning;
    calc_outcome outcome = run_validated(request, s, warning, &space);
    outcome.warning = std::move(warning);
    return outcome;
}

namespace {

void set_field(calc_request& request, const char* name, std::string_view text) {
    request.fields[name] = std::string(text);
}
void set_field(row_request& request, const char* name, std::string_view text) {
    request.fields.push_back({name, text});
}

// A spread given instead of a yield or a price: the request validated as from a stand-in
// target, then the target the spread gives set in its place, with the form's own checks (a
// yield above 0, a price above 0). --g-spread gives the yield, the curve's par yield at
// maturity plus the spread; --z-spread the price, the security's own cash flows discounted
// on the zero curve at the spread, less the accrued interest.
template <typename Request>
calc_outcome validate_from_spread(const Request& request, calc_state& s, std::string& warning,
                                  request_workspace* space, trade_settlement& found) {
    double bp = 0;
    bool discount = false;
    if (std::string refusal = spread_refusal(request, bp, discount); !refusal.empty())
        return usage(refusal);
    // The stand-in target: its figures are not kept.
    Request stand_in = request;
    set_field(stand_in, discount ? "discount-rate" : "yield", "5");
    std::string stand_in_warning;
    calc_outcome outcome = validate(stand_in, s, request.spread == spread_g ? warning : stand_in_warning,
                                    space, found);
    if (outcome.kind != outcome_kind::ok) return outcome;
    const curve_set* set = nullptr;
    if (std::string refusal = request.curve->at(s.settle.julian, set); !refusal.empty())
        return usage("--curve: " + refusal);
    const input_places& p = places();
    if (request.spread == spread_g) {
        s.Y = yield_from_g_spread(s, *set, bp);
        if (!(s.Y > 0.0)) {
            calc_outcome refused = date_error(inputs[p.yield].id, input_error_text(error_target_yield));
            refused.code = error_target_yield;
            return refused;
        }
        return outcome;
    }
    double price = 0;
    try {
        price = price_from_z_spread(s, *set, bp);
    } catch (const fatal_error& e) {
        outcome.kind = outcome_kind::fatal;
        outcome.message = e.what();
        return outcome;
    }
    stand_in = request;
    set_field(stand_in, "price", "100");
    s = calc_state();
    found = trade_settlement();
    outcome = validate(stand_in, s, warning, space, found);
    if (outcome.kind != outcome_kind::ok) return outcome;
    if (!(price > 0.0) || !std::isfinite(price)) {
        calc_outcome refused = date_error(inputs[p.price].id, input_error_text(error_target_price));
        refused.code = error_target_price;
        return refused;
    }
    s.P = price;
    return outcome;
}

template <typename Request>
calc_outcome run_validated(const Request& request, calc_state& s, std::string& warning,
                           request_workspace* space, const engine_choices* choices) {
    int convention = convention_street;
    if (choices != nullptr) {
        convention = choices->convention;
    } else if (const auto* choice = find_choice(request, "convention")) {
        convention = find_convention(*choice);
        if (convention < 0)
            return usage("--convention: invalid value '" + shown(*choice) + "'");
    }
    trade_settlement found;
    calc_outcome outcome = request.spread < 0 ? validate(request, s, warning, space, found)
                                              : validate_from_spread(request, s, warning, space, found);
    outcome.calendar = found.calendar;
    if (outcome.kind != outcome_kind::ok) return outcome;
    outcome.settlement = found;
    // The convention is not an input of the form: it is set on the validated state.
    s.convention = convention;
    if (choices != nullptr && choices->basis != 0) s.day_count_basis = choices->basis;
    try {
        if (convention == convention_treasury_auction) {
            const std::string refusal = treasury_auction_refusal(s);
            if (!refusal.empty()) return usage("--convention treasury-auction " + refusal);
        }
        std::optional<calc_state> validated;   // a callable bond's, for its candidates
        if (!request.calls.empty()) validated = s;
        compute_control(s);
        if (validated) {
            const std::vector<std::string_view> calls(request.calls.begin(), request.calls.end());
            const std::string refusal = price_call_schedule(calls, *validated, s, outcome.calls, warning);
            if (!refusal.empty()) return usage(refusal);
        }
        if (request.curve != nullptr) {
            const std::string refusal = add_curve_spreads(*request.curve, s, outcome);
            if (!refusal.empty()) return usage(refusal);
        }
    } catch (const fatal_error& e) {
        outcome.kind = outcome_kind::fatal;
        outcome.message = e.what();
    }
    return outcome;
}

}  // namespace

