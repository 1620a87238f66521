// Published spreadsheet examples and hand-worked values, run through the whole calculation.
#include <gtest/gtest.h>

#include <cmath>

#include "formula_fixtures.h"

using fixtures::make_date;
using fixtures::security;

namespace {

security coupon(const char* label, const char* name, int basis, double rate, date_st issue,
                date_st settle, date_st next, date_st final_coupon, date_st maturity) {
    security b;
    b.label = label;
    b.name = name;
    b.basis = basis;
    b.R = rate;
    b.issue = issue;
    b.settle = settle;
    b.next = next;
    b.final_coupon = final_coupon;
    b.maturity = maturity;
    return b;
}

security money_market(const char* label, int type, const char* name, int basis, double rate,
                      date_st issue, date_st settle, date_st maturity) {
    security b;
    b.label = label;
    b.type = type;
    b.name = name;
    b.basis = basis;
    b.R = rate;
    b.issue = issue;
    b.settle = settle;
    b.maturity = maturity;
    return b;
}

// The bond of the PRICE example, and the same bond maturing a year earlier (YIELD).
const security price_bond =
    coupon("PRICE", "Agency Coupon", 1, 0.0575, make_date(11, 15, 2007), make_date(2, 15, 2008),
           make_date(5, 15, 2008), make_date(11, 15, 2017), make_date(11, 15, 2017));
const security yield_bond =
    coupon("YIELD", "Agency Coupon", 1, 0.0575, make_date(11, 15, 2007), make_date(2, 15, 2008),
           make_date(5, 15, 2008), make_date(11, 15, 2016), make_date(11, 15, 2016));
const security oddf_treasury =
    coupon("ODDFPRICE", "Treasury Coupon", 2, 0.0785, make_date(10, 15, 2008),
           make_date(11, 11, 2008), make_date(3, 1, 2009), make_date(3, 1, 2021),
           make_date(3, 1, 2021));
const security oddf_agency =
    coupon("ODDFYIELD", "Agency Coupon", 1, 0.0575, make_date(10, 15, 2008),
           make_date(11, 11, 2008), make_date(3, 1, 2009), make_date(3, 1, 2021),
           make_date(3, 1, 2021));
const security oddl_price =
    coupon("ODDLPRICE", "Agency Coupon", 1, 0.0375, make_date(10, 15, 2007), make_date(2, 7, 2008),
           make_date(10, 15, 2007), make_date(10, 15, 2007), make_date(6, 15, 2008));
const security oddl_yield =
    coupon("ODDLYIELD", "Agency Coupon", 1, 0.0375, make_date(12, 24, 2007),
           make_date(4, 20, 2008), make_date(12, 24, 2007), make_date(12, 24, 2007),
           make_date(6, 15, 2008));
const security tbill = money_market("TBILL", class_discount, "Treasury Bill", 3, 0.0, date_st{},
                                    make_date(3, 31, 2008), make_date(6, 1, 2008));
const security paper = money_market("PRICEDISC", class_discount, "Commercial Paper", 3, 0.0,
                                    date_st{}, make_date(2, 16, 2008), make_date(3, 1, 2008));
const security pricemat_cd =
    money_market("PRICEMAT", class_interest_at_maturity, "Certificate of Deposit", 1, 0.061,
                 make_date(11, 11, 2007), make_date(2, 15, 2008), make_date(4, 13, 2008));
const security yieldmat_cd =
    money_market("YIELDMAT", class_interest_at_maturity, "Certificate of Deposit", 1, 0.0625,
                 make_date(11, 8, 2007), make_date(3, 15, 2008), make_date(11, 3, 2008));
const security duration_bond =
    coupon("DURATION", "Treasury Coupon", 2, 0.08, make_date(1, 1, 2008), make_date(1, 1, 2008),
           make_date(7, 1, 2008), make_date(1, 1, 2016), make_date(1, 1, 2016));

security zero_of(const security& b) {
    security z = b;
    z.label = b.label + " as a zero coupon";
    z.type = class_zero;
    z.name = "Corporate Zero Coupon";
    z.R = 0.0;
    return z;
}

// Which figure of the finished calculation a row checks.
enum class figure { price, yield, discount_rate, bey, macaulay, modified, accrued };

double read(const calc_state& s, figure what) {
    switch (what) {
    case figure::price: return s.dollar_price;
    case figure::yield: return s.Y;
    case figure::discount_rate: return s.DR;
    case figure::bey: return s.BEY;
    case figure::macaulay: return s.macaulay_duration;
    case figure::modified: return s.modified_duration;
    case figure::accrued: return s.accrued_interest;
    }
    return 0.0;
}

struct reference_row {
    const char* source;
    security bond;
    bool from_price;   // the input is a target price, else a target yield (discount rate)
    double input;
    figure what;
    double expected;
    double tolerance;
    int formula;       // the price formula the calculation must choose
};

// The spreadsheet figures are given to ten significant digits, so the tolerances are half
// a unit of the last digit given where that is coarser than 1e-8 (prices) or 1e-10 (yields).
const reference_row references[] = {
    {"PRICE", price_bond, false, 0.065, figure::price, 94.63436162, 1e-8, 7},
    {"YIELD", yield_bond, true, 95.04287, figure::yield, 0.06500000688, 1e-10, 7},
    {"ODDFPRICE", oddf_treasury, false, 0.0625, figure::price, 113.5977175, 5e-8, 8},
    {"ODDFYIELD", oddf_agency, true, 84.5, figure::yield, 0.07724554160, 1e-10, 8},
    {"ODDLPRICE", oddl_price, false, 0.0405, figure::price, 99.87828601, 1e-8, 13},
    {"ODDLYIELD", oddl_yield, true, 99.875, figure::yield, 0.04519223563, 1e-10, 11},
    {"TBILLPRICE", tbill, false, 0.09, figure::price, 98.45, 1e-8, 2},
    {"TBILLYIELD", tbill, true, 98.45, figure::yield, 0.09141696293, 1e-10, 2},
    {"TBILLYIELD gives back the rate", tbill, true, 98.45, figure::discount_rate, 0.09, 1e-12, 2},
    {"TBILLEQ", tbill, false, 0.0914, figure::bey, 0.09415149357, 1e-10, 2},
    {"PRICEDISC", paper, false, 0.0525, figure::price, 99.79583333, 1e-8, 2},
    {"YIELDDISC", paper, true, 99.795, figure::yield, 0.05282257199, 1e-10, 2},
    {"PRICEMAT", pricemat_cd, false, 0.061, figure::price, 99.98449888, 1e-8, 4},
    {"YIELDMAT", yieldmat_cd, true, 100.0123, figure::yield, 0.06095433369, 1e-10, 4},
    {"DURATION", duration_bond, false, 0.09, figure::macaulay, 5.993774956, 5e-10, 7},
    {"MDURATION", duration_bond, false, 0.09, figure::modified, 5.735669814, 5e-10, 7},
    // Hand-worked: 19 whole periods and 90/180 of one from 2/15/2008 to 11/15/2017.
    {"PRICE at a zero rate", zero_of(price_bond), false, 0.065, figure::price,
     100.0 / std::pow(1.0325, 19.5), 1e-8, 23},
    {"YIELD at a zero rate", zero_of(price_bond), true, 100.0 / std::pow(1.0325, 19.5),
     figure::yield, 0.065, 1e-10, 23},
    // Hand-worked: 90 of 180 days accrued at 5.75 % semi-annually.
    {"PRICE accrued interest", price_bond, false, 0.065, figure::accrued, 2.875 * 90 / 180, 1e-12, 7},
};

}  // namespace

TEST(ReferenceExamples, AgreeWithPublishedFigures) {
    for (const reference_row& row : references) {
        const calc_state s = row.from_price ? fixtures::yield_from_price(row.bond, row.input)
                                            : fixtures::price_from_yield(row.bond, row.input);
        EXPECT_EQ(s.formula, row.formula) << row.source << " " << fixtures::describe(row.bond);
        EXPECT_NEAR(read(s, row.what), row.expected, row.tolerance)
            << row.source << " from " << (row.from_price ? "price " : "yield ") << row.input
            << "\n  " << fixtures::describe(row.bond);
    }
}
