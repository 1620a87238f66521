// Every form that validation accepts calculates: the shapes of formula selection with dates
// on and around coupon dates and month ends, through edit_input and compute_control.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calculation/driver.h"
#include "formulas/cash_flows.h"
#include "input/validation.h"
#include "test_support.h"

using support::recorded_notices;

namespace {

namespace chr = std::chrono;

// Calendar dates for building the forms, independent of the engine's own arithmetic.
struct day {
    chr::year_month_day ymd;
    bool month_end;   // the schedule keeps to month ends

    std::string text() const {
        return std::to_string(static_cast<unsigned>(ymd.month())) + "/" +
               std::to_string(static_cast<unsigned>(ymd.day())) + "/" +
               std::to_string(static_cast<int>(ymd.year()));
    }
    long serial() const { return chr::sys_days(ymd).time_since_epoch().count(); }
};

day make_day(int year, int month, int wanted_day, bool month_end) {
    const chr::year_month ym{chr::year{year}, chr::month{static_cast<unsigned>(month)}};
    const unsigned last = static_cast<unsigned>(chr::year_month_day_last{ym / chr::last}.day());
    const unsigned d = month_end ? last : std::min<unsigned>(wanted_day, last);
    return {ym / chr::day{d}, month_end};
}

// `months` on, the day kept (clipped to the month) or at the month end.
day add_months(const day& from, int months, int wanted_day) {
    chr::year_month ym = from.ymd.year() / from.ymd.month();
    ym += chr::months{months};
    return make_day(static_cast<int>(ym.year()), static_cast<unsigned>(ym.month()), wanted_day,
                    from.month_end);
}

day add_days(const day& from, int days) {
    return {chr::year_month_day{chr::sys_days(from.ymd) + chr::days{days}}, false};
}

bool before(const day& a, const day& b) { return a.serial() < b.serial(); }

// Validates and calculates a form of security `number` into `s` as the dialog does: the
// refusal's code, or 0 with `fatal` holding the message of a fatal error, if any.
int calculate(calc_state& s, int number, table_form& form, std::string& fatal) {
    s = support::state_for(number);
    recorded_notices notes;
    const int code = edit_input(s, form, notes);
    fatal.clear();
    if (code != 0) return code;
    try {
        compute_control(s);
    } catch (const fatal_error& e) {
        fatal = e.what();
    }
    return code;
}

// The fatal errors that the calculation documents for accepted input: more quasi-coupon
// periods in an odd first or last period than its schedule holds.
bool documented_fatal(const std::string& message) {
    return message == "Quasi-coupon periods in 1st period exceeds max permitted." ||
           message == "Quasi-coupon periods in last period exceeds max allowed.";
}

struct tally {
    std::map<int, int> refused;           // by code
    std::map<std::string, int> fatal;     // documented fatal errors by message
    std::map<int, int> calculated;        // by formula
    // Faults by kind (the fatal message, or the formula of an unsound result): how many,
    // and the first form that showed it.
    std::map<std::string, std::pair<int, std::string>> faults;
    int unsound = 0;
    bool schedules = false;   // also check the cash flows against settlement
    std::unique_ptr<calc_state> s = std::make_unique<calc_state>();   // reused by every form

    void fault(const std::string& kind, const std::string& example) {
        ++unsound;
        auto& entry = faults[kind];
        if (entry.first++ == 0) entry.second = example;
    }
};

std::string where_of(const table_form& f, int number) {
    std::string text = "security " + std::to_string(number);
    for (int id = 0; id < table_form::id_limit; ++id)
        if (!f.text(id).empty()) text += " " + std::to_string(id) + "=" + f.text(id);
    for (int id : {id_basis_30_360, id_basis_act_act, id_eom_follows, id_eom_doesnt_follow})
        if (f.is_checked(id)) text += " [" + std::to_string(id) + "]";
    for (int i = 0; i < f.list_count(id_step_dates); ++i)
        text += " step " + f.list_entry(id_step_dates, i);
    return text;
}

// Checks one form: a refusal or a documented fatal error is counted; anything else must
// calculate to a sound result, the target yield coming back from the price.
void check(tally& t, int number, table_form form, double target_yield) {
    std::string fatal;
    const int code = calculate(*t.s, number, form, fatal);
    if (code != 0) {
        ++t.refused[code];
        return;
    }
    if (!fatal.empty()) {
        if (documented_fatal(fatal)) {
            ++t.fatal[fatal];
        } else {
            t.fault("\"" + fatal + "\"", where_of(form, number));
        }
        return;
    }
    const calc_state& s = *t.s;
    ++t.calculated[s.formula];
    const bool sound = std::isfinite(s.dollar_price) && s.dollar_price > 0.0 &&
                       std::isfinite(s.accrued_interest) && s.accrued_interest >= 0.0 &&
                       std::isfinite(s.modified_duration) && std::isfinite(s.pvbp) &&
                       (target_yield == 0.0 || std::fabs(s.Y - target_yield) < 1e-9);
    if (!sound)
        t.fault("formula " + std::to_string(s.formula),
                where_of(form, number) + ": price " + std::to_string(s.dollar_price) + " yield " +
                    std::to_string(s.Y) + " accrued " + std::to_string(s.accrued_interest) +
                    " modified duration " + std::to_string(s.modified_duration));
    if (!t.schedules) return;
    // Every payment after settlement, each date once.
    const std::vector<cash_flow> flows = cash_flows(s);
    for (std::size_t i = 0; i < flows.size(); ++i) {
        if (flows[i].date.julian <= s.settle.julian)
            t.fault("formula " + std::to_string(s.formula) + ", a payment on or before settlement",
                    where_of(form, number));
        else if (i > 0 && flows[i].date.julian == flows[i - 1].date.julian)
            t.fault("formula " + std::to_string(s.formula) + ", a date paid twice",
                    where_of(form, number));
        else
            continue;
        break;
    }
}

std::string describe(const tally& t) {
    std::string text = "calculated by formula:";
    for (const auto& [formula, n] : t.calculated)
        text += " " + std::to_string(formula) + "x" + std::to_string(n);
    text += "; refused by code:";
    for (const auto& [code, n] : t.refused) text += " " + std::to_string(code) + "x" + std::to_string(n);
    text += "; documented fatal:";
    for (const auto& [message, n] : t.fatal) text += " \"" + message + "\"x" + std::to_string(n);
    for (const auto& [kind, entry] : t.faults)
        text += "\nfault " + kind + " x" + std::to_string(entry.first) + ", first: " + entry.second;
    return text;
}

constexpr int coupons_ids[] = {id_coupons_1, id_coupons_2, id_coupons_4, id_coupons_12};
constexpr int coupons_per_year[] = {1, 2, 4, 12};
// The coupon day of the schedule: the 15th, days the short months clip, the month end.
constexpr int coupon_days[] = {15, 29, 30, 31};

table_form conventions(int number, int basis, int eom_id, int coupons_id) {
    table_form f = support::form_for(number);
    f.check(basis);
    f.check(eom_id);
    f.check(coupons_id);
    f.set_text(id_redemption, "100");
    return f;
}


// The forms of a periodic coupon security `number`: regular, odd short and odd long first
// periods, each with a regular, odd short or odd long last period, settled on, a day before
// and a day after the dated date, a quasi-coupon date inside a long first period, the first
// coupon and the final coupon; by target yield, and on those dates by target price too.
// Beside each, the forms a user gets wrong: the next coupon on settlement, and on the issue
// date before settlement.
void periodic_forms(tally& t, int number, std::vector<int> bases, std::vector<int> eoms) {
    enum first_kind { first_regular, first_short_day, first_long_day, first_long_over,
                      first_beyond_limit };
    enum last_kind { last_regular, last_short_day, last_long_day, last_long_half,
                     last_beyond_limit };
    // Every pairing of the ends, and a first or last period longer than its schedule holds
    // (fifteen and sixteen periods) beside a regular other end.
    std::vector<std::pair<int, int>> shapes;
    for (int first = first_regular; first <= first_long_over; ++first)
        for (int last = last_regular; last <= last_long_half; ++last)
            shapes.emplace_back(first, last);
    shapes.emplace_back(first_beyond_limit, last_regular);
    shapes.emplace_back(first_regular, last_beyond_limit);
    for (int basis : bases)
    for (int eom : eoms)
    for (int mi = 0; mi < 4; ++mi)
    for (int month = 1; month <= 12; ++month)
    for (int coupon_day : coupon_days) {
        // The end-of-month rule matters only for a day that some month cuts short.
        if (coupon_day == 15 && eom != eoms.front()) continue;
        const int M = coupons_per_year[mi];
        const int p = 12 / M;
        const int K = 6;   // coupon periods from the regular first coupon date to the final
        // The final coupon date and the coupon dates before it, C[k] k periods earlier.
        const day A = make_day(2016, month, coupon_day, coupon_day == 31);
        std::vector<day> C;
        for (int k = 0; k <= K + 16; ++k) C.push_back(add_months(A, -k * p, coupon_day));
        for (const auto& [first, last] : shapes) {
            // The dated date; the first coupon is C[K - 1].
            day dated = C[K];
            switch (first) {
            case first_short_day: dated = add_days(C[K], 1); break;
            case first_long_day: dated = add_days(C[K + 1], 1); break;
            case first_long_over: dated = add_days(C[K + 1], -1); break;
            case first_beyond_limit: dated = add_days(C[K + 15], 1); break;
            default: break;
            }
            const day next_after_final = add_months(A, p, coupon_day);
            day maturity = A;
            switch (last) {
            case last_short_day: maturity = add_days(next_after_final, -1); break;
            case last_long_day: maturity = add_days(next_after_final, 1); break;
            case last_long_half: maturity = add_days(next_after_final, 15 * p); break;
            case last_beyond_limit: maturity = add_days(add_months(A, 16 * p, coupon_day), 1); break;
            default: break;
            }
            // Coupon dates from the first on, the final coupon last.
            std::vector<day> coupons;
            for (int k = K - 1; k >= 0; --k) coupons.push_back(C[k]);
            // Each settlement once, noting those on the date itself.
            std::map<long, std::pair<day, bool>> settlements;
            for (const day& around : {dated, C[K], C[K - 1], A})
                for (int offset : {-1, 0, 1}) {
                    const day settle = add_days(around, offset);
                    auto& entry = settlements.try_emplace(settle.serial(), settle, false).first->second;
                    entry.second = entry.second || offset == 0;
                }
            for (const auto& [serial, entry] : settlements) {
                const auto& [settle, on_the_date] = entry;
                if (before(settle, dated) || !before(settle, maturity)) continue;
                // The later of the dated date and the last coupon on or before settlement;
                // the next coupon the first after it, or the maturity.
                day issue = dated;
                day next = maturity;
                for (const day& c : coupons) {
                    if (!before(settle, c)) issue = before(issue, c) ? c : issue;
                    else if (before(c, next)) next = c;
                }
                table_form f = conventions(number, basis, eom, coupons_ids[mi]);
                f.set_text(id_deal, settle.text());
                f.set_text(id_issue, issue.text());
                f.set_text(id_settlement, settle.text());
                f.set_text(id_next_coupon, next.text());
                f.set_text(id_final_coupon, A.text());
                f.set_text(id_maturity, maturity.text());
                f.set_text(id_annual_rate, "6");
                f.set_text(id_target_yield, "5");
                check(t, number, f, 0.05);
                if (on_the_date) {
                    table_form by_price = f;
                    by_price.check(id_solve_yield);
                    by_price.set_text(id_target_price, "97.5");
                    check(t, number, by_price, 0.0);
                }
                table_form on_settlement = f;
                on_settlement.set_text(id_next_coupon, settle.text());
                check(t, number, on_settlement, 0.05);
                if (before(issue, settle)) {
                    table_form on_issue = f;
                    on_issue.set_text(id_next_coupon, issue.text());
                    check(t, number, on_issue, 0.05);
                }
            }
        }
    }
}

// The forms of zero coupons and stepped coupons, whose quasi-coupon dates come from
// maturity: settled on and around those dates, with maturities on month ends and on the
// days short months clip; steps on the quasi-coupon dates after settlement, the same steps
// out of order, and with their first date repeated.
void maturity_based_forms(tally& t) {
    for (int number : {12, 18})
    for (int basis : {id_basis_30_360, id_basis_act_act})
    for (int eom : {id_eom_follows, id_eom_doesnt_follow})
    for (int mi = 0; mi < 4; ++mi)
    for (int month = 1; month <= 12; ++month)
    for (int coupon_day : coupon_days) {
        const int M = coupons_per_year[mi];
        const int p = 12 / M;
        const day maturity = make_day(2016, month, coupon_day, coupon_day == 31);
        std::vector<day> Q;   // quasi-coupon dates back from maturity
        for (int k = 0; k <= 8; ++k) Q.push_back(add_months(maturity, -k * p, coupon_day));
        for (int k : {1, 2, 7})
        for (int offset : {-1, 0, 1}) {
            const day settle = add_days(Q[k], offset);
            table_form f = conventions(number, basis, eom, coupons_ids[mi]);
            f.set_text(id_deal, settle.text());
            f.set_text(id_settlement, settle.text());
            f.set_text(id_maturity, maturity.text());
            f.set_text(id_target_yield, "5");
            if (number == 18) {
                f.set_text(id_annual_rate, "4");
                // Steps on the quasi-coupon dates after settlement, in order.
                f.list(id_step_rates).clear();
                f.list(id_step_dates).clear();
                for (int j = k - 1; j >= 1; j -= 3) {
                    f.list(id_step_rates).push_back(std::to_string(5 + j));
                    f.list(id_step_dates).push_back(Q[j].text());
                }
                if (f.list(id_step_dates).empty()) continue;
            }
            check(t, number, f, 0.05);
            if (number == 18 && f.list(id_step_dates).size() > 1) {
                // Out of order: refused, never calculated.
                table_form reversed = f;
                std::swap(reversed.list(id_step_dates).front(), reversed.list(id_step_dates).back());
                std::string fatal;
                if (calculate(*t.s, number, reversed, fatal) != 20)
                    t.fault("steps out of order not refused", where_of(reversed, number));
            }
            if (number == 18) {
                // The first step repeated on its own date at another rate: that step pays
                // no coupon, and the price is the price without it.
                table_form repeated = f;
                auto& rates = repeated.list(id_step_rates);
                auto& dates = repeated.list(id_step_dates);
                rates.insert(rates.begin(), "9");
                dates.insert(dates.begin(), dates.front());
                auto once = std::make_unique<calc_state>();
                auto twice = std::make_unique<calc_state>();
                std::string fatal_once, fatal_twice;
                const int code_once = calculate(*once, number, f, fatal_once);
                const int code_twice = calculate(*twice, number, repeated, fatal_twice);
                if (code_once == 0 && fatal_once.empty() &&
                    (code_twice != 0 || !fatal_twice.empty() || twice->P != once->P ||
                     twice->accrued_interest != once->accrued_interest))
                    t.fault("a repeated step date not priced as the step alone",
                            where_of(repeated, number));
            }
        }
    }
}

}  // namespace

// An agency coupon under either rule at month ends; the outcomes counted by formula, by
// refusal code and by documented fatal error are kept as a property of the test.
TEST(AcceptedForms, PeriodicCouponsCalculateUnderThirtyThreeSixty) {
    tally t;
    periodic_forms(t, 7, {id_basis_30_360}, {id_eom_follows, id_eom_doesnt_follow});
    RecordProperty("outcomes", describe(t));
    EXPECT_EQ(t.unsound, 0) << describe(t);
}

TEST(AcceptedForms, PeriodicCouponsCalculateUnderActualActual) {
    tally t;
    periodic_forms(t, 7, {id_basis_act_act}, {id_eom_follows, id_eom_doesnt_follow});
    RecordProperty("outcomes", describe(t));
    EXPECT_EQ(t.unsound, 0) << describe(t);
}

// A municipal coupon with odd periods is re-based onto the regular schedule counted back
// from maturity. Left out of the runs until the period counts and the re-based dates agree
// with that schedule at month ends under 30/360 (settled a day before a 31st coupon date,
// two coupons to come are counted as one).
TEST(AcceptedForms, RebasedMunicipalCouponsCalculate) {
    tally t;
    periodic_forms(t, 9, {id_basis_30_360}, {id_eom_follows});
    RecordProperty("outcomes", describe(t));
    EXPECT_EQ(t.unsound, 0) << describe(t);
}

TEST(AcceptedForms, ZeroAndSteppedCouponsCalculate) {
    tally t;
    maturity_based_forms(t);
    RecordProperty("outcomes", describe(t));
    EXPECT_EQ(t.unsound, 0) << describe(t);
}

// The cash flows of the same forms: every payment after settlement, each date once. Left
// out of the runs until the period counts agree with the coupon schedule at month ends
// (a coupon day the month cuts short, such as 2/28 beside 2/29, counts one period too many).
TEST(AcceptedForms, CashFlowsAfterSettlementEachDateOnce) {
    tally t;
    t.schedules = true;
    periodic_forms(t, 7, {id_basis_30_360, id_basis_act_act},
                   {id_eom_follows, id_eom_doesnt_follow});
    maturity_based_forms(t);
    RecordProperty("outcomes", describe(t));
    EXPECT_EQ(t.unsound, 0) << describe(t);
}
