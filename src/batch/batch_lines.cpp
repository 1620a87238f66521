// The batch's output lines: the header and one row's result line, in CSV or JSON.
#include "batch/batch_lines.h"

#include <cmath>
#include <iterator>

#include <nlohmann/json.hpp>

#include "batch/batch.h"
#include "batch/call_output.h"
#include "batch/inputs.h"
#include "batch/json_output.h"
#include "batch/messages.h"
#include "batch/results.h"
#include "batch/spread_output.h"

namespace batch_detail {

std::string row_error(const calc_outcome& outcome) {
    std::string text = outcome.error_text();
    if (outcome.kind == outcome_kind::input) {
        const std::string name = field_name(outcome.field);
        text += " (field " + (name.empty() ? std::to_string(outcome.field) : name) + ')';
    }
    return text;
}

double row_face(calc_outcome& outcome, std::string_view request_face) {
    double face = 100;
    if (outcome.kind == outcome_kind::ok && !request_face.empty() && !read_face(request_face, face)) {
        outcome.kind = outcome_kind::usage;
        outcome.message = "face: not an amount '" + shown(request_face) + "'";
    }
    return face;
}

namespace {

// One row as its line writes it: its number, its calculation, and its record in the input.
struct row_line {
    std::uint64_t row;
    const calc_outcome& outcome;
    const calc_state& s;
    std::string_view security;   // the catalogue's name, or the text the row gave
    const csv_block* block;
    std::size_t record;
    const column_layout& layout;
    std::string lines_note;      // for a failed record that spans lines
    bool ok;

    // The passed-through cell `k` of the record (empty past its end).
    std::string_view passed(std::size_t k) const {
        const std::size_t i = layout.passed[k];
        return block != nullptr && i < block->field_count(record) ? block->field(record, i)
                                                                  : std::string_view();
    }
};

// A record that spans lines and fails names them: most often a stray quote has joined the
// rows between them into one cell.
std::string lines_note(bool ok, const csv_block* block, std::size_t record) {
    if (ok || block == nullptr || block->last_line(record) <= block->first_line(record)) return {};
    return " (lines " + std::to_string(block->first_line(record)) + " to " +
           std::to_string(block->last_line(record)) +
           " of the file are one record: a stray quote is the likely cause)";
}

void append_json_row(std::string& out, const row_line& line, const position& p, double face) {
    const column_layout& layout = line.layout;
    nlohmann::json j = line.ok ? state_json(line.s, {layout.iso_dates, true}) : error_json(line.outcome);
    if (!line.lines_note.empty()) {
        j["error"]["message"] = j["error"]["message"].get<std::string>() + line.lines_note;
        j["error"]["lines"] = {line.block->first_line(line.record), line.block->last_line(line.record)};
    }
    j["row"] = line.row;
    if (!line.ok) j["security"] = std::string(line.security);
    for (std::size_t k = 0; k < layout.passed.size(); ++k)
        if (!j.contains(layout.passed_names[k])) j[layout.passed_names[k]] = std::string(line.passed(k));
    if (line.ok && layout.positions) add_position(j, p, face);
    if (line.ok && line.outcome.calls) add_call_json(j, *line.outcome.calls, layout.iso_dates);
    if (line.ok && line.outcome.spreads) add_spread_json(j, *line.outcome.spreads, *line.outcome.curve);
    if (!line.outcome.warning.empty()) j["warning"] = line.outcome.warning;
    out += j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    out.push_back('\n');
}

// The formula, the figures and the position figures of a row that calculated.
void append_csv_figures(std::string& out, const calc_state& s, const column_layout& layout,
                        const position& p) {
    out.push_back(',');
    append_number(out, static_cast<std::uint64_t>(s.formula));
    for (const result_figure& figure : result_figures) {
        out.push_back(',');
        if (figure.applies(s)) append_csv_number(out, figure.value(s));
    }
    if (layout.positions) {
        const double values[] = {p.market_value,    p.accrued_amount,  p.dirty_value,
                                 p.dv01,            p.duration_weight, p.macaulay_weight,
                                 p.bond_equivalent_yield};   // ORDER POSITION
        for (const double v : values) {
            out.push_back(',');
            if (std::isfinite(v)) append_csv_number(out, v);
        }
    }
}

// The count of the spread columns: none without a curve.
std::size_t spread_cells(const column_layout& layout) {
    return layout.curve != nullptr ? spread_column_names(*layout.curve, layout.calls).size() : 0;
}

void append_csv_row(std::string& out, const row_line& line, const position& p) {
    const column_layout& layout = line.layout;
    append_number(out, line.row);
    for (std::size_t k = 0; k < layout.passed.size(); ++k) {
        out.push_back(',');
        append_csv_field(out, line.passed(k));
    }
    out.push_back(',');
    append_csv_field(out, line.security);
    if (layout.convention) {
        out.push_back(',');
        if (line.ok) out.append(convention_name(line.s.convention));
    }
    if (!line.ok) {
        // No formula and no figures.
        out.append(1 + result_figures.size() + (layout.positions ? std::size(position_names) : 0) +
                       (layout.calls ? std::size(call_column_names) : 0) + spread_cells(layout),
                   ',');
        out.push_back(',');
        append_csv_field(out, row_error(line.outcome) + line.lines_note);
    } else {
        append_csv_figures(out, line.s, layout, p);
        if (layout.calls) append_call_cells(out, line.outcome.calls.get(), layout.iso_dates);
        if (layout.curve != nullptr)
            append_spread_cells(out, line.outcome.spreads.get(), layout.calls, spread_cells(layout));
        out.push_back(',');
    }
    if (layout.warning) {
        out.push_back(',');
        append_csv_field(out, line.outcome.warning);
    }
    out.push_back('\n');
}

}  // namespace

bool append_row(std::string& out, std::uint64_t row, calc_outcome& outcome, const calc_state& s,
                std::string_view request_security, std::string_view request_face,
                const csv_block* block, std::size_t record, const column_layout& layout,
                portfolio_totals& totals) {
    const double face = row_face(outcome, request_face);
    const bool ok = outcome.kind == outcome_kind::ok;
    // A callable bond's position is that of the bond priced to worst.
    const calc_state& priced = ok && outcome.calls ? outcome.calls->worst_state : s;
    position p{};
    if (layout.positions) {
        if (ok) {
            p = position_of(priced, face);
            add_row(totals, priced, p);
            if (outcome.spreads) totals.spreads.add_row(*outcome.spreads, p.dirty_value);
        } else {
            ++totals.failed;
        }
    }
    const std::string_view security =
        s.security_name[0] ? std::string_view(s.security_name) : request_security;
    const row_line line{row,    outcome, s,  security, block, record, layout,
                        lines_note(ok, block, record), ok};
    if (layout.jsonl)
        append_json_row(out, line, p, face);
    else
        append_csv_row(out, line, p);
    return ok;
}

std::string result_header(const column_layout& layout) {
    std::string line = "row";
    for (const std::string& name : layout.passed_names) {
        line.push_back(',');
        append_csv_field(line, name);
    }
    line += layout.convention ? ",security,convention,formula" : ",security,formula";
    for (const result_figure& figure : result_figures) line += std::string(",") + figure.name;
    if (layout.positions)
        for (const char* name : position_names) line += std::string(",") + name;
    if (layout.calls)
        for (const char* name : call_column_names) line += std::string(",") + name;
    if (layout.curve != nullptr)
        for (const std::string& name : spread_column_names(*layout.curve, layout.calls)) {
            line.push_back(',');
            append_csv_field(line, name);
        }
    line += ",error";
    if (layout.warning) line += ",warning";
    return line + '\n';
}

}  // namespace batch_detail
