// One fuzz input as a filled input form, validated, calculated and turned into every report.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "calvorin.h"
#include "cli/inputs.h"
#include "core/catalogue.h"
#include "core/driver.h"
#include "input/form_layout.h"
#include "input/validation.h"
#include "reports/cash_flows.h"
#include "reports/reports.h"

namespace fuzz {

// Input layout: byte 0 the security (modulo 22); bytes 1 to 4 the choices, each group's
// value 0 keeping the fresh form's buttons; then texts separated by '\n': the eleven
// fields in the command line's order (deal, issue, settlement, next coupon, final coupon,
// maturity, redemption, price, yield, discount rate, rate), then step rates and step
// dates alternately.
class fuzz_form : public form_model {
public:
    std::set<int> hidden, checked;
    std::map<int, std::string> texts;
    std::vector<std::string> rates, dates;

    bool is_shown(int id) const override { return hidden.count(id) == 0; }
    bool is_checked(int id) const override { return checked.count(id) != 0; }
    std::string text(int id) const override {
        auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    }
    int list_count(int id) const override {
        return static_cast<int>(id == id_step_rates ? rates.size() : dates.size());
    }
    std::string list_entry(int id, int index) const override {
        const auto& list = id == id_step_rates ? rates : dates;
        return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : std::string();
    }
    void set_focus(int) override {}

    // Choice `value` of the group [first, last]: 0 keeps the group, 1.. checks one button,
    // one past the last unchecks them all.
    void choose(int first, int last, int value) {
        if (value == 0) return;
        for (int i = first; i <= last; ++i) checked.erase(i);
        if (first + value - 1 <= last) checked.insert(first + value - 1);
    }
};

class silent_notices : public notices {
public:
    void message_box(const std::string&, const std::string&, notice_icon) override {}
    bool ask_yes_no(const std::string&, const std::string&) override { return false; }
};

// Every control a text can go to, in the order the input gives them: the fields of the
// command line's input table, in its order.
inline std::vector<int> text_controls() {
    std::vector<int> ids;
    for (const input_column& input : inputs)
        if (input.kind == input_kind::field) ids.push_back(input.id);
    return ids;
}

// How far an input went.
enum class form_stage { too_short, refused, fatal, reported };

inline form_stage run_form_input(const std::uint8_t* data, std::size_t size,
                                 std::string* fatal_message = nullptr) {
    if (size < 5) return form_stage::too_short;
    calc_state s;
    s.security_number = data[0] % security_count;
    security_control(s, col_name);
    s.security_type = security_control(s, col_class);

    fuzz_form form;
    for (const visible_row& row : visible_control) {
        if (row.id == 9999) break;
        if (!control_shown(s, row.id)) form.hidden.insert(row.id);
    }
    for (int id : default_checked_buttons(s)) form.checked.insert(id);
    const bool solve_for_price = (data[1] & 1) == 0;
    form.choose(id_solve_price, id_solve_yield, solve_for_price ? 1 : 2);
    s.solve_for_price = solve_for_price ? 1 : 0;
    s.solve_for_yield = solve_for_price ? 0 : 1;
    form.choose(id_basis_30_360, id_basis_act_365, (data[1] >> 1) % 6);
    form.choose(id_eom_follows, id_eom_doesnt_follow, (data[1] >> 4) % 4);
    form.choose(id_decimals_3, id_decimals_7, data[2] % 5);
    form.choose(id_round, id_truncate, (data[2] >> 3) % 4);
    form.choose(id_format_decimal, id_format_64ths, (data[3] >> 0) % 6);
    form.choose(id_coupons_1, id_coupons_12, data[4] % 8);

    std::vector<std::string> texts(1);
    for (std::size_t i = 5; i < size; ++i) {
        if (data[i] == '\n') texts.emplace_back();
        else texts.back().push_back(static_cast<char>(data[i]));
    }
    static const std::vector<int> controls = text_controls();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i < controls.size()) form.texts[controls[i]] = texts[i];
        else ((i - controls.size()) % 2 == 0 ? form.rates : form.dates).push_back(texts[i]);
    }

    silent_notices note;
    if (edit_input(s, form, note) != 0) return form_stage::refused;
    try {
        compute_control(s);
    } catch (const fatal_error& e) {
        if (fatal_message) *fatal_message = e.what();
        return form_stage::fatal;
    }
    void (*const builders[])(const calc_state&, report_buffer&) = {
        SetPriceYieldDisplay, SetSSCMVariableDisplay, SetEquivalentYieldDisplay,
        SetPriceVolatilityDisplay, SetCalculationReferenceDisplay,
    };
    for (auto* build : builders) {
        report_buffer r;
        build(s, r);
    }
    for (const char* name : report_names) {
        report_buffer r;
        build_named_report(s, r, name);
    }
    cash_flows(s);
    return form_stage::reported;
}

}  // namespace fuzz
