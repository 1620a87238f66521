// Closes a user adds to a calendar: a file of dates, one a line.
#include "input/holiday_file.h"

#include <cstring>

#include "core/business_days.h"
#include "input/date_entry.h"
#include "input/text_file.h"

bool holiday_date(std::string_view text, std::int32_t& julian) {
    char buffer[16];
    std::string_view year, month, day;
    if (split_iso_date(text, year, month, day)) {
        const char reordered[11] = {month[0], month[1], '/', day[0], day[1], '/',
                                    year[0],  year[1],  year[2], year[3], '\0'};
        std::memcpy(buffer, reordered, sizeof reordered);
    } else if (text.size() < sizeof buffer && text.find('-') == std::string_view::npos) {
        text.copy(buffer, text.size());
        buffer[text.size()] = '\0';
    } else {
        return false;
    }
    date_st date;
    if (enter_date(buffer, date) != 0) return false;
    julian = date.julian;
    return true;
}

std::string parse_holidays(std::string_view text, const std::string& name,
                           std::vector<std::int32_t>& closes) {
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        line = line.substr(0, line.find('#'));
        while (!line.empty() && std::strchr(" \t\r", line.front())) line.remove_prefix(1);
        while (!line.empty() && std::strchr(" \t\r", line.back())) line.remove_suffix(1);
        if (line.empty()) continue;
        std::int32_t julian = 0;
        if (!holiday_date(line, julian))
            return "holiday file " + name + ", line " + std::to_string(number) + ": '" +
                   std::string(line.substr(0, 40)) + "' is not a date (MM/DD/YYYY or YYYY-MM-DD)";
        add_close(closes, julian);
    }
    return {};
}

std::string read_holiday_file(const std::string& path, std::vector<std::int32_t>& closes) {
    std::string text;
    if (std::string error = read_text_file(path, "holiday file", text); !error.empty()) return error;
    return parse_holidays(text, path, closes);
}
