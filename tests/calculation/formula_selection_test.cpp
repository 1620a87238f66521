// Formula choice for coupon, municipal and zero securities, and the odd-period schedules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "calculation/driver.h"
#include "calculation/formula_selection.h"
#include "calculation/sscm_variables.h"
#include "test_support.h"

using support::d;
using support::text;

namespace {

// Two coupons a year on the 15th of June and December, end-of-month rule, 30/360.
calc_state coupon_security(const char* issue, const char* next, const char* final_coupon,
                           const char* maturity, const char* settle = "3/1/2001") {
    calc_state s = support::state_for(7);   // Agency Coupon
    s.M = 2;
    s.eom_rule = 1;
    s.day_count_basis = 1;
    s.issue = d(issue);
    s.next_coupon = d(next);
    s.final_coupon = d(final_coupon);
    s.maturity = d(maturity);
    s.settle = d(settle);
    return s;
}

std::string dates_of(const date_st* slots, int from, int to) {
    std::string out;
    for (int i = from; i <= to; ++i) out += text(slots[i]) + " ";
    return out;
}

TEST(PeriodicType, LengthsOfFirstAndLastPeriodsPickTheFormula) {
    struct row {
        const char* issue;
        const char* next;
        const char* final_coupon;
        const char* maturity;
        int first_length, last_length, formula;
    };
    const std::vector<row> rows = {
        // Regular first and last periods, more than one period left.
        {"12/15/2000", "6/15/2001", "12/15/2005", "12/15/2005", 0, 0, 7},
        // A dated date: one period after 3/1/2001 is 9/1/2001, after the next coupon.
        {"3/1/2001", "6/15/2001", "12/15/2005", "12/15/2005", -1, 0, 8},
        {"10/1/2000", "6/15/2001", "12/15/2005", "12/15/2005", 1, 0, 9},
        // The final regular period.
        {"6/15/2005", "12/15/2005", "12/15/2005", "12/15/2005", 0, 0, 6},
        // Odd short last period, and settlement inside it.
        {"12/15/2000", "6/15/2001", "6/15/2005", "10/15/2005", 0, -1, 14},
        {"6/15/2005", "6/15/2005", "6/15/2005", "10/15/2005", -1, -1, 11},
        {"3/1/2001", "6/15/2001", "6/15/2005", "10/15/2005", -1, -1, 16},
        {"10/1/2000", "6/15/2001", "6/15/2005", "10/15/2005", 1, -1, 17},
        // Odd long last period, and settlement inside it.
        {"12/15/2000", "6/15/2001", "6/15/2005", "3/15/2006", 0, 1, 15},
        {"3/1/2001", "6/15/2001", "6/15/2005", "3/15/2006", -1, 1, 18},
        {"10/1/2000", "6/15/2001", "6/15/2005", "3/15/2006", 1, 1, 19},
        {"6/15/2005", "6/15/2005", "6/15/2005", "3/15/2006", -1, 1, 13},
        // A maturity exactly one regular period after a differing final coupon is long.
        {"12/15/2000", "6/15/2001", "6/15/2005", "12/15/2005", 0, 1, 15},
    };
    for (const row& r : rows) {
        calc_state s = coupon_security(r.issue, r.next, r.final_coupon, r.maturity);
        periodic_type(s);
        const std::string where = std::string("issue ") + r.issue + " next " + r.next +
                                  " final " + r.final_coupon + " maturity " + r.maturity;
        EXPECT_EQ(s.first_coupon_length, r.first_length) << where;
        EXPECT_EQ(s.last_coupon_length, r.last_length) << where;
        EXPECT_EQ(s.formula, r.formula) << where;
    }
}

TEST(PeriodicType, NextCouponAfterFinalKeepsThePreviousFormula) {
    calc_state s = coupon_security("12/15/2005", "6/15/2006", "12/15/2005", "12/15/2005");
    s.formula = 42;
    periodic_type(s);
    EXPECT_EQ(s.formula, 42);
}

TEST(ScheduleFirstCoupon, LongFirstPeriodSteppedBackFromTheFirstCoupon) {
    calc_state s = coupon_security("10/1/2000", "6/15/2001", "12/15/2005", "12/15/2005");
    schedule_first_coupon(s);
    ASSERT_EQ(s.NCF, 2);
    EXPECT_EQ(dates_of(s.first_coupon, 1, 3), "6/15/2000 12/15/2000 6/15/2001 ");
}

TEST(ScheduleFirstCoupon, QuasiCouponDatesOnTheScheduleOfTheFinalCoupon) {
    // Quarterly on the 30th: a first coupon on 4/30 is a month end only by accident, and the
    // quasi-coupon dates before it stay on the 30th.
    calc_state s = coupon_security("9/1/2033", "4/30/2034", "1/30/2043", "1/30/2043");
    s.M = 4;
    schedule_first_coupon(s);
    ASSERT_EQ(s.NCF, 3);
    EXPECT_EQ(dates_of(s.first_coupon, 1, 4), "7/30/2033 10/30/2033 1/30/2034 4/30/2034 ");
}

TEST(ScheduleFirstCoupon, FourteenMonthlyPeriodsIsTheMost) {
    calc_state s = coupon_security("2/15/2000", "4/15/2001", "4/15/2005", "4/15/2005");
    s.M = 12;
    schedule_first_coupon(s);
    EXPECT_EQ(s.NCF, 14);
    EXPECT_TRUE(support::same_day(s.first_coupon[1], d("2/15/2000"))) << text(s.first_coupon[1]);
    EXPECT_TRUE(support::same_day(s.first_coupon[15], d("4/15/2001"))) << text(s.first_coupon[15]);
}

TEST(ScheduleFirstCoupon, FifteenPeriodsIsFatal) {
    // Monthly coupons, a first period from 1/1/2000 to 4/15/2001.
    calc_state s = coupon_security("1/1/2000", "4/15/2001", "4/15/2005", "4/15/2005", "2/1/2000");
    s.M = 12;
    periodic_type(s);
    ASSERT_EQ(s.formula, 9);
    try {
        variable_calc(s);
        FAIL() << "no fatal error; NCF " << s.NCF;
    } catch (const fatal_error& e) {
        EXPECT_STREQ(e.what(), "Quasi-coupon periods in 1st period exceeds max permitted.");
    }
}

TEST(ScheduleLastCoupon, LongLastPeriodSteppedForwardFromTheFinalCoupon) {
    calc_state s = coupon_security("12/15/2000", "6/15/2001", "6/15/2005", "3/15/2006");
    schedule_last_coupon(s);
    ASSERT_EQ(s.NCL, 2);
    EXPECT_EQ(dates_of(s.last_coupon, 0, 2), "6/15/2005 12/15/2005 6/15/2006 ");
}

TEST(ScheduleLastCoupon, ShortLastPeriodHasOneQuasiPeriod) {
    calc_state s = coupon_security("12/15/2000", "6/15/2001", "6/15/2005", "10/15/2005");
    schedule_last_coupon(s);
    ASSERT_EQ(s.NCL, 1);
    EXPECT_EQ(dates_of(s.last_coupon, 0, 1), "6/15/2005 12/15/2005 ");
}

TEST(ScheduleLastCoupon, EveryDateTakesItsDayFromTheFinalCoupon) {
    // Without the end-of-month rule 8/31 gives 2/28, and a year on 8/31 again: the day cut
    // in February does not carry on.
    calc_state s = coupon_security("12/15/2000", "6/15/2001", "8/31/2005", "8/15/2006");
    s.eom_rule = 0;
    schedule_last_coupon(s);
    ASSERT_EQ(s.NCL, 2);
    EXPECT_EQ(dates_of(s.last_coupon, 0, 2), "8/31/2005 2/28/2006 8/31/2006 ");
}

TEST(ScheduleLastCoupon, FifteenPeriodsIsTheMostAndSixteenIsFatal) {
    calc_state s = coupon_security("12/15/1999", "1/15/2000", "1/15/2000", "4/15/2001");
    s.M = 12;
    schedule_last_coupon(s);
    EXPECT_EQ(s.NCL, 15);

    s = coupon_security("12/15/1999", "1/15/2000", "1/15/2000", "6/1/2001");
    s.M = 12;
    try {
        schedule_last_coupon(s);
        FAIL() << "no fatal error; NCL " << s.NCL;
    } catch (const fatal_error& e) {
        EXPECT_STREQ(e.what(), "Quasi-coupon periods in last period exceeds max allowed.");
    }
}

TEST(Municipal, OddFirstPeriodRebasedOnTheRegularSchedule) {
    calc_state s = coupon_security("3/1/2001", "6/15/2001", "12/15/2005", "12/15/2005", "4/2/2001");
    std::strcpy(s.security_name, "Municipal Coupon");
    periodic_type(s);
    ASSERT_EQ(s.formula, 8);
    municipal(s);
    EXPECT_TRUE(support::same_day(s.municipal_issue, d("3/1/2001"))) << text(s.municipal_issue);
    EXPECT_TRUE(support::same_day(s.issue, d("12/15/2000"))) << text(s.issue);
    EXPECT_TRUE(support::same_day(s.next_coupon, d("6/15/2001"))) << text(s.next_coupon);
    EXPECT_TRUE(support::same_day(s.final_coupon, d("12/15/2005"))) << text(s.final_coupon);
    EXPECT_EQ(s.formula, 7);
}

TEST(Municipal, LongFirstPeriodEndingAtMaturityBecomesFormulaSix) {
    // Dated 3/1/2005, first and only coupon at maturity 12/15/2005: counted back from
    // maturity, settlement lies in the regular period from 6/15/2005.
    calc_state s = coupon_security("3/1/2005", "12/15/2005", "12/15/2005", "12/15/2005", "8/15/2005");
    std::strcpy(s.security_name, "Municipal Coupon");
    periodic_type(s);
    ASSERT_EQ(s.formula, 9);
    municipal(s);
    EXPECT_EQ(s.formula, 6);
    EXPECT_TRUE(support::same_day(s.issue, d("6/15/2005"))) << text(s.issue);
    EXPECT_TRUE(support::same_day(s.municipal_issue, d("3/1/2005"))) << text(s.municipal_issue);
}

TEST(Municipal, RegularSecurityPricedAsEntered) {
    calc_state s = coupon_security("12/15/2000", "6/15/2001", "12/15/2005", "12/15/2005");
    std::strcpy(s.security_name, "Municipal Coupon");
    periodic_type(s);
    municipal(s);
    EXPECT_EQ(s.formula, 7);
    EXPECT_EQ(s.municipal_issue.month, 0);
    EXPECT_TRUE(support::same_day(s.issue, d("12/15/2000")));
}

TEST(ZeroType, QuasiCouponDatesAroundSettlement) {
    struct row {
        const char* settle;
        const char* issue;
        const char* next;
        int formula;
    };
    const std::vector<row> rows = {
        {"3/1/2001", "12/15/2000", "6/15/2001", 23},
        {"7/1/2005", "6/15/2005", "12/15/2005", 21},
        // Settlement on a quasi-coupon date starts a new period.
        {"6/15/2001", "6/15/2001", "12/15/2001", 23},
        {"6/15/2005", "6/15/2005", "12/15/2005", 21},
    };
    for (const row& r : rows) {
        calc_state s = support::state_for(13);   // Agency Zero Coupon
        s.M = 2;
        s.eom_rule = 1;
        s.day_count_basis = 1;
        s.settle = d(r.settle);
        s.maturity = d("12/15/2005");
        zero_type(s);
        EXPECT_TRUE(support::same_day(s.issue, d(r.issue)))
            << "settle " << r.settle << ": issue " << text(s.issue) << ", expected " << r.issue;
        EXPECT_TRUE(support::same_day(s.next_coupon, d(r.next)))
            << "settle " << r.settle << ": next " << text(s.next_coupon) << ", expected " << r.next;
        EXPECT_EQ(s.formula, r.formula) << "settle " << r.settle;
        EXPECT_EQ(s.E, 180) << "settle " << r.settle;
    }
}

TEST(MaturityBasedDates, FollowTheMaturitysMonthEnd) {
    calc_state s = support::state_for(18);   // Agency Stepped Coupon
    s.M = 2;
    s.eom_rule = 1;
    s.settle = d("3/1/2001");
    s.maturity = d("6/30/2010");
    maturity_based_dates(s);
    EXPECT_TRUE(support::same_day(s.issue, d("12/31/2000"))) << text(s.issue);
    EXPECT_TRUE(support::same_day(s.next_coupon, d("6/30/2001"))) << text(s.next_coupon);
}

}  // namespace
