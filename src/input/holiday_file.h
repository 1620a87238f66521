// Closes a user adds to a calendar: a file of dates, one a line.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The date of a text typed MM/DD/YYYY or YYYY-MM-DD, as date entry checks it; false when
// the text is no such date.
bool holiday_date(std::string_view text, std::int32_t& julian);

// Adds the dates of `text` to `closes` (ascending, no repeats): one date a line, MM/DD/YYYY
// or YYYY-MM-DD, `#` to the end of a line a comment, blank lines skipped. Returns "" or what
// is wrong, naming `name` and the line.
std::string parse_holidays(std::string_view text, const std::string& name,
                           std::vector<std::int32_t>& closes);
// The same for the file at `path`; a file that cannot be read is an error naming it.
std::string read_holiday_file(const std::string& path, std::vector<std::int32_t>& closes);
