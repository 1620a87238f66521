// A security's spreads to a curve and its key rates as the JSON, the batch and the summary
// write them.
#include "batch/spread_output.h"

#include <cmath>
#include <limits>

#include "batch/csv.h"

std::vector<std::string> spread_column_names(const curve_source& curve, bool calls) {
    std::vector<std::string> names = {"g_spread"};
    if (calls) names.emplace_back("g_spread_to_worst");
    names.emplace_back("z_spread");
    names.emplace_back("curve_duration");
    for (const std::string& label : curve.labels()) names.push_back("krd_" + label);
    return names;
}

void add_spread_json(nlohmann::json& j, const spread_figures& f, const curve_set& curve) {
    j["curve_kind"] = curve_kind_name(curve.curve.kind);
    j["curve_yield"] = f.curve_yield;
    j["zero_rate"] = f.zero_rate;
    j["g_spread"] = f.g_spread;
    if (f.to_worst) {
        j["worst_curve_yield"] = f.worst_curve_yield;
        j["g_spread_to_worst"] = f.g_spread_to_worst;
    }
    j["z_spread"] = f.z_spread;
    j["curve_duration"] = f.curve_duration;
    nlohmann::json rates = nlohmann::json::array();
    for (std::size_t i = 0; i < f.key_rates.size(); ++i)
        rates.push_back({{"tenor", curve.labels[i]}, {"duration", f.key_rates[i]}});
    j["key_rate_durations"] = rates;
}

namespace {

void cell(std::string& out, double v) {
    out.push_back(',');
    if (std::isfinite(v)) append_csv_number(out, v);
}

}  // namespace

void append_spread_cells(std::string& out, const spread_figures* f, bool calls, std::size_t count) {
    if (f == nullptr) {
        out.append(count, ',');
        return;
    }
    cell(out, f->g_spread);
    if (calls) {
        out.push_back(',');
        if (f->to_worst) append_csv_number(out, f->g_spread_to_worst);
    }
    cell(out, f->z_spread);
    cell(out, f->curve_duration);
    for (const double v : f->key_rates) cell(out, v);
}

void spread_totals::add_row(const spread_figures& f, double dirty_value) {
    weight += dirty_value;
    g_spread += dirty_value * f.g_spread;
    z_spread += dirty_value * f.z_spread;
    curve_duration += dirty_value * f.curve_duration;
    key_rates.resize(f.key_rates.size());
    for (std::size_t i = 0; i < f.key_rates.size(); ++i) key_rates[i] += dirty_value * f.key_rates[i];
}

void spread_totals::add(const spread_totals& o) {
    weight += o.weight;
    g_spread += o.g_spread;
    z_spread += o.z_spread;
    curve_duration += o.curve_duration;
    if (key_rates.size() < o.key_rates.size()) key_rates.resize(o.key_rates.size());
    for (std::size_t i = 0; i < o.key_rates.size(); ++i) key_rates[i] += o.key_rates[i];
}

double spread_totals::average(double sum) const {
    return weight != 0 ? sum / weight : std::numeric_limits<double>::quiet_NaN();
}

void append_spread_summary(std::string& out, const spread_totals& t, bool calls, std::size_t nodes) {
    cell(out, t.average(t.g_spread));
    if (calls) out.push_back(',');
    cell(out, t.average(t.z_spread));
    cell(out, t.average(t.curve_duration));
    for (std::size_t i = 0; i < nodes; ++i)
        cell(out, i < t.key_rates.size() ? t.average(t.key_rates[i]) : std::nan(""));
}

void add_spread_summary(nlohmann::ordered_json& j, const spread_totals& t, const curve_source& curve) {
    auto number = [](double v) {
        return std::isfinite(v) ? nlohmann::ordered_json(v) : nlohmann::ordered_json(nullptr);
    };
    j["g_spread"] = number(t.average(t.g_spread));
    j["z_spread"] = number(t.average(t.z_spread));
    j["curve_duration"] = number(t.average(t.curve_duration));
    for (std::size_t i = 0; i < curve.labels().size(); ++i)
        j["krd_" + curve.labels()[i]] =
            number(i < t.key_rates.size() ? t.average(t.key_rates[i]) : std::nan(""));
}
