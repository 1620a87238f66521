// The batch's output lines: the header and one row's result line, in CSV or JSON.
#pragma once
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "calvorin.h"
#include "batch/batch_columns.h"
#include "batch/batch_positions.h"
#include "batch/csv.h"
#include "batch/request.h"

namespace batch_detail {

inline void append_number(std::string& out, std::uint64_t value) {
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The message of a row that did not calculate, as the single mode prints it.
std::string row_error(const calc_outcome& outcome);

// The row's face: 100 unless the row names one. A face that is no amount fails the row.
double row_face(calc_outcome& outcome, std::string_view request_face);

// One row's result line as the layout has it: CSV or a JSON object; false when it did not
// calculate. The row's position is added to `totals`.
// `s` holds the row's calculation, `outcome` its outcome.
bool append_row(std::string& out, std::uint64_t row, calc_outcome& outcome, const calc_state& s,
                std::string_view request_security, std::string_view request_face,
                const csv_block* block, std::size_t record, const column_layout& layout,
                portfolio_totals& totals);

// The output's header line for the layout.
std::string result_header(const column_layout& layout);

}  // namespace batch_detail
