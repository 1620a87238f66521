// A portfolio's positions: the face read, the position figures in JSON, the summary.
#include "batch/batch_positions.h"

#include <charconv>
#include <iterator>

#include "batch/batch.h"
#include "batch/batch_lines.h"
#include "batch/call_output.h"
#include "batch/csv.h"

bool read_face(std::string_view text, double& face) {
    face = 100;
    if (text.empty()) return true;
    // Thousands separators in groups of three, as a spreadsheet writes them: 5,000,000.
    char plain[64];
    std::size_t size = 0;
    if (text.find(',') != std::string_view::npos) {
        const std::size_t sign = text.front() == '-' ? 1 : 0;
        const std::size_t point = std::min(text.find('.'), text.size());
        const std::size_t first = text.find(',');
        if (first - sign < 1 || first - sign > 3 || (point - first) % 4 != 0 ||
            point - sign > sizeof plain / 2)
            return false;
        for (std::size_t i = 0; i < point; ++i) {
            const bool separator = i >= first && (i - first) % 4 == 0;
            if (separator != (text[i] == ',')) return false;
            if (!separator) plain[size++] = text[i];
        }
        if (text.size() - point > sizeof plain - size) return false;
        text.substr(point).copy(plain + size, text.size() - point);
        text = std::string_view(plain, size + text.size() - point);
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), face);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(face);
}

namespace batch_detail {

// A position's figures in a JSON object, after its face.
void add_position(nlohmann::json& j, const position& p, double face) {
    const double values[] = {p.market_value,    p.accrued_amount,  p.dirty_value,
                             p.dv01,            p.duration_weight, p.macaulay_weight,
                             p.bond_equivalent_yield};   // ORDER POSITION
    j["face"] = face;
    for (std::size_t k = 0; k < std::size(position_names); ++k)
        j[position_names[k]] =
            std::isfinite(values[k]) ? nlohmann::json(values[k]) : nlohmann::json(nullptr);
}

// The summary's figures, by name, as the summary object and the summary file give them;
// the yield is bond-equivalent (the `BEY` column of the summary line).
nlohmann::ordered_json summary_json(const portfolio_totals& t) {
    auto number = [](double v) {
        return std::isfinite(v) ? nlohmann::ordered_json(v) : nlohmann::ordered_json(nullptr);
    };
    auto average = [&](double sum, double weight) {
        return number(portfolio_totals::average(sum, weight));
    };
    return {{"rows", t.calculated + t.failed},
            {"calculated", t.calculated},
            {"failed", t.failed},
            {"market_value", t.market_value},
            {"accrued_amount", t.accrued_amount},
            {"dirty_value", t.dirty_value},
            {"dv01", t.dv01},
            {"duration_weight", t.duration_weight},
            {"macaulay_weight", t.macaulay_weight},
            {"yield_basis", "bond-equivalent"},
            {"BEY", average(t.yield, t.yield_weight)},
            {"macaulay_duration", average(t.macaulay_weight, t.dirty_value)},
            {"modified_duration", average(t.duration_weight, t.dirty_value)},
            {"convexity_value", average(t.convexity, t.convexity_weight)}};
}

// The summary of the rows: a last CSV line under the same columns, or a JSON object.
// Where records span lines, it says how many lines the records came from.
std::string summary_line(const portfolio_totals& t, const column_layout& layout,
                         std::uint64_t data_lines) {
    const std::uint64_t records = t.calculated + t.failed;
    if (layout.jsonl) {
        nlohmann::ordered_json j = summary_json(t);
        if (data_lines != records) {
            j["lines"] = data_lines;
            j["records"] = records;
        }
        if (layout.curve != nullptr) add_spread_summary(j, t.spreads, *layout.curve);
        return nlohmann::json{{"summary", nlohmann::json(j)}}.dump() + '\n';
    }
    const double yield = portfolio_totals::average(t.yield, t.yield_weight);
    const double macaulay = portfolio_totals::average(t.macaulay_weight, t.dirty_value);
    const double modified = portfolio_totals::average(t.duration_weight, t.dirty_value);
    const double convexity = portfolio_totals::average(t.convexity, t.convexity_weight);
    std::string failed = std::to_string(t.failed) + (t.failed == 1 ? " row" : " rows") +
                         " did not calculate";
    if (data_lines != records)
        failed += "; " + std::to_string(data_lines) + " lines read as " + std::to_string(records) +
                  " records";
    std::string line = "summary";
    line.append(layout.passed.size() + 1 + (layout.convention ? 1 : 0) + 1, ',');   // to formula
    for (const result_figure& figure : result_figures) {
        line.push_back(',');
        const std::string_view name = figure.name;
        if (name == "BEY") append_csv_number(line, yield);
        if (name == "macaulay_duration") append_csv_number(line, macaulay);
        if (name == "modified_duration") append_csv_number(line, modified);
        if (name == "convexity_value") append_csv_number(line, convexity);
    }
    for (const double v : {t.market_value, t.accrued_amount, t.dirty_value, t.dv01,
                           t.duration_weight, t.macaulay_weight, yield}) {   // ORDER POSITION
        line.push_back(',');
        append_csv_number(line, v);
    }
    if (layout.calls) line.append(std::size(call_column_names), ',');
    if (layout.curve != nullptr)
        append_spread_summary(line, t.spreads, layout.calls, layout.curve->labels().size());
    line.push_back(',');
    append_csv_field(line, failed);
    if (layout.warning) line.push_back(',');
    return line + '\n';
}

// The summary as a file of its own: a JSON object (jsonl), or a CSV header and line of the
// summary object's names.
std::string summary_file_text(const portfolio_totals& t, const column_layout& layout) {
    nlohmann::ordered_json j = summary_json(t);
    if (layout.curve != nullptr) add_spread_summary(j, t.spreads, *layout.curve);
    if (layout.jsonl) return nlohmann::json{{"summary", nlohmann::json(j)}}.dump() + '\n';
    std::string header, line;
    for (const auto& [name, value] : j.items()) {
        if (!header.empty()) {
            header.push_back(',');
            line.push_back(',');
        }
        header += name;
        if (value.is_string()) append_csv_field(line, value.get<std::string>());
        else if (value.is_number_unsigned()) append_number(line, value.get<std::uint64_t>());
        else if (value.is_number()) append_csv_number(line, value.get<double>());
    }
    return header + '\n' + line + '\n';
}

}  // namespace batch_detail

void add_position_figures(nlohmann::json& j, const calc_state& s, double face) {
    batch_detail::add_position(j, batch_detail::position_of(s, face), face);
}
