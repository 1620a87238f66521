// The messages of the input errors.
#include "input/input_errors.h"

// ORDER ERROR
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

const char* input_error_text(int code) {
    return code >= 0 && code < error_count ? error_message[code] : " ";
}

const char* input_error_text(int code, const char* outside) {
    return code > error_none && code < error_count ? error_message[code] : outside;
}
