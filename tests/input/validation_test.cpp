// Input validation over a form held in tables: messages, focus, stage order, conversions and limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "input/validation.h"
#include "test_support.h"

using support::recorded_notices;

namespace {

// The words that name each field a refusal can focus, as its messages call it: a message
// about one field names it. The date-format codes (6 to 9) and the numeric check (21) are
// about whichever field holds the text.
const char* field_words(int id) {
    switch (id) {
    case id_basis_30_360: return "Day Count Basis";
    case id_redemption: return "Redemption";
    case id_target_price: return "Target Price";
    case id_target_yield: return "Target Yield";
    case id_discount_rate: return "Discount Rate";
    case id_annual_rate: return "Annual Rate";
    case id_settlement: return "Settlement Date";
    case id_next_coupon: return "Next Coupon Date";
    case id_final_coupon: return "Final Coupon Date";
    case id_maturity: return "Maturity Date";
    case id_step_rates:
    case id_step_dates: return "Step";
    default: return "(a control no message names)";
    }
}

// What the message of a refusal with `code` at control `focus` must speak of.
std::string subject(int code, int focus) {
    const char* const date_words[] = {"Format", "Year", "Month", "Day"};
    if (code >= error_date_format && code <= error_day) return date_words[code - error_date_format];
    if (code == error_not_numeric) return "numeric";
    return field_words(focus);
}

// Treasury bill: 91 days, 5 % discount rate.
table_form bill_form() {
    table_form f = support::form_for(0);
    f.set_text(id_deal, "1/1/2001");
    f.set_text(id_settlement, "1/1/2001");
    f.set_text(id_maturity, "4/2/2001");
    f.set_text(id_redemption, "100");
    f.set_text(id_discount_rate, "5");
    return f;
}

// Agency coupon: last coupon 12/15/2000, settlement 3/1/2001, maturity 12/15/2005.
table_form coupon_form() {
    table_form f = support::form_for(7);
    f.set_text(id_deal, "2/26/2001");
    f.set_text(id_issue, "12/15/2000");
    f.set_text(id_settlement, "3/1/2001");
    f.set_text(id_next_coupon, "6/15/2001");
    f.set_text(id_final_coupon, "12/15/2005");
    f.set_text(id_maturity, "12/15/2005");
    f.set_text(id_redemption, "100");
    f.set_text(id_annual_rate, "8");
    f.set_text(id_target_yield, "7");
    return f;
}

table_form coupon_for_yield(const std::string& price) {
    table_form f = coupon_form();
    f.check(id_solve_yield);
    f.set_text(id_target_price, price);
    return f;
}

// Certificate of deposit: issue 1/1/2001, settlement 1/31/2001, maturity 6/30/2001; the same
// texts in the form of another interest-at-maturity security `number`.
table_form certificate_form(int number = 3) {
    table_form f = support::form_for(number);
    f.set_text(id_deal, "1/31/2001");
    f.set_text(id_issue, "1/1/2001");
    f.set_text(id_settlement, "1/31/2001");
    f.set_text(id_maturity, "6/30/2001");
    f.set_text(id_annual_rate, "6");
    f.set_text(id_target_yield, "5.5");
    return f;
}

// Agency stepped coupon with steps to 6 % and 7 %.
table_form stepped_form() {
    table_form f = support::form_for(18);
    f.set_text(id_deal, "3/1/2001");
    f.set_text(id_settlement, "3/1/2001");
    f.set_text(id_maturity, "12/15/2005");
    f.set_text(id_redemption, "100");
    f.set_text(id_annual_rate, "5");
    f.set_text(id_target_yield, "7");
    f.list(id_step_rates) = {"6", "7"};
    f.list(id_step_dates) = {"12/15/2002", "6/15/2004"};
    return f;
}

struct outcome {
    int code = 0;
    calc_state s;
    table_form form;
    recorded_notices notes;
};

outcome validate(const table_form& form, int security_number) {
    outcome o;
    o.form = form;
    o.s = support::state_for(security_number);
    o.code = edit_input(o.s, o.form, o.notes);
    return o;
}

// Code 0 is no message; every other code has its own.
TEST(ErrorMessages, OneMessageForEachCode) {
    EXPECT_STREQ(error_message[0], " ");
    for (int code = 1; code < error_count; ++code) {
        EXPECT_GT(std::strlen(error_message[code]), 5u) << "code " << code;
        for (int other = 1; other < code; ++other)
            EXPECT_STRNE(error_message[code], error_message[other]) << code << " " << other;
    }
}

TEST(EditInput, WellFormedFormsPassWithoutAMessage) {
    struct row {
        const char* label;
        table_form form;
        int number;
    };
    const std::vector<row> rows = {
        {"bill", bill_form(), 0},
        {"coupon", coupon_form(), 7},
        {"coupon for yield", coupon_for_yield("99.5"), 7},
        {"certificate", certificate_form(), 3},
        {"stepped", stepped_form(), 18},
        // A step date repeated: a segment of no coupons, not a date out of order.
        {"stepped, two steps on one date",
         [] { table_form f = stepped_form(); f.list(id_step_dates) = {"12/15/2002", "12/15/2002"}; return f; }(),
         18},
    };
    for (const row& r : rows) {
        outcome o = validate(r.form, r.number);
        EXPECT_EQ(o.code, 0) << r.label << ": " << o.notes.last();
        EXPECT_TRUE(o.notes.boxes.empty()) << r.label;
        EXPECT_TRUE(o.form.focus_count() == 0) << r.label;
    }
}

struct refusal {
    const char* label;
    int number;
    std::function<table_form()> make;
    int code, focus;
};

table_form with(table_form f, int id, const std::string& text) {
    f.set_text(id, text);
    return f;
}

table_form hiding(table_form f, int id) {
    f.hide(id);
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
             table_form f = coupon_for_yield("0.00");
             f.check(id_format_32nds);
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
             table_form f = coupon_form();
             f.set_text(id_issue, "3/1/2001");
             f.set_text(id_settlement, "3/5/2001");
             f.set_text(id_next_coupon, "3/1/2001");
             return f;
         },
         11, 264},
        {"next coupon on the issue and settlement dates, final coupon later", 7,
         [] {
             table_form f = coupon_form();
             f.set_text(id_issue, "3/1/2001");
             f.set_text(id_settlement, "3/1/2001");
             f.set_text(id_next_coupon, "3/1/2001");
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
             table_form f = stepped_form();
             f.list(id_step_rates).clear();
             f.list(id_step_dates).clear();
             return f;
         },
         17, 271},
        {"eleven coupon steps", 18,
         [] {
             table_form f = stepped_form();
             f.list(id_step_rates).assign(11, "6");
             f.list(id_step_dates).assign(11, "12/15/2002");
             return f;
         },
         17, 271},
        {"step rate 0", 18, [] { table_form f = stepped_form(); f.list(id_step_rates)[1] = "0"; return f; }, 18, 271},
        {"step rate empty", 18, [] { table_form f = stepped_form(); f.list(id_step_rates)[0] = ""; return f; }, 18, 271},
        {"step rate placeholder", 18, [] { table_form f = stepped_form(); f.list(id_step_rates)[0] = "Step 1"; return f; }, 21, 271},
        {"step date not a date", 18, [] { table_form f = stepped_form(); f.list(id_step_dates)[1] = "Step 2"; return f; }, 6, 272},
        {"step date on settlement", 18, [] { table_form f = stepped_form(); f.list(id_step_dates)[0] = "3/1/2001"; return f; }, 19, 272},
        {"step date on maturity", 18, [] { table_form f = stepped_form(); f.list(id_step_dates)[1] = "12/15/2005"; return f; }, 19, 272},
        {"step date after maturity", 18, [] { table_form f = stepped_form(); f.list(id_step_dates)[1] = "6/15/2006"; return f; }, 19, 272},
        {"step date off the schedule", 18, [] { table_form f = stepped_form(); f.list(id_step_dates)[0] = "12/14/2002"; return f; }, 20, 272},
        {"step date in the wrong month", 18, [] { table_form f = stepped_form(); f.list(id_step_dates)[1] = "5/15/2004"; return f; }, 20, 272},
        // Each step starts a later segment than the one before it.
        {"step dates out of order", 18,
         [] { table_form f = stepped_form(); f.list(id_step_dates) = {"12/15/2003", "12/15/2002"}; return f; }, 20, 272},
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
        {"no day count basis", 5, [] { return certificate_form(5); }, 22, 201},
    };
    return rows;
}

TEST(EditInput, EveryRefusalWithItsMessageAndFocus) {
    for (const refusal& r : refusals()) {
        outcome o = validate(r.make(), r.number);
        EXPECT_EQ(o.code, r.code) << r.label << ": message \"" << o.notes.last() << "\"";
        EXPECT_EQ(o.form.focus(), r.focus) << r.label;
        EXPECT_EQ(o.form.focus_count(), 1) << r.label;
        ASSERT_EQ(o.notes.boxes.size(), 1u) << r.label;
        EXPECT_EQ(o.notes.boxes[0].text, error_message[r.code]) << r.label;
        EXPECT_NE(o.notes.boxes[0].text.find(subject(r.code, r.focus)), std::string::npos)
            << r.label << ": \"" << o.notes.boxes[0].text << "\" focusing " << r.focus;
        EXPECT_EQ(o.notes.boxes[0].caption, "Error Invalid Input") << r.label;
        EXPECT_EQ(o.notes.boxes[0].icon, notice_icon::exclamation) << r.label;
    }
}

TEST(EditInput, EarliestStageWins) {
    struct row {
        const char* label;
        int number;
        std::function<table_form()> make;
        int code, focus;
    };
    const std::vector<row> rows = {
        {"redemption before settlement", 0,
         [] { return with(with(bill_form(), id_redemption, ""), id_settlement, "garbage"); }, 1, 251},
        {"target yield before the day count basis", 5,
         [] { return with(certificate_form(5), id_target_yield, "-1"); }, 21, 255},
        {"annual rate before the deal date", 7,
         [] { return with(with(coupon_form(), id_deal, "x"), id_annual_rate, "x"); }, 21, 259},
        {"deal date before maturity", 0,
         [] { return with(with(bill_form(), id_deal, "1/1/1800"), id_maturity, "13/1/2001"); }, 7, 261},
        {"settlement order before maturity format", 7,
         [] { return with(with(coupon_form(), id_settlement, "12/1/2000"), id_maturity, "x"); }, 10, 263},
        {"dates before coupon steps", 18,
         [] {
             table_form f = with(stepped_form(), id_maturity, "3/1/2001");
             f.list(id_step_rates).clear();
             return f;
         },
         15, 266},
        {"step rates before step dates", 18,
         [] {
             table_form f = stepped_form();
             f.list(id_step_rates)[1] = "x";
             f.list(id_step_dates)[0] = "x";
             return f;
         },
         21, 271},
        {"first failing step rate decides", 18,
         [] {
             table_form f = stepped_form();
             f.list(id_step_rates) = {"0", "x"};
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
    ASSERT_EQ(o.code, error_redemption);
    EXPECT_STREQ(o.s.RV_buffer, "0");
    EXPECT_STREQ(o.s.deal_buffer, " ");
    EXPECT_STREQ(o.s.settle_buffer, " ");
    EXPECT_EQ(o.s.settle.julian, 0);
    EXPECT_EQ(o.s.day_count_basis, 3);   // read before the failing stage

    table_form f = stepped_form();
    f.list(id_step_rates) = {"0", "x"};
    o = validate(f, 18);
    ASSERT_EQ(o.code, error_step_rate);
    EXPECT_STREQ(o.s.step_rates_buffer[0], "0");
    EXPECT_STREQ(o.s.step_rates_buffer[1], " ");   // the later entry is not read
    EXPECT_STREQ(o.s.step_dates_buffer[0], " ");
}

TEST(EditInput, HiddenFieldsAreNotRead) {
    table_form f = bill_form();
    f.set_text(id_target_yield, "garbage");
    f.set_text(id_annual_rate, "-1");
    f.set_text(id_issue, "13/13/13");
    f.list(id_step_rates) = {"x"};
    outcome o = validate(f, 0);
    EXPECT_EQ(o.code, 0) << o.notes.last();
    EXPECT_STREQ(o.s.target_yield_buffer, " ");
    EXPECT_STREQ(o.s.issue_buffer, " ");
    EXPECT_EQ(o.s.M, 0);   // the coupons group is hidden for a discount security
    EXPECT_EQ(o.s.nc, 0);
}

TEST(EditInput, StoresValuesInTheStatesUnits) {
    table_form f = coupon_form();
    f.set_text(id_target_yield, "7.567");
    f.set_text(id_annual_rate, "");
    f.check(id_basis_act_365);
    f.check(id_eom_doesnt_follow);
    f.check(id_decimals_7);
    f.check(id_truncate);
    f.check(id_coupons_12);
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
        int id;
        int calc_state::*field;
        int expected;
    };
    const std::vector<row> rows = {
        {id_basis_30_360, &calc_state::day_count_basis, 1},
        {id_basis_act_act, &calc_state::day_count_basis, 2},
        {id_basis_act_360, &calc_state::day_count_basis, 3},
        {id_eom_follows, &calc_state::eom_rule, 1},
        {id_decimals_3, &calc_state::price_accuracy, 3},
        {id_decimals_6, &calc_state::price_accuracy, 6},
        {id_round, &calc_state::price_rounding, 0},
        {id_format_8ths, &calc_state::price_format, 8},
        {id_format_32nds, &calc_state::price_format, 32},
        {id_format_64ths, &calc_state::price_format, 64},
        {id_coupons_1, &calc_state::M, 1},
        {id_coupons_2, &calc_state::M, 2},
        {id_coupons_3, &calc_state::M, 3},
        {id_coupons_4, &calc_state::M, 4},
        {id_coupons_6, &calc_state::M, 6},
    };
    for (const row& r : rows) {
        table_form f = coupon_form();
        f.check(r.id);
        outcome o = validate(f, 7);
        ASSERT_EQ(o.code, 0) << "button " << r.id << ": " << o.notes.last();
        EXPECT_EQ(o.s.*r.field, r.expected) << "button " << r.id;
    }
}

// A group the form shows with none of its buttons checked: the rounding group truncates,
// the others leave the reset's 0 (a missing day count basis is refused, as tested above).
TEST(EditInput, GroupsWithoutACheckedButton) {
    struct row {
        choice_index group;
        int calc_state::*field;
        int expected;
    };
    const std::vector<row> rows = {
        {choice_eom, &calc_state::eom_rule, 0},
        {choice_decimals, &calc_state::price_accuracy, 0},
        {choice_rounding, &calc_state::price_rounding, 1},
        {choice_coupons, &calc_state::M, 0},
    };
    for (const row& r : rows) {
        table_form f = coupon_form();
        f.uncheck_all(choice_groups[r.group]);
        outcome o = validate(f, 7);
        ASSERT_EQ(o.code, 0) << choice_groups[r.group].option << ": " << o.notes.last();
        EXPECT_EQ(o.s.*r.field, r.expected) << choice_groups[r.group].option;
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
        // Only the first `length` characters are looked at, and all of them: a NUL among
        // them is no end.
        {"12x", 2, 0}, {"1.2.", 3, 0}, {"5\0007", 3, 21}, {"100\0junk", 8, 21}, {"5\0", 2, 21},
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
        table_form price = coupon_for_yield(r.typed);
        price.check(r.format_id);
        outcome o = validate(price, 7);
        ASSERT_EQ(o.code, 0) << r.typed << ": " << o.notes.last();
        EXPECT_NEAR(o.s.P, r.expected, 1e-12) << "target price \"" << r.typed << "\" format "
                                              << o.s.price_format;
        // The redemption value.
        table_form redemption = with(bill_form(), id_redemption, r.typed);
        redemption.check(r.format_id);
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
        std::function<table_form()> make;
    };
    const std::vector<row> rows = {
        {"settlement on the issue date", 7, [] { return with(coupon_form(), id_settlement, "12/15/2000"); }},
        {"next coupon before settlement but on the issue date", 7,
         [] {
             table_form f = coupon_form();
             f.set_text(id_issue, "6/15/2005");
             f.set_text(id_next_coupon, "6/15/2005");
             f.set_text(id_final_coupon, "6/15/2005");
             f.set_text(id_settlement, "7/1/2005");
             f.set_text(id_maturity, "10/15/2005");
             return f;
         }},
        {"next coupon before settlement without an issue field", 7,
         [] { return with(hiding(coupon_form(), id_issue), id_next_coupon, "2/1/2001"); }},
        {"maturity on the final coupon", 7, [] { return coupon_form(); }},
        {"maturity on the next coupon", 7,
         [] {
             table_form f = coupon_form();
             f.set_text(id_final_coupon, "6/15/2001");
             f.set_text(id_maturity, "6/15/2001");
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
    table_form bill = with(with(bill_form(), id_settlement, "5/30/2001"), id_maturity, "5/31/2001");
    bill.check(id_basis_30_360);
    outcome o = validate(bill, 0);
    EXPECT_EQ(o.code, error_maturity_not_after_settlement) << o.notes.last();
    EXPECT_EQ(o.form.focus(), 266);

    table_form coupon = coupon_form();
    coupon.set_text(id_issue, "11/30/2004");
    coupon.set_text(id_settlement, "5/30/2005");
    coupon.set_text(id_next_coupon, "5/31/2005");
    coupon.set_text(id_final_coupon, "5/31/2005");
    coupon.set_text(id_maturity, "5/31/2005");
    o = validate(coupon, 7);
    EXPECT_EQ(o.code, error_maturity_not_after_settlement) << o.notes.last();
    EXPECT_EQ(o.form.focus(), 266);

    table_form certificate = with(with(certificate_form(), id_settlement, "1/30/2001"),
                                 id_maturity, "1/31/2001");
    certificate.check(id_basis_30_360);
    o = validate(certificate, 3);
    EXPECT_EQ(o.code, error_maturity_not_after_settlement) << o.notes.last();
}

// The interest-at-maturity and final-period formulas count the days to maturity as those
// from issue less the accrued days (DIM - A, E - A). Under 30/360 settlement on the 31st
// and maturity on the 1st are a day apart, yet from an issue before the 30th both counts
// are equal: nothing is left to discount over, and the form must be refused just the same.
TEST(EditInput, NoDaysLeftCountedFromIssueUnderThirtyThreeSixty) {
    table_form certificate = certificate_form();
    certificate.set_text(id_settlement, "1/31/2001");
    certificate.set_text(id_maturity, "2/1/2001");
    certificate.check(id_basis_30_360);
    outcome o = validate(certificate, 3);
    EXPECT_EQ(o.code, error_maturity_not_after_settlement) << "certificate issued 1/1/2001, settled 1/31/2001, maturing 2/1/2001: "
                          << o.notes.last();
    EXPECT_EQ(o.form.focus(), 266);

    table_form coupon = coupon_form();
    coupon.set_text(id_issue, "7/1/2005");
    coupon.set_text(id_settlement, "12/31/2005");
    coupon.set_text(id_next_coupon, "1/1/2006");
    coupon.set_text(id_final_coupon, "1/1/2006");
    coupon.set_text(id_maturity, "1/1/2006");
    o = validate(coupon, 7);
    EXPECT_EQ(o.code, error_maturity_not_after_settlement) << "final period 7/1/2005 to 1/1/2006 settled 12/31/2005: "
                          << o.notes.last();
    EXPECT_EQ(o.form.focus(), 266);
}

TEST(EditInput, CouponStepsStoredFromSlotOne) {
    table_form f = stepped_form();
    f.list(id_step_rates) = {"6", "6.5", "7"};
    f.list(id_step_dates) = {"12/15/2002", "6/15/2003", "6/15/2004"};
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
    f.set_text(id_maturity, "12/15/2010");
    f.list(id_step_rates).assign(10, "6");
    f.list(id_step_dates).clear();
    for (int year = 2001; year <= 2005; ++year)
        for (const char* day : {"6/15/", "12/15/"}) f.list(id_step_dates).push_back(day + std::to_string(year));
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
        table_form f = stepped_form();
        f.set_text(id_maturity, "6/30/2005");
        f.list(id_step_rates) = {"6"};
        f.list(id_step_dates) = {r.step};
        f.check(r.eom_id);
        outcome o = validate(f, 18);
        EXPECT_EQ(o.code, r.code) << r.step << (r.eom_id == id_eom_follows ? " follows" : " doesn't follow");
    }
    // Quarterly coupons accept a step in March.
    table_form f = stepped_form();
    f.list(id_step_rates) = {"6"};
    f.list(id_step_dates) = {"3/15/2003"};
    EXPECT_EQ(validate(f, 18).code, error_step_date_not_coupon);
    f.check(id_coupons_4);
    EXPECT_EQ(validate(f, 18).code, 0);
}

TEST(EditInput, LongTextsAreCutToTheirBuffers) {
    table_form f = coupon_form();
    // What is cut off is not read: blanks within the buffer are, and pass.
    f.set_text(id_settlement, "3/1/2001    and then some more");
    f.set_text(id_redemption, "1000000000000.5");
    outcome o = validate(f, 7);
    EXPECT_EQ(o.code, 0) << o.notes.last();
    EXPECT_STREQ(o.s.settle_buffer, "3/1/2001  ");
    EXPECT_TRUE(support::same_day(o.s.settle, support::d("3/1/2001")));
    EXPECT_STREQ(o.s.RV_buffer, "1000000000");
    EXPECT_EQ(o.s.RV, 1000000000.0);

    f.set_text(id_deal, std::string(500, '1'));
    o = validate(f, 7);
    EXPECT_EQ(std::strlen(o.s.deal_buffer), 10u);
    EXPECT_EQ(o.code, error_date_format);   // a run of digits without a slash
    EXPECT_EQ(o.form.focus(), 261);

    f.set_text(id_deal, "2/26/2001");
    f.set_text(id_target_yield, "7.5xxxxxxxxxxxxxxxxxxxx");
    o = validate(f, 7);
    EXPECT_EQ(o.code, error_not_numeric);
    EXPECT_STREQ(o.s.target_yield_buffer, "7.5xxxxxxx");

    table_form steps = stepped_form();
    steps.list(id_step_rates) = {"6.000000000000000000001", std::string(300, '7')};
    steps.list(id_step_dates) = {"12/15/2002      and some more text", "6/15/2004"};
    o = validate(steps, 18);
    EXPECT_STREQ(o.s.step_rates_buffer[0], "6.000000000000");
    EXPECT_EQ(std::strlen(o.s.step_rates_buffer[1]), 14u);
    EXPECT_STREQ(o.s.step_dates_buffer[0], "12/15/2002    ");
    EXPECT_EQ(o.code, 0) << o.notes.last();
    EXPECT_NEAR(o.s.Ri[1], 0.06, 1e-15);
}

TEST(EditInput, ADateFieldHoldsDigitsAndBlanksOnly) {
    // A typo is refused with the code of the field it is in, focused where it was typed.
    struct row {
        int id;
        const char* typed;
        int code;
    };
    const std::vector<row> rows = {
        {id_settlement, "3/1/2001 a", 7}, {id_settlement, "3/1/2OO1", 7},
        {id_maturity, "12/3O/2008", 9}, {id_maturity, "1l/15/2017", 8},
        {id_settlement, "+3/1/2001", 8}, {id_settlement, " 3/1/ 2001", 0},
    };
    for (const row& r : rows) {
        table_form f = coupon_form();
        f.set_text(r.id, r.typed);
        const outcome o = validate(f, 7);
        EXPECT_EQ(o.code, r.code) << r.typed << ": " << o.notes.last();
        if (r.code != 0) {
            EXPECT_EQ(o.form.focus(), r.id) << r.typed;
        }
    }
    table_form f = coupon_form();
    f.set_text(id_target_yield, std::string("7\0005", 3));
    EXPECT_EQ(validate(f, 7).code, error_not_numeric);
}

TEST(InputError, ShowsTheMessageAndMovesTheFocus) {
    table_form f;
    recorded_notices notes;
    input_error(f, notes, 19, 272);
    ASSERT_EQ(notes.boxes.size(), 1u);
    EXPECT_EQ(notes.boxes[0].text, error_message[19]);
    EXPECT_EQ(notes.boxes[0].caption, "Error Invalid Input");
    EXPECT_EQ(f.focus(), 272);
}

}  // namespace
