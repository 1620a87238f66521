// Julian day numbers, leap years, day counts under the four bases and year lengths.
#include "core/calendar.h"

#include <cmath>

#include "core/day_count_bases.h"

std::int32_t julday(int mm, int id, int iyyy) {
    // Gregorian calendar from 15 October 1582 on, Julian calendar before it.
    constexpr std::int32_t gregorian_start = 15 + 31 * (10 + 12 * 1582);
    if (iyyy == 0) program_error("JULDAY() error: there is no year zero.");
    if (iyyy < 0) ++iyyy;
    int jy, jm;
    if (mm > 2) {
        jy = iyyy;
        jm = mm + 1;
    } else {
        jy = iyyy - 1;
        jm = mm + 13;
    }
    const bool gregorian = id + 31 * (mm + 12 * iyyy) >= gregorian_start;
    if (mm >= 1 && mm <= 12 && iyyy >= 1 && iyyy <= 9999 && id > -100000 && id < 100000) {
        // The same sums in whole numbers: floor(30.6001 jm) by month, floor(365.25 jy) as
        // 1461 jy / 4, and 0.01 jy truncated as jy / 100 (jy is not negative here).
        static constexpr std::int32_t month_days[16] = {0,   0,   0,   0,   122, 153, 183, 214,
                                                        244, 275, 306, 336, 367, 397, 428, 459};
        std::int32_t jul = 1461 * jy / 4 + month_days[jm] + id + 1720995;
        if (gregorian) {
            const std::int32_t ja = jy / 100;
            jul += 2 - ja + ja / 4;
        }
        return jul;
    }
    auto jul = static_cast<std::int32_t>(std::floor(365.25 * jy) + std::floor(30.6001 * jm) +
                                         id + 1720995);
    if (gregorian) {
        const auto ja = static_cast<std::int32_t>(0.01 * jy);
        jul += 2 - ja + static_cast<std::int32_t>(0.25 * ja);
    }
    return jul;
}

date_st caldat(std::int32_t julian) {
    // Richards' algorithm for the proleptic Gregorian calendar, in whole numbers.
    const std::int64_t j = julian;
    const std::int64_t f = j + 1401 + (((4 * j + 274277) / 146097) * 3) / 4 - 38;
    const std::int64_t e = 4 * f + 3;
    const std::int64_t h = 5 * ((e % 1461) / 4) + 2;
    date_st d;
    d.day = static_cast<std::int16_t>((h % 153) / 5 + 1);
    d.month = static_cast<std::int16_t>((h / 153 + 2) % 12 + 1);
    d.year = static_cast<std::int16_t>(e / 1461 - 4716 + (12 + 2 - d.month) / 12);
    d.julian = julian;
    return d;
}

int leap_year(int year) {
    return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 1 : 0;
}

int count_days(const calc_state& s, date_st date1, date_st date2) {
    // Any code but 30/360's counts actual days, a basis not chosen as well.
    const day_count_basis* basis = find_basis(s.day_count_basis);
    if (basis == nullptr || basis->calendar == actual_days) return date2.julian - date1.julian;

    int day1 = date1.day, month1 = date1.month, year1 = date1.year;
    int day2 = date2.day, month2 = date2.month, year2 = date2.year;
    const int months = 360 * (year2 - year1) + 30 * (month2 - month1);
    const int last_feb1 = leap_year(year1) ? 29 : 28;
    const int last_feb2 = leap_year(year2) ? 29 : 28;
    switch (basis->calendar) {
    case european_30_360:
        if (day1 == 31) day1 = 30;
        if (day2 == 31) day2 = 30;
        return months + (day2 - day1);
    case spreadsheet_30_360: {
        // The 31st at the end is tested against the start's day as written.
        const bool february_end1 = month1 == 2 && day1 == last_feb1;
        if (february_end1 && month2 == 2 && day2 == last_feb2) day2 = 30;
        if (day2 == 31 && day1 >= 30) day2 = 30;
        if (february_end1 || day1 == 31) day1 = 30;
        return months + (day2 - day1);
    }
    case months_of_30_days: return months + (day2 - day1);
    case months_of_30_days_february: {
        const int february = month1 == 2 && month2 != 2 && year1 == year2
                                 ? (leap_year(year1) ? 1 : 2)
                                 : 0;
        return months + (day2 - day1) - february;
    }
    default: break;
    }
    // The US 30/360: the order of these adjustments matters; each sees the ones before it.
    if (s.eom_rule == 1 && month2 == 2 && day2 == last_feb2 && month1 == 2 && day1 == last_feb1)
        day2 = 30;
    if (s.eom_rule == 1 && month1 == 2 && day1 == last_feb1) day1 = 30;
    if (day2 == 31 && (day1 == 30 || day1 == 31)) day2 = 30;
    if (day1 == 31) day1 = 30;
    return months + (day2 - day1);
}

int days_in_year(const calc_state& s) {
    // Only the last leap year of the span is looked at.
    for (int year = s.maturity.year; year >= s.settle.year; --year) {
        if (!leap_year(year)) continue;
        const std::int32_t feb29 = julday(2, 29, year);
        return (feb29 >= s.settle.julian && feb29 <= s.maturity.julian) ? 366 : 365;
    }
    return 365;
}

double span_year(const calc_state& s, date_st start, date_st end) {
    const day_count_basis* basis = find_basis(s.day_count_basis);
    if (basis == nullptr) return days_in_year(s);
    if (basis->year_days != 0) return basis->year_days;
    auto year_of = [](int year) { return leap_year(year) ? 366 : 365; };
    switch (basis->year) {
    case start_calendar_year: return year_of(start.year);
    case fraction_year: {
        const bool within_a_year =
            start.year == end.year ||
            (start.year + 1 == end.year &&
             (start.month > end.month || (start.month == end.month && start.day >= end.day)));
        if (!within_a_year) {
            int days = 0;
            for (int year = start.year; year <= end.year; ++year) days += year_of(year);
            return static_cast<double>(days) / (end.year - start.year + 1);
        }
        if (start.year == end.year) return year_of(start.year);
        for (const int year : {start.year, end.year}) {
            if (!leap_year(year)) continue;
            const std::int32_t feb29 = julday(2, 29, year);
            if (feb29 >= start.julian && feb29 <= end.julian) return 366;
        }
        return 365;
    }
    default: return days_in_year(s);
    }
}
