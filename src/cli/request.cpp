// One calculation as the command line and the batch reader ask for it.
#include "cli/request.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cstring>
#include <string_view>

#include "core/catalogue.h"
#include "core/driver.h"
#include "input/form_layout.h"
#include "input/validation.h"
#include "cli/inputs.h"
#include "cli/messages.h"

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

// A form filled from the request: what is shown follows the catalogue, what is checked
// the catalogue's preselection overridden by the choices. Flat tables by control id, so
// that a batch of many rows builds and reads it cheaply.
class request_form : public form_model {
public:
    static constexpr int ids = 320;   // every control id of the form is below this
    std::bitset<ids> hidden;           // controls the chosen security hides
    std::bitset<ids> checked;
    std::string texts[input_count];   // by the field's index in the inputs
    std::vector<std::string> rates, dates;
    int focus = 0;

    bool is_shown(int id) const override { return id < 0 || id >= ids || !hidden[id]; }
    bool is_checked(int id) const override { return id >= 0 && id < ids && checked[id]; }
    std::string text(int id) const override {
        const int slot = field_slot(id);
        return slot < 0 ? std::string() : texts[slot];
    }
    int list_count(int id) const override {
        return static_cast<int>(id == id_step_rates ? rates.size() : dates.size());
    }
    std::string list_entry(int id, int index) const override {
        const auto& list = id == id_step_rates ? rates : dates;
        return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : std::string();
    }
    void set_focus(int id) override { focus = id; }

    // Checks `id` and unchecks the rest of its group [first, last].
    void check(int first, int last, int id) {
        for (int i = first; i <= last; ++i) checked[i] = false;
        checked[id] = true;
    }

    static int field_slot(int id) {
        const input_column* input = input_by_control(id);
        return input && input->kind == input_kind::field ? static_cast<int>(input - inputs.data())
                                                         : -1;
    }
};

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

    request_form form;
    for (const visible_row& row : visible_control) {
        if (row.id == 9999) break;
        if (security_control(s, row.column) == 0) form.hidden[row.id] = true;
    }
    for (int id : default_checked_buttons(s)) form.checked[id] = true;

    for (const auto& [name, value] : request.choices) {
        if (name == std::string_view("solve-for")) continue;
        const input_column* option = input_by_option(name);
        if (!option || option->kind != input_kind::choice)
            return usage("unknown choice --" + shown(name));
        if (!form.is_shown(option->id))
            return usage("--" + name + " is not an input of " + std::string(s.security_name));
        const std::string& text = value;
        auto chosen = std::find_if(option->values.begin(), option->values.end(),
                                   [&](const choice_value& v) { return same_ignoring_case(text, v.text); });
        if (chosen == option->values.end())
            return usage("--" + name + ": invalid value '" + shown(value) + "'");
        form.check(option->first, option->last, chosen->id);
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
        const std::size_t slot = option - inputs.data();
        form.texts[slot] = value;
        given[slot] = true;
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
        form.rates.push_back(rate);
        form.dates.push_back(date);
    }
    if (form.rates.size() > 10) return usage("at most 10 coupon steps");

    // Solve for: a target price implies the yield, a target yield or discount rate the price.
    auto is_given = [&](const char* option) { return given[input_by_option(option) - inputs.data()]; };
    const bool has_price = is_given("price");
    const bool has_yield = is_given("yield") || is_given("discount-rate");
    std::string solve_for;
    if (auto it = request.choices.find("solve-for"); it != request.choices.end()) {
        solve_for = lower(it->second);
        if (solve_for != "price" && solve_for != "yield")
            return usage("--solve-for: invalid value '" + shown(it->second) + "'");
    }
    if (has_price && has_yield) return usage("give a target price or a target yield, not both");
    if (solve_for == "price" && has_price) return usage("--price contradicts --solve-for price");
    if (solve_for == "yield" && has_yield) return usage("a target yield contradicts --solve-for yield");
    if (solve_for.empty()) solve_for = has_price ? "yield" : has_yield ? "price" : "";
    if (solve_for.empty()) solve_for = security_control(s, col_solve_for) == 2 ? "yield" : "price";
    if (solve_for == "price") {
        form.check(id_solve_price, id_solve_yield, id_solve_price);
        s.solve_for_price = 1;
        s.solve_for_yield = 0;
    } else {
        form.check(id_solve_price, id_solve_yield, id_solve_yield);
        s.solve_for_price = 0;
        s.solve_for_yield = 1;
    }

    recorded_notices note;
    calc_outcome outcome;
    const int error = edit_input(s, form, note);
    if (error != 0) {
        outcome.kind = outcome_kind::input;
        outcome.code = error;
        outcome.field = form.focus;
        outcome.message = note.last;
    }
    return outcome;
}

calc_outcome run_request(const calc_request& request, calc_state& s) {
    calc_outcome outcome = validate_request(request, s);
    if (outcome.kind != outcome_kind::ok) return outcome;
    try {
        compute_control(s);
    } catch (const fatal_error& e) {
        outcome.kind = outcome_kind::fatal;
        outcome.message = e.what();
    }
    return outcome;
}
