// A callable bond's figures to worst as the JSON and the batch write them.
#include "batch/call_output.h"

#include <string_view>

#include "batch/csv.h"
#include "batch/results.h"
#include "input/date_entry.h"

namespace {

// The figure of the worst candidate's calculation, by its result name; null where the
// bond priced to that date has none.
nlohmann::json worst_figure(const redemption_analysis& a, std::string_view name) {
    for (const result_figure& figure : result_figures)
        if (name == figure.name)
            return figure.applies(a.worst_state) ? nlohmann::json(figure.value(a.worst_state))
                                                 : nlohmann::json(nullptr);
    return nullptr;
}

}  // namespace

void add_call_json(nlohmann::json& j, const redemption_analysis& a, bool iso_dates) {
    const redemption_candidate& worst = a.worst_candidate();
    j["price_to_worst"] = a.price_to_worst();
    j["yield_to_worst"] = a.yield_to_worst();
    j["worst_date"] = date_text(worst.date, iso_dates);
    j["worst_redemption"] = worst.redemption;
    j["modified_duration_to_worst"] = worst_figure(a, "modified_duration");
    j["macaulay_duration_to_worst"] = worst_figure(a, "macaulay_duration");
    j["convexity_to_worst"] = worst_figure(a, "convexity_value");
    j["pvbp_to_worst"] = worst_figure(a, "pvbp");
    nlohmann::json calls = nlohmann::json::array();
    for (const redemption_candidate& c : a.candidates)
        if (!c.maturity)
            calls.push_back({{"date", date_text(c.date, iso_dates)},
                             {"redemption", c.redemption},
                             {"price", c.price},
                             {"yield", c.yield}});
    j["calls"] = calls;
}

void append_call_cells(std::string& out, const redemption_analysis* a, bool iso_dates) {
    if (a == nullptr) {
        out.append(std::size(call_column_names), ',');
        return;
    }
    const redemption_candidate& worst = a->worst_candidate();
    out.push_back(',');
    append_csv_number(out, a->price_to_worst());
    out.push_back(',');
    append_csv_number(out, a->yield_to_worst());
    out.push_back(',');
    out += date_text(worst.date, iso_dates);
    out.push_back(',');
    append_csv_number(out, worst.redemption);
}
