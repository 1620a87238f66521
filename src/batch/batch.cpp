// The batch engine: columns, one row through run_request, workers, windows.
#include "batch/batch.h"

#include <pthread.h>
#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <tuple>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "calvorin.h"
#include "batch/call_output.h"
#include "batch/inputs.h"
#include "batch/json_output.h"
#include "batch/messages.h"
#include "batch/results.h"
#include "core/calendar.h"
#include "formulas/equivalent_yields.h"

namespace {

// The header's columns and what the output holds besides the figures.
struct column_layout {
    std::vector<const input_column*> columns;   // by header column; null: passed through
    std::vector<std::size_t> passed;            // the passed-through columns, in order
    std::vector<std::string> passed_names;      // their names as the header gives them
    bool convention = false;   // a `convention` column: the output names each row's
    bool positions = false;    // a `face` column or a summary: the position figures
    bool calls = false;        // a `calls` column: the figures to worst
    bool warning = false;      // a column beyond the classic ones: the `warning` column
    bool summary = false;      // the summary line in the output
    bool totals = false;       // the totals summed: a summary in the output or apart
    bool jsonl = false;
    bool iso_dates = false;
    std::span<const std::int32_t> holidays;   // the batch's added closes, for every row
    // The input columns in the order of their option names, so that a row's request takes
    // its texts in the order its maps keep them (each at the end, without a search).
    std::vector<std::size_t> by_option;
    std::size_t size() const { return columns.size(); }
    const input_column* operator[](std::size_t i) const { return columns[i]; }
};


// The position figures, after the calculation's. ORDER POSITION
constexpr const char* position_names[] = {"market_value", "accrued_amount", "dirty_value", "dv01",
                                          "duration_weight", "macaulay_weight",
                                          "bond_equivalent_yield"};

bool is_result_name(std::string_view name) {
    if (name == "row" || name == "security" || name == "convention" || name == "formula" ||
        name == "error" || name == "warning")
        return true;
    for (const result_figure& figure : result_figures)
        if (name == figure.name) return true;
    for (const char* position : position_names)
        if (name == position) return true;
    return false;
}

// The header's columns, or false with the reason. Names match ignoring case and surrounding
// blanks; a name that is no input is passed through, or refused with `strict`.
bool read_header(const csv_block& block, column_layout& layout, std::string& message,
                 bool strict = true) {
    layout = {};
    // An input named by its column takes no column of its aliases: those pass through, as
    // they did before the input had aliases.
    std::vector<const input_column*> named;
    for (std::size_t i = 0; i < block.field_count(0); ++i)
        named.push_back(input_by_header(block.field(0, i)));
    std::vector<std::string_view> alias_of(input_count);   // the alias a column took
    for (std::size_t i = 0; i < block.field_count(0); ++i) {
        const std::string_view name = block.field(0, i);
        const input_column* column = named[i];
        if (!column) {
            const input_column* alias = input_by_header_alias(name);
            if (alias && std::find(named.begin(), named.end(), alias) == named.end()) {
                std::string_view& taken = alias_of[alias - inputs.data()];
                if (!taken.empty()) {
                    message = "columns '" + shown(taken) + "' and '" + shown(name) + "' both name " +
                              alias->column + ": keep one";
                    return false;
                }
                taken = name;
                column = alias;
            }
        }
        if (!column) {
            if (strict) {
                message = "unknown column '" + shown(name) + "' in the header";
                return false;
            }
            if (is_result_name(name)) {
                message = "column '" + shown(name) + "' is no input and names a result column";
                return false;
            }
            layout.passed.push_back(i);
            layout.passed_names.emplace_back(name);
            layout.columns.push_back(nullptr);
            layout.warning = true;
            continue;
        }
        if (std::find(layout.columns.begin(), layout.columns.end(), column) != layout.columns.end()) {
            message = "column '" + std::string(column->column) + "' appears twice in the header";
            return false;
        }
        if (column->kind == input_kind::field_alias || column->kind == input_kind::dated ||
            column->kind == input_kind::position)
            layout.warning = true;
        if (column->kind == input_kind::position) layout.positions = true;
        if (column->kind == input_kind::calls) layout.calls = layout.warning = true;
        if (column == input_by_column("convention")) layout.convention = true;
        layout.columns.push_back(column);
    }
    for (std::size_t i = 0; i < layout.columns.size(); ++i)
        if (layout.columns[i] != nullptr) layout.by_option.push_back(i);
    std::sort(layout.by_option.begin(), layout.by_option.end(), [&](std::size_t a, std::size_t b) {
        return std::string_view(layout.columns[a]->option) < std::string_view(layout.columns[b]->option);
    });
    return true;
}

std::string_view trimmed_cell(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The security texts a worker has met, with their numbers: a file names a few securities
// over and over, and matching a name against the catalogue costs more than the rest of
// reading a row. Each worker owns one.
class security_names {
public:
    // The security text as run_request is given it: for a known security its number
    // (written to `number_text`), else the text itself.
    std::string_view lookup(std::string_view text, char (&number_text)[4]) {
        const auto it = std::find_if(seen_.begin(), seen_.end(),
                                     [&](const auto& entry) { return entry.first == text; });
        int number;
        if (it != seen_.end()) {
            number = it->second;
        } else {
            number = find_security(std::string(text));
            if (number < 0) return text;
            if (seen_.size() < 64) seen_.emplace_back(text, number);
        }
        return {number_text, static_cast<std::size_t>(
                                 std::to_chars(number_text, number_text + sizeof number_text, number).ptr -
                                 number_text)};
    }

private:
    std::vector<std::pair<std::string, int>> seen_;
};

// An empty cell is an empty field (a cell past the row's end too), the preselected choice,
// no steps; a column the header does not have is a field not given.
template <typename Request>
void fill_request(const csv_block& block, std::size_t record, const column_layout& layout,
                  security_names& names, Request& request) {
    if constexpr (std::is_same_v<Request, calc_request>)
        request = {};
    else
        request.clear();   // keeping the room of its steps
    request.holidays = layout.holidays;
    const std::size_t count = block.field_count(record);
    for (const std::size_t i : layout.by_option) {
        const input_column* column = layout[i];
        const std::string_view text =
            trimmed_cell(i < count ? block.field(record, i) : std::string_view());
        switch (column->kind) {
        case input_kind::field:
        case input_kind::field_alias:
        case input_kind::dated:
            if constexpr (std::is_same_v<Request, calc_request>)
                request.fields.emplace_hint(request.fields.end(), column->option, text);
            else
                request.fields.push_back({column->option, text});
            continue;
        default: break;
        }
        if (text.empty()) continue;
        switch (column->kind) {
        case input_kind::security:
            if constexpr (std::is_same_v<Request, calc_request>) {
                char number[4];
                request.security = names.lookup(text, number);
            } else {
                request.security = names.lookup(text, request.number);
            }
            break;
        case input_kind::choice:
            if constexpr (std::is_same_v<Request, calc_request>)
                request.choices.emplace_hint(request.choices.end(), column->option, text);
            else
                request.choices.push_back({column->option, text});
            break;
        case input_kind::position: request.face = text; break;
        case input_kind::calls:
            for (std::size_t from = 0;;) {
                const std::size_t semicolon = text.find(';', from);
                request.calls.emplace_back(text.substr(from, semicolon - from));
                if (semicolon == std::string_view::npos) break;
                from = semicolon + 1;
            }
            break;
        case input_kind::steps:
            for (std::size_t from = 0;;) {
                const std::size_t semicolon = text.find(';', from);
                request.steps.emplace_back(text.substr(from, semicolon - from));
                if (semicolon == std::string_view::npos) break;
                from = semicolon + 1;
            }
            break;
        default: break;
        }
    }
}

// The message of a row that did not calculate, as the single mode prints it.
std::string row_error(const calc_outcome& outcome) {
    std::string text = outcome.error_text();
    if (outcome.kind == outcome_kind::input) {
        const std::string name = field_name(outcome.field);
        text += " (field " + (name.empty() ? std::to_string(outcome.field) : name) + ')';
    }
    return text;
}

void append_number(std::string& out, std::uint64_t value) {
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The totals of a portfolio's rows: sums, and sums weighted by dirty value with the weights
// of the rows that have the figure.
struct portfolio_totals {
    std::uint64_t calculated = 0, failed = 0;
    double market_value = 0, accrued_amount = 0, dirty_value = 0, dv01 = 0, duration_weight = 0,
           macaulay_weight = 0;
    double yield = 0, yield_weight = 0, convexity = 0, convexity_weight = 0;
    void add(const portfolio_totals& o) {
        calculated += o.calculated;
        failed += o.failed;
        market_value += o.market_value;
        accrued_amount += o.accrued_amount;
        dirty_value += o.dirty_value;
        dv01 += o.dv01;
        duration_weight += o.duration_weight;
        macaulay_weight += o.macaulay_weight;
        yield += o.yield;
        yield_weight += o.yield_weight;
        convexity += o.convexity;
        convexity_weight += o.convexity_weight;
    }
    static double average(double sum, double weight) {
        return weight != 0 ? sum / weight : std::numeric_limits<double>::quiet_NaN();
    }
};

// A position's figures: per 100 of par times face / 100. Every position that calculated
// has a duration: a security whose figures have none (a discount or interest-at-maturity
// security, one payment at maturity) takes the years to maturity as its Macaulay duration
// and the price value of a basis point over the dirty price as its modified duration, so
// that the durations weighted by value agree with the summed dv01. Its yield is stated
// bond-equivalent, whatever the security's own yield basis.
struct position {
    double market_value, accrued_amount, dirty_value, dv01;
    double duration_weight;         // dirty value times modified duration
    double macaulay_weight;         // dirty value times Macaulay duration
    double bond_equivalent_yield;
};

position position_of(const calc_state& s, double face) {
    static const result_figure* const modified = [] {
        const result_figure* found = nullptr;
        for (const result_figure& figure : result_figures)
            if (std::string_view(figure.name) == "modified_duration") found = &figure;
        return found;
    }();
    position p{};
    p.market_value = s.dollar_price * face / 100;
    p.accrued_amount = s.accrued_interest * face / 100;
    p.dirty_value = p.market_value + p.accrued_amount;
    p.dv01 = s.pvbp * face / 100;
    double macaulay = s.macaulay_duration, modified_duration = s.modified_duration;
    if (!modified->applies(s)) {
        macaulay = static_cast<double>(s.maturity.julian - s.settle.julian) / days_in_year(s);
        const double dirty_price = s.dollar_price + s.accrued_interest;   // per 100 of par
        modified_duration = dirty_price != 0 ? s.pvbp / dirty_price * 1e4 : 0;
    }
    p.duration_weight = p.dirty_value * modified_duration;
    p.macaulay_weight = p.dirty_value * macaulay;
    p.bond_equivalent_yield = bond_equivalent(s);
    return p;
}

void add_row(portfolio_totals& totals, const calc_state& s, const position& p) {
    ++totals.calculated;
    totals.market_value += p.market_value;
    totals.accrued_amount += p.accrued_amount;
    totals.dirty_value += p.dirty_value;
    totals.dv01 += p.dv01;
    totals.duration_weight += p.duration_weight;
    totals.macaulay_weight += p.macaulay_weight;
    if (std::isfinite(p.bond_equivalent_yield)) {
        totals.yield += p.dirty_value * p.bond_equivalent_yield;
        totals.yield_weight += p.dirty_value;
    }
    if (s.formula == 7) {   // the securities whose convexity the figures have
        totals.convexity += p.dirty_value * s.convexity_value;
        totals.convexity_weight += p.dirty_value;
    }
}

}  // namespace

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

namespace {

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

template <typename... Space>
calc_outcome run_row(calc_state& s, const auto& request, Space&... space) {
    calc_outcome outcome;
    try {
        outcome = run_request(request, s, space...);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {   // the engine's own failures end in run_request
        outcome.kind = outcome_kind::fatal;
        outcome.message = e.what();
    }
    return outcome;
}

// One row's result line as the layout has it: CSV or a JSON object; false when it did not
// calculate. The row's position is added to `totals`.
// `s` holds the row's calculation, `outcome` its outcome.
bool append_row(std::string& out, std::uint64_t row, calc_outcome& outcome, const calc_state& s,
                std::string_view request_security, std::string_view request_face,
                const csv_block* block, std::size_t record, const column_layout& layout,
                portfolio_totals& totals) {
    double face = 100;
    if (outcome.kind == outcome_kind::ok && !request_face.empty() && !read_face(request_face, face)) {
        outcome.kind = outcome_kind::usage;
        outcome.message = "face: not an amount '" + shown(request_face) + "'";
    }
    const bool ok = outcome.kind == outcome_kind::ok;
    // A callable bond's position is that of the bond priced to worst.
    const calc_state& priced = ok && outcome.calls ? outcome.calls->worst_state : s;
    position p{};
    if (layout.positions) {
        if (ok) {
            p = position_of(priced, face);
            add_row(totals, priced, p);
        } else {
            ++totals.failed;
        }
    }
    auto passed = [&](std::size_t k) {
        const std::size_t i = layout.passed[k];
        return block != nullptr && i < block->field_count(record) ? block->field(record, i)
                                                                  : std::string_view();
    };
    const std::string_view security =
        s.security_name[0] ? std::string_view(s.security_name) : request_security;
    // A record that spans lines and fails names them: most often a stray quote has joined
    // the rows between them into one cell.
    std::string lines_note;
    if (!ok && block != nullptr && block->last_line(record) > block->first_line(record))
        lines_note = " (lines " + std::to_string(block->first_line(record)) + " to " +
                     std::to_string(block->last_line(record)) +
                     " of the file are one record: a stray quote is the likely cause)";

    if (layout.jsonl) {
        nlohmann::json j = ok ? state_json(s, {layout.iso_dates, true}) : error_json(outcome);
        if (!lines_note.empty()) {
            j["error"]["message"] = j["error"]["message"].get<std::string>() + lines_note;
            j["error"]["lines"] = {block->first_line(record), block->last_line(record)};
        }
        j["row"] = row;
        if (!ok) j["security"] = std::string(security);
        for (std::size_t k = 0; k < layout.passed.size(); ++k)
            if (!j.contains(layout.passed_names[k])) j[layout.passed_names[k]] = std::string(passed(k));
        if (ok && layout.positions) add_position(j, p, face);
        if (ok && outcome.calls) add_call_json(j, *outcome.calls, layout.iso_dates);
        if (!outcome.warning.empty()) j["warning"] = outcome.warning;
        out += j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        out.push_back('\n');
        return ok;
    }

    append_number(out, row);
    for (std::size_t k = 0; k < layout.passed.size(); ++k) {
        out.push_back(',');
        append_csv_field(out, passed(k));
    }
    out.push_back(',');
    append_csv_field(out, security);
    if (layout.convention) {
        out.push_back(',');
        if (ok) out.append(convention_name(s.convention));
    }
    if (!ok) {
        // No formula and no figures.
        out.append(1 + result_figures.size() + (layout.positions ? std::size(position_names) : 0) +
                       (layout.calls ? std::size(call_column_names) : 0),
                   ',');
        out.push_back(',');
        append_csv_field(out, row_error(outcome) + lines_note);
    } else {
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
        if (layout.calls) append_call_cells(out, outcome.calls.get(), layout.iso_dates);
        out.push_back(',');
    }
    if (layout.warning) {
        out.push_back(',');
        append_csv_field(out, outcome.warning);
    }
    out.push_back('\n');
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
    line += ",error";
    if (layout.warning) line += ",warning";
    return line + '\n';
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
    line.push_back(',');
    append_csv_field(line, failed);
    if (layout.warning) line.push_back(',');
    return line + '\n';
}

// The summary as a file of its own: a JSON object (jsonl), or a CSV header and line of the
// summary object's names.
std::string summary_file_text(const portfolio_totals& t, const column_layout& layout) {
    const nlohmann::ordered_json j = summary_json(t);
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

// Rows are handed to the workers in runs of this many, each run's lines in one string.
constexpr std::size_t run_rows = 32;

// A window of rows: read by the reading thread, calculated by the workers, written in order.
struct window {
    csv_block block;
    std::vector<std::uint64_t> rows;       // each record's row number
    std::vector<std::string> lines;        // one per run
    std::vector<std::uint32_t> failed;     // rows that did not calculate, one count per run
    std::vector<portfolio_totals> totals;  // one per run, with a summary
    std::vector<std::uint32_t> warned;     // rows with a warning, one count per run
    // The first row with a warning of each run that has one, and its warning.
    std::vector<std::pair<std::uint64_t, std::string>> first_warning;
    std::size_t runs() const { return (block.records() + run_rows - 1) / run_rows; }
};

// A worker's stack: a row needs a few kilobytes (its calculation state is two), and many
// workers under a small address-space limit must not exhaust it with the default 8 MB.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t worker_stack = 0;   // the sanitizer's own default
#else
constexpr std::size_t worker_stack = 2 << 20;
#endif

// The address space the allocator reserves for each arena it gives a thread of its own
// (glibc's largest heap: twice the largest mmap threshold, 64 MB on 64-bit systems).
constexpr std::size_t arena_reservation = 2 * 4 * 1024 * 1024 * sizeof(long);

// Under a limit on the address space, the allocator's arenas take at most a quarter of it,
// so that many workers do not reserve more than the limit while needing a few megabytes;
// threads beyond the arenas share them. Without a limit the allocator is left as it is.
void bound_arenas(const struct rlimit& space) {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    if (space.rlim_cur == RLIM_INFINITY) return;
    const rlim_t arenas = std::max<rlim_t>(1, space.rlim_cur / 4 / arena_reservation);
    ::mallopt(M_ARENA_MAX, static_cast<int>(std::min<rlim_t>(arenas, 1024)));
#else
    (void)space;
#endif
}

// Worker threads calculating the runs of one window at a time. Threads that cannot be
// started are done without; with none at all, the calling thread calculates each window.
class worker_pool {
public:
    worker_pool(unsigned jobs, const column_layout& layout) : layout_(layout) {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        struct rlimit space {};
        const bool limited = ::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY;
        if (limited && jobs > 1) bound_arenas(space);
        if constexpr (worker_stack != 0) {
            // Under a limit on the address space, the stacks take at most a quarter of it.
            if (limited)
                jobs = static_cast<unsigned>(
                    std::min<rlim_t>(jobs, space.rlim_cur / 4 / worker_stack));
            pthread_attr_setstacksize(&attributes, worker_stack);
        }
        threads_.reserve(jobs);
        for (unsigned i = 0; i < jobs; ++i) {
            pthread_t thread;
            if (pthread_create(&thread, &attributes, &worker_pool::start_work, this) != 0) break;
            threads_.push_back(thread);
        }
        pthread_attr_destroy(&attributes);
    }
    ~worker_pool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (const pthread_t thread : threads_) pthread_join(thread, nullptr);
    }

    unsigned threads() const { return static_cast<unsigned>(threads_.size()); }
    bool out_of_memory() const { return out_of_memory_; }

    void start(window& w) {
        w.lines.resize(w.runs());
        w.failed.assign(w.runs(), 0);
        w.warned.assign(w.runs(), 0);
        w.first_warning.assign(w.runs(), {});
        if (layout_.totals) w.totals.assign(w.runs(), {});
        std::lock_guard lock(mutex_);
        current_ = &w;
        next_run_ = 0;
        if (threads_.empty()) return;   // wait() calculates it
        busy_ = static_cast<unsigned>(threads_.size());
        ++generation_;
        wake_.notify_all();
    }
    void wait() {
        if (threads_.empty()) {
            if (current_) calculate(*current_, *own_);
            current_ = nullptr;
            return;
        }
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return busy_ == 0; });
    }

private:
    static void* start_work(void* pool) {
        static_cast<worker_pool*>(pool)->work();
        return nullptr;
    }
    void work() {
        const std::unique_ptr<row_worker> worker = std::make_unique<row_worker>();
        unsigned seen = 0;
        for (;;) {
            window* w;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
                if (stopping_) return;
                seen = generation_;
                w = current_;
            }
            calculate(*w, *worker);
            std::lock_guard lock(mutex_);
            if (--busy_ == 0) done_.notify_one();
        }
    }

    // What a worker keeps from row to row: its request, forms and calculation state.
    struct row_worker {
        security_names names;
        row_request request;
        request_workspace space;
        calc_state state;
    };

    void calculate(window& w, row_worker& worker) {
        try {
            for (std::size_t run; (run = next_run_.fetch_add(1)) < w.runs();) {
                std::string& out = w.lines[run];
                out.clear();
                const std::size_t last = std::min(w.block.records(), (run + 1) * run_rows);
                portfolio_totals totals;
                for (std::size_t r = run * run_rows; r < last; ++r) {
                    row_request& request = worker.request;
                    fill_request(w.block, r, layout_, worker.names, request);
                    calc_state& s = worker.state;
                    s = calc_state{};
                    calc_outcome outcome = run_row(s, request, worker.space);
                    if (!append_row(out, w.rows[r], outcome, s, request.security, request.face,
                                    &w.block, r, layout_, totals))
                        ++w.failed[run];
                    if (!outcome.warning.empty() && w.warned[run]++ == 0)
                        w.first_warning[run] = {w.rows[r], std::move(outcome.warning)};
                }
                if (layout_.totals) w.totals[run] = totals;
            }
        } catch (const std::bad_alloc&) {
            out_of_memory_ = true;
        }
    }

    const column_layout& layout_;
    std::vector<pthread_t> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    window* current_ = nullptr;
    unsigned generation_ = 0, busy_ = 0;
    bool stopping_ = false;
    std::atomic<bool> out_of_memory_{false};
    std::atomic<std::size_t> next_run_{0};
    std::unique_ptr<row_worker> own_ = std::make_unique<row_worker>();
};

batch_outcome stopped(batch_outcome outcome, batch_stop stop, std::string message = {}) {
    outcome.status = batch_unreadable;
    outcome.stop = stop;
    outcome.message = std::move(message);
    return outcome;
}

batch_outcome run_windows(csv_reader& reader, const byte_sink& out,
                          const batch_options& options) {
    batch_outcome outcome;
    column_layout layout;
    {
        csv_block header;
        switch (reader.read_record(header, batch_column_limit)) {
        case csv_read::end: return stopped(outcome, batch_stop::no_header, "the input has no header");
        case csv_read::failed: return stopped(outcome, batch_stop::read_failed);
        case csv_read::open_quote:
            return stopped(outcome, batch_stop::open_quote,
                           "header, column " + std::to_string(reader.open_quote_field() + 1) +
                               ": a quoted cell runs on without its closing quote");
        case csv_read::too_many_fields:
            return stopped(outcome, batch_stop::bad_header,
                           "the header has " + std::to_string(reader.field_count()) +
                               " columns; a row holds at most " +
                               std::to_string(batch_column_limit));
        case csv_read::record: break;
        }
        std::string message;
        if (!read_header(header, layout, message, options.strict_columns))
            return stopped(outcome, batch_stop::bad_header, message);
    }
    // With a `convention` column in the input, the output names each row's convention after
    // `security`; the passed-through columns follow `row`, the position figures the
    // calculation's, and `warning` ends a line of an input with a column beyond the classic
    // ones. Without any of them the output is as it always was.
    layout.summary = options.summary;
    layout.totals = options.summary || options.summary_apart;
    layout.positions = layout.positions || layout.totals;
    layout.jsonl = options.format == batch_format::jsonl;
    layout.iso_dates = options.iso_dates;
    layout.holidays = options.holidays;
    if (!layout.jsonl) {
        const std::string header_line = result_header(layout);
        if (!out(header_line.data(), header_line.size()))
            return stopped(outcome, batch_stop::write_failed);
    }
    portfolio_totals totals;
    std::uint64_t data_lines = 0;   // the file lines the records written span

    // Reads the next window; reading ends at the end of the input, or where the file
    // stops the batch (`stop`).
    std::uint64_t next_row = 1;
    bool ended = false;
    batch_stop stop = batch_stop::none;
    std::string message;
    auto fill = [&](window& w) {
        w.block.clear();
        w.rows.clear();
        while (!ended && w.block.records() < options.window.rows &&
               w.block.text.size() < options.window.bytes) {
            const csv_read read = reader.read_record(w.block, layout.size());
            if (read == csv_read::record) {
                // A record spanning lines takes their row numbers: the rows after it keep
                // the numbers of their lines.
                w.rows.push_back(next_row);
                next_row += w.block.record_lines.back();
                continue;
            }
            ended = true;
            switch (read) {
            case csv_read::failed: stop = batch_stop::read_failed; break;
            case csv_read::too_many_fields:
                w.block.drop_last();
                stop = batch_stop::too_many_fields;
                message = "row " + std::to_string(next_row) + " has " +
                          std::to_string(reader.field_count()) + " fields, the header names " +
                          std::to_string(layout.size());
                break;
            case csv_read::open_quote: {
                const std::size_t field = reader.open_quote_field();
                stop = batch_stop::open_quote;
                message = "row " + std::to_string(next_row) + ", column " +
                          std::to_string(field + 1);
                if (field < layout.size() && layout[field] != nullptr)
                    message += std::string(" (") + layout[field]->column + ')';
                message += ": a quoted cell runs on without its closing quote";
                break;
            }
            default: break;
            }
        }
    };
    auto write = [&](const window& w) {
        for (const std::string& lines : w.lines)
            if (!out(lines.data(), lines.size())) return false;
        return true;
    };

    // One window calculates while the next is read and the previous written. No more
    // workers start than the first window has runs for: a short file needs few.
    window windows[2];
    window* calculating = &windows[0];
    window* other = &windows[1];
    fill(*calculating);
    const unsigned wanted = static_cast<unsigned>(
        std::min<std::size_t>(std::max(options.jobs, 1u), std::max<std::size_t>(calculating->runs(), 1)));
    worker_pool pool(wanted, layout);
    outcome.threads = pool.threads();
    pool.start(*calculating);
    for (;;) {
        if (pool.threads() != 0) fill(*other);
        pool.wait();
        if (pool.threads() == 0) fill(*other);
        if (pool.out_of_memory())
            return stopped(outcome, batch_stop::no_memory, "out of memory (fewer --jobs need less)");
        const bool next = other->block.records() != 0;
        if (next) pool.start(*other);
        if (!write(*calculating)) {
            if (next) pool.wait();
            return stopped(outcome, batch_stop::write_failed);
        }
        outcome.rows += calculating->block.records();
        for (const std::uint32_t lines : calculating->block.record_lines) data_lines += lines;
        for (const std::uint32_t f : calculating->failed) outcome.failed += f;
        for (std::size_t run = 0; run < calculating->warned.size(); ++run) {
            if (calculating->warned[run] != 0 && outcome.warned == 0)
                std::tie(outcome.first_warned, outcome.first_warning) =
                    std::move(calculating->first_warning[run]);
            outcome.warned += calculating->warned[run];
        }
        for (const portfolio_totals& run : calculating->totals) totals.add(run);
        if (options.progress) options.progress(outcome.rows, reader.bytes_read());
        if (!next) break;
        std::swap(calculating, other);
    }
    if (stop != batch_stop::none) return stopped(outcome, stop, message);
    if (options.summary) {
        const std::string line = summary_line(totals, layout, data_lines);
        if (!out(line.data(), line.size())) return stopped(outcome, batch_stop::write_failed);
    }
    if (options.summary_apart) outcome.summary = summary_file_text(totals, layout);
    outcome.status = outcome.failed != 0 ? batch_some_failed : batch_all_calculated;
    return outcome;
}

}  // namespace

std::string warnings_line(std::uint64_t warned, std::uint64_t first_row,
                          const std::string& first_warning) {
    if (warned == 0) return {};
    return std::to_string(warned) + (warned == 1 ? " row has warnings" : " rows have warnings") +
           "; row " + std::to_string(first_row) + ": " + first_warning;
}

void add_position_figures(nlohmann::json& j, const calc_state& s, double face) {
    add_position(j, position_of(s, face), face);
}

std::string batch_result_header(bool convention_column) {
    column_layout layout;
    layout.convention = convention_column;
    return result_header(layout);
}

bool append_result_line(std::string& out, std::uint64_t row, const calc_request& request,
                        bool convention_column) {
    column_layout layout;
    layout.convention = convention_column;
    portfolio_totals totals;
    calc_state s;
    calc_outcome outcome = run_row(s, request);
    return append_row(out, row, outcome, s, request.security, request.face, nullptr, 0, layout,
                      totals);
}

batch_outcome calculate_batch(const byte_source& in, const byte_sink& out,
                              const batch_options& options) {
    try {
        csv_reader reader(in, batch_field_limit);
        return run_windows(reader, out, options);
    } catch (const std::bad_alloc&) {
        return stopped({}, batch_stop::no_memory, "out of memory (fewer --jobs need less)");
    }
}

int run_batch_stream(const byte_source& in, const byte_sink& out, unsigned jobs,
                     std::string& message, const batch_window& window,
                     const batch_progress& progress) {
    const batch_outcome outcome = calculate_batch(in, out, {jobs, window, progress});
    switch (outcome.stop) {
    case batch_stop::read_failed: message = "cannot read the input"; break;
    case batch_stop::write_failed: message = "cannot write the output"; break;
    default: message = outcome.message; break;
    }
    return outcome.status;
}

bool batch_row_request(const std::vector<std::string>& names,
                       const std::vector<std::string>& cells, calc_request& request,
                       std::string& message) {
    if (cells.size() > names.size()) {
        message = "a row has " + std::to_string(cells.size()) + " cells for " +
                  std::to_string(names.size()) + " names";
        return false;
    }
    auto record = [](const std::vector<std::string>& texts) {
        csv_block block;
        block.record_first.push_back(0);
        for (const std::string& text : texts) {
            block.text += text;
            block.field_end.push_back(static_cast<std::uint32_t>(block.text.size()));
        }
        return block;
    };
    column_layout layout;
    if (!read_header(record(names), layout, message)) return false;
    security_names known;
    fill_request(record(cells), 0, layout, known, request);
    return true;
}
