// Dates typed as MM/DD/YYYY: format, year range, month, day, and how the fields are read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/calendar.h"
#include "input/date_entry.h"

namespace {

struct entry_row {
    const char* typed;
    int code;
    int month = 0, day = 0, year = 0;   // the date read, when the code is 0
};

TEST(DateEntry, TypedTextsAndTheirCodes) {
    const std::vector<entry_row> rows = {
        // Leap years.
        {"02/29/2000", 0, 2, 29, 2000}, {"02/29/1900", 9}, {"02/29/2100", 9},
        {"02/29/2148", 0, 2, 29, 2148}, {"02/28/2150", 0, 2, 28, 2150}, {"02/29/2001", 9},
        // The supported years.
        {"12/31/2150", 0, 12, 31, 2150}, {"01/01/2151", 7}, {"12/31/1899", 7},
        {"01/01/1900", 0, 1, 1, 1900}, {"01/02/99", 7},
        // Months; the year is checked first.
        {"13/01/1999", 8}, {"00/10/1999", 8}, {"13/01/1800", 7}, {"-1/10/1999", 8},
        // Days of the month.
        {"04/31/1999", 9}, {"04/30/1999", 0, 4, 30, 1999}, {"12/00/1999", 9},
        {"01/32/1999", 9}, {"12/31/1999", 0, 12, 31, 1999},
        // Short fields and leading zeros read the same.
        {"1/2/1999", 0, 1, 2, 1999}, {"0001/0002/001999", 0, 1, 2, 1999},
        // Not month/day/year.
        {"12/01", 6}, {"12-01-1999", 6}, {"12.31.1999", 6}, {"", 6}, {"12311999", 6},
        // Empty fields read as 0.
        {"/12/1999", 8}, {"12//1999", 9}, {"12/31/", 7}, {"//", 7},
        // Blanks may stand around a field's digits; anything else in a field (a letter, a
        // sign, a third slash) is refused with that field's code, the year checked first.
        {" 12/31/1999", 0, 12, 31, 1999}, {"12/ 31/ 1999", 0, 12, 31, 1999},
        {"12 /31 /1999 ", 0, 12, 31, 1999}, {"\t2/15/2008\t", 0, 2, 15, 2008},
        {"12/31/1999/5", 7}, {"12/31/1999x", 7}, {"12/3O/2008", 9}, {"2/1a/2008", 9},
        {"1l/15/2017", 8}, {"+2/15/2008", 8}, {"+1/10/1999", 8}, {"--1/10/1999", 8},
        {"1/+-10/1999", 9}, {"1/1 0/1999", 9}, {"a/b/c", 7}, {"12/31/19x99", 7},
        {"1l/3O/2008", 8}, {"1l/3O/2OO8", 7},
        // Values beyond the 16-bit range fail the range checks instead of wrapping.
        {"12/31/199999", 7}, {"1/1/67436", 7}, {"65537/1/2000", 8}, {"1/65537/2000", 9},
        {"1/1/-63636", 7}, {"99999999999999999999/1/2000", 8},
        // Ten characters MM/DD/YYYY, read at once, refused as any other text.
        {"02/30/2000", 9}, {"00/15/2000", 8}, {"06/15/0000", 7}, {"06/15/9999", 7},
        {"01/ 2/2000", 0, 1, 2, 2000}, {"1 /02/2000", 0, 1, 2, 2000}, {"01/02/2O00", 7},
        {"01/0-/2000", 9},
    };
    for (const entry_row& r : rows) {
        date_st date;
        date.julian = 4242;
        const int code = enter_date(r.typed, date);
        EXPECT_EQ(code, r.code) << "\"" << r.typed << "\" read as " << date.month << "/"
                                << date.day << "/" << date.year;
        if (code != 0 || r.code != 0) {
            // Julian number only after an accepted date.
            EXPECT_EQ(date.julian, 4242) << "\"" << r.typed << "\"";
            continue;
        }
        EXPECT_EQ(date.month, r.month) << "\"" << r.typed << "\"";
        EXPECT_EQ(date.day, r.day) << "\"" << r.typed << "\"";
        EXPECT_EQ(date.year, r.year) << "\"" << r.typed << "\"";
        EXPECT_EQ(date.julian, julday(r.month, r.day, r.year)) << "\"" << r.typed << "\"";
    }
}

TEST(DateEntry, TheWholeTextIsRead) {
    // A NUL inside a field is a character that is not a digit, not the text's end.
    const std::vector<std::pair<std::string, int>> rows = {
        {std::string("2/15/2008\0junk", 14), 7},
        {std::string("2/1\0005/2008", 10), 9},
        {std::string("2/15/2008", 9), 0},
    };
    for (const auto& [typed, code] : rows) {
        date_st date;
        EXPECT_EQ(enter_date(std::string_view(typed), date), code) << typed.size() << " bytes";
    }
}

// The pattern only: ten characters, dashes at 4 and 7, ASCII digits elsewhere.
TEST(SplitIsoDate, ThePatternAndItsFields) {
    struct row {
        std::string text;
        bool iso;
    };
    const std::vector<row> rows = {
        {"2034-02-15", true},
        {"1900-00-99", true},   // no calendar date, but the pattern: the entry refuses it
        {"2034-2-15", false},   {"2034-02-5", false},   {"2034/02/15", false},
        {"2034-02-15 ", false}, {" 2034-02-15", false}, {"+034-02-15", false},
        {"2034-0a-15", false},  {"2034-02-1\xd9", false}, {"20340215", false},
        {"", false},            {std::string("2034-02\0-15", 10), false},
    };
    for (const row& r : rows) {
        std::string_view year = "y", month = "m", day = "d";
        EXPECT_EQ(split_iso_date(r.text, year, month, day), r.iso) << "\"" << r.text << "\"";
        if (!r.iso) {
            EXPECT_EQ(year, "y") << "fields untouched for \"" << r.text << "\"";
            continue;
        }
        EXPECT_EQ(std::string(year) + "|" + std::string(month) + "|" + std::string(day),
                  r.text.substr(0, 4) + "|" + r.text.substr(5, 2) + "|" + r.text.substr(8, 2));
    }
}

TEST(ParseDate, NeverTouchesTheJulianNumber) {
    date_st date;
    date.julian = 77;
    EXPECT_EQ(parse_date("6/15/2001", date), 0);
    EXPECT_EQ(date.julian, 77);
    EXPECT_EQ(date.month, 6);
    EXPECT_EQ(date.day, 15);
    EXPECT_EQ(date.year, 2001);
}

TEST(ParseDate, SecondSlashMissingLeavesTheMonthRead) {
    date_st date;
    EXPECT_EQ(parse_date("12/01", date), 6);
    EXPECT_EQ(date.month, 12);
}

TEST(EditDate, ChecksInOrderYearMonthDay) {
    struct row {
        int month, day, year, code;
    };
    for (const row& r : std::vector<row>{{13, 40, 1800, 7}, {13, 40, 2000, 8}, {2, 30, 2000, 9},
                                         {2, 29, 2000, 0}, {0, 0, 0, 7}, {6, 31, 2001, 9}}) {
        date_st date;
        date.month = static_cast<std::int16_t>(r.month);
        date.day = static_cast<std::int16_t>(r.day);
        date.year = static_cast<std::int16_t>(r.year);
        EXPECT_EQ(edit_date(date), r.code) << r.month << "/" << r.day << "/" << r.year;
    }
}

}  // namespace
