// Shared declarations of the calculator: dates, the calculation state, the report buffer,
// the fatal-error exit and the two small interfaces (form model, notices) the front ends implement.
//
// Units, once for the whole engine:
//   - rates and yields are annual decimal fractions inside the engine (7.567 % is 0.07567);
//     percent appears only where a user types it and where a report prints it;
//   - prices, redemption values and accrued interest are amounts per 100 of par;
//   - day counts and period counts are whole numbers of days or periods.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

// A calendar date with its Julian day number. A zero date (all fields 0) marks a date
// not entered or not computed. Every comparison of dates compares `julian`.
struct date_st {
    std::int16_t day = 0;
    std::int16_t month = 0;
    std::int16_t year = 0;
    std::int32_t julian = 0;
};

// Slots of the per-period arrays; slot 0 is unused except in `last_coupon`.
constexpr int period_slots = 16;
constexpr int buffer_size = 11;      // ten characters and the terminator
constexpr int step_rows = 11;
constexpr int step_row_size = 15;    // fourteen characters and the terminator

// Security classes (catalogue column 0, `security_type`).
enum security_class : int {
    class_discount = 1,
    class_interest_at_maturity = 2,
    class_periodic = 3,
    class_zero = 4,
    class_stepped = 5,
};

// Price conventions of coupon securities: the street convention of the published method,
// or the Treasury's auction formula (31 CFR Part 356, Appendix B) for Treasury notes and bonds.
enum price_convention : int {
    convention_street = 0,
    convention_treasury_auction = 1,
    // The spreadsheet's bond functions: E from the basis' year, A and DSC each counted by the
    // basis, a bill's bond-equivalent yield on 365 days. Chosen by the Python package alone.
    convention_spreadsheet = 2,
};

// The calculation state: everything known about the one security being calculated.
// Field names are those of the published method; integer widths are wider than the
// original 16 bits so that spans of the whole date range (1900 to 2150) fit.
struct calc_state {
    // Security identity.
    int security_number = 0;
    int security_type = 0;
    char security_name[81] = {};
    int old_security_number = 0;
    int old_security_type = 0;

    // Market conventions and input choices.
    int day_count_basis = 0;   // a code of `day_count_bases` (core/day_count_bases.h)
    int eom_rule = 0;          // 1 follows the end-of-month rule
    int price_accuracy = 0;    // 3, 6 or 7 decimals
    int price_rounding = 0;    // 0 round, 1 truncate
    int price_format = 0;      // 10 decimal, 8, 32, 64 fractions
    int M = 0;                 // coupons per year
    int nc = 0;                // coupon steps
    int solve_for_price = 0;
    int solve_for_yield = 0;
    int convention = convention_street;   // a choice of the command line, kept by the reset

    // Rates, prices and amounts.
    double R = 0.0;
    double Ri[period_slots] = {};
    double RV = 0.0;
    double P = 0.0;
    double Y = 0.0;
    double DR = 0.0;
    double dollar_price = 0.0;
    double target_price = 0.0;
    double accrued_interest = 0.0;
    double municipal_accrued = 0.0;

    // Dates.
    date_st deal, issue, settle, next_coupon, previous_coupon, final_coupon, maturity;
    date_st municipal_issue;
    date_st conversion_date[period_slots];
    date_st first_coupon[period_slots];
    date_st last_coupon[period_slots];

    // Schedule shape and formula.
    int formula = 0;
    bool prepared = false;         // the formula is selected and the step rates are in place
    int first_coupon_length = 0;   // -1 odd short, 0 regular, 1 odd long
    int last_coupon_length = 0;
    int NCF = 0;
    int NCL = 0;

    // SSCM variables: day counts under the security's basis, period counts in coupon periods.
    // A quasi period is a coupon period of the schedule inside an odd long first or last
    // period; the arrays hold one entry per quasi period, in slots 1 on.
    int A = 0;                      // accrued days: start of the coupon period to settlement
    int A_municipal = 0;            // accrued days from a municipal dated date to settlement
    int Ai[period_slots] = {};      // accrued days in each quasi period of a long period
    int B = 0;                      // days in the year of a money-market security
    // The years the days of a money-market security's spans are divided by: settlement to
    // maturity (DSM), issue to maturity (DIM), issue to settlement (A). Each is B but on the
    // spreadsheet's own actual years, which take each span's own.
    double B_DSM = 0.0, B_DIM = 0.0, B_A = 0.0;
    int DFC = 0;                    // days of an odd short first period, issue to first coupon
    int DFCi[period_slots] = {};    // days counted in each quasi period of a long first period
    int DIM = 0;                    // days from issue to maturity
    int DLC = 0;                    // days of an odd short last period, final coupon to maturity
    int DLCi[period_slots] = {};    // days counted in each quasi period of a long last period
    int DLQ = 0;                    // days counted in the last quasi period of a long last period
    int DSC = 0;                    // days from settlement to the next (quasi-)coupon date
    int DSCi[period_slots] = {};    // days from settlement to the end of each quasi period
    int DSM = 0;                    // days from settlement to maturity
    int DSR = 0;                    // days from settlement to redemption in the final period
    // Days in the (quasi-)coupon period that contains settlement: a whole number but on the
    // spreadsheet's convention, which takes 365 / M on actual/365.
    double E = 0.0;
    int LQL = 0;                    // normal length of that last quasi period
    int N = 0;                      // regular coupons still to be paid
    int Ni[period_slots] = {};      // coupons paid at each rate of a stepped coupon
    int NLFi[period_slots] = {};    // normal length of each quasi period of a long first period
    int NLL = 0;                    // normal length of the quasi period of a short last coupon
    int NLLi[period_slots] = {};    // normal length of each quasi period of a long last period
    int Nq = 0;                     // quasi periods from settlement to a zero's maturity
    int Nqf = 0;                    // quasi periods after settlement's, up to the first coupon
    int Nql = 0;                    // quasi periods of a long last period before its last

    // Results of the analytics.
    double current_yield = 0.0;
    double Y360 = 0.0;
    double Y_actual_year = 0.0;
    double BEY = 0.0;
    double annual_effective_yield = 0.0;
    double semi_equiv_yield = 0.0;
    double quarterly_equiv_yield = 0.0;
    double monthly_equiv_yield = 0.0;
    double continuous_equiv_yield = 0.0;
    double pvbp = 0.0;
    double yv8 = 0.0;
    double yv32 = 0.0;
    double macaulay_duration = 0.0;
    double modified_duration = 0.0;
    double duration_vector[5] = {};
    double convexity_value = 0.0;

    // Input texts as typed; a single blank means nothing was entered.
    char RV_buffer[buffer_size] = {};
    char target_price_buffer[buffer_size] = {};
    char target_yield_buffer[buffer_size] = {};
    char discount_rate_buffer[buffer_size] = {};
    char annual_rate_buffer[buffer_size] = {};
    char deal_buffer[buffer_size] = {};
    char issue_buffer[buffer_size] = {};
    char settle_buffer[buffer_size] = {};
    char next_coupon_buffer[buffer_size] = {};
    char final_coupon_buffer[buffer_size] = {};
    char maturity_buffer[buffer_size] = {};
    char nc_buffer[buffer_size] = {};
    char step_rates_buffer[step_rows][step_row_size] = {};
    char step_dates_buffer[step_rows][step_row_size] = {};
};

// The report buffer: lines of at most 54 characters (the cash-flow report's may be wider).
// It holds the longest report the program builds (the print document, and a cash-flow
// schedule of 30 years paid monthly).
constexpr int report_width = 54;         // characters of a line of the five reports
constexpr int report_line_size = 121;    // room for the widest cash-flow line, and its NUL
constexpr int report_capacity = 512;

struct report_buffer {
    char display[report_capacity][report_line_size] = {};
    int line_count = 0;
};

// The one fatal exit of the calculation. The engine throws it; each front end shows the
// text under the caption "Fatal Program Error" and ends the process with status 1.
class fatal_error : public std::exception {
public:
    explicit fatal_error(const char* text) : text_(text) {}
    const char* what() const noexcept override { return text_; }

private:
    const char* text_;
};

[[noreturn]] inline void program_error(const char* error_text) { throw fatal_error(error_text); }

// Message boxes, so that tests and the command line never block on a dialog.
enum class notice_icon { hand, exclamation, question };

class notices {
public:
    virtual ~notices() = default;
    virtual void message_box(const std::string& text, const std::string& caption,
                             notice_icon icon) = 0;
    // A Yes/No question; true for Yes.
    virtual bool ask_yes_no(const std::string& text, const std::string& caption) = 0;
    virtual void beep() {}
};

// The questions input validation asks of a form: shown, checked, the text of a field,
// the entries of a list, and where to put the focus after a refusal.
class form_model {
public:
    virtual ~form_model() = default;
    virtual bool is_shown(int id) const = 0;
    virtual bool is_checked(int id) const = 0;
    virtual std::string text(int id) const = 0;
    virtual int list_count(int id) const = 0;
    virtual std::string list_entry(int id, int index) const = 0;
    virtual void set_focus(int id) = 0;
};

// Control ids of the input dialog. ORDER ID: the input dialog, input validation and the
// command line's field table all use these.
enum control_id : int {
    id_solve_for_group = 195, id_solve_price = 196, id_solve_yield = 197,
    id_basis_group = 200, id_basis_30_360 = 201, id_basis_act_act = 202,
    id_basis_act_360 = 203, id_basis_act_365 = 204,
    id_eom_group = 108, id_eom_follows = 211, id_eom_doesnt_follow = 212,
    id_decimals_group = 112, id_decimals_3 = 221, id_decimals_6 = 222, id_decimals_7 = 223,
    id_rounding_group = 230, id_round = 231, id_truncate = 232,
    id_format_group = 233, id_format_decimal = 234, id_format_8ths = 235,
    id_format_32nds = 236, id_format_64ths = 237,
    id_coupons_group = 240, id_coupons_1 = 241, id_coupons_2 = 242, id_coupons_3 = 243,
    id_coupons_4 = 244, id_coupons_6 = 245, id_coupons_12 = 246,
    id_prices_group = 249,
    id_redemption_label = 250, id_redemption = 251,
    id_target_price_label = 252, id_target_price = 253,
    id_target_yield_label = 254, id_target_yield = 255,
    id_discount_rate_label = 256, id_discount_rate = 257,
    id_annual_rate_label = 258, id_annual_rate = 259,
    id_dates_group = 260,
    id_deal = 261, id_issue = 262, id_settlement = 263, id_next_coupon = 264,
    id_final_coupon = 265, id_maturity = 266,
    id_step_number_label = 269, id_step_number = 270,
    id_step_rates = 271, id_step_dates = 272, id_steps_group = 273,
    id_rates_label = 275, id_step_dates_label = 276,
    id_deal_label = 281, id_issue_label = 282, id_settlement_label = 283,
    id_next_coupon_label = 284, id_final_coupon_label = 285, id_maturity_label = 286,
    id_update = 299, id_cancel = 300,
};
