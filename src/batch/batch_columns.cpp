// The batch's columns: which header names are inputs, which results, which pass through.
#include "batch/batch_columns.h"

#include "batch/messages.h"
#include "batch/results.h"

namespace batch_detail {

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
                 bool strict) {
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
        if (column->kind == input_kind::spread) layout.warning = true;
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

}  // namespace batch_detail
