// The batch's columns: the header read into a layout, and one record read into a request.
#pragma once
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "batch/csv.h"
#include "batch/inputs.h"
#include "batch/request.h"

namespace batch_detail {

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
    const curve_source* curve = nullptr;      // the batch's curve: the spread columns
    // The input columns in the order of their option names, so that a row's request takes
    // its texts in the order its maps keep them (each at the end, without a search).
    std::vector<std::size_t> by_option;
    std::size_t size() const { return columns.size(); }
    const input_column* operator[](std::size_t i) const { return columns[i]; }
};

// The position figures, after the calculation's. ORDER POSITION
inline constexpr const char* position_names[] = {"market_value",    "accrued_amount",
                                                 "dirty_value",     "dv01",
                                                 "duration_weight", "macaulay_weight",
                                                 "bond_equivalent_yield"};

// A name the output gives a column of its own: no input may pass through under it.
bool is_result_name(std::string_view name);

// The header's columns, or false with the reason. Names match ignoring case and surrounding
// blanks; a name that is no input is passed through, or refused with `strict`.
bool read_header(const csv_block& block, column_layout& layout, std::string& message,
                 bool strict = true);

inline std::string_view trimmed_cell(std::string_view text) {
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

// A cell's list, "A;B;C", appended item by item (the steps, the calls).
template <typename List>
void split_list(std::string_view text, List& out) {
    for (std::size_t from = 0;;) {
        const std::size_t semicolon = text.find(';', from);
        out.emplace_back(text.substr(from, semicolon - from));
        if (semicolon == std::string_view::npos) break;
        from = semicolon + 1;
    }
}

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
    request.curve = layout.curve;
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
        case input_kind::spread:
            request.spread = request.spread < 0 ? column->id : spread_both;
            request.spread_text = text;
            break;
        case input_kind::calls: split_list(text, request.calls); break;
        case input_kind::steps: split_list(text, request.steps); break;
        default: break;
        }
    }
}

}  // namespace batch_detail
