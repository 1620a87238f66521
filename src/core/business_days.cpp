// Business days of the US bond market and of the weekends-only calendar; T+n from a trade date.
#include "core/business_days.h"

#include <algorithm>
#include <cctype>

#include "core/calendar.h"
#include "core/catalogue.h"

// ORDER CALENDAR
const char* const calendar_names[calendar_count] = {"us-bond", "weekends"};

int find_calendar(std::string_view name) {
    for (int k = 0; k < calendar_count; ++k) {
        const std::string_view listed = calendar_names[k];
        if (listed.size() == name.size() &&
            std::equal(listed.begin(), listed.end(), name.begin(), [](char a, char b) {
                return a == std::tolower(static_cast<unsigned char>(b));
            }))
            return k;
    }
    return -1;
}

void add_close(std::vector<std::int32_t>& closes, std::int32_t julian) {
    const auto at = std::lower_bound(closes.begin(), closes.end(), julian);
    if (at == closes.end() || *at != julian) closes.insert(at, julian);
}

namespace {

constexpr int sunday = 0, monday = 1, thursday = 4, friday = 5, saturday = 6;

// How a holiday's day is found in its year.
enum rule_kind : int {
    fixed_date,     // `month`/`day`; on a Sunday the Monday after closes instead, and on a
                    // Saturday the Friday before when `saturday_to_friday`
    nth_weekday,    // the `day`-th `weekday` of `month`
    last_weekday,   // the last `weekday` of `month`
    easter_offset,  // `day` days from Easter Sunday (Gregorian computus)
};

struct holiday_rule {
    const char* name;
    rule_kind kind;
    int month;
    int day;                   // day of the month, the n of the n-th weekday, or the offset
    int weekday;               // 0 Sunday to 6 Saturday, for the weekday rules
    bool saturday_to_friday;   // fixed dates: a Saturday holiday closes the Friday before
    int first_year, last_year;
};

// The yearly closes the US bond market's association recommends, with their weekend rules.
// A Saturday New Year's Day and a Saturday Veterans Day close no Friday (the last trading
// day of the year stays open; the Federal Reserve does not move Saturday holidays); the
// other fixed dates on a Saturday close the Friday before. The dates before 1971 are those
// of the federal holidays before the Monday holidays act.
const holiday_rule holiday_rules[] = {
    {"New Year's Day", fixed_date, 1, 1, 0, false, 1900, 9999},
    {"Martin Luther King Jr. Day", nth_weekday, 1, 3, monday, false, 1986, 9999},
    {"Washington's Birthday", fixed_date, 2, 22, 0, true, 1900, 1970},
    {"Washington's Birthday", nth_weekday, 2, 3, monday, false, 1971, 9999},
    {"Good Friday", easter_offset, 0, -2, 0, false, 1900, 9999},
    {"Memorial Day", fixed_date, 5, 30, 0, true, 1900, 1970},
    {"Memorial Day", last_weekday, 5, 0, monday, false, 1971, 9999},
    {"Juneteenth", fixed_date, 6, 19, 0, true, 2022, 9999},
    {"Independence Day", fixed_date, 7, 4, 0, true, 1900, 9999},
    {"Labor Day", nth_weekday, 9, 1, monday, false, 1900, 9999},
    {"Columbus Day", nth_weekday, 10, 2, monday, false, 1971, 9999},
    {"Veterans Day", fixed_date, 11, 11, 0, false, 1900, 1970},
    {"Veterans Day", nth_weekday, 10, 4, monday, false, 1971, 1977},
    {"Veterans Day", fixed_date, 11, 11, 0, false, 1978, 9999},
    {"Thanksgiving Day", nth_weekday, 11, 4, thursday, false, 1900, 9999},
    {"Christmas Day", fixed_date, 12, 25, 0, true, 1900, 9999},
};

int days_in_month(int month, int year) {
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap_year(year) ? 29 : lengths[month - 1];
}

// Easter Sunday of `year` as (month, day): the anonymous Gregorian algorithm.
void easter_sunday(int year, int& month, int& day) {
    const int a = year % 19, b = year / 100, c = year % 100;
    const int d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    month = (h + l - 7 * m + 114) / 31;
    day = (h + l - 7 * m + 114) % 31 + 1;
}

// Whether `rule` closes the weekday `date` (weekday `w`).
bool closes(const holiday_rule& rule, date_st date, int w) {
    const int m = date.month, d = date.day;
    switch (rule.kind) {
    case fixed_date:
        if (m != rule.month) return false;
        return d == rule.day || (d == rule.day + 1 && w == monday) ||
               (rule.saturday_to_friday && d == rule.day - 1 && w == friday);
    case nth_weekday:
        return m == rule.month && w == rule.weekday && (d - 1) / 7 == rule.day - 1;
    case last_weekday:
        return m == rule.month && w == rule.weekday && d + 7 > days_in_month(m, date.year);
    case easter_offset: {
        if (m != 3 && m != 4) return false;
        int em = 0, ed = 0;
        easter_sunday(date.year, em, ed);
        return julday(em, ed, date.year) + rule.day == date.julian;
    }
    }
    return false;
}

}  // namespace

// Ascending by date; each row the association's recommendation of a full close.
const one_off_close one_off_closes[] = {
    {9, 11, 2001, "terrorist attacks on the World Trade Center"},
    {9, 12, 2001, "terrorist attacks on the World Trade Center (trading resumed 9/13)"},
    {6, 11, 2004, "national day of mourning for President Reagan"},
    {10, 30, 2012, "Hurricane Sandy"},
    {12, 5, 2018, "national day of mourning for President George H. W. Bush"},
};
const int one_off_close_count = sizeof one_off_closes / sizeof one_off_closes[0];

const char* us_bond_close(date_st date) {
    const int w = weekday(date.julian);
    for (const holiday_rule& rule : holiday_rules)
        if (date.year >= rule.first_year && date.year <= rule.last_year && closes(rule, date, w))
            return rule.name;
    for (const one_off_close& close : one_off_closes)
        if (close.year == date.year && close.month == date.month && close.day == date.day)
            return close.reason;
    return nullptr;
}

bool is_business_day(const business_calendar& c, std::int32_t julian) {
    const int w = weekday(julian);
    if (w == saturday || w == sunday) return false;
    if (!c.added_closes.empty() &&
        std::binary_search(c.added_closes.begin(), c.added_closes.end(), julian))
        return false;
    return c.kind != calendar_us_bond || us_bond_close(caldat(julian)) == nullptr;
}

std::int32_t following_business_day(const business_calendar& c, std::int32_t julian) {
    while (!is_business_day(c, julian)) ++julian;
    return julian;
}

std::int32_t add_business_days(const business_calendar& c, std::int32_t trade, int days) {
    std::int32_t day = trade;
    if (days == 0) return following_business_day(c, day);
    while (days > 0) {
        ++day;
        if (is_business_day(c, day)) --days;
    }
    return day;
}

date_st settlement_from_trade(const business_calendar& c, int security_number, date_st trade,
                              int days) {
    if (days < 0) days = regular_way_days(security_number, trade);
    return caldat(add_business_days(c, trade.julian, days));
}
