// The calculation state as one JSON object, and errors as JSON.
#include "batch/json_output.h"

#include "batch/call_output.h"
#include "batch/inputs.h"
#include "batch/request.h"
#include "batch/results.h"
#include "batch/spread_output.h"
#include "core/calendar.h"
#include "core/catalogue.h"
#include "formulas/cash_flows.h"
#include "formulas/formula_table.h"
#include "input/date_entry.h"

using nlohmann::json;

namespace {

json date_json(const date_st& d, bool iso) {
    const std::string text = date_text(d, iso);
    return text.empty() ? json(nullptr) : json(text);
}

template <typename T>
json slots(const T* array, int used) {
    json list = json::array();
    for (int i = 1; i <= used && i < period_slots; ++i) list.push_back(array[i]);
    return list;
}

template <typename T>
json dates(const T* array, int from, int to, bool iso) {
    json list = json::array();
    for (int i = from; i <= to && i < period_slots; ++i) list.push_back(date_text(array[i], iso));
    return list;
}

}  // namespace

std::string field_name(int id) {
    if (id == id_step_rates || id == id_step_dates) return "step";
    const input_column* input = input_by_control(id);
    return input ? input->option : std::string();
}

std::string field_column_name(int id) {
    if (id == id_step_rates || id == id_step_dates) return "steps";
    const input_column* input = input_by_control(id);
    return input ? input->column : std::string();
}

std::string formula_name(const calc_state& s) {
    const formula_row* row = find_formula(s.formula);
    return row ? row->situation : std::string();
}

namespace {

// How many entries of the period arrays the security uses: its accrual periods, the
// quasi-coupon periods of an odd first and an odd last period, its step periods.
struct used_slots {
    int accrual, first, last, steps;
};

used_slots used_slots_of(const calc_state& s) {
    auto reads = [&](std::uint32_t quantity) { return formula_reads(s, quantity); };
    const bool odd_long_first = reads(reads_NCF);
    return {!reads(reads_Ai) ? 0 : odd_long_first ? s.NCF : s.NCL,
            odd_long_first ? s.NCF : 0,
            reads(reads_NCL | reads_NLL) ? s.NCL : 0,   // a last_coupon schedule
            reads(reads_Ni) ? s.nc + 1 : 0};
}

// The SSCM variables by their names.
void add_variables(json& j, const calc_state& s, const used_slots& used) {
    j["A"] = s.A;
    j["A_municipal"] = s.A_municipal;
    j["Ai"] = slots(s.Ai, used.accrual);
    j["B"] = s.B;
    j["DFC"] = s.DFC;
    j["DFCi"] = slots(s.DFCi, used.first);
    j["DIM"] = s.DIM;
    j["DLC"] = s.DLC;
    j["DLCi"] = slots(s.DLCi, used.last);
    j["DLQ"] = s.DLQ;
    j["DSC"] = s.DSC;
    j["DSCi"] = slots(s.DSCi, formula_reads(s, reads_DSCi) ? s.NCL : 0);
    j["DSM"] = s.DSM;
    j["DSR"] = s.DSR;
    // A whole number of days as an integer, as the other day counts.
    if (s.E == static_cast<int>(s.E)) j["E"] = static_cast<int>(s.E);
    else j["E"] = s.E;
    j["LQL"] = s.LQL;
    j["M"] = s.M;
    j["N"] = s.N;
    j["NCF"] = s.NCF;
    j["NCL"] = s.NCL;
    j["Ni"] = slots(s.Ni, used.steps);
    j["NLFi"] = slots(s.NLFi, used.first);
    j["NLL"] = s.NLL;
    j["NLLi"] = slots(s.NLLi, used.last);
    j["Nq"] = s.Nq;
    j["Nqf"] = s.Nqf;
    j["Nql"] = s.Nql;
}

void add_dates(json& j, const calc_state& s, bool iso) {
    j["deal"] = date_json(s.deal, iso);
    j["issue"] = date_json(s.issue, iso);
    j["settle"] = date_json(s.settle, iso);
    j["next_coupon"] = date_json(s.next_coupon, iso);
    // The engine finds the quasi-coupon date before settlement for an odd short first
    // coupon; with a regular first period the previous coupon is the period's start, the
    // issue field (a municipal's regular schedule moves that to the entered issue's place).
    const bool regular_first = first_period(s) == period_shape::regular &&
                               s.municipal_issue.julian == 0 && s.issue.julian != 0;
    j["previous_coupon"] =
        date_json(s.previous_coupon.julian == 0 && regular_first ? s.issue : s.previous_coupon, iso);
    j["final_coupon"] = date_json(s.final_coupon, iso);
    j["maturity"] = date_json(s.maturity, iso);
    j["municipal_issue"] = date_json(s.municipal_issue, iso);
}

// The amounts, and the result figures: null where the security has no such figure (and,
// as every number here, where it is no finite number).
void add_amounts_and_figures(json& j, const calc_state& s, const used_slots& used) {
    j["R"] = s.R;
    j["RV"] = s.RV;
    j["Ri"] = slots(s.Ri, used.steps);
    j["municipal_accrued"] = s.municipal_accrued;
    j["duration_vector"] = slots(s.duration_vector, 4);
    j["target_price"] = s.target_price;
    for (const result_figure& figure : result_figures)
        j[figure.name] = figure.applies(s) ? json(figure.value(s)) : json(nullptr);
}

// The conventions the calculation used, and the quasi-coupon dates of an odd first and an
// odd last period.
void add_conventions(json& j, const calc_state& s, const used_slots& used, bool iso) {
    j["day_count_basis"] = s.day_count_basis;
    j["eom_rule"] = s.eom_rule;
    j["price_accuracy"] = s.price_accuracy;
    j["price_rounding"] = s.price_rounding;
    j["price_format"] = s.price_format;
    j["nc"] = s.nc;
    j["first_coupon"] = used.first ? dates(s.first_coupon, 1, s.NCF + 1, iso) : json::array();
    j["last_coupon"] = used.last ? dates(s.last_coupon, 0, s.NCL, iso) : json::array();
}

void add_cash_flows(json& j, const calc_state& s, const json_style& style) {
    json flows = json::array();
    for (const cash_flow& flow : cash_flows(s)) {
        flows.push_back({{"date", date_text(flow.date, style.iso_dates)},
                         {"periods", flow.periods},
                         {"amount", flow.amount},
                         {"discount_factor", flow.discount_factor},
                         {"present_value", flow.present_value}});
        // Paid on the following business day when the date is a close; every figure keeps
        // the date itself.
        if (style.outcome != nullptr)
            flows.back()["payment_date"] = date_text(
                caldat(following_business_day(style.outcome->calendar, flow.date.julian)), style.iso_dates);
    }
    j["cash_flows"] = flows;
}

}  // namespace

json state_json(const calc_state& s, const json_style& style) {
    const used_slots used = used_slots_of(s);
    json j;
    j["security_name"] = s.security_name;
    j["security_type"] = s.security_type;
    j["formula"] = s.formula;
    if (style.explain) j["formula_name"] = formula_name(s);
    j["first_coupon_length"] = s.first_coupon_length;
    j["last_coupon_length"] = s.last_coupon_length;
    add_variables(j, s, used);
    add_dates(j, s, style.iso_dates);
    add_amounts_and_figures(j, s, used);
    add_conventions(j, s, used, style.iso_dates);
    add_cash_flows(j, s, style);
    if (style.explain && style.outcome != nullptr && !style.outcome->settlement.text.empty())
        j["settlement_explanation"] = style.outcome->settlement.explanation();
    // Named only when it is not the street convention, so that street output stays as it was.
    if (s.convention != convention_street) j["convention"] = convention_name(s.convention);
    if (style.outcome != nullptr && style.outcome->calls) add_call_json(j, *style.outcome->calls, style.iso_dates);
    if (style.outcome != nullptr && style.outcome->spreads)
        add_spread_json(j, *style.outcome->spreads, *style.outcome->curve);
    return j;
}

json error_json(const calc_outcome& outcome) {
    json e;
    switch (outcome.kind) {
    case outcome_kind::input: e["kind"] = "input"; break;
    case outcome_kind::fatal: e["kind"] = "fatal"; break;
    default: e["kind"] = "usage"; break;
    }
    if (outcome.kind == outcome_kind::input) e["code"] = outcome.code;
    e["message"] = outcome.message;
    if (outcome.kind == outcome_kind::input) {
        e["field"] = outcome.field;
        const std::string name = field_name(outcome.field);
        if (!name.empty()) e["field_name"] = name;
    }
    return json{{"error", e}};
}
