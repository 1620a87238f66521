// Validation of the input form: every shown field read, converted, checked and stored
// in a fixed order of stages; the first problem is reported and focused.
#include "input/validation.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/calendar.h"
#include "core/coupon_dates.h"
#include "core/short_term_formulas.h"
#include "core/sscm_variables.h"
#include "core/state.h"
#include "input/date_entry.h"

const char* const error_message[error_count] = {
    " ",
    "Redemption Value Must Be > 0",
    "Target Price Must Be > 0",
    "Target Yield Must Be > 0",
    "Discount Rate Must be > 0 and < 1.0",
    "Annual Rate Must Be >= 0",
    "Incorrect Format. Date Format MM/DD/YYYY",
    "Invalid Year. Permissible Range 1900 - 2150",
    "Invalid Month",
    "Invalid Day for Month and Year",
    "Settlement Date < Issue / Last Coupon Date",
    "Next Coupon Date < Settlement Date &  Not = Issue Date",
    "Final Coupon Date < Next Coupon Date",
    "Maturity Date < Final Coupon Date",
    "Maturity Date < Next Coupon Date",
    "Maturity Date <= Settlement Date",
    "Maturity Date < Issue / Last Coupon Date",
    "Coupon Steps Must Be > 0 and <= 10",
    "Step Coupon Rate Must Be > 0 ",
    "Step Coupon Date Must Be > Settlement and < Maturity",
    "Coupon Step Date Not a Valid Coupon Date",
    "Non-numeric data entered in a numeric field",
    "A Day Count Basis Must Be Selected",
};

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

int checked_of(const form_model& form, int first, int last) {
    for (int id = first; id <= last; ++id)
        if (form.is_checked(id)) return id;
    return 0;
}

// Whether a discount security keeps a price above zero at its discount rate: the price the
// calculation will give, from the same day counts.
bool discount_leaves_a_price(const calc_state& s) {
    auto bill = std::make_unique<calc_state>(s);
    bill->formula = 2;
    variable_B(*bill);
    variable_DSM(*bill);
    formula_2(*bill);
    return bill->P > 0.0;
}

}  // namespace

int edit_numeric_input(const char* buffer, int length) {
    int points = 0;
    for (int i = 0; i < length && buffer[i] != '\0'; ++i) {
        const char c = buffer[i];
        if (c == '.') {
            if (++points > 1) return 21;
        } else if (c < '0' || c > '9') {
            return 21;
        }
    }
    return 0;
}

void input_error(form_model& form, notices& note, int error, int error_location) {
    const char* text = (error >= 0 && error < error_count) ? error_message[error] : " ";
    note.message_box(text, "Error Invalid Input", notice_icon::exclamation);
    form.set_focus(error_location);
}

int edit_input(calc_state& s, form_model& form, notices& note) {
    initialize_global_variables(s);
    int error = 0;
    int error_location = 0;
    auto fail = [&](int code, int location) {
        error = code;
        error_location = location;
    };
    // Reads a numeric field into its buffer; 0 when it passes the numeric check.
    auto numeric = [&](int id, char* buffer, double& value, int& length) {
        length = read_field(form, id, buffer);
        if (edit_numeric_input(buffer, length) != 0) return 21;
        value = numeric_value(buffer);
        return 0;
    };
    auto date_stage = [&](int id, char* buffer, date_st& date) {
        read_field(form, id, buffer);
        const int code = enter_date(buffer, date);
        if (code != 0) fail(code, id);
    };
    double value = 0.0;
    int length = 0;

    // The stages run in this order and stop at the first problem.
    if (form.is_shown(id_format_group)) {
        if (form.is_checked(id_format_8ths)) s.price_format = 8;
        else if (form.is_checked(id_format_decimal)) s.price_format = 10;
        else if (form.is_checked(id_format_32nds)) s.price_format = 32;
        else if (form.is_checked(id_format_64ths)) s.price_format = 64;
    }

    if (error == 0 && form.is_shown(id_solve_for_group) && form.is_checked(id_solve_price)) {
        s.P = 0.0;
        if (s.security_type != class_discount) {
            if (numeric(id_target_yield, s.target_yield_buffer, value, length) != 0) {
                fail(21, id_target_yield);
            } else {
                s.Y = value / 100.0;
                if (!(s.Y > 0.0)) fail(3, id_target_yield);
            }
        } else {
            if (numeric(id_discount_rate, s.discount_rate_buffer, value, length) != 0) {
                fail(21, id_discount_rate);
            } else {
                s.DR = value / 100.0;
                if (!(s.DR > 0.0) || !(s.DR < 1.0)) fail(4, id_discount_rate);
            }
        }
    }

    if (error == 0 && form.is_shown(id_solve_for_group) && form.is_checked(id_solve_yield)) {
        s.Y = 0.0;
        if (numeric(id_target_price, s.target_price_buffer, value, length) != 0) {
            fail(21, id_target_price);
        } else {
            s.P = value;
            if (!(s.P > 0.0)) fail(2, id_target_price);
            else if (s.price_format != 10)
                s.P = fraction_conversion(s.P, s.target_price_buffer, length, s.price_format);
        }
    }

    if (error == 0 && form.is_shown(id_basis_30_360)) {
        const int id = checked_of(form, id_basis_30_360, id_basis_act_365);
        if (id == 0) fail(22, id_basis_30_360);
        else s.day_count_basis = id - 200;
    }

    if (error == 0 && form.is_shown(id_eom_follows)) {
        const int id = checked_of(form, id_eom_follows, id_eom_doesnt_follow);
        if (id != 0) s.eom_rule = id_eom_doesnt_follow - id;
    }

    if (error == 0 && form.is_shown(id_decimals_3)) {
        if (form.is_checked(id_decimals_3)) s.price_accuracy = 3;
        else if (form.is_checked(id_decimals_6)) s.price_accuracy = 6;
        else if (form.is_checked(id_decimals_7)) s.price_accuracy = 7;
    }

    if (error == 0 && form.is_shown(id_round))
        s.price_rounding = form.is_checked(id_round) ? 0 : 1;

    if (error == 0 && form.is_shown(id_coupons_group)) {
        static constexpr int per_year[6] = {1, 2, 3, 4, 6, 12};
        const int id = checked_of(form, id_coupons_1, id_coupons_12);
        if (id != 0) s.M = per_year[id - id_coupons_1];
    }

    if (error == 0 && form.is_shown(id_redemption)) {
        if (numeric(id_redemption, s.RV_buffer, value, length) != 0) {
            fail(21, id_redemption);
        } else {
            s.RV = value;
            if (!(s.RV > 0.0)) fail(1, id_redemption);
            else if (s.price_format != 10)
                s.RV = fraction_conversion(s.RV, s.RV_buffer, length, s.price_format);
        }
    }

    if (error == 0 && form.is_shown(id_annual_rate)) {
        if (numeric(id_annual_rate, s.annual_rate_buffer, value, length) != 0) {
            fail(21, id_annual_rate);
        } else {
            s.R = value / 100.0;
            if (s.R < 0.0) fail(5, id_annual_rate);
        }
    }

    const bool issue_shown = form.is_shown(id_issue);
    const bool settle_shown = form.is_shown(id_settlement);
    const bool next_shown = form.is_shown(id_next_coupon);
    const bool final_shown = form.is_shown(id_final_coupon);

    if (error == 0 && form.is_shown(id_deal)) date_stage(id_deal, s.deal_buffer, s.deal);
    if (error == 0 && issue_shown) date_stage(id_issue, s.issue_buffer, s.issue);

    if (error == 0 && settle_shown) {
        date_stage(id_settlement, s.settle_buffer, s.settle);
        if (error == 0 && issue_shown && s.settle.julian < s.issue.julian)
            fail(10, id_settlement);
    }

    // The coupon paid on the settlement date belongs to the seller: the next coupon comes
    // after settlement.
    if (error == 0 && next_shown) {
        date_stage(id_next_coupon, s.next_coupon_buffer, s.next_coupon);
        if (error == 0 && settle_shown && issue_shown &&
            s.next_coupon.julian <= s.settle.julian && s.next_coupon.julian != s.issue.julian)
            fail(11, id_next_coupon);
    }

    // A next coupon on the issue date, not after settlement, marks a security in its final
    // period, whose final coupon is that date too. With a later final coupon the coupon
    // period around settlement would have no length: the next coupon is what is wrong.
    if (error == 0 && final_shown) {
        date_stage(id_final_coupon, s.final_coupon_buffer, s.final_coupon);
        if (error == 0 && next_shown && s.final_coupon.julian < s.next_coupon.julian)
            fail(12, id_final_coupon);
        else if (error == 0 && next_shown && settle_shown && issue_shown &&
                 s.next_coupon.julian <= s.settle.julian &&
                 s.final_coupon.julian > s.next_coupon.julian)
            fail(11, id_next_coupon);
    }

    if (error == 0 && form.is_shown(id_maturity)) {
        date_stage(id_maturity, s.maturity_buffer, s.maturity);
        if (error == 0) {
            if (final_shown && s.maturity.julian < s.final_coupon.julian)
                fail(13, id_maturity);
            else if (next_shown && s.maturity.julian < s.next_coupon.julian)
                fail(14, id_maturity);
            // A maturity no day after settlement under the security's own day count leaves
            // nothing to discount over and is refused as well: under 30/360 from the 30th to
            // the 31st, or counted from the issue date (from the 1st, settlement on the 31st
            // and maturity on the 1st count the same days from issue).
            else if (settle_shown &&
                     (s.maturity.julian <= s.settle.julian ||
                      (s.day_count_basis != 0 &&
                       (count_days(s, s.settle, s.maturity) <= 0 ||
                        (issue_shown && count_days(s, s.issue, s.maturity) -
                                                count_days(s, s.issue, s.settle) <= 0)))))
                fail(15, id_maturity);
            else if (issue_shown && s.maturity.julian <= s.issue.julian)
                fail(16, id_maturity);
        }
    }

    // The discount rate once the days to maturity are known: it must leave a price.
    if (error == 0 && s.security_type == class_discount && s.P == 0.0 && s.DR > 0.0 &&
        s.day_count_basis != 0 && s.maturity.julian > s.settle.julian &&
        !discount_leaves_a_price(s))
        fail(4, id_discount_rate);

    const bool steps_shown = form.is_shown(id_steps_group);
    if (error == 0 && steps_shown) {
        s.nc = form.list_count(id_step_rates);
        if (s.nc < 1 || s.nc > 10) {
            fail(17, id_step_rates);
            if (s.nc < 0 || s.nc > 10) s.nc = 0;
        }
    }

    if (error == 0 && steps_shown) {
        for (int k = 1; k <= s.nc && error == 0; ++k) {
            char* row = s.step_rates_buffer[k - 1];
            const int row_length =
                copy_text(form.list_entry(id_step_rates, k - 1), row, step_row_size);
            if (edit_numeric_input(row, row_length) != 0) {
                fail(21, id_step_rates);
            } else {
                s.Ri[k] = numeric_value(row) / 100.0;
                if (!(s.Ri[k] > 0.0)) fail(18, id_step_rates);
            }
        }
    }

    if (error == 0 && steps_shown) {
        for (int k = 1; k <= s.nc && error == 0; ++k) {
            char* row = s.step_dates_buffer[k - 1];
            copy_text(form.list_entry(id_step_dates, k - 1), row, step_row_size);
            date_st& date = s.conversion_date[k];
            const int code = enter_date(row, date);
            if (code != 0) fail(code, id_step_dates);
            else if (date.julian >= s.maturity.julian || date.julian <= s.settle.julian)
                fail(19, id_step_dates);
            else if (valid_coupon_date(s, date, s.maturity) != 0)
                fail(20, id_step_dates);
            // Each step starts a later rate segment: a date not after the one before it
            // is not a coupon date of that segment.
            else if (k > 1 && date.julian <= s.conversion_date[k - 1].julian)
                fail(20, id_step_dates);
        }
    }

    if (error != 0) input_error(form, note, error, error_location);
    return error;
}
