// One calculation as the command line and the batch reader ask for it.
#include "cli/request.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <iterator>
#include <cctype>
#include <cstring>
#include <set>
#include <string_view>

#include "core/catalogue.h"
#include "core/driver.h"
#include "input/form_layout.h"
#include "formulas/treasury_auction.h"
#include "input/validation.h"

const field_option field_options[11] = {
    {"deal", id_deal, 10},
    {"issue", id_issue, 10},
    {"settlement", id_settlement, 10},
    {"next-coupon", id_next_coupon, 10},
    {"final-coupon", id_final_coupon, 10},
    {"maturity", id_maturity, 10},
    {"redemption", id_redemption, 10},
    {"price", id_target_price, 10},
    {"yield", id_target_yield, 10},
    {"discount-rate", id_discount_rate, 10},
    {"rate", id_annual_rate, 10},
};

const char* const convention_names[2] = {"street", "treasury-auction"};   // ORDER CONVENTION

namespace {

constexpr int step_entry_limit = 14;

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
    std::string texts[std::size(field_options)];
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
        for (std::size_t i = 0; i < std::size(field_options); ++i)
            if (field_options[i].id == id) return static_cast<int>(i);
        return -1;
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

struct choice_option {
    const char* name;
    int first, last;
    std::vector<std::pair<const char*, int>> values;
    int shown_by;   // the control whose visibility governs the group
};

const std::vector<choice_option>& choice_options() {
    static const std::vector<choice_option> options = {
        {"basis", 201, 204,
         {{"30/360", 201}, {"actual/actual", 202}, {"actual/360", 203}, {"actual/365", 204}},
         id_basis_30_360},
        {"eom", 211, 212, {{"follows", 211}, {"doesnt-follow", 212}}, id_eom_follows},
        {"decimals", 221, 223, {{"3", 221}, {"6", 222}, {"7", 223}}, id_decimals_3},
        {"rounding", 231, 232, {{"round", 231}, {"truncate", 232}}, id_round},
        {"price-format", 234, 237,
         {{"decimal", 234}, {"8ths", 235}, {"32nds", 236}, {"64ths", 237}}, id_format_group},
        {"coupons", 241, 246,
         {{"1", 241}, {"2", 242}, {"3", 243}, {"4", 244}, {"6", 245}, {"12", 246}},
         id_coupons_group},
    };
    return options;
}

// The slot of a field option by its name, -1 for none; names compared as views, length first.
int field_slot_by_name(std::string_view name) {
    static const auto views = [] {
        std::array<std::string_view, std::size(field_options)> v{};
        for (std::size_t i = 0; i < v.size(); ++i) v[i] = field_options[i].name;
        return v;
    }();
    for (std::size_t i = 0; i < views.size(); ++i)
        if (views[i] == name) return static_cast<int>(i);
    return -1;
}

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

int find_convention(const std::string& text) {
    for (int i = 0; i < static_cast<int>(std::size(convention_names)); ++i)
        if (same_ignoring_case(text, convention_names[i])) return i;
    return -1;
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
    const int number = find_security(request.security);
    if (number < 0) return usage("unknown security: " + request.security);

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

    for (const auto& choice : request.choices) {
        const std::string& name = choice.first;
        const std::string& value = choice.second;
        if (name == std::string_view("solve-for") || name == std::string_view("convention"))
            continue;   // not inputs of the form
        auto option = std::find_if(choice_options().begin(), choice_options().end(),
                                   [&](const choice_option& o) {
                                       return std::string_view(name) == o.name;
                                   });
        if (option == choice_options().end()) return usage("unknown choice --" + name);
        if (!form.is_shown(option->shown_by))
            return usage("--" + name + " is not an input of " + std::string(s.security_name));
        auto chosen = std::find_if(option->values.begin(), option->values.end(),
                                   [&](const auto& v) { return same_ignoring_case(value, v.first); });
        if (chosen == option->values.end())
            return usage("--" + name + ": invalid value '" + value + "'");
        form.check(option->first, option->last, chosen->second);
    }

    bool given[std::size(field_options)] = {};
    for (const auto& [name, value] : request.fields) {
        const int slot = field_slot_by_name(name);
        if (slot < 0) return usage("unknown field --" + name);
        const field_option& option = field_options[slot];
        if (!form.is_shown(option.id))
            return usage("--" + name + " is not a field of " + std::string(s.security_name));
        if (static_cast<int>(value.size()) > option.limit)
            return usage("--" + name + " holds at most " + std::to_string(option.limit) +
                         " characters");
        form.texts[slot] = value;
        given[slot] = true;
    }

    if (!request.steps.empty() && !form.is_shown(id_steps_group))
        return usage("--step is not an input of " + std::string(s.security_name));
    for (const std::string& step : request.steps) {
        const auto at = step.find('@');
        if (at == std::string::npos) return usage("--step takes RATE@DATE: " + step);
        std::string rate = step.substr(0, at), date = step.substr(at + 1);
        if (rate.size() > step_entry_limit || date.size() > step_entry_limit)
            return usage("--step entries hold at most 14 characters each");
        form.rates.push_back(rate);
        form.dates.push_back(date);
    }

    // Solve for: a target price implies the yield, a target yield or discount rate the price.
    const bool has_price = given[field_slot_by_name("price")];
    const bool has_yield = given[field_slot_by_name("yield")] ||
                           given[field_slot_by_name("discount-rate")];
    std::string solve_for;
    if (auto it = request.choices.find("solve-for"); it != request.choices.end()) {
        solve_for = lower(it->second);
        if (solve_for != "price" && solve_for != "yield")
            return usage("--solve-for: invalid value '" + it->second + "'");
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
    int convention = convention_street;
    if (auto it = request.choices.find("convention"); it != request.choices.end()) {
        convention = find_convention(it->second);
        if (convention < 0) return usage("--convention: invalid value '" + it->second + "'");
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
