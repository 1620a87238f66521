// Formula selection and the quasi-coupon schedules of odd first and last periods.
#pragma once
#include <string>

#include "calvorin.h"

// The formula of the state's class and schedule, with the dates the formula works on: the
// quasi-coupon dates around settlement of a zero or stepped coupon, and a municipal
// security's regular schedule when its odd periods are set aside.
void select_formula(calc_state& s);
void periodic_type(calc_state& s);
void municipal(calc_state& s);
void maturity_based_dates(calc_state& s);
void zero_type(calc_state& s);
void schedule_first_coupon(calc_state& s);
void schedule_last_coupon(calc_state& s);
// Why the auction formula cannot price the security of a validated state, or empty when it
// can. It covers Treasury Coupon securities on actual days with semiannual coupons and more
// than one period to a regular last coupon: a regular, odd short or odd long first period.
std::string treasury_auction_refusal(const calc_state& s);
