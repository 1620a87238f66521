// Julian day numbers, leap years, day counts under the four bases and year lengths.
#pragma once
#include "calvorin.h"

std::int32_t julday(int mm, int id, int iyyy);
int leap_year(int year);
int count_days(const calc_state& s, date_st date1, date_st date2);
int days_in_year(const calc_state& s);
