// The extension module calvorin._calvorin: rows of a frame through the batch engine, one
// security through the request path, and the module's table of functions.
#include <Python.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <deque>
#include <exception>
#include <limits>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "batch/batch.h"
#include "batch/inputs.h"
#include "batch/json_output.h"
#include "batch/request.h"
#include "core/catalogue.h"
#include "python/calendar_days.h"
#include "python/frame_rows.h"
#include "python/python_cells.h"
#include "python/spreadsheet_rows.h"

namespace py = pybind11;

namespace {

std::vector<bool> batch_columns_known(const std::vector<std::string>& names) {
    std::vector<bool> known;
    for (const std::string& name : names) {
        calc_request request;
        std::string message;
        known.push_back(batch_row_request({name}, {}, request, message));
    }
    return known;
}

// The batch column a header name stands for, by its own name or an alias; None for none.
py::object batch_column(const std::string& name) {
    const input_column* input = input_by_header(name);
    if (input == nullptr) input = input_by_header_alias(name);
    return input ? py::object(py::str(input->column)) : py::object(py::none());
}

// The cells of one column as the engine reads them: an array of numbers, whole numbers,
// booleans or days in place (kept alive in `arrays`), any other sequence as texts.
frame_column frame_input(py::handle values, const std::string& kind, int shift,
                         const missing_values& missing, std::vector<py::array>& arrays,
                         std::deque<cell_column>& texts) {
    frame_column column;
    column.shift = shift;
    const std::pair<const char*, frame_column::kind> kinds[] = {
        {"numbers", frame_column::kind::numbers}, {"integers", frame_column::kind::integers},
        {"booleans", frame_column::kind::booleans}, {"days", frame_column::kind::days}};
    for (const auto& [name, type] : kinds) {
        if (kind != name) continue;
        py::array array = py::reinterpret_borrow<py::array>(values);
        const py::dtype wanted = type == frame_column::kind::numbers    ? py::dtype::of<double>()
                                 : type == frame_column::kind::booleans ? py::dtype::of<bool>()
                                                                        : py::dtype::of<std::int64_t>();
        if (!py::isinstance<py::array>(values) || array.ndim() != 1 || !array.dtype().is(wanted))
            throw py::type_error(std::string("a column of ") + name + " must be a 1-D array of its type");
        column.type = type;
        column.data = static_cast<const char*>(array.data());
        column.stride = array.strides(0);
        column.rows = static_cast<std::size_t>(array.shape(0));
        arrays.push_back(std::move(array));
        return column;
    }
    const cell_column& cells = texts.emplace_back(values, shift, missing);
    std::string scratch;
    column.texts.reserve(cells.size());
    for (std::size_t r = 0; r < cells.size(); ++r) column.texts.push_back(cells.text(r, scratch));
    column.rows = column.texts.size();
    return column;
}

// The curve Python gives: None, ("file", path, kind) or ("nodes", [(tenor, yield)], kind),
// the yields in percent. A curve that is refused is a ValueError naming what is wrong.
std::shared_ptr<const curve_source> read_curve(const py::object& curve) {
    if (curve.is_none()) return {};
    const py::tuple given = curve.cast<py::tuple>();
    const std::string form = given[0].cast<std::string>();
    const int kind = find_curve_kind(given[2].cast<std::string>());
    if (kind < 0) throw py::value_error("curve_kind is par or zero");
    std::shared_ptr<const curve_source> out;
    const std::string refusal =
        form == "file" ? curve_source::from_file(given[1].cast<std::string>(), kind, out)
                       : curve_source::from_lines(
                             given[1].cast<std::vector<std::pair<std::string, double>>>(), kind, out);
    if (!refusal.empty()) throw py::value_error(refusal);
    return out;
}

std::size_t column_rows(const frame_column& column) { return column.rows; }

const char* kind_name(result_kind kind) {
    switch (kind) {
    case result_kind::figure: return "figure";
    case result_kind::whole: return "whole";
    case result_kind::text: return "text";
    default: return "mixed";
    }
}

// The input columns, all of `rows`, each read as `kinds` says (see run_frame_rows); the
// arrays and texts they read kept alive in `arrays` and `texts`.
std::vector<frame_column> frame_inputs(const py::list& columns, const std::vector<std::string>& kinds,
                                       const std::vector<int>& shifts, const missing_values& objects,
                                       std::vector<py::array>& arrays, std::deque<cell_column>& texts,
                                       std::size_t& rows) {
    std::vector<frame_column> inputs;
    for (std::size_t i = 0; i < columns.size(); ++i)
        inputs.push_back(frame_input(columns[i], kinds[i], i < shifts.size() ? shifts[i] : 0,
                                     objects, arrays, texts));
    rows = column_rows(inputs.front());
    for (const frame_column& c : inputs)
        if (column_rows(c) != rows) throw py::value_error("every column must have the same length");
    return inputs;
}

// A float64 array of `rows` for each figure and whole result column, written through
// `figures`: the figures' the rows of one array of them all, in which a DataFrame keeps them
// as they are (no copy) and whose memory comes in few large pages instead of many small ones
// that each cost the system a fault. Returns how many text columns the results have besides.
std::size_t figure_columns(const std::vector<output_column>& outputs, std::size_t rows,
                           std::vector<py::array_t<double>>& figure_arrays,
                           std::vector<double*>& figures) {
    std::size_t figure_count = 0;
    for (const output_column& output : outputs)
        if (output.kind == result_kind::figure) ++figure_count;
    py::array_t<double> block(std::vector<py::ssize_t>{static_cast<py::ssize_t>(figure_count),
                                                        static_cast<py::ssize_t>(rows)});
    double* data = block.mutable_data();
    std::size_t text_count = 0, k = 0;
    for (const output_column& output : outputs) {
        if (output.kind == result_kind::figure) {
            figure_arrays.push_back(py::array_t<double>(
                std::vector<py::ssize_t>{static_cast<py::ssize_t>(rows)}, data + k++ * rows, block));
        } else if (output.kind == result_kind::whole) {
            figure_arrays.emplace_back(static_cast<py::ssize_t>(rows));
        } else {
            ++text_count;
            continue;
        }
        figures.push_back(figure_arrays.back().mutable_data());
    }
    return text_count;
}

// The rows through the engine on `jobs` threads (0: one per core) without the GIL, taking it
// back only to see whether Ctrl+C was pressed; an interrupted run raises.
frame_outcome run_frame_unlocked(const std::vector<std::string>& names,
                                 const std::vector<frame_column>& inputs, std::size_t rows,
                                 unsigned jobs, const std::vector<double*>& figures,
                                 const curve_source* curve) {
    if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());
    frame_outcome outcome;
    {
        py::gil_scoped_release unlocked;
        outcome = run_frame(names, inputs, rows, jobs, figures, curve, [] {
            py::gil_scoped_acquire locked;
            return PyErr_CheckSignals() != 0;
        });
    }
    if (outcome.interrupted) {
        if (PyErr_Occurred()) throw py::error_already_set();
        throw py::value_error("interrupted");
    }
    return outcome;
}

// The cells of a text or mixed column as an object array of `rows`: each text where the row
// has one (each distinct text a single str, kept in `distinct`), None for a text column's
// empty cell and NaN for a mixed column's.
py::object text_column(result_kind kind, const std::vector<std::pair<std::size_t, std::string_view>>& cells,
                       std::size_t rows, std::unordered_map<std::string_view, py::object>& distinct,
                       const py::object& nan) {
    py::array array(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(rows)});
    auto** items = static_cast<PyObject**>(array.mutable_data());
    PyObject* empty = kind == result_kind::text ? Py_None : nan.ptr();
    for (std::size_t r = 0; r < rows; ++r) {
        Py_XDECREF(items[r]);
        Py_INCREF(empty);
        items[r] = empty;
    }
    for (const auto& [row, text] : cells) {
        auto it = distinct.find(text);
        if (it == distinct.end())
            it = distinct.emplace(text, py::str(text.data(), text.size())).first;
        Py_INCREF(it->second.ptr());
        Py_DECREF(items[row]);
        items[row] = it->second.ptr();
    }
    return array;
}

// The result columns as [(name, kind, array)]: the figure arrays as they were written, the
// texts of the runs gathered by column.
py::list result_columns(const std::vector<output_column>& outputs, const frame_outcome& outcome,
                        const std::vector<py::array_t<double>>& figure_arrays, std::size_t rows,
                        std::size_t text_count) {
    std::vector<std::vector<std::pair<std::size_t, std::string_view>>> cells(text_count);
    for (const run_texts& run : outcome.runs)
        for (const run_texts::cell& c : run.cells)
            cells[c.slot].emplace_back(c.row, std::string_view(run.buffer).substr(c.begin, c.end - c.begin));
    std::unordered_map<std::string_view, py::object> distinct;
    const py::object nan = py::float_(std::numeric_limits<double>::quiet_NaN());
    py::list out;
    std::size_t figure = 0;
    for (const output_column& output : outputs) {
        py::object values;
        if (output.kind == result_kind::figure || output.kind == result_kind::whole) {
            values = figure_arrays[figure++];
        } else if (output.kind == result_kind::mixed && cells[output.slot].empty()) {
            py::array_t<double> empty(static_cast<py::ssize_t>(rows));
            std::fill_n(empty.mutable_data(), rows, std::numeric_limits<double>::quiet_NaN());
            values = empty;
        } else {
            values = text_column(output.kind, cells[output.slot], rows, distinct, nan);
        }
        out.append(py::make_tuple(output.name, kind_name(output.kind), values));
    }
    return out;
}

// Rows through the engine: `names` the batch columns, `columns` one array or sequence each,
// read as `kinds` says ("numbers", "integers", "booleans", "days" for arrays of float64,
// int64, bool and days since 1970 as int64 (NaT the smallest int64); "texts" for any other
// sequence). Returns ([(name, kind, array)], rows with a warning, the first of them from 1,
// its warning): a float64 array for a figure or the formula, an object array of texts and
// None for a text, and for a mixed column an object array of texts and NaN, or float64 NaN
// where it has no text.
py::tuple run_frame_rows(const std::vector<std::string>& names, const py::list& columns,
                         const std::vector<std::string>& kinds, const std::vector<int>& shifts,
                         unsigned jobs, const py::tuple& missing, const py::object& curve_given) {
    const std::shared_ptr<const curve_source> curve = read_curve(curve_given);
    if (names.empty() || names.size() != columns.size() || kinds.size() != columns.size())
        throw py::value_error("one name and one kind for each column, and at least one column");
    const missing_values objects = read_missing(missing);
    std::vector<py::array> arrays;
    std::deque<cell_column> texts;
    std::size_t rows = 0;
    const std::vector<frame_column> inputs = frame_inputs(columns, kinds, shifts, objects, arrays, texts, rows);
    std::vector<output_column> outputs;
    std::string message;
    if (!frame_result_columns(names, curve.get(), outputs, message)) throw py::value_error(message);
    std::vector<py::array_t<double>> figure_arrays;
    std::vector<double*> figures;
    const std::size_t text_count = figure_columns(outputs, rows, figure_arrays, figures);
    const frame_outcome outcome = run_frame_unlocked(names, inputs, rows, jobs, figures, curve.get());
    return py::make_tuple(result_columns(outputs, outcome, figure_arrays, rows, text_count),
                          outcome.warned, outcome.warned ? outcome.first_warned + 1 : 0,
                          outcome.first_warning);
}

// One security through the request path: ("ok", JSON of the state, warning or ""),
// ("input", message, code, batch column), ("usage", message) or ("fatal", message).
py::tuple calculate(const std::vector<std::string>& names, const py::list& values,
                    const std::vector<int>& shifts, const py::tuple& missing,
                    const py::object& curve_given) {
    const std::shared_ptr<const curve_source> curve = read_curve(curve_given);
    if (names.size() != values.size()) throw py::value_error("one value for each name");
    const missing_values objects = read_missing(missing);
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < values.size(); ++i)
        cells.push_back(cell_text(values[i].ptr(), i < shifts.size() ? shifts[i] : 0, objects));
    calc_request request;
    std::string message;
    if (!batch_row_request(names, cells, request, message)) throw py::type_error(message);
    request.curve = curve.get();

    calc_state s;
    calc_outcome outcome;
    std::string json;
    {
        py::gil_scoped_release unlocked;
        try {
            outcome = run_request(request, s);
            if (outcome.kind == outcome_kind::ok) json = state_json(s, {false, false, &outcome}).dump();
        } catch (const std::exception& e) {   // the engine's own failures end in run_request
            outcome.kind = outcome_kind::fatal;
            outcome.message = e.what();
        }
    }
    switch (outcome.kind) {
    case outcome_kind::ok: return py::make_tuple("ok", json, outcome.warning);
    case outcome_kind::input: {
        std::string field = field_column_name(outcome.field);
        if (field.empty()) field = std::to_string(outcome.field);
        return py::make_tuple("input", outcome.message, outcome.code, field);
    }
    case outcome_kind::usage: return py::make_tuple("usage", outcome.message);
    default: return py::make_tuple("fatal", outcome.message);
    }
}

// "discount_rate" for a security quoted by its discount rate, "yield" for one quoted by a
// yield, None for an unknown security.
py::object quote_field(const std::string& security) {
    const int number = find_security(security);
    if (number < 0) return py::none();
    if (securities[number].shows.discount) return py::str("discount_rate");
    if (securities[number].shows.yield) return py::str("yield");
    return py::none();
}

}  // namespace

PYBIND11_MODULE(_calvorin, m) {
    import_datetime();
    m.doc() = "The C++ side of calvorin: the engine and its batch path.";
    m.attr("version") = CALVORIN_VERSION;
    m.attr("field_limit") = field_text_limit();
    m.def("encode_cells", &encode_cells, py::arg("values"), py::arg("shift") = 0,
          py::arg("missing") = py::tuple(),
          "The field texts the batch is given for a sequence of values.");
    m.def("batch_columns_known", &batch_columns_known, py::arg("names"),
          "For each name, whether the batch takes a column of that name.");
    m.def("batch_column", &batch_column, py::arg("name"),
          "The batch column a header name stands for (by its name or an alias), or None.");
    m.def("run_frame_rows", &run_frame_rows, py::arg("names"), py::arg("columns"),
          py::arg("kinds"), py::arg("shifts"), py::arg("jobs"), py::arg("missing") = py::tuple(), py::arg("curve") = py::none(),
          "Rows through the engine; its result columns as arrays.");
    m.def("business_days", &business_days, py::arg("days"), py::arg("calendar"), py::arg("holidays"),
          "whether each Julian day number is a business day of the calendar");
    m.def("settlement_days", &settlement_days, py::arg("security"), py::arg("trades"), py::arg("days"),
          py::arg("calendar"), py::arg("holidays"),
          "the settlement's Julian day number of each trade date");
    m.def("holiday_file_days", &holiday_file_days, py::arg("path"),
          "the closes of a holiday file as Julian day numbers");
    m.def("calculate", &calculate, py::arg("names"), py::arg("values"), py::arg("shifts"),
          py::arg("missing") = py::tuple(), py::arg("curve") = py::none(),
          "One security through the request path.");
    m.def("warnings_line", &warnings_line, py::arg("rows"), py::arg("first_row"),
          py::arg("first"), "The line that counts the rows with warnings and names the first.");
    m.def("coupon_dates", &coupon_dates, py::arg("settlements"), py::arg("maturities"),
          py::arg("coupons"), py::arg("end_of_month"),
          "Previous and next coupon dates derived from settlement and maturity.");
    m.def("day_count_bases", &basis_options,
          "The day-count bases as (spreadsheet basis number, batch basis choice, engine code, "
          "the spreadsheet's counts on it).");
    m.def("spreadsheet_rows", &spreadsheet_rows, py::arg("names"), py::arg("columns"),
          py::arg("shifts"), py::arg("figures"), py::arg("bases"),
          py::arg("missing") = py::tuple(),
          "Rows through the engine on the spreadsheet's convention; the figures of each.");
    m.def("quote_field", &quote_field, py::arg("security"),
          "The batch column that quotes a security: discount_rate or yield.");
}
