// Dates typed as MM/DD/YYYY: splitting the text and checking the calendar date; a date as text.
#include "input/date_entry.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/calendar.h"
#include "input/input_errors.h"

namespace {

// Reads a field as a decimal string-to-integer conversion reads its digits: any number of
// leading zeros, a field of any length read whole, a value beyond the 16-bit range held at
// that range's bound so that the range checks refuse it, no digits read as 0. Blanks may
// stand around the digits; anything else in the field (a sign, a letter, a NUL) makes it
// read as 0, which its range check refuses with the field's own code.
std::int16_t convert_field(const char* begin, const char* end) {
    // A digit is never a blank: the locale's test is asked only of other characters.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto blank = [&](char c) {
        return !digit(c) && std::isspace(static_cast<unsigned char>(c)) != 0;
    };
    while (begin < end && blank(*begin)) ++begin;
    while (end > begin && blank(end[-1])) --end;
    long value = 0;
    for (const char* p = begin; p < end; ++p) {
        if (!digit(*p)) return 0;
        if (value < 100000) value = value * 10 + (*p - '0');
    }
    if (value > 32767) value = 32767;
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

int parse_date(std::string_view text, date_st& date) {
    // MM/DD/YYYY in digits, as most dates come, read at once: each field as convert_field
    // reads it.
    if (text.size() == 10 && text[2] == '/' && text[5] == '/') {
        int digits[10];
        bool all = true;
        for (std::size_t i = 0; i < 10; ++i) {
            digits[i] = text[i] - '0';
            all = all && (i == 2 || i == 5 || (text[i] >= '0' && text[i] <= '9'));
        }
        if (all) {
            date.month = static_cast<std::int16_t>(digits[0] * 10 + digits[1]);
            date.day = static_cast<std::int16_t>(digits[3] * 10 + digits[4]);
            date.year = static_cast<std::int16_t>(digits[6] * 1000 + digits[7] * 100 +
                                                  digits[8] * 10 + digits[9]);
            return 0;
        }
    }
    const std::size_t first = text.find('/');
    if (first == std::string_view::npos) return error_date_format;
    date.month = convert_field(text.data(), text.data() + first);
    const std::size_t second = text.find('/', first + 1);
    if (second == std::string_view::npos) return error_date_format;
    date.day = convert_field(text.data() + first + 1, text.data() + second);
    date.year = convert_field(text.data() + second + 1, text.data() + text.size());
    return 0;
}

int parse_date(const char* buffer, date_st& date) { return parse_date(std::string_view(buffer), date); }

int edit_date(const date_st& date) {
    if (date.year < 1900 || date.year > 2150) return error_year;
    if (date.month < 1 || date.month > 12) return error_month;
    const int length = date.month == 2 ? (leap_year(date.year) ? 29 : 28)
                                       : months[date.month].day;
    if (date.day < 1 || date.day > length) return error_day;
    return 0;
}

int enter_date(std::string_view text, date_st& date) {
    int error = parse_date(text, date);
    if (error == 0) error = edit_date(date);
    if (error == 0) date.julian = julday(date.month, date.day, date.year);
    return error;
}

int enter_date(const char* buffer, date_st& date) { return enter_date(std::string_view(buffer), date); }

bool split_iso_date(std::string_view text, std::string_view& year, std::string_view& month,
                    std::string_view& day) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    year = text.substr(0, 4);
    month = text.substr(5, 2);
    day = text.substr(8, 2);
    return true;
}

std::string date_text(const date_st& d, bool iso) {
    if (d.month == 0 && d.day == 0 && d.year == 0) return {};
    if (iso) {
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
        return text;
    }
    return std::to_string(d.month) + "/" + std::to_string(d.day) + "/" + std::to_string(d.year);
}
