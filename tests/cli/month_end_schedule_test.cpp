// Period counts against the coupon schedule, at month ends and on days 28 to 31: for every
// periodic, zero and stepped formula the counts equal the schedule's coupon dates after
// settlement, and the cash flows pay on exactly those dates.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "batch/request.h"
#include "cli/cli_runner.h"
#include "formulas/cash_flows.h"
#include "input/date_entry.h"
#include "test_support.h"

using support::text;

namespace {

using namespace std::chrono;

int month_length(int month, int year) {
    return static_cast<int>(
        static_cast<unsigned>((std::chrono::year{year} / month / last).day()));
}

date_st add_days(const date_st& d, int n) {
    const year_month_day ymd{sys_days{std::chrono::year{d.year} / d.month / d.day} + days{n}};
    return support::make_date(static_cast<int>(static_cast<unsigned>(ymd.month())),
                              static_cast<int>(static_cast<unsigned>(ymd.day())),
                              static_cast<int>(ymd.year()));
}

// The coupon date k periods before `end`, written out from the market rule: with the
// end-of-month rule a month-end date keeps to month ends (28 February of a leap year is
// none); otherwise the day of `end`, cut to the length of the month (a February month end
// without the rule stands for the 30th).
date_st coupon_before(const date_st& end, int k, int M, bool eom) {
    const int months = end.year * 12 + (end.month - 1) - k * (12 / M);
    const int year = months / 12, month = months % 12 + 1;
    const bool end_is_month_end = end.day == month_length(end.month, end.year);
    int day = end.day;
    if (end_is_month_end && eom) day = 31;
    else if (end_is_month_end && end.month == 2 && month != 2) day = 30;
    if (day > month_length(month, year)) day = month_length(month, year);
    return support::make_date(month, day, year);
}

struct shape {
    int formula;
    bool short_first, long_first, short_last, long_last;
};

// Every shape the coupon form can take, by the formula it selects.
const std::vector<shape>& periodic_shapes() {
    static const std::vector<shape> shapes = {
        {7, false, false, false, false},  {8, true, false, false, false},
        {9, false, true, false, false},   {14, false, false, true, false},
        {15, false, false, false, true},  {16, true, false, true, false},
        {17, false, true, true, false},   {18, true, false, false, true},
        {19, false, true, false, true},
    };
    return shapes;
}

struct schedule_case {
    date_st end;   // the last regular coupon date
    int M;
    bool eom;
    const char* basis;
    int offset;    // settlement relative to a coupon date: -1, 0, +1 days
};

std::string where(const schedule_case& c, int formula) {
    return "formula " + std::to_string(formula) + " end " + support::text(c.end) + " M " +
           std::to_string(c.M) + (c.eom ? " eom" : " no-eom") + " " + c.basis + " offset " +
           std::to_string(c.offset);
}

std::vector<schedule_case> schedule_cases() {
    std::vector<schedule_case> cases;
    for (int month = 1; month <= 12; ++month)
        for (int day = 28; day <= month_length(month, 2030); ++day)
            for (int M : {1, 2, 4, 12})
                for (bool eom : {true, false})
                    for (const char* basis : {"30/360", "actual/actual"})
                        for (int offset : {-1, 0, 1})
                            cases.push_back({support::make_date(month, day, 2030), M, eom,
                                             basis, offset});
    return cases;
}

calc_request base_request(const char* security, const schedule_case& c) {
    calc_request request;
    request.security = security;
    request.fields["redemption"] = "100";
    request.fields["yield"] = "6";
    request.choices["basis"] = c.basis;
    request.choices["coupons"] = std::to_string(c.M);
    request.choices["eom"] = c.eom ? "follows" : "doesnt-follow";
    return request;
}

void set_date(calc_request& request, const char* field, const date_st& d) {
    request.fields[field] = support::text(d);
}

int dates_after(const std::vector<date_st>& dates, const date_st& from) {
    int n = 0;
    for (const date_st& d : dates) n += d.julian > from.julian;
    return n;
}

// The payments fall after settlement, in order, once each, on the expected dates.
void expect_flows_on(const calc_state& s, const std::set<std::int32_t>& expected,
                     const std::string& at) {
    std::set<std::int32_t> paid;
    std::int32_t previous = s.settle.julian;
    for (const cash_flow& flow : cash_flows(s)) {
        EXPECT_GT(flow.date.julian, previous) << at << ": " << date_text(flow.date);
        previous = flow.date.julian;
        paid.insert(flow.date.julian);
    }
    EXPECT_EQ(paid, expected) << at;
}

TEST(MonthEndSchedules, CouponSecurityCountsMatchTheSchedule) {
    for (const schedule_case& c : schedule_cases()) {
        // c[k]: coupon dates counting back from the end of the regular stream.
        std::vector<date_st> cpn;
        for (int k = 0; k <= 12; ++k) cpn.push_back(coupon_before(c.end, k, c.M, c.eom));
        for (const shape& sh : periodic_shapes()) {
            const bool odd_last = sh.short_last || sh.long_last;
            // An odd last period ends 10 days after the final coupon, or a period and 10 days.
            date_st maturity = c.end;
            if (sh.short_last) maturity = add_days(c.end, 10);
            if (sh.long_last) maturity = add_days(coupon_before(c.end, -1, c.M, c.eom), 10);
            // First period: regular from cpn[5]; short from 10 days after cpn[5]; long from
            // 10 days after cpn[7]. The first coupon is cpn[4]; settlement lies around the
            // coupon date cpn[5] (a quasi-coupon date of a long first period).
            date_st issue = cpn[5], next = cpn[4];
            date_st settle = add_days(cpn[5], c.offset);
            if (sh.short_first) {
                issue = add_days(cpn[5], 10);
                settle = add_days(issue, c.offset + 1);
            } else if (sh.long_first) {
                issue = add_days(cpn[7], 10);
            } else if (c.offset < 0) {
                issue = cpn[6];
                next = cpn[5];
            }
            calc_request request = base_request("Corporate Coupon", c);
            request.fields["rate"] = "5";
            set_date(request, "deal", settle);
            set_date(request, "issue", issue);
            set_date(request, "settlement", settle);
            set_date(request, "next-coupon", next);
            set_date(request, "final-coupon", c.end);
            set_date(request, "maturity", maturity);
            auto s = std::make_unique<calc_state>();
            const std::string at = where(c, sh.formula);
            const calc_outcome outcome = run_request(request, *s);
            ASSERT_EQ(outcome.kind, outcome_kind::ok) << at << ": " << outcome.message;
            ASSERT_EQ(s->formula, sh.formula) << at;
            // N counts the regular coupon dates from settlement (from the first coupon
            // after a long first period) to the end of the regular stream.
            const int expected_N = sh.long_first ? dates_after(cpn, next)
                                                 : dates_after(cpn, s->settle);
            EXPECT_EQ(s->N, expected_N) << at;
            if (sh.long_first) {
                // The quasi-coupon dates of the long first period lie on the schedule.
                const std::vector<date_st> quasi = {cpn[5], cpn[6]};
                EXPECT_EQ(s->Nqf, dates_after(quasi, s->settle)) << at;
            }
            if (sh.long_last) {
                EXPECT_EQ(s->Nql, s->NCL - 1) << at;
            }
            // Paid: the coupon dates after settlement, from the first coupon on.
            std::set<std::int32_t> expected;
            for (const date_st& d : cpn)
                if (d.julian > s->settle.julian && d.julian >= next.julian)
                    expected.insert(d.julian);
            if (odd_last) expected.insert(maturity.julian);
            expect_flows_on(*s, expected, at);
        }
    }
}

TEST(MonthEndSchedules, ZeroAndSteppedCountsMatchTheSchedule) {
    for (const schedule_case& c : schedule_cases()) {
        std::vector<date_st> cpn;
        for (int k = 0; k <= 12; ++k) cpn.push_back(coupon_before(c.end, k, c.M, c.eom));
        const date_st settle = add_days(cpn[5], c.offset);
        std::set<std::int32_t> expected;
        for (const date_st& d : cpn)
            if (d.julian > settle.julian) expected.insert(d.julian);

        calc_request zero = base_request("Corporate Zero", c);
        set_date(zero, "deal", settle);
        set_date(zero, "settlement", settle);
        set_date(zero, "maturity", c.end);
        auto s = std::make_unique<calc_state>();
        std::string at = where(c, 23);
        calc_outcome outcome = run_request(zero, *s);
        ASSERT_EQ(outcome.kind, outcome_kind::ok) << at << ": " << outcome.message;
        ASSERT_EQ(s->formula, 23) << at;
        EXPECT_EQ(s->Nq, dates_after(cpn, settle)) << at;

        calc_request stepped = base_request("Corporate Stepped", c);
        stepped.fields["rate"] = "5";
        stepped.steps = {"6@" + support::text(cpn[2])};
        set_date(stepped, "deal", settle);
        set_date(stepped, "settlement", settle);
        set_date(stepped, "maturity", c.end);
        s = std::make_unique<calc_state>();
        at = where(c, 25);
        outcome = run_request(stepped, *s);
        ASSERT_EQ(outcome.kind, outcome_kind::ok) << at << ": " << outcome.message;
        ASSERT_EQ(s->formula, 25) << at;
        EXPECT_EQ(s->Ni[1], dates_after(cpn, settle) - 2) << at;
        EXPECT_EQ(s->Ni[2], 2) << at;
        expect_flows_on(*s, expected, at);
    }
}

int days_between(const date_st& a, const date_st& b) { return b.julian - a.julian; }

// The period of `dates` (ascending) that contains `settle`: its index i with
// dates[i] <= settle < dates[i + 1].
std::size_t period_containing(const std::vector<date_st>& dates, const date_st& settle) {
    std::size_t i = 0;
    while (i + 2 < dates.size() && dates[i + 1].julian <= settle.julian) ++i;
    return i;
}

calc_outcome run_coupon(const schedule_case& c, const date_st& issue, const date_st& settle,
                        const date_st& next, const date_st& maturity, calc_state& s) {
    calc_request request = base_request("Treasury Coupon", c);
    request.fields["rate"] = "5";
    set_date(request, "deal", settle);
    set_date(request, "issue", issue);
    set_date(request, "settlement", settle);
    set_date(request, "next-coupon", next);
    set_date(request, "final-coupon", c.end);
    set_date(request, "maturity", maturity);
    return run_request(request, s);
}

// Every quasi-coupon date lies on the schedule that ends on the final coupon date, with
// settlement anywhere in an odd short first, odd long first or odd long last period: the
// schedules of the odd periods, the period around settlement and its days. A coupon day
// of 30 in a 30-day month is no month end of that bond's schedule.
TEST(MonthEndSchedules, QuasiCouponDatesLieOnTheSchedule) {
    for (const schedule_case& c : schedule_cases()) {
        if (std::string(c.basis) != "actual/actual" || c.offset != 0) continue;
        auto cpn = [&](int k) { return coupon_before(c.end, k, c.M, c.eom); };
        const std::string at = where(c, 0);

        // Odd short first period from 10 days after cpn(5), the first coupon cpn(4).
        for (int day : {11, 15}) {
            auto s = std::make_unique<calc_state>();
            const date_st issue = add_days(cpn(5), 10);
            const date_st settle = add_days(cpn(5), day);
            if (settle.julian >= cpn(4).julian) continue;
            const calc_outcome outcome = run_coupon(c, issue, settle, cpn(4), c.end, *s);
            ASSERT_EQ(outcome.kind, outcome_kind::ok) << at << ": " << outcome.message;
            ASSERT_EQ(s->formula, 8) << at;
            EXPECT_TRUE(support::same_day(s->previous_coupon, cpn(5)))
                << at << ": " << text(s->previous_coupon);
            EXPECT_EQ(s->E, days_between(cpn(5), cpn(4))) << at;
            EXPECT_EQ(s->DFC, days_between(issue, cpn(4))) << at;
        }

        // Odd long first period from 10 days after cpn(7): quasi-coupon dates cpn(6), cpn(5).
        const date_st long_issue = add_days(cpn(7), 10);
        const std::vector<date_st> first = {cpn(7), cpn(6), cpn(5), cpn(4)};
        for (const date_st& settle :
             {add_days(long_issue, 1), add_days(cpn(6), -1), cpn(6), add_days(cpn(6), 1),
              add_days(cpn(5), -1), cpn(5), add_days(cpn(5), 1), add_days(cpn(4), -1)}) {
            auto s = std::make_unique<calc_state>();
            const calc_outcome outcome = run_coupon(c, long_issue, settle, cpn(4), c.end, *s);
            const std::string here = at + " long first, settlement " + text(settle);
            ASSERT_EQ(outcome.kind, outcome_kind::ok) << here << ": " << outcome.message;
            ASSERT_EQ(s->formula, 9) << here;
            ASSERT_EQ(s->NCF, 3) << here;
            for (int i = 1; i <= 4; ++i)
                EXPECT_TRUE(support::same_day(s->first_coupon[i], first[i - 1]))
                    << here << " slot " << i << ": " << text(s->first_coupon[i]);
            const std::size_t p = period_containing(first, settle);
            EXPECT_EQ(s->E, days_between(first[p], first[p + 1])) << here;
            EXPECT_EQ(s->DSC, days_between(settle, first[p + 1])) << here;
            for (int i = 1; i <= 3; ++i)
                EXPECT_EQ(s->NLFi[i], days_between(first[i - 1], first[i])) << here;
        }

        // Odd long last period to 10 days after cpn(-2), settlement in it (quasi-coupon
        // dates cpn(-1), cpn(-2), cpn(-3)) and before the final coupon.
        const date_st maturity = add_days(cpn(-2), 10);
        const std::vector<date_st> last = {cpn(0), cpn(-1), cpn(-2), cpn(-3)};
        for (const date_st& settle :
             {add_days(c.end, 1), add_days(cpn(-1), -1), cpn(-1), add_days(cpn(-1), 1),
              cpn(-2), add_days(maturity, -1), cpn(2)}) {
            auto s = std::make_unique<calc_state>();
            const bool in_last = settle.julian > c.end.julian;
            const calc_outcome outcome =
                in_last ? run_coupon(c, c.end, settle, c.end, maturity, *s)
                        : run_coupon(c, cpn(2), settle, cpn(1), maturity, *s);
            const std::string here = at + " long last, settlement " + text(settle);
            ASSERT_EQ(outcome.kind, outcome_kind::ok) << here << ": " << outcome.message;
            ASSERT_EQ(s->formula, in_last ? 13 : 15) << here;
            ASSERT_EQ(s->NCL, 3) << here;
            for (int i = 0; i <= 3; ++i)
                EXPECT_TRUE(support::same_day(s->last_coupon[i], last[i]))
                    << here << " slot " << i << ": " << text(s->last_coupon[i]);
            for (int i = 1; i <= 3; ++i) {
                EXPECT_EQ(s->NLLi[i], days_between(last[i - 1], last[i])) << here;
                const date_st& end = last[i].julian < maturity.julian ? last[i] : maturity;
                EXPECT_EQ(s->DLCi[i], days_between(last[i - 1], end)) << here;
            }
            if (in_last) {
                for (int i = 1; i <= 3; ++i) {
                    auto upto = [&](const date_st& d) {
                        return d.julian < settle.julian ? d : settle;
                    };
                    EXPECT_EQ(s->Ai[i], days_between(upto(last[i - 1]), upto(last[i]))) << here;
                }
            }
        }
    }
}

// The bond's own coupon dates through calvorin-cli --json: a coupon day of 30 whose first
// coupon falls on a 30-day month's end, and maturities on 28 February of a leap year (an
// ordinary day of February there). Prices written out as their formulas; they agree with an
// independent bond library to 1e-12 (for the 30th with its end-of-month flag off).
TEST(MonthEndSchedules, TheBondsOwnCouponDatesThroughTheCommandLine) {
    struct row {
        const char* label;
        std::vector<std::string> args;
        const char* previous;   // the quasi-coupon date before the period around settlement
        const char* next;
        int E, A;
        double price;
    };
    // Quarterly 2.678 % at 10.934 %: an odd short first coupon of 67 of 90 days, then 35
    // coupons; settlement one day before the first.
    const double u = 1.0 + 0.10934 / 4, c = 2.678 / 4, f = 1.0 / 90;
    double thirtieth = c * 67.0 / 90 / std::pow(u, f) - c * 66.0 / 90;
    for (int k = 2; k <= 36; ++k) thirtieth += c / std::pow(u, k - 1 + f);
    thirtieth += 100.0 / std::pow(u, 35 + f);
    const std::vector<row> rows = {
        {"a bond paying on the 30th, first coupon 4/30",
         {"Treasury Coupon", "--issue", "2/22/2034", "--settlement", "4/29/2034",
          "--next-coupon", "4/30/2034", "--final-coupon", "1/30/2043", "--maturity",
          "1/30/2043", "--coupons", "4", "--rate", "2.678", "--yield", "10.934"},
         "1/30/2034", "4/30/2034", 90, 66, thirtieth},
        {"maturity 2/28/2032, settlement in the last period",
         {"Treasury Coupon", "--settlement", "9/2/2031", "--maturity", "2/28/2032", "--rate",
          "5", "--yield", "6"},
         "8/28/2031", "2/28/2032", 184, 5, 102.5 / (1 + 179.0 / 184 * 0.03) - 2.5 * 5 / 184},
        {"maturity 2/28/2024, two coupons to go",
         {"Treasury Coupon", "--settlement", "6/15/2023", "--maturity", "2/28/2024", "--rate",
          "4", "--yield", "5"},
         "2/28/2023", "8/28/2023", 181, 107,
         2.0 / std::pow(1.025, 74.0 / 181) + 102.0 / std::pow(1.025, 1 + 74.0 / 181) -
             2.0 * 107 / 181},
        {"maturity 2/28/2023 of a common year stays a month end",
         {"Treasury Coupon", "--settlement", "6/15/2022", "--maturity", "2/28/2023", "--rate",
          "4", "--yield", "5"},
         "2/28/2022", "8/31/2022", 184, 107,
         2.0 / std::pow(1.025, 77.0 / 184) + 102.0 / std::pow(1.025, 1 + 77.0 / 184) -
             2.0 * 107 / 184},
    };
    for (const row& r : rows) {
        std::vector<std::string> args = r.args;
        for (const char* a : {"--redemption", "100", "--decimals", "7", "--json"})
            args.push_back(a);
        const cli_result result = run_cli(args);
        ASSERT_EQ(result.status, 0) << r.label << ": " << result.out << result.err;
        const nlohmann::json out = nlohmann::json::parse(result.out);
        const std::string previous = out.at("previous_coupon").is_null()
                                         ? out.at("issue").get<std::string>()
                                         : out.at("previous_coupon").get<std::string>();
        EXPECT_EQ(previous, r.previous) << r.label;
        EXPECT_EQ(out.at("next_coupon"), r.next) << r.label;
        EXPECT_EQ(out.at("E"), r.E) << r.label;
        EXPECT_EQ(out.at("A"), r.A) << r.label;
        EXPECT_NEAR(out.at("dollar_price").get<double>(), r.price, 1e-9) << r.label;
    }
}

// Month-end securities through calvorin-cli --json: the period counts and prices that the
// schedule gives (worked out by hand where the formula is short, else checked beside an
// independent bond library).
TEST(MonthEndSchedules, MonthEndTreasuriesThroughTheCommandLine) {
    struct row {
        const char* label;
        std::vector<std::string> args;
        const char* count;
        nlohmann::json expected_count;
        double price;
        double tolerance;
    };
    const double v = 1.0 / 1.025;
    const std::vector<row> rows = {
        {"2-year note issued 4/30, coupons 10/31 and 4/30",
         {"Treasury Coupon", "--deal", "4/30/2020", "--issue", "4/30/2020", "--settlement",
          "4/30/2020", "--next-coupon", "10/31/2020", "--final-coupon", "10/31/2022",
          "--maturity", "10/31/2022", "--rate", "2", "--redemption", "100", "--yield", "5",
          "--decimals", "7"},
         "N", 5,
         // five coupons of 1 and the redemption, whole periods from a coupon date
         v + v * v + std::pow(v, 3) + std::pow(v, 4) + 101.0 * std::pow(v, 5), 5e-8},
        {"settlement the day before an 8/31 coupon, maturity 2/28",
         {"Treasury Coupon", "--deal", "8/30/2021", "--issue", "2/28/2021", "--settlement",
          "8/30/2021", "--next-coupon", "8/31/2021", "--final-coupon", "2/28/2030",
          "--maturity", "2/28/2030", "--rate", "4", "--redemption", "100", "--yield", "6"},
         "N", 18, 0.0, 0.0},
        {"long first period to 4/30, maturity 10/31",
         {"Corporate Coupon", "--deal", "2/1/2020", "--issue", "1/15/2020", "--settlement",
          "2/1/2020", "--next-coupon", "4/30/2021", "--final-coupon", "10/31/2025",
          "--maturity", "10/31/2025", "--rate", "6", "--redemption", "100", "--yield", "8",
          "--decimals", "7"},
         "N", 9, 90.69862645, 5e-8},
        {"stepped coupon with one step at 4/30",
         {"Treasury Stepped", "--deal", "1/15/2020", "--settlement", "1/15/2020",
          "--maturity", "10/31/2030", "--rate", "5", "--step", "5@4/30/2020", "--redemption",
          "100", "--yield", "6", "--decimals", "7"},
         "Ni", {1, 21}, 92.1306, 5e-5},
        {"the same dates as a Treasury coupon",
         {"Treasury Coupon", "--deal", "1/15/2020", "--issue", "10/31/2019", "--settlement",
          "1/15/2020", "--next-coupon", "4/30/2020", "--final-coupon", "10/31/2030",
          "--maturity", "10/31/2030", "--rate", "5", "--redemption", "100", "--yield", "6",
          "--decimals", "7"},
         "N", 22, 92.1306, 5e-5},
        {"monthly zero from 2/29/2028 to 9/30/2036",
         {"Treasury Zero", "--deal", "2/29/2028", "--settlement", "2/29/2028", "--maturity",
          "9/30/2036", "--coupons", "12", "--redemption", "100", "--yield", "3",
          "--decimals", "7"},
         "Nq", 103, 100.0 / std::pow(1.0025, 103), 5e-8},
    };
    for (const row& r : rows) {
        std::vector<std::string> args = r.args;
        args.push_back("--json");
        const cli_result result = run_cli(args);
        ASSERT_EQ(result.status, 0) << r.label << ": " << result.err;
        const nlohmann::json out = nlohmann::json::parse(result.out);
        EXPECT_EQ(out.at(r.count), r.expected_count) << r.label;
        if (r.tolerance > 0.0) {
            EXPECT_NEAR(out.at("dollar_price").get<double>(), r.price, r.tolerance) << r.label;
        }
    }
}

}  // namespace
