// The inputs a request leaves out: every shown field not given, named at once.
#include <string>
#include <string_view>

#include "batch/request_steps.h"
#include "input/input_errors.h"

namespace request_detail {

namespace {

void add_missing(std::string& missing, std::string_view name) {
    missing += missing.empty() ? "--" : ", --";
    missing += name;
}

}  // namespace

// Every shown field not given at all, named at once ("--maturity, --rate"); the targets
// are named by the solve-for.
std::string missing_fields(const table_form& form, const field_texts& t) {
    const input_places& p = places();
    std::string missing;
    for (const std::ptrdiff_t i : p.form_fields()) {
        const input_column& input = inputs[i];
        if (input.id == id_target_price || input.id == id_target_yield ||
            input.id == id_discount_rate || input.id == id_deal)   // the deal: derive_dates
            continue;
        if (!t.given[i] && !t.derived[i] && form.is_shown(input.id))
            add_missing(missing, i == p.settlement && form.is_shown(id_deal) && t.text[p.deal].empty()
                                     ? "settlement or --deal"
                                     : input.option);
    }
    return missing;
}

// The target the solve-for needs, when it is not given, named with the missing fields.
void add_missing_target(const table_form& form, const field_texts& t, std::string_view solve_for,
                        std::string& missing) {
    const input_places& p = places();
    if (solve_for == "yield" && !t.given[p.price] && form.is_shown(id_target_price))
        add_missing(missing, "price");
    if (solve_for == "price" && !t.given[p.yield] && !t.given[p.discount_rate]) {
        const bool yield = form.is_shown(id_target_yield), rate = form.is_shown(id_discount_rate);
        if (yield && rate) add_missing(missing, "yield or --discount-rate");
        else if (yield) add_missing(missing, "yield");
        else if (rate) add_missing(missing, "discount-rate");
    }
}

// The missing inputs refused at once, then a deal date the settlement is found from, as the
// form refuses it.
bool refuse_missing(const calc_state& s, const field_texts& t, std::string& missing,
                    calc_outcome& outcome) {
    // A settlement missing only for the deal date it comes from: that date's error below.
    if (t.deal_code != 0 && missing == "--settlement") missing.clear();
    if (!missing.empty())
        return refuse(outcome, usage("missing " + missing + " for " + std::string(s.security_name)));
    if (t.deal_code != 0) {
        calc_outcome refused = date_error(id_deal, input_error_text(t.deal_code, ""));
        refused.code = t.deal_code;
        return refuse(outcome, std::move(refused));
    }
    return true;
}

}  // namespace request_detail
