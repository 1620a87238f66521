// The texts a form field is given for values that arrive as numbers or ISO dates.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The shortest text of `value` times 10^`shift` in plain decimal notation (the digits are
// moved, not multiplied, so 0.0575 with shift 2 is "5.75"). When that is longer than
// `limit`, the value rounded to the most decimals that fit. Empty for a NaN; infinities as
// "inf", which no field accepts.
std::string number_text(double value, int shift, std::size_t limit);
// number_text appended to `out` where that is the shortest text and fits in `limit`; false,
// with nothing appended, for any other value (0, NaN, an infinity, a text too long).
bool append_short_number_text(std::string& out, double value, int shift, std::size_t limit);

// A date written YYYY-MM-DD as M/D/YYYY; any other text unchanged.
std::string from_iso_date(std::string_view text);
