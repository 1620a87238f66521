// Business days of the US bond market and of the weekends-only calendar; T+n from a trade date.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "calvorin.h"

// The calendars a settlement is counted on (ORDER CALENDAR).
enum calendar_kind : int {
    calendar_us_bond = 0,    // weekends, the bond market's recommended closes, the one-off closes
    calendar_weekends = 1,   // Saturdays and Sundays only
};
constexpr int calendar_count = 2;
// ORDER CALENDAR: "us-bond", "weekends".
extern const char* const calendar_names[calendar_count];
// The calendar named `name` (as listed, any case), or -1.
int find_calendar(std::string_view name);

// A calendar and the closes a user adds to it (a holiday file's dates), which its owner keeps.
struct business_calendar {
    calendar_kind kind = calendar_us_bond;
    std::span<const std::int32_t> added_closes;   // Julian day numbers, ascending, no repeats
};
// Adds the close `julian` to `closes`, keeping them ascending and without repeats.
void add_close(std::vector<std::int32_t>& closes, std::int32_t julian);

// One-off closes of the US bond market: days the market's association recommended a full
// close outside its yearly schedule. Ascending by date.
struct one_off_close {
    int month, day, year;
    const char* reason;
};
extern const one_off_close one_off_closes[];
extern const int one_off_close_count;

// What closes the US bond market on `date` (a weekday): the holiday's name ("Christmas
// Day"), or a one-off close's reason; nullptr on a day the market is open. Weekends are
// not looked at.
const char* us_bond_close(date_st date);

// A day that is neither a Saturday, a Sunday nor a close of `c`.
bool is_business_day(const business_calendar& c, std::int32_t julian);
// `julian` when it is a business day of `c`, else the next business day after it.
std::int32_t following_business_day(const business_calendar& c, std::int32_t julian);
// T+n: `days` business days after the trade date `trade` (a close or not); T+0 is the trade
// date moved to the following business day.
std::int32_t add_business_days(const business_calendar& c, std::int32_t trade, int days);

// The settlement of a trade of security `security_number` on `trade`: `days` business days
// after it, or the security's regular-way lag when `days` is negative.
date_st settlement_from_trade(const business_calendar& c, int security_number, date_st trade,
                              int days);
