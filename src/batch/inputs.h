// The inputs of one calculation as the command line, the batch file and the help name them.
#pragma once
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

// A field of the form; another name of one; the dated date (a date beyond the form, from
// which coupon dates are derived); the par amount held (the batch's positions); a spread to
// the curve that gives the yield or the price.
enum class input_kind { security, field, steps, choice, field_alias, dated, position, calls, spread };

// The spreads a price or a yield may be given as (input_column::id of a spread input).
enum spread_input : int {
    spread_g = 0,      // the yield: the curve's par yield at maturity plus the spread
    spread_z = 1,      // the price: the cash flows discounted on the curve at the spread
    spread_both = 2,   // both given: refused
};

#include "input/choice_groups.h"

// A value of a choice the form does not have (the price convention), by the text that
// picks it.
struct choice_value {
    const char* text;
    int value;
};

// One input: its option (--next-coupon), its batch column (next_coupon), the control it
// fills and what the help says of it.
struct input_column {
    const char* option;
    const char* column;
    input_kind kind;
    // A field: its control. A choice of the form: the control whose visibility shows its
    // group of buttons.
    int id;
    int limit;   // a field: the longest text it holds; steps: the longest rate or date
    const choice_group* group;              // a choice of the form: its buttons
    std::span<const choice_value> values;   // a choice beyond the form: its values
    const char* help;
    const char* unit;   // of the text typed: "MM/DD/YYYY", "percent", "per 100 of par", or ""
    // Other names of its batch column, as a spreadsheet's export heads it ("Coupon"), "|"
    // between them; null for none.
    const char* header_aliases = nullptr;
};

// Every input, in the batch header's documented order: the security, the eleven fields,
// the steps, the choices; then the other name of the issue date, the dated date and the
// face amount; then the settlement's days and calendar, when it is found from the deal date;
// then the spreads to a curve.
constexpr std::size_t input_count = 29;
extern const std::span<const input_column, input_count> inputs;

// The input of an option name, or of a batch column name; null when there is none.
const input_column* input_by_option(std::string_view option);
const input_column* input_by_column(std::string_view column);
// The longest text every form field holds: a number given as a number is fitted to it.
std::size_t field_text_limit();
// The input of a batch header's name: ignoring case and surrounding blanks.
const input_column* input_by_header(std::string_view name);
// The input one of whose header aliases is `name`, matched as input_by_header matches; null
// for none. A header takes an alias only where it does not name the input by its column.
const input_column* input_by_header_alias(std::string_view name);
// The header aliases of an input as the help lists them ("Coupon, coupon_rate"); empty for
// none.
std::string header_alias_list(const input_column& input);
// The input whose control is `id` (a field, or a choice's group shown by it), or null; a
// field's own name rather than its other name.
const input_column* input_by_control(int id);

// How a field's text is read: a date, a rate in percent, anything else as typed.
enum class input_text : unsigned char { plain, date, rate };

// Where the inputs a request reads by name stand in `inputs`, and how each field's text is
// read: found once, since a batch reads them for every row.
struct input_places {
    std::ptrdiff_t deal, issue, settlement, next, last, maturity, price, yield, discount_rate,
        rate, dated;
    const input_column* steps;
    input_text text[input_count];
    std::ptrdiff_t fields[input_count];   // the form's fields, `field_count` of them
    std::size_t field_count = 0;
    std::span<const std::ptrdiff_t> form_fields() const { return {fields, field_count}; }
};
const input_places& input_positions();

// The choice's values as "a|b|c".
std::string choice_list(const input_column& choice);
