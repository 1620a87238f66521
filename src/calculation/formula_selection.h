// Formula selection and the quasi-coupon schedules of odd first and last periods.
#pragma once
#include "calvorin.h"

void periodic_type(calc_state& s);
void municipal(calc_state& s);
void maturity_based_dates(calc_state& s);
void zero_type(calc_state& s);
void schedule_first_coupon(calc_state& s);
void schedule_last_coupon(calc_state& s);
// True when the first nine characters of `security_name` are "Municipal".
bool is_municipal(const calc_state& s);
