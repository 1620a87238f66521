// The inputs of one calculation as the command line, the batch file and the help name them.
#include "batch/inputs.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>

#include "calvorin.h"
#include "core/business_days.h"

namespace {

constexpr int date_limit = 10, number_limit = 10, step_entry_limit = 14;

// ORDER CONVENTION
constexpr choice_value convention_values[] = {{"street", convention_street},
                                              {"treasury-auction", convention_treasury_auction}};

// ORDER CALENDAR: the calendar table's names.
const choice_value calendar_values[calendar_count] = {{calendar_names[calendar_us_bond], calendar_us_bond},
                                                      {calendar_names[calendar_weekends], calendar_weekends}};

const choice_group* group(choice_index index) { return &choice_groups[index]; }

using k = input_kind;
const input_column table[] = {
    {"security", "security", k::security, 0, 0, nullptr, {},
     "menu item or catalogue name (case-insensitive), or number 0 to 21", "",
     "Security Type|type"},
    {"deal", "deal", k::field, id_deal, date_limit, nullptr, {}, "deal date (default: the settlement date)",
     "MM/DD/YYYY"},
    {"issue", "issue", k::field, id_issue, date_limit, nullptr, {},
     "issue date, or later of issue or last coupon (the previous coupon date; derived from "
     "--maturity when not given)",
     "MM/DD/YYYY"},
    {"settlement", "settlement", k::field, id_settlement, date_limit, nullptr, {},
     "settlement date (default: --deal plus the security's regular-way lag or --settle-days, "
     "in business days)",
     "MM/DD/YYYY"},
    {"next-coupon", "next_coupon", k::field, id_next_coupon, date_limit, nullptr, {},
     "next coupon date (derived from --maturity when not given)", "MM/DD/YYYY"},
    {"final-coupon", "final_coupon", k::field, id_final_coupon, date_limit, nullptr, {},
     "final coupon date (default: --maturity)", "MM/DD/YYYY"},
    {"maturity", "maturity", k::field, id_maturity, date_limit, nullptr, {}, "maturity date",
     "MM/DD/YYYY"},
    {"redemption", "redemption", k::field, id_redemption, number_limit, nullptr, {},
     "redemption price (default 100; 99-16 is 99 16/32, as for --price)", "per 100 of par"},
    {"price", "price", k::field, id_target_price, number_limit, nullptr, {},
     "target price (solves for the yield); 99-16 is 99 16/32, 99-16+ adds half a 32nd, 99-162 "
     "2/8 of one, whatever --price-format says",
     "per 100 of par"},
    {"yield", "yield", k::field, id_target_yield, number_limit, nullptr, {},
     "target yield (solves for the price)", "percent"},
    {"discount-rate", "discount_rate", k::field, id_discount_rate, number_limit, nullptr, {},
     "discount rate (solves for the price)", "percent"},
    {"rate", "rate", k::field, id_annual_rate, number_limit, nullptr, {},
     "annual interest rate", "percent", "Coupon|coupon_rate"},
    {"step", "steps", k::steps, id_steps_group, step_entry_limit, nullptr, {},
     "coupon step RATE@DATE (rate in percent, MM/DD/YYYY), one per --step, in order; in a "
     "batch file RATE@DATE;RATE@DATE...",
     ""},
    {"call", "calls", k::calls, 0, step_entry_limit * 2, nullptr, {},
     "call PRICE@DATE (price per 100 of par, MM/DD/YYYY), one per --call: an in-whole "
     "redemption by the issuer, priced to worst; in a batch file PRICE@DATE;PRICE@DATE...",
     ""},
    {"solve-for", "solve_for", k::choice, 0, 0, group(choice_solve_for), {},
     "what to solve for (default: implied by --price or --yield)", ""},
    {"basis", "basis", k::choice, id_basis_30_360, 0, group(choice_basis), {},
     "day count basis", ""},
    {"eom", "eom", k::choice, id_eom_follows, 0, group(choice_eom), {}, "end-of-month rule",
     ""},
    {"decimals", "decimals", k::choice, id_decimals_3, 0, group(choice_decimals), {},
     "decimals of the price", ""},
    {"rounding", "rounding", k::choice, id_round, 0, group(choice_rounding), {},
     "price rounding", ""},
    {"price-format", "price_format", k::choice, id_format_group, 0, group(choice_price_format),
     {}, "how the digits after the point of a typed --price or --redemption are read: with "
     "32nds 99.16 is 99 16/32 and 99.40 is 100.25 (a count from the denominator up carries, "
     "with a warning)", ""},
    {"coupons", "coupons", k::choice, id_coupons_group, 0, group(choice_coupons), {},
     "coupons a year (default 2)", "", "Frequency"},
    {"convention", "convention", k::choice, 0, 0, nullptr, convention_values,
     "price convention (default street; the Treasury's auction formula for Treasury Coupon "
     "securities)",
     ""},
    {"previous-coupon", "previous_coupon", k::field_alias, id_issue, date_limit, nullptr, {},
     "the same field as --issue: the later of issue or last coupon", "MM/DD/YYYY"},
    {"dated-date", "dated_date", k::dated, 0, date_limit, nullptr, {},
     "true issue (dated) date: with coupon dates derived from --maturity, an odd first coupon "
     "when it falls inside the first period",
     "MM/DD/YYYY"},
    {"face", "face", k::position, 0, 0, nullptr, {},
     "par amount held (5000000 or 5,000,000; default 100): a batch row's position figures, "
     "or those of --json",
     "currency", "Par|par_amount|quantity"},
    {"settle-days", "settle_days", k::choice, 0, 0, nullptr, {},
     "business days from --deal to the settlement when --settlement is not given, 0 to 30 "
     "(default: the security's regular way)",
     ""},
    {"calendar", "calendar", k::choice, 0, 0, nullptr, calendar_values,
     "business days of the settlement from --deal and of the cash flows' payment dates "
     "(default us-bond: the US bond market's closes)",
     ""},
    {"g-spread", "g_spread", k::spread, spread_g, number_limit, nullptr, {},
     "spread to the par curve of --curve at maturity, instead of a yield (solves for the "
     "price)",
     "basis points"},
    {"z-spread", "z_spread", k::spread, spread_z, number_limit, nullptr, {},
     "spread over the zero curve of --curve at which the cash flows are discounted, instead "
     "of a price (solves for the yield)",
     "basis points"},
};

}  // namespace

static_assert(std::size(table) == input_count);
const std::span<const input_column, input_count> inputs(table);

namespace {

// Names as views (compared length first) and controls by id: looked up for every cell of a
// batch, so kept cheap.
struct lookup_tables {
    std::string_view options[input_count], columns[input_count];
    static constexpr int ids = 320;   // every control id of the form is below this
    signed char by_control[ids];
    lookup_tables() {
        std::fill(std::begin(by_control), std::end(by_control), static_cast<signed char>(-1));
        for (std::size_t i = 0; i < input_count; ++i) {
            options[i] = table[i].option;
            columns[i] = table[i].column;
            const bool controlled = table[i].kind == k::field || table[i].kind == k::choice;
            if (controlled && table[i].id > 0 && table[i].id < ids && by_control[table[i].id] < 0)
                by_control[table[i].id] = static_cast<signed char>(i);
        }
    }
};

// Built once from the table above, when the program starts; read only after that.
const lookup_tables tables;

input_places make_positions() {
    input_places p{};
    auto index = [](const char* option) -> std::ptrdiff_t {
        for (std::size_t i = 0; i < input_count; ++i)
            if (std::strcmp(table[i].option, option) == 0) return static_cast<std::ptrdiff_t>(i);
        return -1;
    };
    p.deal = index("deal");
    p.issue = index("issue");
    p.settlement = index("settlement");
    p.next = index("next-coupon");
    p.last = index("final-coupon");
    p.maturity = index("maturity");
    p.price = index("price");
    p.yield = index("yield");
    p.discount_rate = index("discount-rate");
    p.rate = index("rate");
    p.dated = index("dated-date");
    p.steps = &table[index("step")];
    for (std::size_t i = 0; i < input_count; ++i) {
        if (table[i].kind == k::field) p.fields[p.field_count++] = static_cast<std::ptrdiff_t>(i);
        p.text[i] = std::strcmp(table[i].unit, "MM/DD/YYYY") == 0 ? input_text::date
                    : std::strcmp(table[i].unit, "percent") == 0  ? input_text::rate
                                                                  : input_text::plain;
    }
    return p;
}

const input_places positions = make_positions();

const lookup_tables& lookup() { return tables; }

const input_column* find_name(const std::string_view (&names)[input_count], std::string_view name) {
    // Length and first letter first: most names differ there, without a call to memcmp.
    if (name.empty()) return nullptr;
    for (std::size_t i = 0; i < input_count; ++i)
        if (names[i].size() == name.size() && names[i][0] == name[0] && names[i] == name)
            return &table[i];
    return nullptr;
}

}  // namespace

const input_places& input_positions() { return positions; }

const input_column* input_by_option(std::string_view option) {
    return find_name(lookup().options, option);
}

std::size_t field_text_limit() {
    static const std::size_t limit = [] {
        std::size_t shortest = SIZE_MAX;
        for (const input_column& input : inputs)
            if (input.kind == input_kind::field)
                shortest = std::min(shortest, static_cast<std::size_t>(input.limit));
        return shortest;
    }();
    return limit;
}

const input_column* input_by_column(std::string_view column) {
    return find_name(lookup().columns, column);
}

const input_column* input_by_header(std::string_view name) {
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    if (const input_column* exact = input_by_column(name)) return exact;
    for (std::size_t i = 0; i < input_count; ++i)
        if (same_ignoring_case(lookup().columns[i], name)) return &table[i];
    return nullptr;
}

namespace {

// Each of the "|"-separated `names` in turn.
template <typename Visit>
void each_name(const char* names, Visit visit) {
    if (names == nullptr) return;
    for (std::string_view rest = names;;) {
        const std::size_t bar = rest.find('|');
        visit(rest.substr(0, bar));
        if (bar == std::string_view::npos) return;
        rest.remove_prefix(bar + 1);
    }
}

}  // namespace

const input_column* input_by_header_alias(std::string_view name) {
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    for (const input_column& input : table) {
        bool named = false;
        each_name(input.header_aliases,
                  [&](std::string_view alias) { named = named || same_ignoring_case(alias, name); });
        if (named) return &input;
    }
    return nullptr;
}

std::string header_alias_list(const input_column& input) {
    std::string text;
    each_name(input.header_aliases, [&](std::string_view alias) {
        if (!text.empty()) text += ", ";
        text += alias;
    });
    return text;
}

const input_column* input_by_control(int id) {
    if (id <= 0 || id >= lookup_tables::ids) return nullptr;
    const int index = lookup().by_control[id];
    return index < 0 ? nullptr : &table[index];
}

std::string choice_list(const input_column& choice) {
    if (choice.group != nullptr) return choice_names(*choice.group);
    std::string text;
    for (const choice_value& v : choice.values) {
        if (!text.empty()) text += '|';
        text += v.text;
    }
    return text;
}
