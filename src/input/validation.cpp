// Validation of the input form: every shown field read, converted, checked and stored
// in a fixed order of stages; the first problem is reported and focused.
#include "input/validation.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "calculation/coupon_date_order.h"
#include "calculation/formula_selection.h"
#include "calculation/sscm_variables.h"
#include "core/calendar.h"
#include "core/coupon_dates.h"
#include "core/day_count_bases.h"
#include "core/state.h"
#include "formulas/short_term_formulas.h"
#include "input/choice_groups.h"
#include "input/date_entry.h"

namespace {

// Copies a text into a buffer of `size` bytes, never more than it holds, and returns the
// number of characters copied.
int copy_text(const std::string& text, char* buffer, int size) {
    const int length = static_cast<int>(std::min<std::size_t>(text.size(), size - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return length;
}

int read_field(const form_model& form, int id, char* buffer) {
    return copy_text(form.text(id), buffer, buffer_size);
}

// The digits after the point of a typed price read as a whole number of eighths,
// thirty-seconds or sixty-fourths.
double fraction_conversion(double value, const char* buffer, int length, int price_format) {
    double integral_value;
    double fractional_part = std::modf(value, &integral_value);
    const int i = static_cast<int>(std::strcspn(buffer, "."));
    int fractional_length = length - i - 1;
    if (fractional_length < 0) fractional_length = 0;
    fractional_part = fractional_part / price_format * std::pow(10.0, fractional_length);
    return integral_value + fractional_part;
}

// The value of a text that passed the numeric check (digits and at most one point): the
// same correctly rounded double as atof gives it, 0 for an empty text or a lone point.
double numeric_value(const char* text) {
    const char* end = text + std::strlen(text);
    double value = 0.0;
    if (std::from_chars(text, end, value).ec != std::errc()) value = 0.0;
    return value;
}

// Whether a discount security keeps a price above zero at its discount rate: the price the
// calculation will give, from the same day counts.
bool discount_leaves_a_price(const calc_state& s) {
    calc_state bill = s;
    select_formula(bill);
    variable_B(bill);
    variable_DSM(bill);
    formula_2(bill);
    return bill.P > 0.0;
}

// What the stages share: the state they fill, the form they read, and the first problem.
struct validation {
    calc_state& s;
    const form_model& form;
    int error = 0;
    int location = 0;

    void fail(int code, int id) {
        error = code;
        location = id;
    }
    // Reads a numeric field into its buffer and its value; false, with code 21 at the
    // field, when the text fails the numeric check.
    bool numeric(int id, char* buffer, double& value, int& length) {
        length = read_field(form, id, buffer);
        if (edit_numeric_input(buffer, length) != 0) {
            fail(error_not_numeric, id);
            return false;
        }
        value = numeric_value(buffer);
        return true;
    }
    // Reads a date field into its buffer and its date; false when the date is refused.
    bool date(int id, char* buffer, date_st& date) {
        const int length = read_field(form, id, buffer);
        const int code = enter_date(std::string_view(buffer, length), date);
        if (code != 0) fail(code, id);
        return code == 0;
    }
};

// The value of the checked button of a group the form has; without one, the group's
// value for none.
void read_choice(validation& v, const choice_group& g) {
    if (!v.form.is_shown(g.shown_by)) return;
    const choice_button* b = nullptr;
    for (const choice_button& button : g.buttons)
        if (!b && v.form.is_checked(button.id)) b = &button;
    v.s.*g.field = b ? b->value : g.unchecked;
}

// The price format first: the target price and the redemption value are read in it.
void read_price_format(validation& v) { read_choice(v, choice_groups[choice_price_format]); }

// Solving for the price: the target yield, or a discount security's discount rate.
void read_target_yield(validation& v) {
    calc_state& s = v.s;
    if (!v.form.is_shown(id_solve_for_group) || !v.form.is_checked(id_solve_price)) return;
    s.P = 0.0;   // the price is to be found: price_is_input is false
    double value = 0.0;
    int length = 0;
    if (s.security_type != class_discount) {
        if (!v.numeric(id_target_yield, s.target_yield_buffer, value, length)) return;
        s.Y = value / 100.0;
        if (!(s.Y > 0.0)) v.fail(error_target_yield, id_target_yield);
    } else {
        if (!v.numeric(id_discount_rate, s.discount_rate_buffer, value, length)) return;
        s.DR = value / 100.0;
        if (!(s.DR > 0.0) || !(s.DR < 1.0)) v.fail(error_discount_rate, id_discount_rate);
    }
}

// Solving for the yield: the target price, in the chosen price format.
void read_target_price(validation& v) {
    calc_state& s = v.s;
    if (!v.form.is_shown(id_solve_for_group) || !v.form.is_checked(id_solve_yield)) return;
    s.Y = 0.0;
    double value = 0.0;
    int length = 0;
    if (!v.numeric(id_target_price, s.target_price_buffer, value, length)) return;
    s.P = value;
    if (!(s.P > 0.0)) v.fail(error_target_price, id_target_price);
    else if (s.price_format != 10)
        s.P = fraction_conversion(s.P, s.target_price_buffer, length, s.price_format);
}

// The day count basis must be chosen; the focus goes to its first button.
void read_basis(validation& v) {
    const choice_group& g = choice_groups[choice_basis];
    if (!v.form.is_shown(g.shown_by)) return;
    if (checked_button(v.form, g) == 0) v.fail(error_no_basis, g.first());
    else read_choice(v, g);
}

// The month-end rule, the decimals, rounding or truncation, and the coupons per year.
void read_conventions(validation& v) {
    for (choice_index group : {choice_eom, choice_decimals, choice_rounding, choice_coupons})
        read_choice(v, choice_groups[group]);
}

void read_redemption(validation& v) {
    calc_state& s = v.s;
    if (!v.form.is_shown(id_redemption)) return;
    double value = 0.0;
    int length = 0;
    if (!v.numeric(id_redemption, s.RV_buffer, value, length)) return;
    s.RV = value;
    if (!(s.RV > 0.0)) v.fail(error_redemption, id_redemption);
    else if (s.price_format != 10)
        s.RV = fraction_conversion(s.RV, s.RV_buffer, length, s.price_format);
}

void read_annual_rate(validation& v) {
    calc_state& s = v.s;
    if (!v.form.is_shown(id_annual_rate)) return;
    double value = 0.0;
    int length = 0;
    if (!v.numeric(id_annual_rate, s.annual_rate_buffer, value, length)) return;
    s.R = value / 100.0;
    if (s.R < 0.0) v.fail(error_annual_rate, id_annual_rate);
}

void read_deal(validation& v) {
    if (v.form.is_shown(id_deal)) v.date(id_deal, v.s.deal_buffer, v.s.deal);
}

void read_issue(validation& v) {
    if (v.form.is_shown(id_issue)) v.date(id_issue, v.s.issue_buffer, v.s.issue);
}

void read_settlement(validation& v) {
    calc_state& s = v.s;
    if (!v.form.is_shown(id_settlement)) return;
    if (v.date(id_settlement, s.settle_buffer, s.settle) && v.form.is_shown(id_issue) &&
        s.settle.julian < s.issue.julian)
        v.fail(error_settlement_before_issue, id_settlement);
}

// The coupon paid on the settlement date belongs to the seller: the next coupon comes
// after settlement.
void read_next_coupon(validation& v) {
    calc_state& s = v.s;
    if (!v.form.is_shown(id_next_coupon)) return;
    if (v.date(id_next_coupon, s.next_coupon_buffer, s.next_coupon) &&
        v.form.is_shown(id_settlement) && v.form.is_shown(id_issue) &&
        s.next_coupon.julian <= s.settle.julian && s.next_coupon.julian != s.issue.julian)
        v.fail(error_next_coupon, id_next_coupon);
}

// The final coupon and the maturity in their order with the dates before them (see
// coupon_date_order), each refusal at the field to correct.
shown_dates shown_of(const form_model& form) {
    return {form.is_shown(id_issue), form.is_shown(id_settlement), form.is_shown(id_next_coupon),
            form.is_shown(id_final_coupon)};
}

void read_final_coupon(validation& v) {
    calc_state& s = v.s;
    if (!v.form.is_shown(id_final_coupon)) return;
    if (!v.date(id_final_coupon, s.final_coupon_buffer, s.final_coupon)) return;
    switch (final_coupon_order(s, shown_of(v.form))) {
    case date_order_fault::final_before_next: v.fail(error_final_before_next, id_final_coupon); break;
    case date_order_fault::next_not_after_settlement: v.fail(error_next_coupon, id_next_coupon); break;
    default: break;
    }
}

void read_maturity(validation& v) {
    calc_state& s = v.s;
    if (!v.form.is_shown(id_maturity)) return;
    if (!v.date(id_maturity, s.maturity_buffer, s.maturity)) return;
    switch (maturity_order(s, shown_of(v.form))) {
    case date_order_fault::maturity_before_final: v.fail(error_maturity_before_final, id_maturity); break;
    case date_order_fault::maturity_before_next: v.fail(error_maturity_before_next, id_maturity); break;
    case date_order_fault::maturity_not_after_settlement: v.fail(error_maturity_not_after_settlement, id_maturity); break;
    case date_order_fault::maturity_not_after_issue: v.fail(error_maturity_before_issue, id_maturity); break;
    default: break;
    }
}

// The discount rate once the days to maturity are known: it must leave a price.
void check_discount_price(validation& v) {
    const calc_state& s = v.s;
    if (s.security_type == class_discount && !price_is_input(s) && s.DR > 0.0 &&
        s.day_count_basis != basis_unchosen && s.maturity.julian > s.settle.julian &&
        !discount_leaves_a_price(s))
        v.fail(error_discount_rate, id_discount_rate);
}

void read_step_count(validation& v) {
    calc_state& s = v.s;
    if (!v.form.is_shown(id_steps_group)) return;
    s.nc = v.form.list_count(id_step_rates);
    if (s.nc < 1 || s.nc > 10) {
        v.fail(error_step_count, id_step_rates);
        if (s.nc < 0 || s.nc > 10) s.nc = 0;
    }
}

void read_step_rates(validation& v) {
    calc_state& s = v.s;
    if (!v.form.is_shown(id_steps_group)) return;
    for (int k = 1; k <= s.nc && v.error == 0; ++k) {
        char* row = s.step_rates_buffer[k - 1];
        const int row_length =
            copy_text(v.form.list_entry(id_step_rates, k - 1), row, step_row_size);
        if (edit_numeric_input(row, row_length) != 0) {
            v.fail(error_not_numeric, id_step_rates);
        } else {
            s.Ri[k] = numeric_value(row) / 100.0;
            if (!(s.Ri[k] > 0.0)) v.fail(error_step_rate, id_step_rates);
        }
    }
}

void read_step_dates(validation& v) {
    calc_state& s = v.s;
    if (!v.form.is_shown(id_steps_group)) return;
    for (int k = 1; k <= s.nc && v.error == 0; ++k) {
        char* row = s.step_dates_buffer[k - 1];
        const int row_length =
            copy_text(v.form.list_entry(id_step_dates, k - 1), row, step_row_size);
        date_st& date = s.conversion_date[k];
        const int code = enter_date(std::string_view(row, row_length), date);
        if (code != 0) v.fail(code, id_step_dates);
        else if (date.julian >= s.maturity.julian || date.julian <= s.settle.julian)
            v.fail(error_step_date_range, id_step_dates);
        else if (valid_coupon_date(s, date, s.maturity) != 0)
            v.fail(error_step_date_not_coupon, id_step_dates);
        // Each step starts a rate segment no earlier than the one before it: a date before
        // it is not a coupon date of that segment. A date equal to it gives a segment of
        // no coupons, whose rate the next step replaces at once.
        else if (k > 1 && date.julian < s.conversion_date[k - 1].julian)
            v.fail(error_step_date_not_coupon, id_step_dates);
    }
}

// Runs the stages one after the other until one finds a problem.
template <void (*... stage)(validation&)>
void run_stages(validation& v) {
    ((v.error == 0 ? stage(v) : void()), ...);
}

}  // namespace

// Every one of the `length` characters counts: a NUL inside the text is a character that
// is not a digit, not its end.
int edit_numeric_input(const char* buffer, int length) {
    int points = 0;
    for (int i = 0; i < length; ++i) {
        const char c = buffer[i];
        if (c == '.') {
            if (++points > 1) return error_not_numeric;
        } else if (c < '0' || c > '9') {
            return error_not_numeric;
        }
    }
    return 0;
}

void input_error(form_model& form, notices& note, int error, int error_location) {
    note.message_box(input_error_text(error), "Error Invalid Input", notice_icon::exclamation);
    form.set_focus(error_location);
}

int edit_input(calc_state& s, form_model& form, notices& note) {
    initialize_global_variables(s);
    validation v{s, form};
    // The stages in their order; the first problem stops them.
    run_stages<read_price_format, read_target_yield, read_target_price, read_basis,
               read_conventions, read_redemption, read_annual_rate, read_deal, read_issue,
               read_settlement, read_next_coupon, read_final_coupon, read_maturity,
               check_discount_price, read_step_count, read_step_rates, read_step_dates>(v);
    if (v.error != 0) input_error(form, note, v.error, v.location);
    return v.error;
}
