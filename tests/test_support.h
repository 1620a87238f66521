// Test helpers shared by the core, input and command-line suites: dates, fresh forms, notices.
#pragma once

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "calvorin.h"
#include "core/calendar.h"
#include "core/catalogue.h"
#include "input/table_form.h"

// Dates print as M/D/YYYY (julian) in failure messages.
inline void PrintTo(const date_st& d, std::ostream* os) {
    *os << d.month << '/' << d.day << '/' << d.year << " (" << d.julian << ')';
}

namespace support {

using ::make_date;

// "M/D/YYYY" to a date with its Julian number; the texts here are always well formed.
inline date_st d(const char* text) {
    int month = 0, day = 0, year = 0;
    std::sscanf(text, "%d/%d/%d", &month, &day, &year);
    return make_date(month, day, year);
}

inline std::string text(const date_st& date) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%d/%d/%d", date.month, date.day, date.year);
    return buffer;
}

inline bool same_day(const date_st& a, const date_st& b) {
    return a.day == b.day && a.month == b.month && a.year == b.year && a.julian == b.julian;
}

// A state for catalogue row `number`, as the security menu command leaves it.
inline calc_state state_for(int number) {
    calc_state s;
    s.security_number = number;
    security_control(s, col_name);
    s.security_type = security_control(s, col_class);
    return s;
}

// A fresh form of security `number`, shown and checked as the dialog sets it up: the
// catalogue's visibility and preselection, two coupons a year, solving for the price.
inline table_form form_for(int number) {
    calc_state s = state_for(number);
    return table_form(s);
}

// Records the message boxes instead of showing them.
class recorded_notices : public notices {
public:
    struct box {
        std::string text, caption;
        notice_icon icon;
    };
    std::vector<box> boxes;
    void message_box(const std::string& text, const std::string& caption,
                     notice_icon icon) override {
        boxes.push_back({text, caption, icon});
    }
    bool ask_yes_no(const std::string&, const std::string&) override { return false; }
    std::string last() const { return boxes.empty() ? std::string() : boxes.back().text; }
};

}  // namespace support
