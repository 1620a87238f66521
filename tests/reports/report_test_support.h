// Helpers of the report tests: hand-filled securities and a line-by-line comparison.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "calvorin.h"
#include "core/catalogue.h"

namespace report_test {

// A date with a day number that orders dates as the calendar does (days from 1/1/1970).
inline date_st date(int month, int day, int year) {
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = y / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    date_st d;
    d.month = static_cast<std::int16_t>(month);
    d.day = static_cast<std::int16_t>(day);
    d.year = static_cast<std::int16_t>(year);
    d.julian = era * 146097 + doe - 719468;
    return d;
}

inline std::vector<std::string> lines_of(const report_buffer& r, int from = 0) {
    std::vector<std::string> lines;
    for (int i = from; i < r.line_count; ++i) lines.emplace_back(r.display[i]);
    return lines;
}

template <typename Builder>
std::vector<std::string> report_of(const calc_state& s, Builder build) {
    report_buffer r;
    build(s, r);
    return lines_of(r);
}

// Compares line by line so that a failure names the line, the text built and the text expected.
inline void expect_lines(const std::vector<std::string>& actual,
                         const std::vector<std::string>& expected) {
    const size_t n = actual.size() < expected.size() ? actual.size() : expected.size();
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(actual[i], expected[i]) << "line " << i;
    EXPECT_EQ(actual.size(), expected.size()) << "number of lines";
}

// The security of the catalogue named `name`: its name and its row, so that the row's facts
// (municipal, Treasury) hold for the fixture.
inline void set_name(calc_state& s, const char* name) {
    std::strncpy(s.security_name, name, sizeof s.security_name - 1);
    for (int i = 0; i < security_count; ++i)
        if (std::strcmp(securities[i].name, name) == 0) {
            s.security_number = i;
            return;
        }
    ADD_FAILURE() << name << " is no security of the catalogue";
}

// A 91-day Treasury bill, price from the discount rate.
inline calc_state treasury_bill() {
    calc_state s;
    set_name(s, "Treasury Bill");
    s.security_type = class_discount;
    s.formula = 2;
    s.solve_for_price = 1;
    s.day_count_basis = 3;
    s.price_accuracy = 6;
    s.deal = date(3, 1, 1994);
    s.settle = date(3, 3, 1994);
    s.maturity = date(6, 2, 1994);
    s.DR = 0.035;
    s.RV = 100.0;
    s.P = 99.115278;
    s.dollar_price = 99.11527778;
    s.Y = 0.0359;
    s.Y360 = 0.0353125;
    s.Y_actual_year = 0.0358;
    s.BEY = 0.036;
    s.B = 360;
    s.DSM = 91;
    s.pvbp = 0.002528;
    s.yv8 = 0.494;
    s.yv32 = 0.1235;
    return s;
}

// A certificate of deposit paying interest at maturity, yield from price.
inline calc_state certificate_of_deposit() {
    calc_state s;
    set_name(s, "Certificate of Deposit");
    s.security_type = class_interest_at_maturity;
    s.formula = 4;
    s.solve_for_yield = 1;
    s.day_count_basis = 3;
    s.price_accuracy = 6;
    s.deal = date(4, 4, 1994);
    s.settle = date(4, 5, 1994);
    s.issue = date(1, 10, 1994);
    s.maturity = date(10, 10, 1994);
    s.R = 0.04;
    s.P = 100.125;
    s.dollar_price = 100.125;
    s.Y = 0.0425;
    s.Y360 = 0.041;
    s.Y_actual_year = 0.0415;
    s.accrued_interest = 0.95;
    s.A = 85;
    s.B = 360;
    s.DIM = 273;
    s.DSM = 188;
    s.pvbp = 0.0051;
    s.yv8 = 0.2451;
    s.yv32 = 0.0612;
    return s;
}

// A ten-year bond paying semi-annually, regular periods, price from the yield (formula 7).
inline calc_state regular_bond() {
    calc_state s;
    set_name(s, "Treasury Coupon");
    s.security_type = class_periodic;
    s.formula = 7;
    s.solve_for_price = 1;
    s.day_count_basis = 2;
    s.price_accuracy = 3;
    s.M = 2;
    s.deal = date(5, 2, 1994);
    s.settle = date(5, 3, 1994);
    s.issue = date(3, 1, 1994);
    s.next_coupon = date(9, 1, 1994);
    s.final_coupon = date(3, 1, 2004);
    s.maturity = date(3, 1, 2004);
    s.R = 0.08;
    s.RV = 100.0;
    s.P = 101.5;
    s.dollar_price = 101.49876543;
    s.Y = 0.0775;
    s.accrued_interest = 1.375;
    s.A = 62;
    s.DSC = 122;
    s.E = 184;
    s.N = 20;
    s.current_yield = 0.0788177;
    s.annual_effective_yield = 0.0790015;
    s.semi_equiv_yield = 0.0775;
    s.quarterly_equiv_yield = 0.07676;
    s.monthly_equiv_yield = 0.0762;
    s.continuous_equiv_yield = 0.07605;
    s.pvbp = 0.068543;
    s.yv8 = 0.018237;
    s.yv32 = 0.004559;
    s.macaulay_duration = 7.123456;
    s.modified_duration = 6.857358;
    s.convexity_value = 62.35;
    return s;
}

// A municipal bond re-based under MSRB Rule G-33: it had an odd short first and an odd
// long last coupon, now priced as regular (formula 7).
inline calc_state rebased_municipal() {
    calc_state s = regular_bond();
    set_name(s, "Municipal Coupon");
    s.municipal_issue = date(2, 10, 1994);
    s.first_coupon_length = -1;
    s.last_coupon_length = 1;
    s.day_count_basis = 1;
    s.E = 180;
    s.A = 62;
    s.A_municipal = 83;
    return s;
}

// A stepped coupon note with `steps` rate steps, one a year from 3/1/1996.
inline calc_state stepped_note(int steps) {
    calc_state s;
    set_name(s, "Agency Stepped Coupon");
    s.security_type = class_stepped;
    s.formula = 25;
    s.solve_for_price = 1;
    s.price_rounding = 1;
    s.day_count_basis = 1;
    s.price_accuracy = 7;
    s.M = 2;
    s.nc = steps;
    s.deal = date(5, 2, 1994);
    s.settle = date(5, 3, 1994);
    s.issue = date(3, 1, 1994);
    s.next_coupon = date(9, 1, 1994);
    s.maturity = date(3, 1, 1996 + steps + 1);
    s.R = 0.06;
    for (int i = 1; i <= steps; ++i) s.conversion_date[i] = date(3, 1, 1995 + i);
    for (int i = 1; i <= steps + 1; ++i) {
        s.Ri[i] = 0.06 + 0.015 * (i - 1);
        s.Ni[i] = i == 1 ? 4 : 2;
    }
    s.RV = 100.0;
    s.P = 100.25;
    s.dollar_price = 100.25001234;
    s.Y = 0.078;
    s.accrued_interest = 1.0;
    s.A = 62;
    s.DSC = 118;
    s.E = 180;
    s.current_yield = 0.0598;
    s.pvbp = 0.02;
    s.macaulay_duration = 1.9;
    s.modified_duration = 1.8;
    return s;
}

// A zero coupon bond; quasi-coupon periods counted from settlement (formula 23).
inline calc_state zero_coupon() {
    calc_state s;
    set_name(s, "Treasury Zero Coupon");
    s.security_type = class_zero;
    s.formula = 23;
    s.solve_for_yield = 1;
    s.day_count_basis = 2;
    s.price_accuracy = 6;
    s.M = 2;
    s.deal = date(5, 2, 1994);
    s.settle = date(5, 3, 1994);
    s.issue = date(2, 15, 1994);
    s.next_coupon = date(8, 15, 1994);
    s.maturity = date(8, 15, 2004);
    s.RV = 100.0;
    s.P = 45.5;
    s.dollar_price = 45.5;
    s.Y = 0.08;
    s.DSC = 104;
    s.E = 181;
    s.Nq = 20;
    return s;
}

// Odd long first and odd long last coupons (formula 19) with `first` and `last`
// quasi-coupon periods in them; 14 and 15 are the schedule's bounds.
inline calc_state long_first_and_last(int first, int last) {
    calc_state s = regular_bond();
    set_name(s, "Corporate Coupon");
    s.formula = 19;
    s.first_coupon_length = 1;
    s.last_coupon_length = 1;
    s.NCF = first;
    s.NCL = last;
    for (int i = 1; i <= first; ++i) {
        s.Ai[i] = 10 + i;
        s.DFCi[i] = 170 + i;
        s.NLFi[i] = 180 + i;
    }
    for (int i = 1; i <= last; ++i) {
        s.DLCi[i] = 150 + i;
        s.NLLi[i] = 160 + i;
    }
    s.DLQ = 30;
    s.LQL = 31;
    s.Nqf = first - 1;
    s.Nql = last - 1;
    return s;
}

// Odd long last coupon with one period or less to redemption (formula 13).
inline calc_state long_last_only(int last) {
    calc_state s = regular_bond();
    s.formula = 13;
    s.last_coupon_length = 1;
    s.NCL = last;
    for (int i = 1; i <= last; ++i) {
        s.Ai[i] = 20 + i;
        s.DLCi[i] = 140 + i;
        s.DSCi[i] = 40 + i;
        s.NLLi[i] = 180 + i;
    }
    return s;
}

}  // namespace report_test
