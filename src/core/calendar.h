// Julian day numbers, leap years, day counts under the four bases and year lengths.
#pragma once
#include "calvorin.h"

std::int32_t julday(int mm, int id, int iyyy);
// The Gregorian date of Julian day number `julian` (from 15 October 1582 on), `julian` kept.
date_st caldat(std::int32_t julian);
// 0 Sunday, 1 Monday, ..., 6 Saturday.
inline int weekday(std::int32_t julian) { return static_cast<int>((julian + 1) % 7); }
int leap_year(int year);
int count_days(const calc_state& s, date_st date1, date_st date2);
int days_in_year(const calc_state& s);
// The year the basis divides the days from `start` to `end` by: its fixed year, else the
// actual year its row names (the year of settlement to maturity on the form's bases).
double span_year(const calc_state& s, date_st start, date_st end);

// A date with its Julian day number filled in.
inline date_st make_date(int month, int day, int year) {
    date_st d;
    d.month = static_cast<std::int16_t>(month);
    d.day = static_cast<std::int16_t>(day);
    d.year = static_cast<std::int16_t>(year);
    d.julian = julday(month, day, year);
    return d;
}
