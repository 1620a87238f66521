// The input errors' messages by code, inside and outside the table.
#include <gtest/gtest.h>

#include "input/input_errors.h"

namespace {

TEST(InputErrorText, MessagesOfTheCodes) {
    struct row {
        int code;
        const char* text;
    };
    const row rows[] = {
        {error_none, " "},
        {error_redemption, "Redemption Value Must Be > 0"},
        {error_date_format, "Incorrect Format. Date Format MM/DD/YYYY"},
        {error_next_coupon, "Next Coupon Date < Settlement Date &  Not = Issue Date"},
        {error_step_rate, "Step Coupon Rate Must Be > 0 "},
        {error_no_basis, "A Day Count Basis Must Be Selected"},
        // Outside the table: a single blank, as code 0.
        {-1, " "},
        {error_count, " "},
    };
    for (const row& r : rows) EXPECT_STREQ(input_error_text(r.code), r.text) << "code " << r.code;
}

}  // namespace
