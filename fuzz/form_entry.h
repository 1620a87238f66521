// One fuzz input as a filled input form, validated, calculated and turned into every report.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "calvorin.h"
#include "batch/inputs.h"
#include "calculation/driver.h"
#include "core/catalogue.h"
#include "formulas/cash_flows.h"
#include "input/choice_groups.h"
#include "input/table_form.h"
#include "input/validation.h"
#include "reports/reports.h"

namespace fuzz {

// Choice `value` of a group: 0 keeps the group, 1.. checks one button, one past the last
// unchecks them all.
inline void choose(table_form& form, choice_index group, int value) {
    const choice_group& g = choice_groups[group];
    if (value == 0) return;
    if (value <= static_cast<int>(g.buttons.size())) form.check(g.buttons[value - 1].id);
    else form.uncheck_all(g);
}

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

// Input layout: byte 0 the security (modulo 22); bytes 1 to 4 the choices, each group's
// value 0 keeping the fresh form's buttons; then texts separated by '\n': the eleven
// fields in the command line's order (deal, issue, settlement, next coupon, final coupon,
// maturity, redemption, price, yield, discount rate, rate), then step rates and step
// dates alternately.
inline form_stage run_form_input(const std::uint8_t* data, std::size_t size,
                                 std::string* fatal_message = nullptr) {
    if (size < 5) return form_stage::too_short;
    calc_state s;
    s.security_number = data[0] % security_count;
    security_control(s, col_name);
    s.security_type = security_control(s, col_class);

    table_form form(s);
    const bool solve_for_price = (data[1] & 1) == 0;
    choose(form, choice_solve_for, solve_for_price ? 1 : 2);
    s.solve_for_price = solve_for_price ? 1 : 0;
    s.solve_for_yield = solve_for_price ? 0 : 1;
    choose(form, choice_basis, (data[1] >> 1) % 6);
    choose(form, choice_eom, (data[1] >> 4) % 4);
    choose(form, choice_decimals, data[2] % 5);
    choose(form, choice_rounding, (data[2] >> 3) % 4);
    choose(form, choice_price_format, (data[3] >> 0) % 6);
    choose(form, choice_coupons, data[4] % 8);

    std::vector<std::string> texts(1);
    for (std::size_t i = 5; i < size; ++i) {
        if (data[i] == '\n') texts.emplace_back();
        else texts.back().push_back(static_cast<char>(data[i]));
    }
    static const std::vector<int> controls = text_controls();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i < controls.size()) form.set_text(controls[i], texts[i]);
        else form.list((i - controls.size()) % 2 == 0 ? id_step_rates : id_step_dates).push_back(texts[i]);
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
