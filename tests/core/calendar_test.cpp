// Julian day numbers, leap years, the four day-count bases, year lengths and period counts.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "test_support.h"

using support::d;

namespace {

calc_state with_basis(int basis, int eom) {
    calc_state s;
    s.day_count_basis = basis;
    s.eom_rule = eom;
    return s;
}

TEST(JulianDay, PublishedValues) {
    struct row {
        int mm, id, iyyy;
        std::int32_t expected;
    };
    const std::vector<row> rows = {
        {1, 1, 2000, 2451545}, {2, 29, 2000, 2451604}, {3, 1, 2000, 2451605},
        // The first Gregorian day and the Julian-calendar day before it.
        {10, 15, 1582, 2299161}, {10, 4, 1582, 2299160},
        // Year -1 is the year before year 1.
        {1, 1, -1, 1721058}, {1, 1, 1, 1721424},
    };
    for (const row& r : rows)
        EXPECT_EQ(julday(r.mm, r.id, r.iyyy), r.expected)
            << r.mm << "/" << r.id << "/" << r.iyyy;
}

// Every Gregorian day up to the year 9999 against the civil calendar of the standard
// library: consecutive numbers, the Gregorian leap years, the right offset (the whole-number
// sums for months 1-12 and years 1-9999 and the supported range 1900-2150 among them).
TEST(JulianDay, MatchesCivilCalendarToYear9999) {
    using namespace std::chrono;
    constexpr int unix_epoch_julian = 2440588;
    int mismatches = 0;
    for (sys_days day = sys_days{year{1582} / October / 15}; day <= sys_days{year{9999} / December / 31};
         day += days{1}) {
        const year_month_day ymd{day};
        const int m = static_cast<unsigned>(ymd.month());
        const int dd = static_cast<unsigned>(ymd.day());
        const int y = static_cast<int>(ymd.year());
        const std::int32_t expected = day.time_since_epoch().count() + unix_epoch_julian;
        const std::int32_t computed = julday(m, dd, y);
        if (computed != expected && ++mismatches <= 5)
            ADD_FAILURE() << m << "/" << dd << "/" << y << ": julday " << computed
                          << ", expected " << expected;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(JulianDay, YearZeroIsFatal) {
    try {
        julday(6, 15, 0);
        FAIL() << "julday accepted year 0";
    } catch (const fatal_error& e) {
        EXPECT_STREQ(e.what(), "JULDAY() error: there is no year zero.");
    }
}

TEST(LeapYear, GregorianRule) {
    struct row {
        int year, expected;
    };
    for (const row& r : std::vector<row>{{1900, 0}, {2000, 1}, {2004, 1}, {2100, 0}, {2001, 0},
                                         {2400, 1}, {1996, 1}, {2150, 0}, {2148, 1}})
        EXPECT_EQ(leap_year(r.year), r.expected) << r.year;
    for (int y = 1900; y <= 2150; ++y)
        EXPECT_EQ(leap_year(y) == 1, std::chrono::year{y}.is_leap()) << y;
}

struct day_count_row {
    const char* from;
    const char* to;
    int basis, eom, expected;
};

TEST(CountDays, ThirtyThreeSixtyAndActualBases) {
    const std::vector<day_count_row> rows = {
        // 30/360 with the end-of-month rule.
        {"2/28/2001", "8/31/2001", 1, 1, 180},
        {"2/28/2000", "8/31/2000", 1, 1, 183},   // 28 February 2000 is not the month end
        {"1/31/2001", "2/28/2001", 1, 1, 28},
        {"1/31/2001", "3/31/2001", 1, 1, 60},
        {"2/29/2000", "2/28/2001", 1, 1, 360},   // both the last day of February
        {"10/28/2001", "2/15/2002", 1, 1, 107},  // the first date is not in February
        {"2/28/2001", "3/31/2001", 1, 1, 30},
        // 30/360 without it.
        {"2/29/2000", "2/28/2001", 1, 0, 359},
        {"1/29/2001", "3/31/2001", 1, 0, 62},
        {"2/28/2001", "8/31/2001", 1, 0, 183},
        {"2/28/2001", "3/31/2001", 1, 0, 33},
        // Settlement on the 30th and maturity on the 31st count no days.
        {"5/30/2001", "5/31/2001", 1, 1, 0},
        {"5/31/2001", "5/30/2001", 1, 1, 0},
        {"3/1/2001", "2/1/2001", 1, 1, -30},
        // The actual bases count calendar days alike.
        {"8/31/2000", "2/28/2001", 2, 1, 181},
        {"8/31/2000", "2/28/2001", 3, 1, 181},
        {"8/31/2000", "2/28/2001", 4, 0, 181},
        {"2/28/2001", "8/31/2000", 3, 1, -181},
        {"1/1/1900", "12/31/2150", 2, 1, 91675},
    };
    for (const day_count_row& r : rows) {
        const calc_state s = with_basis(r.basis, r.eom);
        EXPECT_EQ(count_days(s, d(r.from), d(r.to)), r.expected)
            << r.from << " to " << r.to << " basis " << r.basis << " eom " << r.eom;
    }
}

TEST(CountDays, LeavesTheCallersDatesAlone) {
    const calc_state s = with_basis(1, 1);
    const date_st a = d("2/28/2001"), b = d("8/31/2001");
    date_st a2 = a, b2 = b;
    count_days(s, a2, b2);
    EXPECT_TRUE(support::same_day(a, a2));
    EXPECT_TRUE(support::same_day(b, b2));
}

TEST(DaysInYear, LastLeapYearOfTheSpan) {
    struct row {
        const char* settle;
        const char* maturity;
        int expected;
    };
    const std::vector<row> rows = {
        {"1/15/2000", "7/15/2000", 366},
        {"3/1/2000", "9/1/2000", 365},
        {"6/1/2003", "3/1/2004", 366},
        {"6/1/2003", "2/28/2004", 365},
        {"2/29/2004", "8/1/2004", 366},   // 29 February on settlement counts
        {"1/1/2001", "12/31/2001", 365},
        // Only the last leap year is looked at: 29 February 2004 lies after maturity.
        {"1/1/2000", "1/1/2004", 365},
    };
    for (const row& r : rows) {
        calc_state s;
        s.settle = d(r.settle);
        s.maturity = d(r.maturity);
        EXPECT_EQ(days_in_year(s), r.expected) << r.settle << " to " << r.maturity;
    }
}

}  // namespace
