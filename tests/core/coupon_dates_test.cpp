// Coupon date arithmetic: period steps, coupon days, stepping to a target, schedule checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/coupon_dates.h"
#include "test_support.h"

using support::d;
using support::text;

namespace {

calc_state coupons(int M, int eom) {
    calc_state s;
    s.M = M;
    s.eom_rule = eom;
    s.day_count_basis = 1;
    return s;
}

// A date that only names a month and a year, as the target of set_coupon_day.
date_st month_of(int month, int year) {
    date_st t;
    t.month = static_cast<std::int16_t>(month);
    t.year = static_cast<std::int16_t>(year);
    t.day = 1;
    return t;
}

TEST(IncrementCouponDate, MovesMonthAndYearOnly) {
    struct row {
        const char* from;
        int M, sign, month, year;
    };
    const std::vector<row> rows = {
        {"11/30/2000", 2, +1, 5, 2001}, {"3/15/2001", 2, -1, 9, 2000},
        {"12/15/2000", 12, +1, 1, 2001}, {"1/15/2001", 12, -1, 12, 2000},
        {"6/15/2001", 1, +1, 6, 2002}, {"6/15/2001", 1, -1, 6, 2000},
        {"10/31/2001", 3, +1, 2, 2002}, {"2/28/2001", 4, -1, 11, 2000},
        {"6/15/2001", 6, +1, 8, 2001},
    };
    for (const row& r : rows) {
        const date_st from = d(r.from);
        const date_st moved = increment_coupon_date(coupons(r.M, 1), from, r.sign);
        EXPECT_EQ(moved.month, r.month) << r.from << " M " << r.M << " sign " << r.sign;
        EXPECT_EQ(moved.year, r.year) << r.from << " M " << r.M << " sign " << r.sign;
        // The caller completes the day and the Julian number.
        EXPECT_EQ(moved.day, from.day) << r.from;
        EXPECT_EQ(moved.julian, from.julian) << r.from;
    }
}

TEST(SetCouponDay, EndOfMonthRuleAndMonthLengths) {
    struct row {
        const char* reference;
        int month, year, eom, expected;
    };
    const std::vector<row> rows = {
        // Following the end-of-month rule.
        {"2/28/2001", 8, 2001, 1, 31},
        {"8/31/2000", 2, 2001, 1, 28},
        {"8/31/2000", 2, 2004, 1, 29},
        {"4/30/2001", 7, 2001, 1, 31},
        {"2/28/2004", 8, 2004, 1, 28},   // in a leap year 28 February is no month end
        {"2/29/2004", 8, 2004, 1, 31},   // 29 February is
        {"1/30/2001", 7, 2001, 1, 30},   // 30 January is no month end
        {"1/30/2001", 2, 2001, 1, 28},
        // Not following it.
        {"8/31/2000", 2, 2001, 0, 28},
        {"8/31/2000", 11, 2000, 0, 30},
        {"8/31/2000", 3, 2001, 0, 31},
        {"2/28/2001", 8, 2001, 0, 30},   // a February month end stands for the 30th
        {"2/28/2001", 2, 2002, 0, 28},
        {"2/28/2004", 8, 2004, 0, 28},
        {"2/29/2004", 8, 2004, 0, 30},
        {"2/29/2000", 2, 2001, 0, 28},
        {"2/29/2000", 2, 2004, 0, 29},
        {"4/30/2001", 7, 2001, 0, 30},
    };
    for (const row& r : rows)
        EXPECT_EQ(set_coupon_day(coupons(2, r.eom), d(r.reference), month_of(r.month, r.year)),
                  r.expected)
            << "reference " << r.reference << " target " << r.month << "/" << r.year << " eom "
            << r.eom;
}

TEST(SetCouponDay, MidMonthReferenceKeepsItsDayInEveryMonth) {
    for (int eom = 0; eom <= 1; ++eom)
        for (int month = 1; month <= 12; ++month)
            EXPECT_EQ(set_coupon_day(coupons(2, eom), d("8/15/2000"), month_of(month, 2001)), 15)
                << "month " << month << " eom " << eom;
}

TEST(SetCouponDay, MonthOutsideTheYearGivesTheTargetsOwnDay) {
    date_st target = month_of(13, 2001);
    target.day = 7;
    EXPECT_EQ(set_coupon_day(coupons(2, 0), d("8/15/2000"), target), 7);
}

TEST(GetCouponDate, StepsPastTheTarget) {
    struct row {
        const char* reference;
        const char* target;
        int sign, M, eom;
        const char* expected;
    };
    const std::vector<row> rows = {
        // 30 June is a month end, so under the rule every coupon date is one.
        {"6/30/2010", "3/1/2001", -1, 2, 1, "12/31/2000"},
        {"6/30/2010", "3/1/2001", -1, 2, 0, "12/30/2000"},
        // A date equal to the target is stepped past.
        {"12/15/2000", "12/15/2000", +1, 2, 1, "6/15/2001"},
        {"12/15/2000", "12/15/2000", -1, 2, 1, "6/15/2000"},
        // Already beyond the target: returned unchanged.
        {"12/15/2005", "3/1/2001", +1, 2, 1, "12/15/2005"},
        {"1/15/2000", "3/1/2001", -1, 2, 1, "1/15/2000"},
        // The day comes from the reference, not from the step before: no drift.
        {"10/31/2000", "10/15/2001", +1, 2, 0, "10/31/2001"},
        {"6/15/2010", "3/1/2001", -1, 4, 1, "12/15/2000"},
        {"1/31/2001", "3/1/2001", +1, 12, 1, "3/31/2001"},
        {"6/15/2010", "3/1/2001", -1, 1, 1, "6/15/2000"},
    };
    for (const row& r : rows) {
        const date_st got = get_coupon_date(coupons(r.M, r.eom), d(r.reference), d(r.target), r.sign);
        EXPECT_TRUE(support::same_day(got, d(r.expected)))
            << "reference " << r.reference << " target " << r.target << " sign " << r.sign
            << " M " << r.M << " eom " << r.eom << ": got " << text(got) << " (" << got.julian
            << "), expected " << r.expected;
    }
}

TEST(GetCouponDate, OtherSignReturnsTheReference) {
    const date_st got = get_coupon_date(coupons(2, 1), d("12/15/2000"), d("12/15/2005"), 0);
    EXPECT_TRUE(support::same_day(got, d("12/15/2000"))) << text(got);
}

TEST(ValidCouponDate, MonthAndDayOfTheSchedule) {
    struct row {
        const char* date;
        const char* maturity;
        int M, eom, expected;
    };
    const std::vector<row> rows = {
        {"12/15/2005", "6/15/2010", 2, 1, 0},
        {"6/15/2005", "6/15/2010", 2, 1, 0},
        {"11/15/2005", "6/15/2010", 2, 1, 1},   // wrong month
        {"12/14/2005", "6/15/2010", 2, 1, 1},   // wrong day
        {"9/15/2005", "6/15/2010", 4, 1, 0},
        {"3/15/2005", "6/15/2010", 4, 1, 0},
        {"8/15/2005", "6/15/2010", 4, 1, 1},
        {"8/15/2005", "6/15/2010", 12, 1, 0},
        {"12/15/2005", "6/15/2010", 1, 1, 1},
        {"12/31/2005", "6/30/2010", 2, 1, 0},
        {"12/30/2005", "6/30/2010", 2, 1, 1},
        {"12/30/2005", "6/30/2010", 2, 0, 0},
        {"12/31/2005", "6/30/2010", 2, 0, 1},
        {"2/28/2006", "8/31/2010", 2, 1, 0},
        {"2/29/2008", "8/31/2010", 2, 1, 0},
        {"2/28/2008", "8/31/2010", 2, 1, 1},
        {"8/28/2023", "2/28/2024", 2, 1, 0},   // 28 February of a leap year pays on the 28th
        {"8/31/2023", "2/28/2024", 2, 1, 1},
        {"8/31/2023", "2/29/2024", 2, 1, 0},
        {"2/28/2006", "8/31/2010", 2, 0, 0},
    };
    for (const row& r : rows)
        EXPECT_EQ(valid_coupon_date(coupons(r.M, r.eom), d(r.date), d(r.maturity)), r.expected)
            << r.date << " against maturity " << r.maturity << " M " << r.M << " eom " << r.eom;
}

// Periods counted on the schedule that ends on the second date: with whole = 1 its coupon
// dates after the first date, with whole = 0 the whole periods between them. Expected values
// are the coupon dates listed by hand.
TEST(CountCouponPeriods, CouponDatesAfterTheFirstDate) {
    struct row {
        const char* from;
        const char* to;
        int M, eom, whole, expected;
    };
    const std::vector<row> rows = {
        {"4/20/2001", "9/15/2005", 2, 1, 1, 9},   // 9/15/2001 ... 9/15/2005
        {"4/20/2001", "9/15/2005", 2, 1, 0, 8},
        {"3/15/2001", "9/15/2005", 2, 1, 1, 9},   // from a coupon date: exactly 9
        {"3/15/2001", "9/15/2005", 2, 1, 0, 9},
        {"3/1/2001", "12/15/2005", 2, 1, 1, 10},
        {"1/15/2001", "1/15/2011", 1, 1, 0, 10},
        {"1/15/2001", "4/15/2001", 12, 1, 1, 3},
        {"1/15/2001", "2/1/2001", 4, 1, 1, 1},    // a fraction of a period counts as one
        {"1/15/2001", "2/1/2001", 4, 1, 0, 0},
        // Month ends: 4/30 and 10/31, 2/28 and 8/31 lie one period apart.
        {"4/30/2020", "10/31/2022", 2, 1, 1, 5},  // 10/31/2020 ... 10/31/2022
        {"4/30/2020", "10/31/2022", 2, 0, 1, 5},
        {"5/1/2020", "10/31/2022", 2, 1, 1, 5},
        {"4/29/2020", "10/31/2022", 2, 1, 1, 6},  // 4/30/2020 is still to come
        {"4/29/2020", "10/31/2022", 2, 1, 0, 5},
        {"8/30/2021", "2/28/2030", 2, 1, 1, 18},  // 8/31/2021 ... 2/28/2030
        {"8/31/2021", "2/28/2030", 2, 1, 1, 17},
        {"4/30/2020", "10/31/2030", 2, 1, 1, 21},
        {"2/29/2028", "9/30/2036", 12, 1, 1, 103},
        {"2/28/2028", "9/30/2036", 12, 1, 1, 104}, // 2/29/2028 is a month end after it
        {"1/31/2001", "3/1/2001", 12, 1, 1, 2},   // 2/1/2001 and 3/1/2001
        {"10/31/2021", "4/30/2022", 2, 0, 1, 1},
        {"10/30/2021", "4/30/2022", 2, 0, 1, 1},  // without the rule 10/30 is the coupon date
        {"10/29/2021", "4/30/2022", 2, 0, 1, 2},
        {"9/15/2005", "4/20/2001", 2, 1, 1, -8},  // backwards: whole periods, negative
    };
    for (const row& r : rows) {
        calc_state s;
        s.M = r.M;
        s.eom_rule = r.eom;
        EXPECT_EQ(count_coupon_periods(s, d(r.from), d(r.to), r.whole), r.expected)
            << r.from << " to " << r.to << " M " << r.M << " eom " << r.eom << " whole "
            << r.whole;
    }
}


}  // namespace

// The schedule that ends on a date, its dates listed by hand: it contains the date itself,
// and in a leap year 28 February is an ordinary day whose schedule pays on the 28th.
TEST(CouponDateBefore, ScheduleEndingOnTheDate) {
    struct row {
        const char* end;
        int M, eom, k;
        const char* expected;
    };
    const std::vector<row> rows = {
        {"2/28/2032", 2, 1, 0, "2/28/2032"},   // not 2/29/2032, a day after maturity
        {"2/28/2032", 2, 1, 1, "8/28/2031"},
        {"2/28/2024", 2, 1, 1, "8/28/2023"},
        {"2/28/2024", 2, 1, 2, "2/28/2023"},
        {"2/28/2024", 2, 0, 1, "8/28/2023"},
        {"2/28/2024", 12, 1, 1, "1/28/2024"},
        {"2/28/2024", 1, 1, 4, "2/28/2020"},   // 28 February of an earlier leap year too
        {"2/29/2024", 2, 1, 0, "2/29/2024"},
        {"2/29/2024", 2, 1, 1, "8/31/2023"},   // 29 February is the month end
        {"2/29/2024", 2, 0, 1, "8/30/2023"},
        {"2/28/2023", 2, 1, 1, "8/31/2022"},   // and so is 28 February of a common year
        {"2/28/2023", 2, 1, 2, "2/28/2022"},
        {"2/28/2025", 1, 1, 1, "2/29/2024"},
        {"2/28/2025", 1, 0, 1, "2/28/2024"},
        {"1/30/2043", 4, 1, 36, "1/30/2034"},  // a bond paying on the 30th
        {"1/30/2043", 4, 1, 35, "4/30/2034"},
        {"1/30/2043", 4, 1, -1, "4/30/2043"},
    };
    for (const row& r : rows) {
        const date_st got = coupon_date_before(coupons(r.M, r.eom), d(r.end), r.k);
        EXPECT_TRUE(support::same_day(got, d(r.expected)))
            << r.k << " periods before " << r.end << " M " << r.M << " eom " << r.eom
            << ": got " << text(got) << ", expected " << r.expected;
    }
}

// The last date of a schedule strictly before a target, before and after the schedule's end.
TEST(ScheduleDateBefore, LastDateOfTheScheduleBeforeTheTarget) {
    struct row {
        const char* end;
        const char* target;
        int M, eom;
        const char* expected;
    };
    const std::vector<row> rows = {
        {"1/30/2043", "4/29/2034", 4, 1, "1/30/2034"},
        {"1/30/2043", "4/30/2034", 4, 1, "1/30/2034"},   // a date equal to the target is passed
        {"1/30/2043", "5/1/2034", 4, 1, "4/30/2034"},
        {"1/30/2043", "1/30/2043", 4, 1, "10/30/2042"},
        {"1/30/2043", "6/1/2043", 4, 1, "4/30/2043"},    // past the end, on its schedule
        {"10/31/2030", "4/30/2030", 2, 1, "10/31/2029"},
        {"10/31/2030", "5/1/2030", 2, 1, "4/30/2030"},
        {"2/28/2024", "6/15/2023", 2, 1, "2/28/2023"},
    };
    for (const row& r : rows) {
        const date_st got = schedule_date_before(coupons(r.M, r.eom), d(r.end), d(r.target));
        EXPECT_TRUE(support::same_day(got, d(r.expected)))
            << "schedule ending " << r.end << " before " << r.target << ": got " << text(got)
            << ", expected " << r.expected;
    }
}

namespace {

// Month ends and mid-month days of 2019 to 2022, a leap year among them.
std::vector<date_st> sample_dates() {
    std::vector<date_st> dates;
    for (int year = 2019; year <= 2022; ++year)
        for (int month = 1; month <= 12; ++month) {
            dates.push_back(make_date(month, 15, year));
            const int last = month == 2 ? (leap_year(year) ? 29 : 28)
                             : (month == 4 || month == 6 || month == 9 || month == 11) ? 30
                                                                                      : 31;
            dates.push_back(make_date(month, last, year));
        }
    return dates;
}

// schedule_index is the one count of the months between two dates in coupon periods: the
// whole periods from a next coupon to a final one on or after it, and, negated, the periods
// from a next coupon up to maturity rounded up (none for a span that is not positive).
TEST(ScheduleIndex, CountsTheMonthsOfEverySpanInPeriods) {
    const std::vector<date_st> dates = sample_dates();
    for (int M : {1, 2, 3, 4, 6, 12}) {
        const calc_state s = coupons(M, 1);
        const int length = 12 / M;
        EXPECT_EQ(months_per_period(s), length);
        for (const date_st& from : dates)
            for (const date_st& to : dates) {
                const int months = (to.year - from.year) * 12 + (to.month - from.month);
                const std::string where = "M " + std::to_string(M) + " from " + text(from) +
                                          " to " + text(to);
                if (months >= 0) {
                    EXPECT_EQ(schedule_index(s, from, to), months / length) << where;
                }
                const int rounded_up = months <= 0 ? 0 : (months + length - 1) / length;
                EXPECT_EQ(std::max(0, -schedule_index(s, to, from)), rounded_up) << where;
            }
    }
    EXPECT_EQ(months_per_period(coupons(0, 1)), 12);
}

// On a schedule as validation accepts it (the next coupon is a date of the final coupon's
// schedule), the month count is the count of the schedule's dates.
TEST(ScheduleIndex, EqualsTheCouponDatesOnTheSchedule) {
    for (int M : {1, 2, 3, 4, 6, 12})
        for (int eom : {0, 1})
            for (const date_st& final_coupon : sample_dates()) {
                const calc_state s = coupons(M, eom);
                for (int k = 0; k <= 3 * M; ++k) {
                    const date_st next = coupon_date_before(s, final_coupon, k);
                    EXPECT_EQ(schedule_index(s, next, final_coupon), k)
                        << "M " << M << " eom " << eom << " final " << text(final_coupon);
                    EXPECT_EQ(count_coupon_periods(s, next, final_coupon, 1), k)
                        << "M " << M << " eom " << eom << " final " << text(final_coupon);
                }
            }
}

// The dates around settlement on the schedule counted back from maturity, and how many of
// them follow settlement: a settlement on a coupon date starts its period.
TEST(CouponWindowAround, DatesAroundSettlement) {
    struct row {
        const char* settlement;
        const char* end;
        int M, eom;
        const char* previous;
        const char* next;
        int periods;
    };
    const std::vector<row> rows = {
        {"2/15/2008", "11/15/2017", 2, 1, "11/15/2007", "5/15/2008", 20},
        {"5/15/2008", "11/15/2017", 2, 1, "5/15/2008", "11/15/2008", 19},
        // Month ends take their day from maturity: 2/28 of a schedule paying on the 31st.
        {"3/10/2021", "8/31/2025", 2, 1, "2/28/2021", "8/31/2021", 9},
        // Without the rule, a schedule from 8/30 keeps its 30th, 2/28 in February.
        {"3/10/2021", "8/30/2025", 2, 0, "2/28/2021", "8/30/2021", 9},
        {"7/1/2024", "6/30/2025", 4, 1, "6/30/2024", "9/30/2024", 4},
        // After the end: no date of the schedule follows settlement.
        {"12/1/2025", "11/15/2025", 2, 1, nullptr, nullptr, 0},
    };
    for (const row& r : rows) {
        const calc_state s = coupons(r.M, r.eom);
        const coupon_window w = coupon_window_around(s, d(r.settlement), d(r.end));
        const std::string where = std::string(r.settlement) + " to " + r.end;
        EXPECT_EQ(w.periods, r.periods) << where;
        if (r.previous == nullptr) continue;
        EXPECT_EQ(text(w.previous), text(d(r.previous))) << where;
        EXPECT_EQ(text(w.next), text(d(r.next))) << where;
    }
}

}  // namespace
