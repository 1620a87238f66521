// The form's groups of buttons: each group's box and option name, its buttons with their
// captions, option values and the state values they set, and what presets and shows it.
#include "input/choice_groups.h"

#include <cctype>

#include "core/catalogue.h"
#include "core/day_count_bases.h"

namespace {

// ORDER ID within each group. Solve for: the catalogue's codes, 1 price and 2 yield.
constexpr choice_button solve_for_buttons[] = {
    {id_solve_price, "Price", "price", 1},
    {id_solve_yield, "Yield", "yield", 2},
};
// The day count bases in the order of their codes, a button each; the buttons' ids follow
// the codes (ORDER ID).
constexpr choice_button basis_button(int k) {
    const day_count_basis& b = day_count_bases[k];
    return {id_basis_30_360 + k, b.title, b.option, b.code, b.aliases};
}
static_assert(form_basis_count == 4 && id_basis_act_365 == id_basis_30_360 + form_basis_count - 1);
constexpr choice_button basis_buttons[] = {
    basis_button(0), basis_button(1), basis_button(2), basis_button(3),
};
constexpr choice_button eom_buttons[] = {
    {id_eom_follows, "Follows", "follows", 1},
    {id_eom_doesnt_follow, "Doesn't Follow", "doesnt-follow", 0},
};
constexpr choice_button decimals_buttons[] = {
    {id_decimals_3, "3", "3", 3},
    {id_decimals_6, "6", "6", 6},
    {id_decimals_7, "7", "7", 7},
};
constexpr choice_button rounding_buttons[] = {
    {id_round, "Round", "round", 0},
    {id_truncate, "Truncate", "truncate", 1},
};
// The price formats as the divisor of the digits after the point (10 decimal).
constexpr choice_button price_format_buttons[] = {
    {id_format_decimal, "Decimal", "decimal", 10},
    {id_format_8ths, "8ths", "8ths", 8},
    {id_format_32nds, "32nds", "32nds", 32},
    {id_format_64ths, "64ths", "64ths", 64},
};
constexpr choice_button coupons_buttons[] = {
    {id_coupons_1, "1", "1", 1},   {id_coupons_2, "2", "2", 2},   {id_coupons_3, "3", "3", 3},
    {id_coupons_4, "4", "4", 4},   {id_coupons_6, "6", "6", 6},   {id_coupons_12, "12", "12", 12},
};

// Values of an option that name a convention no button of its group has, and what they name.
struct refused_value {
    choice_index group;
    const char* names;     // "|" between them, matched ignoring case
    const char* meaning;
};
constexpr refused_value refused_values[] = {
    {choice_basis, "4|30E/360", "European 30/360"},
};

// Whether `name` is one of the "|"-separated `names`, ignoring case.
bool among(const char* names, std::string_view name) {
    if (names == nullptr) return false;
    for (std::string_view rest = names;;) {
        const std::size_t bar = rest.find('|');
        if (same_ignoring_case(rest.substr(0, bar), name)) return true;
        if (bar == std::string_view::npos) return false;
        rest.remove_prefix(bar + 1);
    }
}

}  // namespace

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// ORDER CHOICE. A group is in the form when its `shown_by` control is shown: the box for
// the solve-for, price-format and coupon groups, the first button for the others. Without a
// checked button the rounding group truncates and the others leave the reset's 0.
const choice_group choice_groups[choice_count] = {
    {id_solve_for_group, "Solve For", "solve-for", id_solve_for_group, nullptr, 0,
     col_solve_for, 0, solve_for_buttons},
    {id_basis_group, "Day Count Basis", "basis", id_basis_30_360, &calc_state::day_count_basis,
     0, col_basis, 0, basis_buttons},
    {id_eom_group, "End of Month Rule", "eom", id_eom_follows, &calc_state::eom_rule, 0, col_eom,
     0, eom_buttons},
    {id_decimals_group, "Price Decimal Places", "decimals", id_decimals_3,
     &calc_state::price_accuracy, 0, col_decimals, 0, decimals_buttons},
    {id_rounding_group, "Price Calculation", "rounding", id_round, &calc_state::price_rounding, 1,
     col_rounding, 0, rounding_buttons},
    {id_format_group, "Price Input Format (After Decimal Pt.)", "price-format", id_format_group,
     &calc_state::price_format, 0, col_format, 0, price_format_buttons},
    {id_coupons_group, "# Coupons (Quasi Coupons) per Annum", "coupons", id_coupons_group,
     &calc_state::M, 0, -1, 2, coupons_buttons},
};

const choice_group* group_of_button(int id) {
    for (const choice_group& g : choice_groups)
        if (g.holds(id)) return &g;
    return nullptr;
}

const choice_group* find_choice(std::string_view option) {
    for (const choice_group& g : choice_groups)
        if (option == g.option) return &g;
    return nullptr;
}

const choice_button* find_choice_value(const choice_group& g, std::string_view name) {
    for (const choice_button& b : g.buttons)
        if (same_ignoring_case(name, b.name)) return &b;
    for (const choice_button& b : g.buttons)
        if (among(b.aliases, name)) return &b;
    return nullptr;
}

const char* refused_choice_value(const choice_group& g, std::string_view name) {
    for (const refused_value& r : refused_values)
        if (&choice_groups[r.group] == &g && among(r.names, name)) return r.meaning;
    return nullptr;
}

std::string choice_aliases(const choice_group& g) {
    std::string text;
    for (const choice_button& b : g.buttons) {
        if (b.aliases == nullptr) continue;
        if (!text.empty()) text += ", ";
        for (const char* c = b.aliases; *c != '\0'; ++c)
            text += *c == '|' ? std::string(" or ") : std::string(1, *c);
        text += std::string(" = ") + b.name;
    }
    return text;
}

const choice_button* button_for_value(const choice_group& g, int value) {
    for (const choice_button& b : g.buttons)
        if (b.value == value) return &b;
    return nullptr;
}

std::string choice_names(const choice_group& g) {
    std::string names;
    for (const choice_button& b : g.buttons) {
        if (!names.empty()) names += '|';
        names += b.name;
    }
    return names;
}

int preset_button(calc_state& s, const choice_group& g) {
    const int value = g.preset_column < 0 ? g.preset_value : security_control(s, g.preset_column);
    const choice_button* b = button_for_value(g, value);
    return b ? b->id : 0;
}

int checked_button(const form_model& form, const choice_group& g) {
    for (const choice_button& b : g.buttons)
        if (form.is_checked(b.id)) return b.id;
    return 0;
}
