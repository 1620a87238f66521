// One calculation as the command line and the batch reader ask for it.
#include "cli/request.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "cli/inputs.h"
#include "cli/messages.h"
#include "core/catalogue.h"
#include "core/driver.h"
#include "formulas/treasury_auction.h"
#include "input/choice_groups.h"
#include "input/table_form.h"
#include "input/validation.h"

namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

class recorded_notices : public notices {
public:
    std::string last;
    void message_box(const std::string& text, const std::string&, notice_icon) override {
        last = text;
    }
    bool ask_yes_no(const std::string&, const std::string&) override { return false; }
};

calc_outcome usage(std::string message) {
    calc_outcome outcome;
    outcome.kind = outcome_kind::usage;
    outcome.message = std::move(message);
    return outcome;
}

}  // namespace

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

int find_security(const std::string& text) {
    const std::string wanted = lower(text);
    if (!wanted.empty() && std::all_of(wanted.begin(), wanted.end(), [](unsigned char c) {
            return std::isdigit(c) != 0;
        })) {
        if (wanted.size() > 2) return -1;
        const int number = std::stoi(wanted);
        return number < security_count ? number : -1;
    }
    for (int i = 0; i < security_count; ++i)
        if (same_ignoring_case(wanted, menu_items[i]) || same_ignoring_case(wanted, names[i]))
            return i;
    return -1;
}

calc_outcome validate_request(const calc_request& request, calc_state& s) {
    if (request.security.empty()) return usage("a security is required (see --list)");
    const int number = find_security(request.security);
    if (number < 0) return usage("unknown security: " + shown(request.security));

    // As the menu command does: the number, the name and the class.
    s.security_number = number;
    security_control(s, col_name);
    s.security_type = security_control(s, col_class);

    // A fresh form of the security: what the catalogue shows and preselects.
    table_form form(s);

    for (const auto& [name, value] : request.choices) {
        const input_column* option = input_by_option(name);
        if (!option || option->kind != input_kind::choice)
            return usage("unknown choice --" + shown(name));
        // The solve-for group is settled below; a choice beyond the form, by run_request.
        if (option->group == nullptr || option->group == &choice_groups[choice_solve_for])
            continue;
        if (!form.is_shown(option->id))
            return usage("--" + name + " is not an input of " + std::string(s.security_name));
        const choice_button* chosen = find_choice_value(*option->group, value);
        if (chosen == nullptr)
            return usage("--" + name + ": invalid value '" + shown(value) + "'");
        form.check(chosen->id);
    }

    bool given[input_count] = {};
    for (const auto& [name, value] : request.fields) {
        const input_column* option = input_by_option(name);
        if (!option || option->kind != input_kind::field)
            return usage("unknown field --" + shown(name));
        if (!form.is_shown(option->id))
            return usage("--" + name + " is not a field of " + std::string(s.security_name));
        if (static_cast<int>(value.size()) > option->limit)
            return usage("--" + name + " holds at most " + std::to_string(option->limit) +
                         " characters");
        form.set_text(option->id, value);
        given[option - inputs.data()] = true;
    }

    const input_column& steps = *input_by_option("step");
    if (!request.steps.empty() && !form.is_shown(steps.id))
        return usage("--step is not an input of " + std::string(s.security_name));
    for (const std::string& step : request.steps) {
        const auto at = step.find('@');
        if (at == std::string::npos) return usage("--step takes RATE@DATE: " + shown(step));
        std::string rate = step.substr(0, at), date = step.substr(at + 1);
        if (static_cast<int>(rate.size()) > steps.limit ||
            static_cast<int>(date.size()) > steps.limit)
            return usage("--step entries hold at most " + std::to_string(steps.limit) +
                         " characters each");
        form.list(id_step_rates).push_back(rate);
        form.list(id_step_dates).push_back(date);
    }

    // Solve for: a target price implies the yield, a target yield or discount rate the price.
    auto is_given = [&](const char* option) { return given[input_by_option(option) - inputs.data()]; };
    const bool has_price = is_given("price");
    const bool has_yield = is_given("yield") || is_given("discount-rate");
    std::string solve_for;
    if (auto it = request.choices.find("solve-for"); it != request.choices.end()) {
        const choice_button* chosen =
            find_choice_value(choice_groups[choice_solve_for], it->second);
        if (chosen == nullptr)
            return usage("--solve-for: invalid value '" + shown(it->second) + "'");
        solve_for = chosen->name;
    }
    if (has_price && has_yield) return usage("give a target price or a target yield, not both");
    if (solve_for == "price" && has_price) return usage("--price contradicts --solve-for price");
    if (solve_for == "yield" && has_yield) return usage("a target yield contradicts --solve-for yield");
    if (solve_for.empty()) solve_for = has_price ? "yield" : has_yield ? "price" : "";
    if (solve_for.empty())
        solve_for = preset_button(s, choice_groups[choice_solve_for]) == id_solve_yield ? "yield"
                                                                                      : "price";
    if (solve_for == "price") {
        form.check(id_solve_price);
        s.solve_for_price = 1;
        s.solve_for_yield = 0;
    } else {
        form.check(id_solve_yield);
        s.solve_for_price = 0;
        s.solve_for_yield = 1;
    }

    recorded_notices note;
    calc_outcome outcome;
    const int error = edit_input(s, form, note);
    if (error != 0) {
        outcome.kind = outcome_kind::input;
        outcome.code = error;
        outcome.field = form.focus();
        outcome.message = note.last;
    }
    return outcome;
}

int find_convention(std::string_view text) {
    const input_column& option = *input_by_option("convention");
    for (const choice_value& v : option.values)
        if (same_ignoring_case(text, v.text)) return v.value;
    return -1;
}

const char* convention_name(int convention) {
    for (const choice_value& v : input_by_option("convention")->values)
        if (v.value == convention) return v.text;
    return "";
}

calc_outcome run_request(const calc_request& request, calc_state& s) {
    int convention = convention_street;
    if (auto it = request.choices.find("convention"); it != request.choices.end()) {
        convention = find_convention(it->second);
        if (convention < 0)
            return usage("--convention: invalid value '" + shown(it->second) + "'");
    }
    calc_outcome outcome = validate_request(request, s);
    if (outcome.kind != outcome_kind::ok) return outcome;
    // The convention is not an input of the form: it is set on the validated state.
    s.convention = convention;
    try {
        if (convention == convention_treasury_auction) {
            const std::string refusal = treasury_auction_refusal(s);
            if (!refusal.empty()) return usage("--convention treasury-auction " + refusal);
        }
        compute_control(s);
    } catch (const fatal_error& e) {
        outcome.kind = outcome_kind::fatal;
        outcome.message = e.what();
    }
    return outcome;
}
