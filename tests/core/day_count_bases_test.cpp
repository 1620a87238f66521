// The day-count bases: codes, the spreadsheet's numbers, and which days each counts.
#include <gtest/gtest.h>

#include <cstring>

#include "core/calendar.h"
#include "core/day_count_bases.h"
#include "test_support.h"

namespace {

TEST(DayCountBases, RowsFollowTheirCodes) {
    for (int k = 0; k < form_basis_count; ++k) {
        EXPECT_EQ(day_count_bases[k].code, k + 1);
        EXPECT_EQ(find_basis(k + 1), &day_count_bases[k]);
    }
    for (int k = form_basis_count; k < basis_count; ++k)
        EXPECT_EQ(find_basis(basis_30e_360 + k - form_basis_count), &day_count_bases[k]);
    for (const int code : {int{basis_unchosen}, int{basis_not_preset}, -1, 12})
        EXPECT_EQ(find_basis(code), nullptr) << code;
}

// The spreadsheet numbers its bases 0 US 30/360, 1 actual/actual, 2 actual/360,
// 3 actual/365, 4 the European 30/360.
TEST(DayCountBases, SpreadsheetNumbers) {
    const char* const by_number[] = {"30/360", "actual/actual", "actual/360", "actual/365",
                                     "30e/360"};
    for (const day_count_basis& b : day_count_bases) {
        ASSERT_GE(b.spreadsheet, 0);
        ASSERT_LT(b.spreadsheet, 5);
        EXPECT_STREQ(b.option, by_number[b.spreadsheet]) << b.title;
    }
}

// 1/31/2021 to 7/31/2021: 180 days on the 30/360 calendar (both 31sts count as the 30th),
// 181 actual days (28 + 31 + 30 + 31 + 30 + 31). A code that names no basis counts
// actual days as well.
TEST(DayCountBases, OnlyThirty360CountsOnItsCalendar) {
    struct row {
        int code, days;
    };
    const row rows[] = {{basis_30_360, 180},     {basis_actual_actual, 181},
                        {basis_actual_360, 181}, {basis_actual_365, 181},
                        {basis_unchosen, 181},   {basis_not_preset, 181},
                        {basis_30e_360, 180}};
    for (const row& r : rows) {
        calc_state s;
        s.day_count_basis = r.code;
        s.eom_rule = 1;
        EXPECT_EQ(count_days(s, support::d("1/31/2021"), support::d("7/31/2021")), r.days)
            << "basis " << r.code;
        if (const day_count_basis* b = find_basis(r.code)) {
            EXPECT_EQ(b->calendar != actual_days,
                      r.code == basis_30_360 || r.code == basis_30e_360)
                << b->title;
        }
    }
}

// Where the two 30/360 calendars part: the US one counts the end of February as the 30th
// (under the end-of-month rule) and keeps a 31st after a day before the 30th; the European
// one takes every 31st as the 30th and nothing else.
TEST(DayCountBases, EuropeanThirty360) {
    struct row {
        const char *from, *to;
        int us, european;
    };
    const row rows[] = {
        {"2/28/2019", "3/31/2019", 30, 32},   // US: 30 to 30; European: 28 to 30 of March
        {"3/15/2019", "3/31/2019", 16, 15},   // US: the 31st stays; European: 15 to 30
        {"1/31/2019", "2/28/2019", 28, 28},
        {"8/31/2019", "2/29/2020", 179, 179},
    };
    for (const row& r : rows) {
        calc_state s;
        s.eom_rule = 1;
        s.day_count_basis = basis_30_360;
        EXPECT_EQ(count_days(s, support::d(r.from), support::d(r.to)), r.us) << r.from;
        s.day_count_basis = basis_30e_360;
        EXPECT_EQ(count_days(s, support::d(r.from), support::d(r.to)), r.european) << r.from;
    }
}

// Each of the spreadsheet's counts has one basis for each of its numbers 0 to 4.
TEST(DayCountBases, OneBasisForEachSpreadsheetCount) {
    for (const spreadsheet_count_name& c : spreadsheet_count_names) {
        for (int number = 0; number < 5; ++number) {
            int rows = 0;
            for (const day_count_basis& b : day_count_bases)
                rows += (b.counts & c.count) != 0 && b.spreadsheet == number;
            EXPECT_EQ(rows, 1) << c.name << " basis " << number;
        }
    }
}

// The spreadsheet's own 30/360 counts, worked by hand: (months x 30) + the days, each day
// moved as the count says.
TEST(DayCountBases, SpreadsheetThirty360) {
    struct row {
        const char *from, *to;
        int sheet, months, months_february;
    };
    const row rows[] = {
        // 2/29 counts as the 30th, the 31st of August stays (the start, 29, is before the
        // 30th): 6 x 30 + 31 - 30 = 181; the months as written 6 x 30 + 31 - 29 = 182.
        {"2/29/2020", "8/31/2020", 181, 182, 181},
        // 2/28 as the 30th, 1/31 stays: 11 x 30 + 31 - 30 = 331 (the engine's US count 330).
        {"2/28/2023", "1/31/2024", 331, 333, 333},
        // February to a later month of the same year: 2 x 30 - 2 = 58, less 1 in a leap
        // year on the months' count: 57.
        {"2/15/2008", "4/13/2008", 58, 58, 57},
        {"2/28/2023", "8/31/2023", 181, 183, 181},   // 183 less 2 (no leap year)
        {"2/29/2020", "3/31/2021", 391, 392, 392},   // another year: nothing less
        {"1/31/2020", "2/29/2020", 29, 28, 28},
    };
    for (const row& r : rows) {
        calc_state s;
        s.eom_rule = 0;   // the spreadsheet's counts do not read it
        s.day_count_basis = basis_sheet_30_360;
        EXPECT_EQ(count_days(s, support::d(r.from), support::d(r.to)), r.sheet) << r.from;
        s.day_count_basis = basis_sheet_months_30e_360;
        EXPECT_EQ(count_days(s, support::d(r.from), support::d(r.to)), r.months) << r.from;
        s.day_count_basis = basis_sheet_months_30_360;
        EXPECT_EQ(count_days(s, support::d(r.from), support::d(r.to)), r.months_february)
            << r.from;
    }
}

// The years the spreadsheet's actual days are divided by.
TEST(DayCountBases, SpreadsheetYears) {
    struct row {
        const char *from, *to;
        double fraction, start;
    };
    const row rows[] = {
        {"3/15/2008", "11/3/2008", 366, 366},     // one leap year
        {"5/31/2024", "5/31/2025", 365, 366},     // a year, no 29th of February in it
        {"11/11/2007", "4/13/2008", 366, 365},    // holds 2/29/2008
        {"8/31/2019", "2/29/2020", 366, 365},     // ends on it
        {"2/29/2020", "3/31/2021", (366 + 365) / 2.0, 366},   // beyond a year: the average
        {"8/31/2019", "3/31/2021", (365 + 366 + 365) / 3.0, 365},
    };
    for (const row& r : rows) {
        calc_state s;
        s.day_count_basis = basis_sheet_actual_fraction;
        EXPECT_EQ(span_year(s, support::d(r.from), support::d(r.to)), r.fraction) << r.from;
        s.day_count_basis = basis_sheet_actual_start_year;
        EXPECT_EQ(span_year(s, support::d(r.from), support::d(r.to)), r.start) << r.from;
    }
}

}  // namespace
