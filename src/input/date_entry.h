// Dates typed as MM/DD/YYYY: splitting the text and checking the calendar date; a date as text.
#pragma once
#include <string>
#include <string_view>

#include "calvorin.h"

// Month, day and year, each field digits with blanks around them and nothing else (a field
// that holds anything more reads as 0 and is refused by edit_date). The text version reads
// the whole of `text`, a NUL included.
int parse_date(const char* buffer, date_st& date);
int parse_date(std::string_view text, date_st& date);
int edit_date(const date_st& date);
// parse_date, edit_date, then the Julian number; returns 0 or the first error code.
int enter_date(const char* buffer, date_st& date);
int enter_date(std::string_view text, date_st& date);
// Whether `text` is an ISO 8601 date, YYYY-MM-DD with ASCII digits (the pattern only: the
// calendar date is checked where the date is entered); its three fields when it is.
bool split_iso_date(std::string_view text, std::string_view& year, std::string_view& month,
                    std::string_view& day);
// A date as M/D/YYYY (as YYYY-MM-DD with `iso`); empty for a zero date.
std::string date_text(const date_st& d, bool iso = false);
