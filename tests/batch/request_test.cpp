// One calculation from option texts: lookup, usage errors, worked examples, hostile input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "batch/request.h"
#include "input/input_errors.h"

namespace {

TEST(FindSecurity, MenuItemNameOrNumber) {
    struct row {
        const char* text;
        int expected;
    };
    const std::vector<row> rows = {
        {"Treasury Bill", 0}, {"treasury bill", 0}, {"TREASURY BILL", 0},
        {"FHLB Coupon", 8}, {"fhlb coupon", 8}, {"Federal Home Loan Bank Coupon", 8},
        {"federal home loan bank coupon", 8}, {"Interest Bearing C.P.", 4},
        {"Interest Bearing Commercial Paper", 4}, {"Municipal At Maturity", 5},
        {"Municipal Interest At Maturity", 5}, {"Banker's Acceptance", 2},
        {"Corporate Stepped", 21}, {"Corporate Stepped Coupon", 21},
        {"0", 0}, {"9", 9}, {"21", 21},
        {"22", -1}, {"-1", -1}, {"", -1}, {"Bogus", -1}, {"Treasury", -1},
        {"99999999999999999999", -1}, {"1.5", -1},
    };
    for (const row& r : rows) EXPECT_EQ(find_security(r.text), r.expected) << "\"" << r.text << "\"";
}

using fields_t = std::map<std::string, std::string>;

calc_request request(const char* security, fields_t fields, std::vector<std::string> steps = {},
                     fields_t choices = {}) {
    calc_request r;
    r.security = security;
    r.fields = std::move(fields);
    r.steps = std::move(steps);
    r.choices = std::move(choices);
    return r;
}

// Worked example: 91-day Treasury bill at a 5 % discount rate.
const fields_t bill = {{"deal", "1/1/2001"}, {"settlement", "1/1/2001"}, {"maturity", "4/2/2001"},
                       {"redemption", "100"}, {"discount-rate", "5"}};
// Worked example: an 8 % agency coupon in its final period, 60 days accrued, yield 7 %.
const fields_t final_period = {{"deal", "8/12/2005"}, {"issue", "6/15/2005"},
                               {"settlement", "8/15/2005"}, {"next-coupon", "12/15/2005"},
                               {"final-coupon", "12/15/2005"}, {"maturity", "12/15/2005"},
                               {"redemption", "100"}, {"rate", "8"}, {"yield", "7"}};
// Worked example: certificate of deposit at 6 %, yield 5.5 %.
const fields_t certificate = {{"deal", "1/1/2001"}, {"issue", "1/1/2001"},
                              {"settlement", "1/31/2001"}, {"maturity", "6/30/2001"},
                              {"rate", "6"}, {"yield", "5.5"}};
const fields_t coupon = {{"deal", "2/26/2001"}, {"issue", "12/15/2000"},
                         {"settlement", "3/1/2001"}, {"next-coupon", "6/15/2001"},
                         {"final-coupon", "12/15/2005"}, {"maturity", "12/15/2005"},
                         {"redemption", "100"}, {"rate", "8"}, {"yield", "7"}};
const fields_t stepped = {{"deal", "3/1/2001"}, {"settlement", "3/1/2001"},
                          {"maturity", "12/15/2005"}, {"redemption", "100"}, {"rate", "5"},
                          {"yield", "7"}};

fields_t changed(fields_t base, const fields_t& changes, std::vector<std::string> drop = {}) {
    for (const auto& [name, value] : changes) base[name] = value;
    for (const auto& name : drop) base.erase(name);
    return base;
}

TEST(RunRequest, BillAtFivePercentDiscount) {
    calc_state s;
    const calc_outcome o = run_request(request("Treasury Bill", bill), s);
    ASSERT_EQ(o.kind, outcome_kind::ok) << o.error_text();
    EXPECT_EQ(o.exit_status(), 0);
    EXPECT_EQ(s.formula, 2);
    EXPECT_EQ(s.DSM, 91);
    EXPECT_EQ(s.B, 360);
    EXPECT_EQ(s.P, 98.7361111);   // 7 decimals, rounded
    EXPECT_NEAR(s.Y, 0.0506400338, 5e-11);
    EXPECT_NEAR(s.DR, 0.05, 1e-12);
}

TEST(RunRequest, FinalPeriodFromYieldAndFromPrice) {
    calc_state s;
    calc_outcome o = run_request(request("Agency Coupon", final_period), s);
    ASSERT_EQ(o.kind, outcome_kind::ok) << o.error_text();
    EXPECT_EQ(s.formula, 6);
    EXPECT_EQ(s.A, 60);
    EXPECT_EQ(s.E, 180);
    EXPECT_EQ(s.DSR, 120);
    EXPECT_NEAR(s.dollar_price, 100.2953312, 5e-8);
    EXPECT_EQ(s.P, 100.295331);
    EXPECT_NEAR(s.accrued_interest, 1.3333333, 5e-8);
    EXPECT_NEAR(s.Y, 0.07, 1e-12);

    calc_state t;
    o = run_request(request("agency coupon",
                            changed(final_period, {{"price", "100.295331"}}, {"yield"})),
                    t);
    ASSERT_EQ(o.kind, outcome_kind::ok) << o.error_text();
    EXPECT_EQ(t.solve_for_yield, 1);
    EXPECT_NEAR(t.Y, 0.07, 1e-7);
    EXPECT_EQ(t.P, 100.295331);
}

TEST(RunRequest, CertificateOfDeposit) {
    calc_state s;
    const calc_outcome o = run_request(request("Certificate of Deposit", certificate), s);
    ASSERT_EQ(o.kind, outcome_kind::ok) << o.error_text();
    EXPECT_EQ(s.formula, 4);
    EXPECT_EQ(s.DIM, 180);
    EXPECT_EQ(s.A, 30);
    EXPECT_EQ(s.DSM, 150);
    EXPECT_NEAR(s.dollar_price, 100.1924644, 5e-8);
    EXPECT_NEAR(s.accrued_interest, 0.5, 1e-12);
}

TEST(RunRequest, ChoicesOverrideThePreselection) {
    calc_state s;
    const calc_outcome o = run_request(
        request("Treasury Bill", changed(bill, {{"discount-rate", "4.99999999"}}), {},
                {{"decimals", "3"}, {"rounding", "truncate"}, {"basis", "actual/365"}}),
        s);
    ASSERT_EQ(o.kind, outcome_kind::ok) << o.error_text();
    EXPECT_EQ(s.B, 365);
    EXPECT_EQ(s.price_accuracy, 3);
    EXPECT_EQ(s.price_rounding, 1);
    EXPECT_NEAR(s.P, std::floor((100 - 4.99999999 * 91 / 365.0) * 1000 + 0.01) / 1000, 1e-12);
}

TEST(RunRequest, UsageErrors) {
    struct row {
        const char* label;
        calc_request r;
        const char* names;   // the text the message must name
    };
    const std::vector<row> rows = {
        {"unknown security", request("Moon Bond", bill), "Moon Bond"},
        {"hidden field", request("Treasury Bill", changed(bill, {{"rate", "5"}})), "--rate"},
        {"hidden target yield", request("Treasury Bill", changed(bill, {{"yield", "5"}})), "--yield"},
        {"hidden next coupon", request("Agency Zero", {{"next-coupon", "6/15/2001"}}), "--next-coupon"},
        {"steps on a coupon security", request("Agency Coupon", coupon, {"6@12/15/2002"}), "--step"},
        {"text over ten characters", request("Treasury Bill", changed(bill, {{"settlement", "01/01/20011"}})),
         "--settlement"},
        {"number over ten characters", request("Agency Coupon", changed(coupon, {{"yield", "7.000000001"}})),
         "--yield"},
        {"step rate over fourteen characters", request("Agency Stepped", stepped, {"6.0000000000001@12/15/2002"}),
         "--step"},
        {"step date over fourteen characters", request("Agency Stepped", stepped, {"6@012/015/2002000"}),
         "--step"},
        {"price and yield", request("Agency Coupon", changed(coupon, {{"price", "99"}})), "yield"},
        {"price against solving for the price",
         request("Agency Coupon", changed(coupon, {{"price", "99"}}, {"yield"}), {}, {{"solve-for", "price"}}),
         "--solve-for"},
        {"yield against solving for the yield", request("Agency Coupon", coupon, {}, {{"solve-for", "yield"}}),
         "--solve-for"},
        {"discount rate against solving for the yield",
         request("Treasury Bill", bill, {}, {{"solve-for", "yield"}}), "--solve-for"},
        {"bad choice value", request("Agency Coupon", coupon, {}, {{"basis", "30/365"}}), "--basis"},
        {"step without a date", request("Agency Stepped", stepped, {"6"}), "--step"},
    };
    for (const row& r : rows) {
        calc_state s;
        const calc_outcome o = run_request(r.r, s);
        EXPECT_EQ(o.kind, outcome_kind::usage) << r.label << ": " << o.error_text();
        EXPECT_EQ(o.exit_status(), 2) << r.label;
        EXPECT_NE(o.message.find(r.names), std::string::npos)
            << r.label << ": \"" << o.message << "\" does not name " << r.names;
    }
    // The limits are named too.
    calc_state s;
    EXPECT_NE(run_request(request("Treasury Bill", changed(bill, {{"deal", "01/01/20011"}})), s)
                  .message.find("10"),
              std::string::npos);
    EXPECT_NE(run_request(request("Agency Stepped", stepped, {"6.0000000000001@12/15/2002"}), s)
                  .message.find("14"),
              std::string::npos);
}

TEST(RunRequest, ExactlyTheLimitIsAccepted) {
    calc_state s;
    calc_outcome o = run_request(
        request("Treasury Bill", changed(bill, {{"settlement", "01/01/2001"}, {"redemption", "100.000000"}})), s);
    EXPECT_EQ(o.kind, outcome_kind::ok) << o.error_text();
    calc_state t;
    o = run_request(request("Agency Stepped", stepped, {"6.000000000000@0012/015/2002"}), t);
    EXPECT_EQ(o.kind, outcome_kind::ok) << o.error_text();
    EXPECT_NEAR(t.Ri[2], 0.06, 1e-15);
}

struct hostile_row {
    const char* label;
    const char* security;
    fields_t fields;
    std::vector<std::string> steps;
    fields_t choices;
    outcome_kind kind;
    int code;    // input error code, or 0
    int field;   // focused control, or 0
};

// Whatever is typed, the outcome is an answer: a price, a refusal naming the field, a
// usage error or a fatal program error, never a crash or a hang.
const std::vector<hostile_row>& hostile_rows() {
    using k = outcome_kind;
    static const std::vector<hostile_row> rows = {
        // Garbage dates.
        {"letters", "Treasury Bill", changed(bill, {{"settlement", "abc"}}), {}, {}, k::input, 6, 263},
        {"dashes", "Treasury Bill", changed(bill, {{"maturity", "4-2-2001"}}), {}, {}, k::input, 6, 266},
        {"all nines", "Treasury Bill", changed(bill, {{"settlement", "99/99/9999"}}), {}, {}, k::input, 7, 263},
        {"zeros", "Treasury Bill", changed(bill, {{"settlement", "00/00/0000"}}), {}, {}, k::input, 7, 263},
        {"only slashes", "Treasury Bill", changed(bill, {{"settlement", "/////"}}), {}, {}, k::input, 7, 263},
        {"32nd day", "Treasury Bill", changed(bill, {{"maturity", "12/32/2001"}}), {}, {}, k::input, 9, 266},
        {"30 February", "Agency Coupon", changed(coupon, {{"final-coupon", "2/30/2005"}}), {}, {}, k::input, 9, 265},
        {"month 13", "Agency Coupon", changed(coupon, {{"next-coupon", "13/15/2001"}}), {}, {}, k::input, 8, 264},
        {"year wrapping 16 bits", "Treasury Bill", changed(bill, {{"settlement", "1/1/67436"}}), {}, {}, k::input, 7, 263},
        {"negative year wrapping 16 bits", "Treasury Bill", changed(bill, {{"settlement", "1/1/-63636"}}), {}, {}, k::input, 7, 263},
        {"high-bit characters", "Treasury Bill", changed(bill, {{"settlement", "\xe9\xff/1/2001"}}), {}, {}, k::input, 8, 263},
        {"two-digit year", "Certificate of Deposit", changed(certificate, {{"issue", "1/1/01"}}), {}, {}, k::input, 7, 262},
        {"step date garbage", "Agency Stepped", stepped, {"6@garbage"}, {}, k::input, 6, 272},
        // Signs.
        {"negative yield", "Agency Coupon", changed(coupon, {{"yield", "-5"}}), {}, {}, k::input, 21, 255},
        {"plus yield", "Certificate of Deposit", changed(certificate, {{"yield", "+5"}}), {}, {}, k::input, 21, 255},
        {"negative discount rate", "Treasury Bill", changed(bill, {{"discount-rate", "-5"}}), {}, {}, k::input, 21, 257},
        {"negative coupon rate", "Agency Coupon", changed(coupon, {{"rate", "-1"}}), {}, {}, k::input, 21, 259},
        {"negative redemption", "Treasury Bill", changed(bill, {{"redemption", "-100"}}), {}, {}, k::input, 21, 251},
        {"negative price", "Agency Coupon", changed(coupon, {{"price", "-99"}}, {"yield"}), {}, {}, k::input, 21, 253},
        {"negative month", "Treasury Bill", changed(bill, {{"settlement", "-1/10/2001"}}), {}, {}, k::input, 8, 263},
        {"negative step rate", "Agency Stepped", stepped, {"-6@12/15/2002"}, {}, k::input, 21, 271},
        // Exponents.
        {"yield 1e5", "Agency Coupon", changed(coupon, {{"yield", "1e5"}}), {}, {}, k::input, 21, 255},
        {"price 9.9E1", "Agency Coupon", changed(coupon, {{"price", "9.9E1"}}, {"yield"}), {}, {}, k::input, 21, 253},
        {"discount rate 5e0", "Treasury Bill", changed(bill, {{"discount-rate", "5e0"}}), {}, {}, k::input, 21, 257},
        {"hexadecimal rate", "Agency Coupon", changed(coupon, {{"rate", "0x10"}}), {}, {}, k::input, 21, 259},
        {"infinity", "Agency Coupon", changed(coupon, {{"yield", "inf"}}), {}, {}, k::input, 21, 255},
        {"not a number", "Treasury Bill", changed(bill, {{"redemption", "nan"}}), {}, {}, k::input, 21, 251},
        // Blanks and empty texts.
        {"blank yield", "Agency Coupon", changed(coupon, {{"yield", " "}}), {}, {}, k::input, 21, 255},
        {"padded yield", "Agency Coupon", changed(coupon, {{"yield", "  7"}}), {}, {}, k::input, 21, 255},
        {"empty yield", "Agency Coupon", changed(coupon, {{"yield", ""}}), {}, {}, k::input, 3, 255},
        {"empty price", "Agency Coupon", changed(coupon, {{"price", ""}}, {"yield"}), {}, {{"solve-for", "yield"}}, k::input, 2, 253},
        {"blank settlement", "Treasury Bill", changed(bill, {{"settlement", " "}}), {}, {}, k::input, 6, 263},
        {"empty redemption", "Treasury Bill", changed(bill, {{"redemption", ""}}), {}, {}, k::input, 1, 251},
        {"lone point", "Treasury Bill", changed(bill, {{"redemption", "."}}), {}, {}, k::input, 1, 251},
        {"empty coupon rate", "Agency Coupon", changed(final_period, {{"rate", ""}}), {}, {}, k::ok, 0, 0},
        {"blank step", "Agency Stepped", stepped, {" @12/15/2002"}, {}, k::input, 21, 271},
        {"empty step", "Agency Stepped", stepped, {"@"}, {}, k::input, 18, 271},
        {"zero step rate", "Agency Stepped", stepped, {"0@12/15/2002"}, {}, k::input, 18, 271},
        // Huge and tiny numbers.
        {"huge discount rate", "Treasury Bill", changed(bill, {{"discount-rate", "9999999999"}}), {}, {}, k::input, 4, 257},
        {"huge redemption", "Treasury Bill", changed(bill, {{"redemption", "9999999999"}}), {}, {}, k::ok, 0, 0},
        {"huge bill price", "Treasury Bill", changed(bill, {{"price", "9999999999"}}, {"discount-rate"}), {}, {}, k::ok, 0, 0},
        {"tiny bill price", "Treasury Bill", changed(bill, {{"price", "0.00000001"}}, {"discount-rate"}), {}, {}, k::ok, 0, 0},
        {"huge yield", "Certificate of Deposit", changed(certificate, {{"yield", "9999999999"}}), {}, {}, k::ok, 0, 0},
        {"huge coupon rate", "Agency Coupon", changed(final_period, {{"rate", "9999999999"}}), {}, {}, k::ok, 0, 0},
        {"huge final-period price", "Agency Coupon", changed(final_period, {{"price", "9999999999"}}, {"yield"}), {}, {}, k::ok, 0, 0},
        {"tiny yield", "Agency Coupon", changed(final_period, {{"yield", "0.00000001"}}), {}, {}, k::ok, 0, 0},
        {"zero discount rate", "Treasury Bill", changed(bill, {{"discount-rate", "0.00000000"}}), {}, {}, k::input, 4, 257},
        // Over-long texts.
        {"long date", "Treasury Bill", changed(bill, {{"settlement", "01/01/2001 "}}), {}, {}, k::usage, 0, 0},
        {"very long date", "Treasury Bill", changed(bill, {{"deal", std::string(10000, '1')}}), {}, {}, k::usage, 0, 0},
        {"long step", "Agency Stepped", stepped, {std::string(100, '6') + "@12/15/2002"}, {}, k::usage, 0, 0},
        // Fields not given at all: named at once (see the command line's tests for the
        // messages); the deal date defaults to the settlement date.
        {"nothing but the security", "Agency Coupon", {}, {}, {}, k::usage, 0, 0},
        {"bill without maturity", "Treasury Bill", changed(bill, {}, {"maturity"}), {}, {}, k::usage, 0, 0},
        {"bill without discount rate", "Treasury Bill", changed(bill, {}, {"discount-rate"}), {}, {}, k::usage, 0, 0},
        {"bill without redemption: at par", "Treasury Bill", changed(bill, {}, {"redemption"}), {}, {}, k::ok, 0, 0},
        {"coupon without deal", "Agency Coupon", changed(coupon, {}, {"deal"}), {}, {}, k::ok, 0, 0},
        {"certificate without issue", "Certificate of Deposit", changed(certificate, {}, {"issue"}), {}, {}, k::usage, 0, 0},
        // Fields given empty: the form's own refusal.
        {"bill with an empty maturity", "Treasury Bill", changed(bill, {{"maturity", ""}}), {}, {}, k::input, 6, 266},
        {"coupon with an empty deal", "Agency Coupon", changed(coupon, {{"deal", ""}}), {}, {}, k::ok, 0, 0},
        {"stepped without steps", "Agency Stepped", stepped, {}, {}, k::input, 17, 271},
        {"municipal without a basis", "Municipal At Maturity", certificate, {}, {}, k::input, 22, 201},
        // Impossible date orders.
        {"settled before issue", "Agency Coupon", changed(coupon, {{"settlement", "12/1/2000"}}), {}, {}, k::input, 10, 263},
        {"next coupon before settlement", "Agency Coupon", changed(coupon, {{"next-coupon", "2/15/2001"}}), {}, {}, k::input, 11, 264},
        {"final before next coupon", "Agency Coupon", changed(coupon, {{"final-coupon", "6/14/2001"}}), {}, {}, k::input, 12, 265},
        {"maturity before final coupon", "Agency Coupon", changed(coupon, {{"maturity", "6/15/2005"}}), {}, {}, k::input, 13, 266},
        {"maturity on settlement", "Treasury Bill", changed(bill, {{"maturity", "1/1/2001"}}), {}, {}, k::input, 15, 266},
        {"maturity before settlement", "Certificate of Deposit", changed(certificate, {{"maturity", "1/1/2000"}}), {}, {}, k::input, 15, 266},
        {"30th to 31st under 30/360", "Agency Coupon",
         changed(coupon, {{"issue", "11/30/2004"}, {"settlement", "5/30/2005"}, {"next-coupon", "5/31/2005"},
                          {"final-coupon", "5/31/2005"}, {"maturity", "5/31/2005"}}),
         {}, {}, k::input, 15, 266},
        // No days left counted from the last coupon: 180 days in the period, 180 accrued.
        {"31st to the 1st under 30/360", "Agency Coupon",
         changed(coupon, {{"issue", "7/1/2005"}, {"settlement", "12/31/2005"}, {"next-coupon", "1/1/2006"},
                          {"final-coupon", "1/1/2006"}, {"maturity", "1/1/2006"}}),
         {}, {}, k::input, 15, 266},
        {"step before settlement", "Agency Stepped", stepped, {"6@12/15/2000"}, {}, k::input, 19, 272},
        {"step after maturity", "Agency Stepped", stepped, {"6@12/15/2006"}, {}, k::input, 19, 272},
        {"step off the schedule", "Agency Stepped", stepped, {"6@12/16/2002"}, {}, k::input, 20, 272},
        // Schedules beyond what the calculation holds.
        {"first period of 15 months", "Agency Coupon",
         changed(coupon, {{"issue", "1/1/2000"}, {"settlement", "2/1/2000"}, {"next-coupon", "4/15/2001"},
                          {"final-coupon", "4/15/2005"}, {"maturity", "4/15/2005"}}),
         {}, {{"coupons", "12"}}, k::fatal, 0, 0},
        {"last period of 16 months", "Agency Coupon",
         changed(coupon, {{"issue", "12/15/1999"}, {"settlement", "1/1/2000"}, {"next-coupon", "1/15/2000"},
                          {"final-coupon", "1/15/2000"}, {"maturity", "6/1/2001"}}),
         {}, {{"coupons", "12"}}, k::fatal, 0, 0},
    };
    return rows;
}

TEST(RunRequest, HostileInputGetsAnAnswer) {
    for (const hostile_row& r : hostile_rows()) {
        calc_state s;
        const calc_outcome o = run_request(request(r.security, r.fields, r.steps, r.choices), s);
        EXPECT_EQ(static_cast<int>(o.kind), static_cast<int>(r.kind))
            << r.label << ": " << o.error_text() << " code " << o.code << " field " << o.field;
        EXPECT_EQ(o.code, r.code) << r.label << ": " << o.error_text();
        EXPECT_EQ(o.field, r.field) << r.label << ": " << o.error_text();
        if (r.kind == outcome_kind::ok) {
            EXPECT_TRUE(std::isfinite(s.P) && std::isfinite(s.Y))
                << r.label << ": P " << s.P << " Y " << s.Y;
        }
    }
}

TEST(RunRequest, FatalErrorsCarryTheirText) {
    const hostile_row& first = hostile_rows()[hostile_rows().size() - 2];
    const hostile_row& last = hostile_rows().back();
    calc_state s;
    calc_outcome o = run_request(request(first.security, first.fields, first.steps, first.choices), s);
    EXPECT_EQ(o.exit_status(), 1);
    EXPECT_EQ(o.error_text(), "Fatal Program Error: Quasi-coupon periods in 1st period exceeds max permitted.");
    calc_state t;
    o = run_request(request(last.security, last.fields, last.steps, last.choices), t);
    EXPECT_EQ(o.exit_status(), 1);
    EXPECT_EQ(o.message, "Quasi-coupon periods in last period exceeds max allowed.");
}

TEST(RunRequest, InputErrorsCarryTheirText) {
    calc_state s;
    const calc_outcome o = run_request(request("Treasury Bill", changed(bill, {{"maturity", "1/1/2001"}})), s);
    EXPECT_EQ(o.exit_status(), 2);
    EXPECT_EQ(o.error_text(), "Error Invalid Input: Maturity Date <= Settlement Date");
}

}  // namespace

namespace {

// An agency coupon solved for its yield from a price text, or for its price from a yield,
// with the choices given.
calc_outcome agency_from(fields_t changes, calc_state& s, fields_t choices = {}) {
    return run_request(request("Agency Coupon", changed(coupon, changes, {"yield"}), {}, choices), s);
}

TEST(PriceNotation, ThirtySecondsWithADashAreExactWhateverTheFormat) {
    struct row {
        const char* text;
        double value;   // the price the text means, in 32nds as traders write them
    };
    const std::vector<row> rows = {
        {"99-16", 99 + 16 / 32.0},
        {"99-16+", 99 + 16.5 / 32},
        {"99-162", 99 + (16 + 2 / 8.0) / 32},
        {"99-167", 99 + (16 + 7 / 8.0) / 32},
        {"99-00", 99},
        {"99-31+", 99 + 31.5 / 32},
        {"100-317", 100 + (31 + 7 / 8.0) / 32},
        {"0-01", 1 / 32.0},
    };
    for (const row& r : rows) {
        for (const char* format : {"decimal", "8ths", "32nds", "64ths"}) {
            calc_state s;
            const calc_outcome o = agency_from({{"price", r.text}}, s, {{"price-format", format}});
            ASSERT_EQ(o.kind, outcome_kind::ok) << r.text << " " << format << ": " << o.error_text();
            EXPECT_EQ(o.warning, "") << r.text;
            // The yield solved from the exact price: the same as from its decimal digits,
            // typed where they fit the field.
            calc_state decimal;
            char digits[32];
            std::snprintf(digits, sizeof digits, "%.10g", r.value);
            if (std::string(digits).size() <= 10) {
                ASSERT_EQ(agency_from({{"price", digits}}, decimal).kind, outcome_kind::ok) << digits;
                EXPECT_EQ(s.Y, decimal.Y) << r.text << " " << format << " against " << digits;
            }
        }
        calc_state s;
        ASSERT_EQ(agency_from({{"price", "99"}, {"redemption", r.text}}, s).kind, outcome_kind::ok);
        EXPECT_EQ(s.RV, r.value) << "redemption " << r.text;
    }
}

TEST(PriceNotation, ImpossibleThirtySecondsAreRefusedNamingTheValue) {
    for (const char* text : {"99-32", "99-99", "99-168", "99-169", "99-1", "99-", "99-1234",
                             "99-16-", "99-1x", "99-16++"}) {
        for (const char* field : {"price", "redemption"}) {
            calc_state s;
            const fields_t typed = std::string(field) == "price" ? fields_t{{"price", text}}
                                                                 : fields_t{{"price", "99"}, {field, text}};
            const calc_outcome o = agency_from(typed, s);
            EXPECT_EQ(o.kind, outcome_kind::usage) << field << " " << text;
            EXPECT_NE(o.message.find(std::string("--") + field + " " + text), std::string::npos) << o.message;
        }
    }
    // A minus sign or a point before the dash is no price in 32nds: the form refuses it.
    for (const char* text : {"-5", "99.5-16"}) {
        calc_state s;
        EXPECT_EQ(agency_from({{"price", text}}, s).code, error_not_numeric) << text;
    }
}

TEST(PriceNotation, AFractionCountFromTheDenominatorUpIsReadAsTypedWithAWarning) {
    struct row {
        const char* format;
        const char* text;
        double value;            // as the form reads it: the whole number plus count / denominator
        const char* warning;     // empty: the count is below the denominator
    };
    const std::vector<row> rows = {
        {"32nds", "101.40", 101 + 40 / 32.0, "price 101.40 in 32nds is read as 101 + 40/32 = 102.25"},
        {"32nds", "101.265625", 101 + 265625 / 32.0,
         "price 101.265625 in 32nds is read as 101 + 265625/32 = 8401.78125"},
        {"32nds", "99.32", 100, "price 99.32 in 32nds is read as 99 + 32/32 = 100"},
        {"32nds", "99.31", 99 + 31 / 32.0, ""},
        {"32nds", "99.16", 99.5, ""},
        {"8ths", "99.8", 100, "price 99.8 in 8ths is read as 99 + 8/8 = 100"},
        {"8ths", "99.7", 99.875, ""},
        {"64ths", "99.64", 100, "price 99.64 in 64ths is read as 99 + 64/64 = 100"},
        {"decimal", "99.64", 99.64, ""},
    };
    for (const row& r : rows) {
        calc_state s;
        const calc_outcome o = validate_request(
            request("Agency Coupon", changed(coupon, {{"price", r.text}}, {"yield"}), {},
                    {{"price-format", r.format}}),
            s);
        ASSERT_EQ(o.kind, outcome_kind::ok) << r.text << ": " << o.error_text();
        EXPECT_EQ(o.warning, r.warning) << r.format << " " << r.text;
        EXPECT_NEAR(s.P, r.value, 1e-12 * r.value) << r.format << " " << r.text;
    }
    calc_state s;
    const calc_outcome o = agency_from({{"price", "99"}, {"redemption", "100.40"}}, s, {{"price-format", "32nds"}});
    EXPECT_EQ(o.warning, "redemption 100.40 in 32nds is read as 100 + 40/32 = 101.25");
}

TEST(RunRequest, ARedemptionNotGivenIsAtPar) {
    calc_state typed, left_out;
    ASSERT_EQ(run_request(request("Agency Coupon", coupon), typed).kind, outcome_kind::ok);
    ASSERT_EQ(run_request(request("Agency Coupon", changed(coupon, {}, {"redemption"})), left_out).kind,
              outcome_kind::ok);
    EXPECT_EQ(left_out.RV, 100);
    EXPECT_EQ(left_out.P, typed.P);
    // Given empty, it is the form's empty field.
    calc_state empty;
    EXPECT_EQ(run_request(request("Agency Coupon", changed(coupon, {{"redemption", ""}})), empty).code,
              error_redemption);
}

TEST(FindSecurity, MarketNamesAndNearNames) {
    EXPECT_EQ(find_security("Treasury Note"), 6);
    EXPECT_EQ(find_security("treasury bond"), 6);
    EXPECT_EQ(find_security("UST"), 6);
    EXPECT_EQ(find_security("t-bill"), 0);
    struct row {
        const char* text;
        const char* message;
    };
    const std::vector<row> rows = {
        {"Treasury Notes", "unknown security 'Treasury Notes'; did you mean 'Treasury Coupon'?"},
        {"Agency Zeros", "unknown security 'Agency Zeros'; did you mean 'Agency Zero Coupon'?"},
        {"Tresury Bil", "unknown security 'Tresury Bil'; did you mean 'Treasury Bill'?"},
        {"Moon Bond", "unknown security: Moon Bond"},
        {"corporate", "unknown security 'corporate'; did you mean 'Corporate Coupon', 'Corporate "
                      "Zero Coupon' or 'Corporate Stepped Coupon'?"},
        {"Treasury Z", "unknown security 'Treasury Z'; did you mean 'Treasury Zero Coupon'?"},
        {"Co", "unknown security: Co"},
    };
    for (const row& r : rows) EXPECT_EQ(unknown_security(r.text), r.message);
    calc_state s;
    EXPECT_EQ(run_request(request("Treasury Notes", coupon), s).message, rows[0].message);
}

TEST(RunRequest, SpreadsheetBasesPickTheBasisTheyMean) {
    // The spreadsheet's basis codes and names, against our names of the same day counts.
    const std::vector<std::pair<const char*, const char*>> alike = {
        {"0", "30/360"}, {"1", "actual/actual"}, {"ACT/ACT", "actual/actual"},
        {"2", "actual/360"}, {"act/360", "actual/360"}, {"3", "actual/365"}, {"ACT/365", "actual/365"}};
    for (const auto& [theirs, ours] : alike) {
        calc_state a, b;
        ASSERT_EQ(run_request(request("Agency Coupon", coupon, {}, {{"basis", theirs}}), a).kind, outcome_kind::ok);
        ASSERT_EQ(run_request(request("Agency Coupon", coupon, {}, {{"basis", ours}}), b).kind, outcome_kind::ok);
        EXPECT_EQ(a.day_count_basis, b.day_count_basis) << theirs;
        EXPECT_EQ(a.P, b.P) << theirs;
    }
    calc_state s;
    const calc_outcome o = run_request(request("Agency Coupon", coupon, {}, {{"basis", "4"}}), s);
    EXPECT_EQ(o.kind, outcome_kind::usage);
    EXPECT_EQ(o.message, "--basis: '4' is European 30/360, which this calculator does not count; it "
                         "counts 30/360|actual/actual|actual/360|actual/365");
}

}  // namespace
