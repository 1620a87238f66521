// Business days of the US bond market against QuantLib's, the holiday rules by hand, T+n and
// each security's regular-way settlement at the 2017 and 2024 changes of the cycle.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/business_days.h"
#include "core/calendar.h"
#include "core/catalogue.h"
#include "test_support.h"

using support::d;

namespace {

std::string iso(date_st date) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

date_st from_iso(const std::string& text) {
    int year = 0, month = 0, day = 0;
    std::sscanf(text.c_str(), "%d-%d-%d", &year, &month, &day);
    return make_date(month, day, year);
}

const business_calendar us_bond{calendar_us_bond, {}};
const business_calendar weekends{calendar_weekends, {}};

// Where this calendar departs from QuantLib 1.29's UnitedStates(GovernmentBond) besides the
// one-off closes it lacks. Good Friday 2015 had an early close (the employment report came
// out that morning) that QuantLib keeps as a business day; the association recommended it
// not be treated as a settlement day, so it is a close here as every Good Friday is.
struct departure {
    const char* date;
    const char* reason;
};
const departure departures[] = {
    {"4/3/2015", "Good Friday with an early close, not a settlement day"},
};

// The dates (Julian) where the two calendars may differ: the one-off closes QuantLib does
// not have and the departures above.
std::set<std::int32_t> explained_differences() {
    std::set<std::int32_t> out;
    for (int k = 0; k < one_off_close_count; ++k)
        out.insert(julday(one_off_closes[k].month, one_off_closes[k].day, one_off_closes[k].year));
    for (const departure& row : departures) out.insert(d(row.date).julian);
    return out;
}

// The reference written by us_bond_calendar_reference.py beside this file.
std::vector<std::string> reference_lines() {
    const auto path = std::filesystem::path(__FILE__).parent_path() / "us_bond_calendar_reference.txt";
    std::ifstream file(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line))
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

TEST(UsBondCalendar, EveryDayOf2000To2040AgreesWithQuantLibOrIsExplained) {
    const std::set<std::int32_t> explained = explained_differences();
    std::set<std::int32_t> differing;
    int years = 0;
    for (const std::string& line : reference_lines()) {
        if (line.size() < 5 || line[4] != ' ' || line.find('-') != std::string::npos) continue;
        ++years;
        const int year = std::stoi(line.substr(0, 4));
        const std::string flags = line.substr(5);
        const std::int32_t first = julday(1, 1, year);
        ASSERT_EQ(static_cast<int>(flags.size()), leap_year(year) ? 366 : 365) << year;
        for (std::size_t k = 0; k < flags.size(); ++k) {
            const std::int32_t day = first + static_cast<std::int32_t>(k);
            const bool quantlib = flags[k] == '1';
            if (is_business_day(us_bond, day) == quantlib) continue;
            differing.insert(day);
            EXPECT_TRUE(explained.count(day))
                << iso(caldat(day)) << ": QuantLib " << (quantlib ? "open" : "closed")
                << ", here " << (quantlib ? "closed" : "open")
                << (us_bond_close(caldat(day)) ? std::string(" by ") + us_bond_close(caldat(day)) : "");
        }
    }
    EXPECT_EQ(years, 41);
    // Each departure is still one: the list holds no stale rows.
    for (const departure& row : departures)
        EXPECT_TRUE(differing.count(d(row.date).julian)) << row.date << " no longer departs";
}

TEST(UsBondCalendar, TPlusOneTwoThreeAgreeWithQuantLib) {
    const std::set<std::int32_t> explained = explained_differences();
    int rows = 0;
    for (const std::string& line : reference_lines()) {
        if (line.find('-') == std::string::npos) continue;
        std::istringstream in(line);
        std::string trade, plus[3];
        in >> trade >> plus[0] >> plus[1] >> plus[2];
        const date_st t = from_iso(trade);
        // A window over a date the calendars are known to differ on settles differently.
        bool touches = false;
        for (std::int32_t day = t.julian; day <= from_iso(plus[2]).julian; ++day)
            touches = touches || explained.count(day);
        if (touches) continue;
        ++rows;
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(iso(caldat(add_business_days(us_bond, t.julian, n))), plus[n - 1])
                << "T+" << n << " of " << trade;
    }
    EXPECT_GT(rows, 4000);
}

TEST(UsBondCalendar, HolidayRulesAndTheirWeekendRules) {
    struct row {
        const char* date;
        const char* close;   // nullptr: the market is open
    };
    const row rows[] = {
        // New Year's Day: a Sunday closes the Monday; a Saturday closes no Friday.
        {"1/2/2012", "New Year's Day"}, {"12/31/2021", nullptr}, {"12/31/2010", nullptr},
        {"1/20/1986", "Martin Luther King Jr. Day"}, {"1/21/1985", nullptr},
        {"2/17/2025", "Washington's Birthday"}, {"2/22/1965", "Washington's Birthday"},
        {"2/21/1969", "Washington's Birthday"},   // 2/22/1969 a Saturday
        {"4/18/2025", "Good Friday"}, {"4/3/2015", "Good Friday"}, {"3/25/2016", "Good Friday"},
        {"5/26/2025", "Memorial Day"}, {"5/31/2027", "Memorial Day"}, {"5/30/1967", "Memorial Day"},
        // Juneteenth from 2022 only; a Saturday closes the Friday before.
        {"6/18/2021", nullptr}, {"6/20/2022", "Juneteenth"}, {"6/18/2027", "Juneteenth"},
        {"7/3/2020", "Independence Day"}, {"7/5/2021", "Independence Day"},
        {"9/4/2017", "Labor Day"}, {"10/12/2026", "Columbus Day"}, {"10/12/1970", nullptr},
        // Veterans Day: a Sunday closes the Monday, a Saturday no Friday; 1971 to 1977 the
        // fourth Monday of October.
        {"11/12/2018", "Veterans Day"}, {"11/10/2023", nullptr}, {"11/10/2017", nullptr},
        {"10/25/1971", "Veterans Day"}, {"11/11/1975", nullptr},
        {"11/26/2026", "Thanksgiving Day"}, {"11/28/2024", "Thanksgiving Day"},
        {"12/24/2021", "Christmas Day"}, {"12/26/2022", "Christmas Day"}, {"12/24/2024", nullptr},
        {"12/5/2018", "national day of mourning for President George H. W. Bush"},
        {"9/12/2001", "terrorist attacks on the World Trade Center (trading resumed 9/13)"},
        {"1/2/2007", nullptr},   // President Ford's day of mourning: an early close only
        {"1/9/2025", nullptr},   // President Carter's day of mourning: an early close only
    };
    for (const row& r : rows) {
        const date_st date = d(r.date);
        const char* close = us_bond_close(date);
        if (r.close == nullptr) {
            EXPECT_EQ(close, nullptr) << r.date << " closed by " << close;
            EXPECT_TRUE(is_business_day(us_bond, date.julian)) << r.date;
        } else {
            EXPECT_STREQ(close, r.close) << r.date;
            EXPECT_FALSE(is_business_day(us_bond, date.julian)) << r.date;
            EXPECT_TRUE(is_business_day(weekends, date.julian)) << r.date;
        }
    }
}

// Every year the calculator accepts: ten or eleven yearly closes on weekdays, or fewer when
// holidays fall on a Saturday and are not moved; Good Friday two days before a Sunday in
// March or April; caldat the inverse of julday.
TEST(UsBondCalendar, EveryYearOf1900To2150) {
    for (int year = 1900; year <= 2150; ++year) {
        int good_fridays = 0;
        for (std::int32_t day = julday(1, 1, year); day < julday(1, 1, year + 1); ++day) {
            const date_st date = caldat(day);
            ASSERT_EQ(julday(date.month, date.day, date.year), day);
            ASSERT_EQ(date.year, year);
            const char* close = us_bond_close(date);
            if (close && std::string(close) == "Good Friday") {
                ++good_fridays;
                EXPECT_EQ(weekday(day), 5) << iso(date);
                EXPECT_TRUE(date.month == 3 || date.month == 4) << iso(date);
                EXPECT_GE(day, julday(3, 20, year)) << iso(date);
                EXPECT_LE(day, julday(4, 23, year)) << iso(date);
            }
        }
        EXPECT_EQ(good_fridays, 1) << year;
    }
}

TEST(BusinessDays, WeekendsCalendarAndAddedCloses) {
    std::vector<std::int32_t> closes;
    const business_calendar c{calendar_weekends, closes};
    EXPECT_TRUE(is_business_day(c, d("12/25/2026").julian));   // a Friday
    EXPECT_FALSE(is_business_day(c, d("12/26/2026").julian));
    EXPECT_FALSE(is_business_day(c, d("12/27/2026").julian));
    add_close(closes, d("12/28/2026").julian);
    add_close(closes, d("12/25/2026").julian);
    add_close(closes, d("12/28/2026").julian);
    EXPECT_EQ(closes, (std::vector<std::int32_t>{d("12/25/2026").julian, d("12/28/2026").julian}));
    const business_calendar weekends_and{calendar_weekends, closes};
    EXPECT_FALSE(is_business_day(weekends_and, d("12/25/2026").julian));
    // Thursday 12/24: T+1 skips the added Friday, the weekend and the added Monday.
    EXPECT_EQ(iso(caldat(add_business_days(weekends_and, d("12/24/2026").julian, 1))), "2026-12-29");
    const std::vector<std::int32_t> monday{d("12/28/2026").julian};
    const business_calendar bond{calendar_us_bond, monday};
    EXPECT_EQ(iso(caldat(add_business_days(bond, d("12/24/2026").julian, 1))), "2026-12-29");
}

TEST(BusinessDays, TradesOnACloseAndTPlusZero) {
    struct row {
        const char* trade;
        int days;
        const char* settle;
    };
    const row rows[] = {
        {"12/22/2026", 1, "2026-12-23"},   // the worked example of the help
        {"12/24/2026", 1, "2026-12-28"},   // over Christmas Friday and the weekend
        {"12/25/2026", 1, "2026-12-28"},   // a trade on a close: one business day after it
        {"12/26/2026", 0, "2026-12-28"},   // T+0 on a Saturday: the following business day
        {"12/23/2026", 0, "2026-12-23"},
        {"7/2/2026", 3, "2026-07-08"},     // Independence Day Saturday closes Friday 7/3
        {"11/25/2026", 2, "2026-11-30"},   // over Thanksgiving
        {"4/2/2026", 1, "2026-04-06"},     // over Good Friday
        {"12/31/2021", 1, "2022-01-03"},   // the Friday before a Saturday New Year is open
    };
    for (const row& r : rows)
        EXPECT_EQ(iso(caldat(add_business_days(us_bond, d(r.trade).julian, r.days))), r.settle)
            << "T+" << r.days << " of " << r.trade;
}

// Each kind's settlement worked out by hand. Friday 9/1/2017 is followed by Labor Day: T+1
// is Tuesday 9/5, T+3 (the corporate cycle for trades before 9/5/2017) 5, 6, 7 September.
// A corporate trade of Tuesday 9/5/2017 at T+2 settles Thursday 9/7 too. Friday 5/24/2024 is
// followed by Memorial Day: T+1 is Tuesday 5/28, T+2 (corporate, before 5/28/2024) Wednesday
// 5/29; a corporate trade of Tuesday 5/28/2024 at T+1 settles Wednesday 5/29 as well.
TEST(RegularWay, EachKindAtThe2017And2024Changes) {
    const char* const trades[5] = {"9/1/2017", "9/5/2017", "5/24/2024", "5/28/2024", "8/31/2017"};
    struct kind {
        const char* settles[5];
    };
    const kind same_day = {{"2017-09-01", "2017-09-05", "2024-05-24", "2024-05-28", "2017-08-31"}};
    const kind government = {{"2017-09-05", "2017-09-06", "2024-05-28", "2024-05-29", "2017-09-01"}};
    const kind corporate = {{"2017-09-07", "2017-09-07", "2024-05-29", "2024-05-29", "2017-09-06"}};
    // ORDER SECURITY
    const kind* const expected[security_count] = {
        &government, &same_day, &same_day, &same_day, &same_day, &corporate,
        &government, &government, &government, &corporate, &corporate, &corporate,
        &government, &government, &government, &corporate, &corporate,
        &government, &government, &government, &corporate, &corporate,
    };
    for (int n = 0; n < security_count; ++n)
        for (int t = 0; t < 5; ++t)
            EXPECT_EQ(iso(settlement_from_trade(us_bond, n, d(trades[t]), -1)), expected[n]->settles[t])
                << securities[n].name << " traded " << trades[t];
    // A given number of days wins over the regular way.
    EXPECT_EQ(iso(settlement_from_trade(us_bond, 10, d("9/1/2017"), 5)), "2017-09-11");
}

TEST(RegularWay, CycleEdges) {
    const int corporate = 10, bill = 0;
    EXPECT_EQ(regular_way_days(corporate, d("9/4/2017")), 3);
    EXPECT_EQ(regular_way_days(corporate, d("9/5/2017")), 2);
    EXPECT_EQ(regular_way_days(corporate, d("5/27/2024")), 2);
    EXPECT_EQ(regular_way_days(corporate, d("5/28/2024")), 1);
    EXPECT_EQ(regular_way_days(bill, d("1/2/1990")), 1);
    EXPECT_STREQ(regular_way_text(bill), "T+1");
    EXPECT_STREQ(regular_way_text(1), "T+0");
}

TEST(BusinessDays, CalendarNames) {
    EXPECT_EQ(find_calendar("us-bond"), calendar_us_bond);
    EXPECT_EQ(find_calendar("Weekends"), calendar_weekends);
    EXPECT_EQ(find_calendar("nyse"), -1);
    EXPECT_EQ(find_calendar(""), -1);
}

}  // namespace
