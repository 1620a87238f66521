// Test helpers shared by the core, input and command-line suites: dates, a fake form, notices.
#pragma once

#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "calvorin.h"
#include "core/calendar.h"
#include "core/catalogue.h"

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

// An input form that answers the validation's questions from plain tables. Everything
// is shown unless hidden; nothing is checked unless checked.
class fake_form : public form_model {
public:
    std::set<int> hidden;
    std::set<int> checked;
    std::map<int, std::string> texts;
    std::vector<std::string> rates, dates;
    std::vector<int> focus_calls;

    bool is_shown(int id) const override { return hidden.count(id) == 0; }
    bool is_checked(int id) const override { return checked.count(id) != 0; }
    std::string text(int id) const override {
        auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    }
    int list_count(int id) const override {
        return static_cast<int>(id == id_step_rates ? rates.size() : dates.size());
    }
    std::string list_entry(int id, int index) const override {
        const auto& list = id == id_step_rates ? rates : dates;
        return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : std::string();
    }
    void set_focus(int id) override { focus_calls.push_back(id); }

    int focus() const { return focus_calls.empty() ? 0 : focus_calls.back(); }

    // Checks `id` and unchecks the other buttons of its group [first, last].
    void check(int first, int last, int id) {
        for (int i = first; i <= last; ++i) checked.erase(i);
        checked.insert(id);
    }
    void set(int id, const std::string& value) { texts[id] = value; }
};

// The fields a security shows, by the catalogue column that governs each control.
struct governed_control {
    int id;
    int column;
};
inline const std::vector<governed_control>& governed_controls() {
    static const std::vector<governed_control> rows = {
        {id_coupons_group, 12}, {id_coupons_1, 12}, {id_coupons_2, 12}, {id_coupons_3, 12},
        {id_coupons_4, 12}, {id_coupons_6, 12}, {id_coupons_12, 12},
        {id_redemption, 14}, {id_target_yield, 16}, {id_discount_rate, 15},
        {id_annual_rate, 13}, {id_deal, 5}, {id_issue, 6}, {id_settlement, 7},
        {id_next_coupon, 8}, {id_final_coupon, 9}, {id_maturity, 10},
        {id_steps_group, 11}, {id_step_rates, 11}, {id_step_dates, 11},
    };
    return rows;
}

// A fresh form of security `number`, shown and checked as the dialog sets it up: the
// catalogue's preselection, two coupons a year, solving for the price.
inline fake_form form_for(int number) {
    calc_state s = state_for(number);
    fake_form form;
    for (const auto& row : governed_controls())
        if (security_control(s, row.column) == 0) form.hidden.insert(row.id);
    form.checked.insert(195 + security_control(s, col_solve_for));
    const int basis = security_control(s, col_basis);
    if (basis >= 1 && basis <= 4) form.checked.insert(200 + basis);
    form.checked.insert(security_control(s, col_eom) != 0 ? id_eom_follows
                                                          : id_eom_doesnt_follow);
    const int decimals = security_control(s, col_decimals);
    form.checked.insert(decimals == 3 ? id_decimals_3 : decimals == 6 ? id_decimals_6
                                                                      : id_decimals_7);
    form.checked.insert(id_format_decimal);
    form.checked.insert(security_control(s, col_rounding) == 0 ? id_round : id_truncate);
    form.checked.insert(id_coupons_2);
    return form;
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
