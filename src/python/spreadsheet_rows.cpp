// Rows through the request path on the spreadsheet's convention, derived coupon dates and
// the day-count bases as the spreadsheet numbers them.
#include "python/spreadsheet_rows.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <pybind11/numpy.h>

#include "batch/batch.h"
#include "batch/inputs.h"
#include "batch/json_output.h"
#include "batch/request.h"
#include "core/calendar.h"
#include "core/coupon_dates.h"
#include "core/day_count_bases.h"
#include "formulas/formula_table.h"
#include "input/date_entry.h"
#include "input/validation.h"
#include "python/python_cells.h"

namespace {

// The figures the spreadsheet functions read from a calculated state, by name.
struct sheet_figure {
    const char* name;
    double (*read)(const calc_state& s);
};
constexpr sheet_figure sheet_figures[] = {
    {"dollar_price", [](const calc_state& s) { return s.dollar_price; }},
    {"Y", [](const calc_state& s) { return s.Y; }},
    {"DR", [](const calc_state& s) { return s.DR; }},
    {"BEY", [](const calc_state& s) { return s.BEY; }},
    {"accrued_interest", [](const calc_state& s) { return s.accrued_interest; }},
    {"macaulay_duration", [](const calc_state& s) { return s.macaulay_duration; }},
    {"modified_duration", [](const calc_state& s) { return s.modified_duration; }},
    {"E", [](const calc_state& s) { return s.E; }},
    {"A", [](const calc_state& s) { return static_cast<double>(s.A); }},
    // The days to the next coupon: DSR in the final period, where it is the coupon's date.
    {"DSC", [](const calc_state& s) {
         return static_cast<double>(formula_reads(s, reads_DSC) ? s.DSC : s.DSR);
     }},
    // The coupons still to be paid: the one at maturity in the final period.
    {"coupons", [](const calc_state& s) {
         return static_cast<double>(formula_reads(s, reads_N) ? s.N : 1);
     }},
};

// The figures named `figures`, in their order; a ValueError for a name that is none.
std::vector<const sheet_figure*> wanted_figures(const std::vector<std::string>& figures) {
    std::vector<const sheet_figure*> wanted;
    for (const std::string& name : figures) {
        const sheet_figure* found = nullptr;
        for (const sheet_figure& f : sheet_figures)
            if (name == f.name) found = &f;
        if (found == nullptr) throw py::value_error("no figure " + name);
        wanted.push_back(found);
    }
    return wanted;
}

// Each row's field texts, and the column of its first missing or boolean argument (empty
// where it has none), read with the GIL held.
struct sheet_cells {
    std::vector<std::vector<std::string>> cells;
    std::vector<std::string> refused;   // the column of a missing or boolean argument
    std::vector<bool> boolean;
};

sheet_cells read_sheet_cells(const std::vector<std::string>& names, const py::list& columns,
                             const std::vector<int>& shifts, std::size_t rows,
                             const missing_values& objects) {
    std::vector<py::list> items;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        items.push_back(py::reinterpret_steal<py::list>(PySequence_List(columns[c].ptr())));
        if (!items.back()) throw py::error_already_set();
        if (items.back().size() != rows)
            throw py::value_error("every column must have the same length");
    }
    sheet_cells in{std::vector<std::vector<std::string>>(rows, std::vector<std::string>(names.size())),
                   std::vector<std::string>(rows), std::vector<bool>(rows, false)};
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < names.size(); ++c) {
            PyObject* o = PyList_GET_ITEM(items[c].ptr(), r);
            if (in.refused[r].empty() && (is_missing(o, objects) || PyBool_Check(o))) {
                in.refused[r] = names[c];
                in.boolean[r] = PyBool_Check(o);
            }
            in.cells[r][c] = cell_text(o, c < shifts.size() ? shifts[c] : 0, objects);
        }
    }
    return in;
}

// Why the engine did not calculate a row (kind ok where it did).
struct row_refusal {
    outcome_kind kind = outcome_kind::ok;
    std::string message;
    int code = 0, field = 0;
};

// The rows not refused through the request path, one after another without the GIL: the
// `wanted` figures of each into `values`, a row's refusal into `refusals`.
void calculate_sheet_rows(const std::vector<std::string>& names, const sheet_cells& in,
                          const std::vector<int>& bases,
                          const std::vector<const sheet_figure*>& wanted,
                          std::vector<std::vector<double>>& values, std::vector<row_refusal>& refusals) {
    py::gil_scoped_release unlocked;
    for (std::size_t r = 0; r < in.cells.size(); ++r) {
        if (!in.refused[r].empty()) continue;
        calc_request request;
        std::string message;
        if (!batch_row_request(names, in.cells[r], request, message)) {
            refusals[r] = {outcome_kind::usage, message};
            continue;
        }
        calc_state s;
        calc_outcome outcome;
        try {
            outcome = run_request(request, s, {convention_spreadsheet, bases[r]});
        } catch (const std::exception& e) {
            outcome.kind = outcome_kind::fatal;
            outcome.message = e.what();
        }
        if (outcome.kind != outcome_kind::ok) {
            refusals[r] = {outcome.kind, outcome.message, outcome.code, outcome.field};
            continue;
        }
        for (std::size_t k = 0; k < wanted.size(); ++k) values[k][r] = wanted[k]->read(s);
    }
}

// Each row's refusal as Python reads it: None, or (kind, message, code, field).
py::list refusal_list(const sheet_cells& in, const std::vector<row_refusal>& refusals) {
    py::list errors;
    for (std::size_t r = 0; r < refusals.size(); ++r) {
        const row_refusal& f = refusals[r];
        if (!in.refused[r].empty()) {
            errors.append(py::make_tuple("input", in.boolean[r] ? "a boolean is not a number"
                                                                : "a missing argument",
                                         py::none(), in.refused[r]));
        } else if (f.kind == outcome_kind::ok) {
            errors.append(py::none());
        } else if (f.kind == outcome_kind::input) {
            std::string field = field_column_name(f.field);
            if (field.empty()) field = std::to_string(f.field);
            errors.append(py::make_tuple("input", f.message, f.code, field));
        } else {
            errors.append(py::make_tuple(f.kind == outcome_kind::usage ? "usage" : "fatal",
                                         f.message, py::none(), py::none()));
        }
    }
    return errors;
}

}  // namespace

// The stages in order: the figures wanted, the rows' cells read, the rows calculated, the
// figures and refusals handed back.
py::tuple spreadsheet_rows(const std::vector<std::string>& names, const py::list& columns,
                           const std::vector<int>& shifts, const std::vector<std::string>& figures,
                           const std::vector<int>& bases, const py::tuple& missing) {
    if (names.empty() || names.size() != columns.size())
        throw py::value_error("one name for each column, and at least one column");
    const missing_values objects = read_missing(missing);
    const std::vector<const sheet_figure*> wanted = wanted_figures(figures);
    const std::size_t rows = bases.size();
    const sheet_cells in = read_sheet_cells(names, columns, shifts, rows, objects);
    std::vector<std::vector<double>> values(wanted.size(), std::vector<double>(rows, NAN));
    std::vector<row_refusal> refusals(rows);
    calculate_sheet_rows(names, in, bases, wanted, values, refusals);
    py::dict out;
    for (std::size_t k = 0; k < wanted.size(); ++k) {
        py::array_t<double> numbers(static_cast<py::ssize_t>(rows));
        std::copy(values[k].begin(), values[k].end(), numbers.mutable_data());
        out[py::str(wanted[k]->name)] = numbers;
    }
    return py::make_tuple(out, refusal_list(in, refusals));
}

py::tuple coupon_dates(const std::vector<std::string>& settlements,
                       const std::vector<std::string>& maturities,
                       const std::vector<int>& coupons, bool end_of_month) {
    if (settlements.size() != maturities.size() || coupons.size() != settlements.size())
        throw py::value_error("settlement, maturity and coupons must have the same length");
    std::vector<std::string> previous(settlements.size()), next(settlements.size());
    py::list refused;
    calc_state s;
    s.eom_rule = end_of_month ? 1 : 0;
    for (std::size_t i = 0; i < settlements.size(); ++i) {
        date_st dates[2];
        const std::string* texts[2] = {&settlements[i], &maturities[i]};
        const char* names[2] = {"settlement", "maturity"};
        py::object refusal = py::none();
        for (int k = 0; k < 2 && refusal.is_none(); ++k) {
            // As the form reads it: at most ten characters.
            const std::string text = texts[k]->substr(0, buffer_size - 1);
            const int code = enter_date(std::string_view(text), dates[k]);
            if (code != error_none)
                refusal = py::make_tuple(names[k], code, input_error_text(code, ""));
        }
        refused.append(refusal);
        const int m = coupons[i];
        if (!refusal.is_none() || (m != 1 && m != 2 && m != 3 && m != 4 && m != 6 && m != 12))
            continue;
        s.M = m;
        const coupon_window w = coupon_window_around(s, dates[0], dates[1]);
        previous[i] = date_text(w.previous);
        next[i] = date_text(w.next);
    }
    return py::make_tuple(previous, next, refused);
}

py::list basis_options() {
    py::list out;
    for (const day_count_basis& b : day_count_bases) {
        if (b.counts == 0) continue;
        // A basis beyond the form's is validated as the form's basis on the same days.
        const day_count_basis& form =
            *find_basis(b.calendar == actual_days ? basis_actual_actual : basis_30_360);
        py::list names;
        for (const spreadsheet_count_name& c : spreadsheet_count_names)
            if ((b.counts & c.count) != 0) names.append(c.name);
        if (b.code <= form_basis_count)
            out.append(py::make_tuple(b.spreadsheet, b.option, 0, py::tuple(names)));
        else
            out.append(py::make_tuple(b.spreadsheet, form.option, b.code, py::tuple(names)));
    }
    return out;
}
