// Dates typed as MM/DD/YYYY: splitting the text and checking the calendar date.
#include "input/date_entry.h"

#include <cctype>
#include <cstring>

#include "core/calendar.h"

namespace {

// Reads a field as a decimal string-to-integer conversion does: leading blanks, one
// optional sign, then digits up to the first other character; no digits read as 0.
// A field of any length is read whole, and a value beyond the 16-bit range is held at
// that range's bound, so that the range checks refuse it.
std::int16_t convert_field(const char* begin, const char* end) {
    const char* p = begin;
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    long value = 0;
    for (; p < end && std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        if (value < 100000) value = value * 10 + (*p - '0');
    }
    if (negative) value = -value;
    if (value > 32767) value = 32767;
    if (value < -32768) value = -32768;
    return static_cast<std::int16_t>(value);
}

struct month_length_row {
    std::int16_t month;
    std::int16_t day;
};

// Month lengths; February's comes from the leap-year rule.
constexpr month_length_row months[13] = {
    {-99, -99}, {1, 31}, {2, 28}, {3, 31}, {4, 30}, {5, 31}, {6, 30},
    {7, 31}, {8, 31}, {9, 30}, {10, 31}, {11, 30}, {12, 31},
};

}  // namespace

int parse_date(const char* buffer, date_st& date) {
    const char* first = std::strchr(buffer, '/');
    if (first == nullptr) return 6;
    date.month = convert_field(buffer, first);
    const char* second = std::strchr(first + 1, '/');
    if (second == nullptr) return 6;
    date.day = convert_field(first + 1, second);
    date.year = convert_field(second + 1, second + 1 + std::strlen(second + 1));
    return 0;
}

int edit_date(const date_st& date) {
    if (date.year < 1900 || date.year > 2150) return 7;
    if (date.month < 1 || date.month > 12) return 8;
    const int length = date.month == 2 ? (leap_year(date.year) ? 29 : 28)
                                       : months[date.month].day;
    if (date.day < 1 || date.day > length) return 9;
    return 0;
}

int enter_date(const char* buffer, date_st& date) {
    int error = parse_date(buffer, date);
    if (error == 0) error = edit_date(date);
    if (error == 0) date.julian = julday(date.month, date.day, date.year);
    return error;
}
