// The inputs of one calculation as the command line, the batch file and the help name them.
#include "cli/inputs.h"

#include <algorithm>
#include <iterator>

#include "calvorin.h"

namespace {

constexpr int date_limit = 10, number_limit = 10, step_entry_limit = 14;

constexpr choice_value solve_for_values[] = {{"price", id_solve_price}, {"yield", id_solve_yield}};
constexpr choice_value basis_values[] = {{"30/360", id_basis_30_360},
                                         {"actual/actual", id_basis_act_act},
                                         {"actual/360", id_basis_act_360},
                                         {"actual/365", id_basis_act_365}};
constexpr choice_value eom_values[] = {{"follows", id_eom_follows},
                                       {"doesnt-follow", id_eom_doesnt_follow}};
constexpr choice_value decimals_values[] = {
    {"3", id_decimals_3}, {"6", id_decimals_6}, {"7", id_decimals_7}};
constexpr choice_value rounding_values[] = {{"round", id_round}, {"truncate", id_truncate}};
constexpr choice_value format_values[] = {{"decimal", id_format_decimal},
                                          {"8ths", id_format_8ths},
                                          {"32nds", id_format_32nds},
                                          {"64ths", id_format_64ths}};
constexpr choice_value coupons_values[] = {{"1", id_coupons_1}, {"2", id_coupons_2},
                                           {"3", id_coupons_3}, {"4", id_coupons_4},
                                           {"6", id_coupons_6}, {"12", id_coupons_12}};

using k = input_kind;
const input_column table[] = {
    {"security", "security", k::security, 0, 0, 0, 0, {},
     "menu item or catalogue name (case-insensitive), or number 0 to 21", ""},
    {"deal", "deal", k::field, id_deal, date_limit, 0, 0, {}, "deal date", "MM/DD/YYYY"},
    {"issue", "issue", k::field, id_issue, date_limit, 0, 0, {},
     "issue date, or later of issue or last coupon", "MM/DD/YYYY"},
    {"settlement", "settlement", k::field, id_settlement, date_limit, 0, 0, {},
     "settlement date", "MM/DD/YYYY"},
    {"next-coupon", "next_coupon", k::field, id_next_coupon, date_limit, 0, 0, {},
     "next coupon date", "MM/DD/YYYY"},
    {"final-coupon", "final_coupon", k::field, id_final_coupon, date_limit, 0, 0, {},
     "final coupon date", "MM/DD/YYYY"},
    {"maturity", "maturity", k::field, id_maturity, date_limit, 0, 0, {}, "maturity date",
     "MM/DD/YYYY"},
    {"redemption", "redemption", k::field, id_redemption, number_limit, 0, 0, {},
     "redemption price", "per 100 of par"},
    {"price", "price", k::field, id_target_price, number_limit, 0, 0, {},
     "target price (solves for the yield)", "per 100 of par"},
    {"yield", "yield", k::field, id_target_yield, number_limit, 0, 0, {},
     "target yield (solves for the price)", "percent"},
    {"discount-rate", "discount_rate", k::field, id_discount_rate, number_limit, 0, 0, {},
     "discount rate (solves for the price)", "percent"},
    {"rate", "rate", k::field, id_annual_rate, number_limit, 0, 0, {},
     "annual interest rate", "percent"},
    {"step", "steps", k::steps, id_steps_group, step_entry_limit, 0, 0, {},
     "coupon step RATE@DATE (rate in percent, MM/DD/YYYY), one per --step, in order; in a "
     "batch file RATE@DATE;RATE@DATE...",
     ""},
    {"solve-for", "solve_for", k::choice, 0, 0, 0, 0, solve_for_values,
     "what to solve for (default: implied by --price or --yield)", ""},
    {"basis", "basis", k::choice, id_basis_30_360, 0, id_basis_30_360, id_basis_act_365,
     basis_values, "day count basis", ""},
    {"eom", "eom", k::choice, id_eom_follows, 0, id_eom_follows, id_eom_doesnt_follow,
     eom_values, "end-of-month rule", ""},
    {"decimals", "decimals", k::choice, id_decimals_3, 0, id_decimals_3, id_decimals_7,
     decimals_values, "decimals of the price", ""},
    {"rounding", "rounding", k::choice, id_round, 0, id_round, id_truncate, rounding_values,
     "price rounding", ""},
    {"price-format", "price_format", k::choice, id_format_group, 0, id_format_decimal,
     id_format_64ths, format_values, "price format", ""},
    {"coupons", "coupons", k::choice, id_coupons_group, 0, id_coupons_1, id_coupons_12,
     coupons_values, "coupons a year (default 2)", ""},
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
            if (controlled && table[i].id > 0 && table[i].id < ids)
                by_control[table[i].id] = static_cast<signed char>(i);
        }
    }
};

const lookup_tables& lookup() {
    static const lookup_tables tables;
    return tables;
}

const input_column* find_name(const std::string_view (&names)[input_count], std::string_view name) {
    for (std::size_t i = 0; i < input_count; ++i)
        if (names[i] == name) return &table[i];
    return nullptr;
}

}  // namespace

const input_column* input_by_option(std::string_view option) {
    return find_name(lookup().options, option);
}

const input_column* input_by_column(std::string_view column) {
    return find_name(lookup().columns, column);
}

const input_column* input_by_control(int id) {
    if (id <= 0 || id >= lookup_tables::ids) return nullptr;
    const int index = lookup().by_control[id];
    return index < 0 ? nullptr : &table[index];
}

std::string choice_list(const input_column& choice) {
    std::string text;
    for (const choice_value& v : choice.values) {
        if (!text.empty()) text += '|';
        text += v.text;
    }
    return text;
}
