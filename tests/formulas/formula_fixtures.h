// Helpers of the formula tests: dates, securities described by their inputs, and the
// whole calculation run on them.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "calvorin.h"
#include "calculation/driver.h"
#include "core/calendar.h"
#include "core/catalogue.h"

namespace fixtures {

using ::make_date;

// `months` calendar months after (or before) `d`, on the same day of the month.
inline date_st add_months(date_st d, int months) {
    int index = d.year * 12 + (d.month - 1) + months;
    return make_date(index % 12 + 1, d.day, index / 12);
}

inline std::string text(date_st d) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%d/%d/%d", d.month, d.day, d.year);
    return buffer;
}

// A security as its inputs give it; rates and yields as fractions.
struct security {
    std::string label;
    int type = class_periodic;
    const char* name = "Agency Coupon";
    int basis = 1;   // codes as `day_count_bases`
    int eom = 1;
    int M = 2;
    double R = 0.0;
    double RV = 100.0;
    date_st issue, settle, next, final_coupon, maturity;
    int nc = 0;
    double step_rates[11] = {};   // typed step rates, slots 1 .. nc
    date_st step_dates[11];       // step dates, slots 1 .. nc
};

inline std::string describe(const security& b) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "%s: %s basis %d M %d R %.4f RV %.2f issue %s settle %s next %s final %s "
                  "maturity %s nc %d",
                  b.label.c_str(), b.name, b.basis, b.M, b.R, b.RV, text(b.issue).c_str(),
                  text(b.settle).c_str(), text(b.next).c_str(), text(b.final_coupon).c_str(),
                  text(b.maturity).c_str(), b.nc);
    return buffer;
}

// The catalogue row named `name`; a name the catalogue lacks is a fault of the test.
inline int security_number_of(const char* name) {
    for (int n = 0; n < security_count; ++n)
        if (std::strcmp(securities[n].name, name) == 0) return n;
    program_error("no security of that name in the catalogue");
}

// The state as input validation leaves it for this security, with no price or yield yet.
inline calc_state inputs(const security& b) {
    calc_state s;
    s.security_type = b.type;
    s.security_number = security_number_of(b.name);
    std::strncpy(s.security_name, b.name, sizeof s.security_name - 1);
    s.day_count_basis = b.basis;
    s.eom_rule = b.eom;
    s.price_accuracy = 6;
    s.price_rounding = 0;
    s.price_format = 10;
    s.M = (b.type == class_discount || b.type == class_interest_at_maturity) ? 0 : b.M;
    s.R = b.R;
    s.RV = b.RV;
    s.issue = b.issue;
    s.settle = b.settle;
    s.next_coupon = b.next;
    s.final_coupon = b.final_coupon;
    s.maturity = b.maturity;
    s.nc = b.nc;
    for (int k = 1; k <= b.nc; ++k) {
        s.Ri[k] = b.step_rates[k];
        s.conversion_date[k] = b.step_dates[k];
    }
    return s;
}

// The whole calculation from a target yield (from a discount rate for discount securities).
inline calc_state price_from_yield(const security& b, double yield) {
    calc_state s = inputs(b);
    if (b.type == class_discount) s.DR = yield;
    else s.Y = yield;
    compute_control(s);
    return s;
}

// The whole calculation from a target price.
inline calc_state yield_from_price(const security& b, double price) {
    calc_state s = inputs(b);
    s.P = price;
    compute_control(s);
    return s;
}

}  // namespace fixtures
