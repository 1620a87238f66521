// The listings of calvorin-cli: the catalogue and the inputs one security takes.
#include "cli/listings.h"

#include <cstdio>
#include <cstring>

#include "batch/inputs.h"
#include "batch/messages.h"
#include "batch/request.h"
#include "core/catalogue.h"
#include "core/day_count_bases.h"
#include "input/choice_groups.h"
#include "input/table_form.h"

namespace {

const char* const class_names[6] = {"", "discount", "interest at maturity", "periodic coupon",
                                    "zero coupon", "stepped coupon"};
// A catalogue basis as the list names it; "none" for a security that presets none.
const char* basis_name(int code) {
    const day_count_basis* basis = find_basis(code);
    return basis != nullptr ? basis->title : "none";
}

}  // namespace

void list_securities(std::ostream& out) {
    char line[200];
    std::snprintf(line, sizeof line, "%-3s %-24s %-38s %-21s %-13s %-14s %-8s %-8s %s", "#",
                  "menu item", "name", "class", "basis", "end of month", "decimals", "prices",
                  "settles");
    out << line << '\n';
    for (int i = 0; i < security_count; ++i) {
        const security_row& row = securities[i];
        std::snprintf(line, sizeof line, "%-3d %-24s %-38s %-21s %-13s %-14s %-8d %-8s %s", i,
                      row.menu_item, row.name, class_names[row.type],
                      basis_name(row.basis), row.eom ? "follows" : "doesnt-follow",
                      row.decimals, row.rounding ? "truncate" : "round",
                      regular_way_text(i));
        out << line << '\n';
    }
}

// The catalogue as JSON: the same columns as the list.
nlohmann::json securities_json() {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < security_count; ++i) {
        const security_row& row = securities[i];
        list.push_back({{"number", i},
                        {"menu_item", row.menu_item},
                        {"name", row.name},
                        {"class", class_names[row.type]},
                        {"basis", basis_name(row.basis)},
                        {"eom", row.eom ? "follows" : "doesnt-follow"},
                        {"decimals", row.decimals},
                        {"rounding", row.rounding ? "truncate" : "round"},
                        {"settles", regular_way_text(i)}});
    }
    return list;
}

namespace {

// What the help says of a field's requirement and default for the security the form shows.
struct field_rule {
    const char* required;
    std::string fallback;
};

field_rule rule_of(const input_column& input, const table_form& form) {
    switch (input.kind) {
    case input_kind::security: return {"yes", ""};
    case input_kind::steps: return {"no", "no steps"};
    case input_kind::calls: return {"no", "no calls: priced to maturity"};
    case input_kind::field_alias: return {"no", std::string("the same field as --") + input_by_control(input.id)->option};
    case input_kind::dated: return {"no", "none: a regular first coupon"};
    case input_kind::position: return {"no", "100"};
    case input_kind::spread: return {"no", "none: needs --curve"};
    case input_kind::choice:
        if (input.group == nullptr) return {"no", choice_list(input).substr(0, choice_list(input).find('|'))};
        if (input.group == &choice_groups[choice_solve_for])
            return {"no", "implied by --price or --yield"};
        for (const choice_button& b : input.group->buttons)
            if (form.is_checked(b.id)) return {"no", b.name};
        return {"no", ""};
    case input_kind::field: break;
    }
    switch (input.id) {
    case id_deal: return {"no", "the settlement date"};
    case id_settlement: return {"or --deal", "--deal + --settle-days"};
    case id_issue:
        if (!form.is_shown(id_next_coupon)) return {"yes", ""};
        return {"no", "derived from --maturity"};
    case id_next_coupon: return {"no", "derived from --maturity"};
    case id_final_coupon: return {"no", "the maturity"};
    case id_redemption: return {"no", "100"};
    case id_target_price: return {"one target", "solves for the yield"};
    case id_target_yield:
    case id_discount_rate: return {"one target", "solves for the price"};
    default: return {"yes", ""};
    }
}

}  // namespace

// The fields and choices one security takes: option, batch column, required, default, meaning.
int list_fields(const std::string& security, std::ostream& out) {
    const int number = find_security(security);
    if (number < 0) return -1;
    calc_state s;
    s.security_number = number;
    security_control(s, col_name);
    s.security_type = security_control(s, col_class);
    table_form form(s);
    char line[400];
    out << "Inputs of " << s.security_name << " (an option, or a batch column):\n";
    std::snprintf(line, sizeof line, "  %-19s %-16s %-10s %-30s %s", "option", "column",
                  "required", "default", "meaning");
    out << line << '\n';
    for (const input_column& input : inputs) {
        bool takes = true;
        switch (input.kind) {
        case input_kind::field: takes = form.is_shown(input.id); break;
        case input_kind::field_alias: takes = form.is_shown(input.id); break;
        case input_kind::dated: takes = form.is_shown(id_next_coupon); break;
        case input_kind::steps: takes = form.is_shown(input.id); break;
        case input_kind::calls: takes = s.security_type == class_periodic; break;
        case input_kind::spread: takes = input.id != spread_g || s.security_type != class_discount; break;
        case input_kind::choice:
            // The price convention matters to the periodic coupons alone.
            takes = input.group != nullptr ? input.id == 0 || form.is_shown(input.id)
                    : &input == input_by_option("convention") ? s.security_type == class_periodic
                                                              : true;
            break;
        default: break;
        }
        if (!takes) continue;
        field_rule rule = rule_of(input, form);
        if (&input == input_by_option("settle-days")) rule.fallback = regular_way_text(number);
        std::string meaning = input.help;
        if (input.unit[0] != '\0') meaning += std::string(", ") + input.unit;
        if (input.kind == input_kind::choice) {
            meaning = choice_list(input) + ": " + meaning;
            if (input.group != nullptr && !choice_aliases(*input.group).empty())
                meaning += " (also " + choice_aliases(*input.group) + ")";
        }
        if (input.kind == input_kind::security) {
            std::string aliases;
            for (const security_alias& alias : security_aliases)
                if (alias.security == number)
                    aliases += (aliases.empty() ? "" : ", ") + std::string(alias.name);
            if (!aliases.empty()) meaning += "; this one also as " + aliases;
        }
        if (!header_alias_list(input).empty())
            meaning += "; its batch column also headed " + header_alias_list(input);
        const std::string option = input.kind == input_kind::security ? std::string("SECURITY")
                                                                       : "--" + std::string(input.option);
        std::snprintf(line, sizeof line, "  %-19s %-16s %-10s %-30s %s", option.c_str(),
                      input.column, rule.required, rule.fallback.c_str(), meaning.c_str());
        out << line << '\n';
    }
    return 0;
}

