// The codes of the input errors that validation reports, and their messages.
#pragma once

// ORDER ERROR: the codes stay as they are, since the JSON output prints them. The name of
// the type is not `input_error`, which names the function that shows one (validation.h).
enum input_error_code : int {
    error_none = 0,
    error_redemption = 1,
    error_target_price = 2,
    error_target_yield = 3,
    error_discount_rate = 4,
    error_annual_rate = 5,
    error_date_format = 6,
    error_year = 7,
    error_month = 8,
    error_day = 9,
    error_settlement_before_issue = 10,
    error_next_coupon = 11,
    error_final_before_next = 12,
    error_maturity_before_final = 13,
    error_maturity_before_next = 14,
    error_maturity_not_after_settlement = 15,
    error_maturity_before_issue = 16,
    error_step_count = 17,
    error_step_rate = 18,
    error_step_date_range = 19,
    error_step_date_not_coupon = 20,
    error_not_numeric = 21,
    error_no_basis = 22,
    error_count = 23,
};

// ORDER ERROR: the message of each code; code 0's is a single blank.
extern const char* const error_message[error_count];

// The message of `code`, a single blank for a code outside the table.
const char* input_error_text(int code);
// The message of an error `code` (1 and up), `outside` for a code outside the table.
const char* input_error_text(int code, const char* outside);
