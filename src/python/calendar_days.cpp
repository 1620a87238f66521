// Business days, trade-date settlements and holiday files for the package's calendar
// functions.
#include "python/calendar_days.h"

#include "batch/request.h"
#include "core/calendar.h"
#include "input/holiday_file.h"

// The calendar named `name` with the added closes `holidays` (Julian day numbers, kept
// ascending in `closes`); a ValueError for an unknown name.
business_calendar named_calendar(const std::string& name, const std::vector<std::int32_t>& holidays,
                                 std::vector<std::int32_t>& closes) {
    const int kind = find_calendar(name);
    if (kind < 0) throw py::value_error("calendar: unknown calendar '" + name + "' (us-bond|weekends)");
    for (const std::int32_t day : holidays) add_close(closes, day);
    return {static_cast<calendar_kind>(kind), closes};
}

// Whether each Julian day number is a business day of the calendar.
py::array_t<bool> business_days(const py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>& days,
                                const std::string& calendar, const std::vector<std::int32_t>& holidays) {
    std::vector<std::int32_t> closes;
    const business_calendar c = named_calendar(calendar, holidays, closes);
    py::array_t<bool> out(days.size());
    const std::int64_t* in = days.data();
    bool* flags = out.mutable_data();
    for (py::ssize_t i = 0; i < days.size(); ++i) flags[i] = is_business_day(c, static_cast<std::int32_t>(in[i]));
    return out;
}

// The settlement (Julian day number) of security `security` for each trade date, `days`
// business days after it (the regular way where negative).
py::array_t<std::int64_t> settlement_days(const std::string& security,
                                          const py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>& trades,
                                          const py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>& days,
                                          const std::string& calendar, const std::vector<std::int32_t>& holidays) {
    const int number = find_security(security);
    if (number < 0) throw py::value_error("unknown security: " + security);
    if (days.size() != trades.size()) throw py::value_error("one number of days for each trade date");
    std::vector<std::int32_t> closes;
    const business_calendar c = named_calendar(calendar, holidays, closes);
    py::array_t<std::int64_t> out(trades.size());
    std::int64_t* settle = out.mutable_data();
    for (py::ssize_t i = 0; i < trades.size(); ++i) {
        const date_st trade = caldat(static_cast<std::int32_t>(trades.data()[i]));
        if (trade.year < 1900 || trade.year > 2150)
            throw py::value_error("trade_date: " + std::to_string(trade.year) + " is outside 1900 to 2150");
        const std::int64_t n = days.data()[i];
        if (n > 30) throw py::value_error("days: " + std::to_string(n) + " is not a whole number of days from 0 to 30");
        settle[i] = settlement_from_trade(c, number, trade, static_cast<int>(n)).julian;
    }
    return out;
}

// The closes of a holiday file as Julian day numbers; a ValueError naming the file and line.
std::vector<std::int32_t> holiday_file_days(const std::string& path) {
    std::vector<std::int32_t> closes;
    const std::string error = read_holiday_file(path, closes);
    if (!error.empty()) throw py::value_error(error);
    return closes;
}
