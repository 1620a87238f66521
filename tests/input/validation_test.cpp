// Input validation over a fake form: messages, focus, stage order, conversions and limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "input/validation.h"
#include "test_support.h"

using support::fake_form;
using support::recorded_notices;

namespace {

// The messages by code, as the user reads them.
const char* const messages[23] = {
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

// Treasury bill: 91 days, 5 % discount rate.
fake_form bill_form() {
    fake_form f = support::form_for(0);
    f.set(id_deal, "1/1/2001");
    f.set(id_settlement, "1/1/2001");
    f.set(id_maturity, "4/2/2001");
    f.set(id_redemption, "100");
    f.set(id_discount_rate, "5");
    return f;
}

// Agency coupon: last coupon 12/15/2000, settlement 3/1/2001, maturity 12/15/2005.
fake_form coupon_form() {
    fake_form f = support::form_for(7);
    f.set(id_deal, "2/26/2001");
    f.set(id_issue, "12/15/2000");
    f.set(id_settlement, "3/1/2001");
    f.set(id_next_coupon, "6/15/2001");
    f.set(id_final_coupon, "12/15/2005");
    f.set(id_maturity, "12/15/2005");
    f.set(id_redemption, "100");
    f.set(id_annual_rate, "8");
    f.set(id_target_yield, "7");
    return f;
}

fake_form coupon_for_yield(const std::string& price) {
    fake_form f = coupon_form();
    f.check(id_solve_price, id_solve_yield, id_solve_yield);
    f.set(id_target_price, price);
    return f;
}

// Certificate of deposit: issue 1/1/2001, settlement 1/31/2001, maturity 6/30/2001.
fake_form certificate_form() {
    fake_form f = support::form_for(3);
    f.set(id_deal, "1/31/2001");
    f.set(id_issue, "1/1/2001");
    f.set(id_settlement, "1/31/2001");
    f.set(id_maturity, "6/30/2001");
    f.set(id_annual_rate, "6");
    f.set(id_target_yield, "5.5");
    return f;
}

// Agency stepped coupon with steps to 6 % and 7 %.
fake_form stepped_form() {
    fake_form f = support::form_for(18);
    f.set(id_deal, "3/1/2001");
    f.set(id_settlement, "3/1/2001");
    f.set(id_maturity, "12/15/2005");
    f.set(id_redemption, "100");
    f.set(id_annual_rate, "5");
    f.set(id_target_yield, "7");
    f.rates = {"6", "7"};
    f.dates = {"12/15/2002", "6/15/2004"};
    return f;
}

struct outcome {
    int code = 0;
    calc_state s;
    fake_form form;
    recorded_notices notes;
};

outcome validate(const fake_form& form, int security_number) {
    outcome o;
    o.form = form;
    o.s = support::state_for(security_number);
    o.code = edit_input(o.s, o.form, o.notes);
    return o;
}

TEST(ErrorMessages, TextOfEveryCode) {
    for (int code = 0; code < error_count; ++code)
        EXPECT_STREQ(error_message[code], messages[code]) << "code " << code;
}

TEST(EditInput, WellFormedFormsPassWithoutAMessage) {
    struct row {
        const char* label;
        fake_form form;
        int number;
    };
    const std::vector<row> rows = {
        {"bill", bill_form(), 0},
        {"coupon", coupon_form(), 7},
        {"coupon for yield", coupon_for_yield("99.5"), 7},
        {"certificate", certificate_form(), 3},
        {"stepped", stepped_form(), 18},
    };
    for (const row& r : rows) {
        outcome o = validate(r.form, r.number);
        EXPECT_EQ(o.code, 0) << r.label << ": " << o.notes.last();
        EXPECT_TRUE(o.notes.boxes.empty()) << r.label;
        EXPECT_TRUE(o.form.focus_calls.empty()) << r.label;
    }
}

struct refusal {
    const char* label;
    int number;
    std::function<fake_form()> make;
    int code, focus;
};

fake_form with(fake_form f, int id, const std::string& text) {
    f.set(id, text);
    return f;
}

fake_form hiding(fake_form f, int id) {
    f.hidden.insert(id);
    return f;
}

// Every code that a form can reach, with the control that gets the focus. Code 5 cannot
// be reached: the numeric check refuses a sign, so no typed rate reads below 0.
const std::vector<refusal>& refusals() {
    static const std::vector<refusal> rows = {
        {"redemption empty", 0, [] { return with(bill_form(), id_redemption, ""); }, 1, 251},
        {"redemption 0", 0, [] { return with(bill_form(), id_redemption, "0"); }, 1, 251},
        {"redemption .", 7, [] { return with(coupon_form(), id_redemption, "."); }, 1, 251},
        {"target price empty", 7, [] { return coupon_for_yield(""); }, 2, 253},
        {"target price 0", 7, [] { return coupon_for_yield("0"); }, 2, 253},
        {"target price 0 in 32nds", 7,
         [] {
             fake_form f = coupon_for_yield("0.00");
             f.check(id_format_decimal, id_format_64ths, id_format_32nds);
             return f;
         },
         2, 253},
        {"target yield empty", 7, [] { return with(coupon_form(), id_target_yield, ""); }, 3, 255},
        {"target yield 0", 3, [] { return with(certificate_form(), id_target_yield, "0.0"); }, 3, 255},
        {"discount rate 100", 0, [] { return with(bill_form(), id_discount_rate, "100"); }, 4, 257},
        {"discount rate empty", 0, [] { return with(bill_form(), id_discount_rate, ""); }, 4, 257},
        {"discount rate 0", 0, [] { return with(bill_form(), id_discount_rate, "0"); }, 4, 257},
        // Known only with the dates: over a year the discount exceeds the redemption value.
        {"discount rate leaving a negative price", 0,
         [] { return with(with(bill_form(), id_maturity, "1/1/2002"), id_discount_rate, "99.99"); },
         4, 257},
        {"deal empty", 0, [] { return with(bill_form(), id_deal, ""); }, 6, 261},
        {"issue not a date", 7, [] { return with(coupon_form(), id_issue, "12-15-2000"); }, 6, 262},
        {"settlement not a date", 7, [] { return with(coupon_form(), id_settlement, "3.1.2001"); }, 6, 263},
        {"maturity year 2151", 7, [] { return with(coupon_form(), id_maturity, "12/15/2151"); }, 7, 266},
        {"deal year 99", 7, [] { return with(coupon_form(), id_deal, "2/26/99"); }, 7, 261},
        {"next coupon month 13", 7, [] { return with(coupon_form(), id_next_coupon, "13/15/2001"); }, 8, 264},
        {"final coupon 2/30", 7, [] { return with(coupon_form(), id_final_coupon, "2/30/2005"); }, 9, 265},
        {"settlement before issue", 7, [] { return with(coupon_form(), id_settlement, "12/14/2000"); }, 10, 263},
        {"certificate settled before issue", 3,
         [] { return with(certificate_form(), id_settlement, "12/31/2000"); }, 10, 263},
        {"next coupon before settlement", 7, [] { return with(coupon_form(), id_next_coupon, "2/1/2001"); }, 11, 264},
        // The coupon paid on the settlement date is not still to come.
        {"next coupon on settlement", 7,
         [] { return with(with(coupon_form(), id_settlement, "6/15/2001"), id_deal, "6/15/2001"); },
         11, 264},
        // On the issue date before settlement is the mark of the final period: with a later
        // final coupon the period before settlement would have no length.
        {"next coupon on the issue date, final coupon later", 7,
         [] {
             fake_form f = coupon_form();
             f.set(id_issue, "3/1/2001");
             f.set(id_settlement, "3/5/2001");
             f.set(id_next_coupon, "3/1/2001");
             return f;
         },
         11, 264},
        {"next coupon on the issue and settlement dates, final coupon later", 7,
         [] {
             fake_form f = coupon_form();
             f.set(id_issue, "3/1/2001");
             f.set(id_settlement, "3/1/2001");
             f.set(id_next_coupon, "3/1/2001");
             return f;
         },
         11, 264},
        {"final before next coupon", 7, [] { return with(coupon_form(), id_final_coupon, "6/14/2001"); }, 12, 265},
        {"maturity before final coupon", 7, [] { return with(coupon_form(), id_maturity, "12/14/2005"); }, 13, 266},
        // Reachable only when the final coupon field is hidden.
        {"maturity before next coupon", 7,
         [] { return with(hiding(coupon_form(), id_final_coupon), id_maturity, "6/14/2001"); }, 14, 266},
        {"maturity on settlement", 0, [] { return with(bill_form(), id_maturity, "1/1/2001"); }, 15, 266},
        {"maturity before settlement", 3, [] { return with(certificate_form(), id_maturity, "1/30/2001"); }, 15, 266},
        // Reachable only when the settlement field is hidden.
        {"maturity on issue", 3,
         [] { return with(hiding(certificate_form(), id_settlement), id_maturity, "1/1/2001"); }, 16, 266},
        {"no coupon steps", 18,
         [] {
             fake_form f = stepped_form();
             f.rates.clear();
             f.dates.clear();
             return f;
         },
         17, 271},
        {"eleven coupon steps", 18,
         [] {
             fake_form f = stepped_form();
             f.rates.assign(11, "6");
             f.dates.assign(11, "12/15/2002");
             return f;
         },
         17, 271},
        {"step rate 0", 18, [] { fake_form f = stepped_form(); f.rates[1] = "0"; return f; }, 18, 271},
        {"step rate empty", 18, [] { fake_form f = stepped_form(); f.rates[0] = ""; return f; }, 18, 271},
        {"step rate placeholder", 18, [] { fake_form f = stepped_form(); f.rates[0] = "Step 1"; return f; }, 21, 271},
        {"step date not a date", 18, [] { fake_form f = stepped_form(); f.dates[1] = "Step 2"; return f; }, 6, 272},
        {"step date on settlement", 18, [] { fake_form f = stepped_form(); f.dates[0] = "3/1/2001"; return f; }, 19, 272},
        {"step date on maturity", 18, [] { fake_form f = stepped_form(); f.dates[1] = "12/15/2005"; return f; }, 19, 272},
        {"step date after maturity", 18, [] { fake_form f = stepped_form(); f.dates[1] = "6/15/2006"; return f; }, 19, 272},
        {"step date off the schedule", 18, [] { fake_form f = stepped_form(); f.dates[0] = "12/14/2002"; return f; }, 20, 272},
        {"step date in the wrong month", 18, [] { fake_form f = stepped_form(); f.dates[1] = "5/15/2004"; return f; }, 20, 272},
        // Each step starts a later segment than the one before it.
        {"step dates out of order", 18,
         [] { fake_form f = stepped_form(); f.dates = {"12/15/2003", "12/15/2002"}; return f; }, 20, 272},
        {"step date repeated", 18,
         [] { fake_form f = stepped_form(); f.dates = {"12/15/2002", "12/15/2002"}; return f; }, 20, 272},
        {"target yield 7.5.1", 7, [] { return with(coupon_form(), id_target_yield, "7.5.1"); }, 21, 255},
        {"target yield -5", 7, [] { return with(coupon_form(), id_target_yield, "-5"); }, 21, 255},
        {"target yield 1e5", 7, [] { return with(coupon_form(), id_target_yield, "1e5"); }, 21, 255},
        {"target yield with a blank", 7, [] { return with(coupon_form(), id_target_yield, "7 5"); }, 21, 255},
        {"target yield blank", 7, [] { return with(coupon_form(), id_target_yield, " "); }, 21, 255},
        {"target price with letters", 7, [] { return coupon_for_yield("99 1/2"); }, 21, 253},
        {"discount rate with percent", 0, [] { return with(bill_form(), id_discount_rate, "5%"); }, 21, 257},
        {"redemption with plus", 0, [] { return with(bill_form(), id_redemption, "+100"); }, 21, 251},
        {"annual rate with comma", 7, [] { return with(coupon_form(), id_annual_rate, "8,5"); }, 21, 259},
        {"annual rate -1", 7, [] { return with(coupon_form(), id_annual_rate, "-1"); }, 21, 259},
        {"no day count basis", 5,
         [] {
             fake_form f = certificate_form();
             f.hidden.clear();
             fake_form m = support::form_for(5);
             m.texts = f.texts;
             return m;
         },
         22, 201},
    };
    return rows;
}

TEST(EditInput, EveryRefusalWithItsMessageAndFocus) {
    for (const refusal& r : refusals()) {
        outcome o = validate(r.make(), r.number);
        EXPECT_EQ(o.code, r.code) << r.label << ": message \"" << o.notes.last() << "\"";
        EXPECT_EQ(o.form.focus(), r.focus) << r.label;
        EXPECT_EQ(o.form.focus_calls.size(), 1u) << r.label;
        ASSERT_EQ(o.notes.boxes.size(), 1u) << r.label;
        EXPECT_EQ(o.notes.boxes[0].text, messages[r.code]) << r.label;
        EXPECT_EQ(o.notes.boxes[0].caption, "Error Invalid Input") << r.label;
        EXPECT_EQ(o.notes.boxes[0].icon, notice_icon::exclamation) << r.label;
    }
}

TEST(EditInput, EarliestStageWins) {
    struct row {
        const char* label;
        int number;
        std::function<fake_form()> make;
        int code, focus;
    };
    const std::vector<row> rows = {
        {"redemption before settlement", 0,
         [] { return with(with(bill_form(), id_redemption, ""), id_settlement, "garbage"); }, 1, 251},
        {"target yield before the day count basis", 5,
         [] {
             fake_form m = support::form_for(5);
             m.texts = certificate_form().texts;
             m.set(id_target_yield, "-1");
             return m;
         },
         21, 255},
        {"annual rate before the deal date", 7,
         [] { return with(with(coupon_form(), id_deal, "x"), id_annual_rate, "x"); }, 21, 259},
        {"deal date before maturity", 0,
         [] { return with(with(bill_form(), id_deal, "1/1/1800"), id_maturity, "13/1/2001"); }, 7, 261},
        {"settlement order before maturity format", 7,
         [] { return with(with(coupon_form(), id_settlement, "12/1/2000"), id_maturity, "x"); }, 10, 263},
        {"dates before coupon steps", 18,
         [] {
             fake_form f = with(stepped_form(), id_maturity, "3/1/2001");
             f.rates.clear();
             return f;
         },
         15, 266},
        {"step rates before step dates", 18,
         [] {
             fake_form f = stepped_form();
             f.rates[1] = "x";
             f.dates[0] = "x";
             return f;
         },
         21, 271},
        {"first failing step rate decides", 18,
         [] {
             fake_form f = stepped_form();
             f.rates = {"0", "x"};
             return f;
         },
         18, 271},
    };
    for (const row& r : rows) {
        outcome o = validate(r.make(), r.number);
        EXPECT_EQ(o.code, r.code) << r.label << ": message \"" << o.notes.last() << "\"";
        EXPECT_EQ(o.form.focus(), r.focus) << r.label;
        EXPECT_EQ(o.notes.boxes.size(), 1u) << r.label;
    }
}

TEST(EditInput, NothingAfterTheFailingStageIsRead) {
    outcome o = validate(with(bill_form(), id_redemption, "0"), 0);
    ASSERT_EQ(o.code, 1);
    EXPECT_STREQ(o.s.RV_buffer, "0");
    EXPECT_STREQ(o.s.deal_buffer, " ");
    EXPECT_STREQ(o.s.settle_buffer, " ");
    EXPECT_EQ(o.s.settle.julian, 0);
    EXPECT_EQ(o.s.day_count_basis, 3);   // read before the failing stage

    fake_form f = stepped_form();
    f.rates = {"0", "x"};
    o = validate(f, 18);
    ASSERT_EQ(o.code, 18);
    EXPECT_STREQ(o.s.step_rates_buffer[0], "0");
    EXPECT_STREQ(o.s.step_rates_buffer[1], " ");   // the later entry is not read
    EXPECT_STREQ(o.s.step_dates_buffer[0], " ");
}

TEST(EditInput, HiddenFieldsAreNotRead) {
    fake_form f = bill_form();
    f.set(id_target_yield, "garbage");
    f.set(id_annual_rate, "-1");
    f.set(id_issue, "13/13/13");
    f.rates = {"x"};
    outcome o = validate(f, 0);
    EXPECT_EQ(o.code, 0) << o.notes.last();
    EXPECT_STREQ(o.s.target_yield_buffer, " ");
    EXPECT_STREQ(o.s.issue_buffer, " ");
    EXPECT_EQ(o.s.M, 0);   // the coupons group is hidden for a discount security
    EXPECT_EQ(o.s.nc, 0);
}

TEST(EditInput, StoresValuesInTheStatesUnits) {
    fake_form f = coupon_form();
    f.set(id_target_yield, "7.567");
    f.set(id_annual_rate, "");
    f.check(id_basis_30_360, id_basis_act_365, id_basis_act_365);
    f.check(id_eom_follows, id_eom_doesnt_follow, id_eom_doesnt_follow);
    f.check(id_decimals_3, id_decimals_7, id_decimals_7);
    f.check(id_round, id_truncate, id_truncate);
    f.check(id_coupons_1, id_coupons_12, id_coupons_12);
    calc_state before = support::state_for(7);
    before.formula = 9;
    before.A = 12;
    before.P = 99.0;
    outcome o;
    o.form = f;
    o.s = before;
    o.code = edit_input(o.s, o.form, o.notes);
    ASSERT_EQ(o.code, 0) << o.notes.last();
    const calc_state& s = o.s;
    EXPECT_NEAR(s.Y, 0.07567, 1e-15);
    EXPECT_EQ(s.P, 0.0);
    EXPECT_EQ(s.R, 0.0);   // an empty annual rate is 0
    EXPECT_EQ(s.RV, 100.0);
    EXPECT_EQ(s.day_count_basis, 4);
    EXPECT_EQ(s.eom_rule, 0);
    EXPECT_EQ(s.price_accuracy, 7);
    EXPECT_EQ(s.price_rounding, 1);
    EXPECT_EQ(s.price_format, 10);
    EXPECT_EQ(s.M, 12);
    EXPECT_EQ(s.formula, 0);   // the reset cleared the previous calculation
    EXPECT_EQ(s.A, 0);
    EXPECT_TRUE(support::same_day(s.issue, support::d("12/15/2000")));
    EXPECT_TRUE(support::same_day(s.maturity, support::d("12/15/2005")));
    EXPECT_STREQ(s.target_yield_buffer, "7.567");
    EXPECT_STREQ(s.settle_buffer, "3/1/2001");
    EXPECT_STREQ(s.annual_rate_buffer, "");
    EXPECT_STREQ(s.target_price_buffer, " ");   // solving for the price: not read
}

TEST(EditInput, ButtonGroupsToTheirCodes) {
    struct row {
        int first, last, id;
        int calc_state::*field;
        int expected;
    };
    const std::vector<row> rows = {
        {id_basis_30_360, id_basis_act_365, id_basis_30_360, &calc_state::day_count_basis, 1},
        {id_basis_30_360, id_basis_act_365, id_basis_act_act, &calc_state::day_count_basis, 2},
        {id_basis_30_360, id_basis_act_365, id_basis_act_360, &calc_state::day_count_basis, 3},
        {id_eom_follows, id_eom_doesnt_follow, id_eom_follows, &calc_state::eom_rule, 1},
        {id_decimals_3, id_decimals_7, id_decimals_3, &calc_state::price_accuracy, 3},
        {id_decimals_3, id_decimals_7, id_decimals_6, &calc_state::price_accuracy, 6},
        {id_round, id_truncate, id_round, &calc_state::price_rounding, 0},
        {id_format_decimal, id_format_64ths, id_format_8ths, &calc_state::price_format, 8},
        {id_format_decimal, id_format_64ths, id_format_32nds, &calc_state::price_format, 32},
        {id_format_decimal, id_format_64ths, id_format_64ths, &calc_state::price_format, 64},
        {id_coupons_1, id_coupons_12, id_coupons_1, &calc_state::M, 1},
        {id_coupons_1, id_coupons_12, id_coupons_2, &calc_state::M, 2},
        {id_coupons_1, id_coupons_12, id_coupons_3, &calc_state::M, 3},
        {id_coupons_1, id_coupons_12, id_coupons_4, &calc_state::M, 4},
        {id_coupons_1, id_coupons_12, id_coupons_6, &calc_state::M, 6},
    };
    for (const row& r : rows) {
        fake_form f = coupon_form();
        f.check(r.first, r.last, r.id);
        outcome o = validate(f, 7);
        ASSERT_EQ(o.code, 0) << "button " << r.id << ": " << o.notes.last();
        EXPECT_EQ(o.s.*r.field, r.expected) << "button " << r.id;
    }
}

// Below 100 % and leaving a price above zero over the days to maturity: Actual/360, so the
// price is 100 (1 - DR days / 360).
TEST(EditInput, DiscountRateBounds) {
    struct row {
        const char* maturity;   // from settlement 1/1/2001
        const char* typed;
        int code;
        double DR;
    };
    for (const row& r : std::vector<row>{{"4/2/2001", "99.99", 0, 0.9999},
                                         {"4/2/2001", "100", 4, 0},
                                         {"4/2/2001", "0.01", 0, 0.0001},
                                         {"4/2/2001", "150", 4, 0},
                                         {"12/22/2002", "49.99", 0, 0.4999},   // 720 days
                                         {"12/22/2002", "50", 4, 0},           // price 0
                                         {"12/23/2002", "50", 4, 0}}) {
        outcome o = validate(with(with(bill_form(), id_maturity, r.maturity), id_discount_rate,
                                  r.typed),
                             0);
        EXPECT_EQ(o.code, r.code) << r.typed << " to " << r.maturity;
        if (r.code == 0) {
            EXPECT_NEAR(o.s.DR, r.DR, 1e-15) << r.typed;
        }
    }
}

TEST(EditNumericInput, DigitsAndOnePoint) {
    struct row {
        const char* text;
        int length, code;
    };
    const std::vector<row> rows = {
        {"7.567", 5, 0}, {"", 0, 0}, {".", 1, 0}, {"100.", 4, 0}, {".5", 2, 0},
        {"7.5.1", 5, 21}, {"-5", 2, 21}, {"+5", 2, 21}, {"1e5", 3, 21}, {"7 5", 3, 21},
        {" 7", 2, 21}, {"7,5", 3, 21}, {"..", 2, 21}, {"0x10", 4, 21},
        // Only the first `length` characters are looked at.
        {"12x", 2, 0}, {"1.2.", 3, 0},
    };
    for (const row& r : rows)
        EXPECT_EQ(edit_numeric_input(r.text, r.length), r.code)
            << "\"" << r.text << "\" length " << r.length;
}

TEST(EditInput, PriceFractions) {
    struct row {
        int format_id;
        const char* typed;
        double expected;
    };
    const std::vector<row> rows = {
        {id_format_8ths, "99.5", 99.625}, {id_format_8ths, "99.8", 100.0},
        {id_format_32nds, "99.5", 99.15625}, {id_format_32nds, "99.1", 99.03125},
        {id_format_32nds, "99.10", 99.3125}, {id_format_32nds, "99.40", 100.25},
        {id_format_32nds, "100", 100.0}, {id_format_32nds, "99.", 99.0},
        {id_format_32nds, "99.16", 99.5},   // a hair below in double precision
        {id_format_64ths, "99.08", 99.125}, {id_format_64ths, "99.32", 99.5},
        {id_format_decimal, "99.5", 99.5}, {id_format_decimal, "99.10", 99.1},
    };
    for (const row& r : rows) {
        // The target price, when solving for the yield.
        fake_form price = coupon_for_yield(r.typed);
        price.check(id_format_decimal, id_format_64ths, r.format_id);
        outcome o = validate(price, 7);
        ASSERT_EQ(o.code, 0) << r.typed << ": " << o.notes.last();
        EXPECT_NEAR(o.s.P, r.expected, 1e-12) << "target price \"" << r.typed << "\" format "
                                              << o.s.price_format;
        // The redemption value.
        fake_form redemption = with(bill_form(), id_redemption, r.typed);
        redemption.check(id_format_decimal, id_format_64ths, r.format_id);
        o = validate(redemption, 0);
        ASSERT_EQ(o.code, 0) << r.typed << ": " << o.notes.last();
        EXPECT_NEAR(o.s.RV, r.expected, 1e-12) << "redemption \"" << r.typed << "\" format "
                                               << o.s.price_format;
    }
}

TEST(EditInput, DateOrdersThatPass) {
    struct row {
        const char* label;
        int number;
        std::function<fake_form()> make;
    };
    const std::vector<row> rows = {
        {"settlement on the issue date", 7, [] { return with(coupon_form(), id_settlement, "12/15/2000"); }},
        {"next coupon before settlement but on the issue date", 7,
         [] {
             fake_form f = coupon_form();
             f.set(id_issue, "6/15/2005");
             f.set(id_next_coupon, "6/15/2005");
             f.set(id_final_coupon, "6/15/2005");
             f.set(id_settlement, "7/1/2005");
             f.set(id_maturity, "10/15/2005");
             return f;
         }},
        {"next coupon before settlement without an issue field", 7,
         [] { return with(hiding(coupon_form(), id_issue), id_next_coupon, "2/1/2001"); }},
        {"maturity on the final coupon", 7, [] { return coupon_form(); }},
        {"maturity on the next coupon", 7,
         [] {
             fake_form f = coupon_form();
             f.set(id_final_coupon, "6/15/2001");
             f.set(id_maturity, "6/15/2001");
             return f;
         }},
        {"maturity a day after settlement, Actual/360", 0,
         [] { return with(bill_form(), id_maturity, "1/2/2001"); }},
        {"30th to 31st under Actual/360", 0,
         [] { return with(with(bill_form(), id_settlement, "5/30/2001"), id_maturity, "5/31/2001"); }},
    };
    for (const row& r : rows) {
        outcome o = validate(r.make(), r.number);
        EXPECT_EQ(o.code, 0) << r.label << ": " << o.notes.last() << " focus " << o.form.focus();
    }
}

// Settlement on the 30th and maturity on the 31st count no days under 30/360: nothing is
// left to discount over, so the form is refused at the maturity field.
TEST(EditInput, NoDaysBetweenSettlementAndMaturityUnderThirtyThreeSixty) {
    fake_form bill = with(with(bill_form(), id_settlement, "5/30/2001"), id_maturity, "5/31/2001");
    bill.check(id_basis_30_360, id_basis_act_365, id_basis_30_360);
    outcome o = validate(bill, 0);
    EXPECT_EQ(o.code, 15) << o.notes.last();
    EXPECT_EQ(o.form.focus(), 266);

    fake_form coupon = coupon_form();
    coupon.set(id_issue, "11/30/2004");
    coupon.set(id_settlement, "5/30/2005");
    coupon.set(id_next_coupon, "5/31/2005");
    coupon.set(id_final_coupon, "5/31/2005");
    coupon.set(id_maturity, "5/31/2005");
    o = validate(coupon, 7);
    EXPECT_EQ(o.code, 15) << o.notes.last();
    EXPECT_EQ(o.form.focus(), 266);

    fake_form certificate = with(with(certificate_form(), id_settlement, "1/30/2001"),
                                 id_maturity, "1/31/2001");
    certificate.check(id_basis_30_360, id_basis_act_365, id_basis_30_360);
    o = validate(certificate, 3);
    EXPECT_EQ(o.code, 15) << o.notes.last();
}

// The interest-at-maturity and final-period formulas count the days to maturity as those
// from issue less the accrued days (DIM - A, E - A). Under 30/360 settlement on the 31st
// and maturity on the 1st are a day apart, yet from an issue before the 30th both counts
// are equal: nothing is left to discount over, and the form must be refused just the same.
TEST(EditInput, NoDaysLeftCountedFromIssueUnderThirtyThreeSixty) {
    fake_form certificate = certificate_form();
    certificate.set(id_settlement, "1/31/2001");
    certificate.set(id_maturity, "2/1/2001");
    certificate.check(id_basis_30_360, id_basis_act_365, id_basis_30_360);
    outcome o = validate(certificate, 3);
    EXPECT_EQ(o.code, 15) << "certificate issued 1/1/2001, settled 1/31/2001, maturing 2/1/2001: "
                          << o.notes.last();
    EXPECT_EQ(o.form.focus(), 266);

    fake_form coupon = coupon_form();
    coupon.set(id_issue, "7/1/2005");
    coupon.set(id_settlement, "12/31/2005");
    coupon.set(id_next_coupon, "1/1/2006");
    coupon.set(id_final_coupon, "1/1/2006");
    coupon.set(id_maturity, "1/1/2006");
    o = validate(coupon, 7);
    EXPECT_EQ(o.code, 15) << "final period 7/1/2005 to 1/1/2006 settled 12/31/2005: "
                          << o.notes.last();
    EXPECT_EQ(o.form.focus(), 266);
}

TEST(EditInput, CouponStepsStoredFromSlotOne) {
    fake_form f = stepped_form();
    f.rates = {"6", "6.5", "7"};
    f.dates = {"12/15/2002", "6/15/2003", "6/15/2004"};
    outcome o = validate(f, 18);
    ASSERT_EQ(o.code, 0) << o.notes.last();
    EXPECT_EQ(o.s.nc, 3);
    EXPECT_EQ(o.s.Ri[0], 0.0);
    EXPECT_NEAR(o.s.Ri[1], 0.06, 1e-15);
    EXPECT_NEAR(o.s.Ri[2], 0.065, 1e-15);
    EXPECT_NEAR(o.s.Ri[3], 0.07, 1e-15);
    EXPECT_EQ(o.s.Ri[4], 0.0);
    EXPECT_TRUE(support::same_day(o.s.conversion_date[1], support::d("12/15/2002")));
    EXPECT_TRUE(support::same_day(o.s.conversion_date[3], support::d("6/15/2004")));
    EXPECT_STREQ(o.s.step_rates_buffer[1], "6.5");
    EXPECT_STREQ(o.s.step_dates_buffer[2], "6/15/2004");
    EXPECT_STREQ(o.s.step_rates_buffer[3], " ");

    // Ten steps, one on each coupon date from 6/15/2001 on.
    f.set(id_maturity, "12/15/2010");
    f.rates.assign(10, "6");
    f.dates.clear();
    for (int year = 2001; year <= 2005; ++year)
        for (const char* day : {"6/15/", "12/15/"}) f.dates.push_back(day + std::to_string(year));
    o = validate(f, 18);
    EXPECT_EQ(o.code, 0) << "ten steps: " << o.notes.last();
    EXPECT_EQ(o.s.nc, 10);
}

TEST(EditInput, StepDatesOnTheScheduleUnderTheChosenRules) {
    // Maturity on a month end: under the rule every coupon date is one.
    struct row {
        int eom_id;
        const char* step;
        int code;
    };
    for (const row& r : std::vector<row>{{id_eom_follows, "12/31/2002", 0},
                                         {id_eom_follows, "12/30/2002", 20},
                                         {id_eom_doesnt_follow, "12/30/2002", 0},
                                         {id_eom_doesnt_follow, "12/31/2002", 20}}) {
        fake_form f = stepped_form();
        f.set(id_maturity, "6/30/2005");
        f.rates = {"6"};
        f.dates = {r.step};
        f.check(id_eom_follows, id_eom_doesnt_follow, r.eom_id);
        outcome o = validate(f, 18);
        EXPECT_EQ(o.code, r.code) << r.step << (r.eom_id == id_eom_follows ? " follows" : " doesn't follow");
    }
    // Quarterly coupons accept a step in March.
    fake_form f = stepped_form();
    f.rates = {"6"};
    f.dates = {"3/15/2003"};
    EXPECT_EQ(validate(f, 18).code, 20);
    f.check(id_coupons_1, id_coupons_12, id_coupons_4);
    EXPECT_EQ(validate(f, 18).code, 0);
}

TEST(EditInput, LongTextsAreCutToTheirBuffers) {
    fake_form f = coupon_form();
    f.set(id_settlement, "3/1/2001 and then some more");
    f.set(id_redemption, "1000000000000.5");
    outcome o = validate(f, 7);
    EXPECT_EQ(o.code, 0) << o.notes.last();
    EXPECT_STREQ(o.s.settle_buffer, "3/1/2001 a");
    EXPECT_TRUE(support::same_day(o.s.settle, support::d("3/1/2001")));
    EXPECT_STREQ(o.s.RV_buffer, "1000000000");
    EXPECT_EQ(o.s.RV, 1000000000.0);

    f.set(id_deal, std::string(500, '1'));
    o = validate(f, 7);
    EXPECT_EQ(std::strlen(o.s.deal_buffer), 10u);
    EXPECT_EQ(o.code, 6);   // a run of digits without a slash
    EXPECT_EQ(o.form.focus(), 261);

    f.set(id_deal, "2/26/2001");
    f.set(id_target_yield, "7.5xxxxxxxxxxxxxxxxxxxx");
    o = validate(f, 7);
    EXPECT_EQ(o.code, 21);
    EXPECT_STREQ(o.s.target_yield_buffer, "7.5xxxxxxx");

    fake_form steps = stepped_form();
    steps.rates = {"6.000000000000000000001", std::string(300, '7')};
    steps.dates = {"12/15/2002 and some more text", "6/15/2004"};
    o = validate(steps, 18);
    EXPECT_STREQ(o.s.step_rates_buffer[0], "6.000000000000");
    EXPECT_EQ(std::strlen(o.s.step_rates_buffer[1]), 14u);
    EXPECT_STREQ(o.s.step_dates_buffer[0], "12/15/2002 and");
    EXPECT_EQ(o.code, 0) << o.notes.last();
    EXPECT_NEAR(o.s.Ri[1], 0.06, 1e-15);
}

TEST(InputError, ShowsTheMessageAndMovesTheFocus) {
    fake_form f;
    recorded_notices notes;
    input_error(f, notes, 19, 272);
    ASSERT_EQ(notes.boxes.size(), 1u);
    EXPECT_EQ(notes.boxes[0].text, messages[19]);
    EXPECT_EQ(notes.boxes[0].caption, "Error Invalid Input");
    EXPECT_EQ(f.focus(), 272);
}

}  // namespace
