// The stages of a request: the texts the form is given, the coupon dates derived.
#pragma once
#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "batch/inputs.h"
#include "batch/request.h"
#include "input/choice_groups.h"
#include "input/date_entry.h"
#include "input/table_form.h"

namespace request_detail {

inline calc_outcome usage(std::string message) {
    calc_outcome outcome;
    outcome.kind = outcome_kind::usage;
    outcome.message = std::move(message);
    return outcome;
}

inline calc_outcome date_error(int field, std::string message) {
    calc_outcome outcome;
    outcome.kind = outcome_kind::input;
    outcome.field = field;
    outcome.message = std::move(message);
    return outcome;
}

inline const input_places& places() { return input_positions(); }

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

inline std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

inline bool digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Room for a date as the form takes it.
using date_buffer = char[11];

// A date typed YYYY-MM-DD as the form takes it, MM/DD/YYYY (written to `buffer`); any
// other text as it stands.
inline std::string_view form_date(std::string_view text, date_buffer& buffer) {
    std::string_view year, month, day;
    if (!split_iso_date(text, year, month, day)) return text;
    const char reordered[10] = {month[0], month[1], '/', day[0], day[1], '/',
                                year[0],  year[1],  year[2], year[3]};
    std::copy(std::begin(reordered), std::end(reordered), buffer);
    return std::string_view(buffer, 10);
}

// A rate in percent as the form takes it: without its `%` sign.
inline std::string_view form_rate(std::string_view text) {
    if (!text.empty() && text.back() == '%') text = trimmed(text.substr(0, text.size() - 1));
    return text;
}

// The text a field of the form is given: a date in ISO 8601 as MM/DD/YYYY, a rate without
// its `%` sign, anything else as typed.
inline std::string_view normal_text(std::string_view text, input_text kind, date_buffer& buffer) {
    switch (kind) {
    case input_text::date: return form_date(text, buffer);
    case input_text::rate: return form_rate(text);
    default: return text;
    }
}

// enter_date of as much of a text as a form's field would hold.
inline int enter_date_text(std::string_view text, date_st& date) {
    return enter_date(text.substr(0, 15), date);
}

// A rate typed below 0.5 without a `%` sign is most likely a fraction: it is read as
// typed, and a warning says what to type for the percent it likely means.
void add_warning(std::string& warning, const char* option, std::string_view value);

// How a price typed in 32nds as traders write them reads: HANDLE-NN, 99-16 for 99 16/32,
// 99-16+ with half a 32nd more, 99-162 with 2/8 of one (the third digit counts eighths of a
// 32nd, 0 to 7). The value is exact, whatever the price format; `none` for a text that is no
// such price at all (not digits and a dash).
struct dash_price {
    enum { none, read, refused } reading = none;
    double value = 0;
    std::string message;   // refused: why, naming the option and the text
};

dash_price read_dash_price(const char* option, std::string_view text);

// The shortest decimal text of a value, in plain notation.
std::string decimal_text(double value);

// The text the form is given for a price read in 32nds: its decimal value, to as many
// decimals as the field holds. The form's reading of it is replaced by the exact value.
std::string dash_price_text(double value, int limit);

// A price typed in 8ths, 32nds or 64ths whose count after the point reaches the denominator
// carries into the whole number, as the form reads it: said, as it is likely not meant
// ("price 101.40 in 32nds is read as 101 + 40/32 = 102.25").
void add_count_warning(std::string& warning, const char* option, std::string_view value,
                       const choice_button& format);

// The state value the form's checked button of group `g` sets.
int checked_value(const table_form& form, const choice_group& g);

// The coupon dates not typed, derived as the schedule that ends on the final coupon date
// (the maturity when that is not typed either) lays them around settlement: the previous
// coupon date on or before settlement as the later of issue or last coupon (the dated date
// when that falls after it: an odd first coupon), the next one after settlement. Typed
// dates are used as typed; a typed date that disagrees with the dates derived beside it is
// an input error that names it.
calc_outcome derive_coupon_dates(calc_state& s, const table_form& form, std::string_view* text,
                                 std::string (&made)[2], const bool* given, bool* derived);

// A date the form refused that nobody typed is named by the field it came from: the deal
// date by the settlement date it copies (`deal_from`, or -1 for a typed deal date), a
// derived coupon date by the settlement or the maturity, the message saying what was derived.
void name_typed_date(calc_outcome& outcome, const std::string_view* text, const bool* derived,
                     std::ptrdiff_t deal_from);

// A stage's refusal: the outcome it gives, and false.
inline bool refuse(calc_outcome& outcome, calc_outcome why) {
    outcome = std::move(why);
    return false;
}

// The texts as the form is given them, by input; `given` for those named at all, `derived`
// for those found from the others. The views may point into the room kept here.
struct field_texts {
    std::string_view text[input_count];
    date_buffer dates[input_count];
    std::string made[2];   // derived coupon dates
    bool given[input_count] = {};
    bool derived[input_count] = {};
    // Prices typed in 32nds with a dash, [0] the redemption and [1] the target price: the
    // exact values the form's readings give way to (NaN for none), and the form's texts.
    double exact[2] = {std::nan(""), std::nan("")};
    std::string exact_texts[2];
    int deal_code = 0;                   // the refusal of a deal date the settlement is found from
    bool deal_from_settlement = false;   // the deal date copies the settlement date
};

// Every shown field not given at all, named at once ("--maturity, --rate"); the targets
// are named by the solve-for.
std::string missing_fields(const table_form& form, const field_texts& t);
// The target the solve-for needs, when it is not given, named with the missing fields.
void add_missing_target(const table_form& form, const field_texts& t, std::string_view solve_for,
                        std::string& missing);
// The missing inputs refused at once, then a deal date the settlement is found from, as the
// form refuses it.
bool refuse_missing(const calc_state& s, const field_texts& t, std::string& missing,
                    calc_outcome& outcome);

}  // namespace request_detail
