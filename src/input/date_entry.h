// Dates typed as MM/DD/YYYY: splitting the text and checking the calendar date.
#pragma once
#include "calvorin.h"

int parse_date(const char* buffer, date_st& date);
int edit_date(const date_st& date);
// parse_date, edit_date, then the Julian number; returns 0 or the first error code.
int enter_date(const char* buffer, date_st& date);
