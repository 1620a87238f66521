// The day-count bases: codes, the spreadsheet's numbers, and which days each counts.
#include <gtest/gtest.h>

#include <cstring>

#include "core/calendar.h"
#include "core/day_count_bases.h"
#include "test_support.h"

namespace {

TEST(DayCountBases, RowsFollowTheirCodes) {
    for (int k = 0; k < basis_count; ++k) {
        EXPECT_EQ(day_count_bases[k].code, k + 1);
        EXPECT_EQ(find_basis(k + 1), &day_count_bases[k]);
    }
    for (const int code : {int{basis_unchosen}, int{basis_not_preset}, -1, 6})
        EXPECT_EQ(find_basis(code), nullptr) << code;
}

// The spreadsheet numbers its bases 0 US 30/360, 1 actual/actual, 2 actual/360,
// 3 actual/365 (its 4, the European 30/360, has no row here).
TEST(DayCountBases, SpreadsheetNumbers) {
    const char* const by_number[] = {"30/360", "actual/actual", "actual/360", "actual/365"};
    for (const day_count_basis& b : day_count_bases) {
        ASSERT_GE(b.spreadsheet, 0);
        ASSERT_LT(b.spreadsheet, 4);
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
                        {basis_unchosen, 181},   {basis_not_preset, 181}};
    for (const row& r : rows) {
        calc_state s;
        s.day_count_basis = r.code;
        s.eom_rule = 1;
        EXPECT_EQ(count_days(s, support::d("1/31/2021"), support::d("7/31/2021")), r.days)
            << "basis " << r.code;
        if (const day_count_basis* b = find_basis(r.code))
            EXPECT_EQ(b->thirty_360, r.code == basis_30_360) << b->title;
    }
}

}  // namespace
