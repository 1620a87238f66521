// The extension module calvorin._calvorin: Python values to field texts, rows through the
// batch engine, one security through the request path, derived coupon dates.
#include <Python.h>
#include <datetime.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <exception>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "batch/batch.h"
#include "batch/inputs.h"
#include "batch/json_output.h"
#include "batch/request.h"
#include "core/business_days.h"
#include "core/calendar.h"
#include "core/catalogue.h"
#include "core/coupon_dates.h"
#include "core/day_count_bases.h"
#include "formulas/formula_table.h"
#include "input/date_entry.h"
#include "input/holiday_file.h"
#include "input/validation.h"
#include "python/frame_rows.h"
#include "python/field_text.h"

namespace py = pybind11;

namespace {

// The longest text any form field holds: a number given as a number is fitted to it.
std::size_t field_text_limit() {
    static const std::size_t limit = [] {
        std::size_t shortest = SIZE_MAX;
        for (const input_column& input : inputs)
            if (input.kind == input_kind::field)
                shortest = std::min(shortest, static_cast<std::size_t>(input.limit));
        return shortest;
    }();
    return limit;
}

std::string utf8(PyObject* text) {
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(text, &size);
    if (data == nullptr) throw py::error_already_set();
    return std::string(data, static_cast<std::size_t>(size));
}

// Objects that stand for a missing value besides None and NaN (pandas' NaT and NA).
using missing_values = std::vector<PyObject*>;

missing_values read_missing(const py::tuple& missing) {
    missing_values objects;
    for (const py::handle o : missing) objects.push_back(o.ptr());
    return objects;
}

// The text a field is given for one value: text as it stands (an ISO date as M/D/YYYY),
// None, NaN or a `missing` object as an empty field, a date as M/D/YYYY, a number as its
// shortest decimal text moved `shift` places (2 for a fraction the form takes in percent).
std::string cell_text(PyObject* o, int shift, const missing_values& missing) {
    if (o == Py_None || std::find(missing.begin(), missing.end(), o) != missing.end()) return {};
    if (PyUnicode_Check(o)) return from_iso_date(utf8(o));
    if (PyFloat_Check(o)) return number_text(PyFloat_AS_DOUBLE(o), shift, field_text_limit());
    if (PyDate_Check(o)) {
        return std::to_string(PyDateTime_GET_MONTH(o)) + "/" +
               std::to_string(PyDateTime_GET_DAY(o)) + "/" +
               std::to_string(PyDateTime_GET_YEAR(o));
    }
    if (PyBool_Check(o)) return o == Py_True ? "1" : "0";
    if (PyLong_Check(o) || PyIndex_Check(o)) {
        if (shift != 0) {
            const double value = PyFloat_AsDouble(o);
            if (value == -1.0 && PyErr_Occurred()) throw py::error_already_set();
            return number_text(value, shift, field_text_limit());
        }
        py::object number = py::reinterpret_steal<py::object>(PyNumber_Index(o));
        if (!number) throw py::error_already_set();
        return py::str(number).cast<std::string>();
    }
    if (PyNumber_Check(o)) {
        const double value = PyFloat_AsDouble(o);
        if (value == -1.0 && PyErr_Occurred()) throw py::error_already_set();
        return number_text(value, shift, field_text_limit());
    }
    return utf8(py::str(o).ptr());
}

// One input column, read with the GIL held so that its cells can then be written without it:
// a NumPy array of doubles is kept as it is (its numbers turned into text as they are
// written); of any other sequence, a copy of the list (which keeps every object alive), the
// UTF-8 text of each str as a view into the str itself and the field text of every other
// value (an ISO date, a number, a date) in `owned_`.
class cell_column {
public:
    cell_column(py::handle values, int shift, const missing_values& missing) : shift_(shift) {
        if (py::isinstance<py::array_t<double>>(values) &&
            py::reinterpret_borrow<py::array>(values).ndim() == 1 &&
            py::reinterpret_borrow<py::array>(values).dtype().is(py::dtype::of<double>())) {
            numbers_ = py::reinterpret_borrow<py::array_t<double>>(values);
            size_ = static_cast<std::size_t>(numbers_.shape(0));
            is_numbers_ = true;
            return;
        }
        items_ = py::reinterpret_steal<py::object>(PySequence_List(values.ptr()));
        if (!items_) throw py::error_already_set();
        size_ = static_cast<std::size_t>(PyList_GET_SIZE(items_.ptr()));
        views_.reserve(size_);
        for (std::size_t r = 0; r < size_; ++r) {
            // A long column is read in a while: Ctrl+C stops it.
            if (r % 65536 == 65535 && PyErr_CheckSignals() != 0) throw py::error_already_set();
            PyObject* o = PyList_GET_ITEM(items_.ptr(), r);
            if (PyUnicode_Check(o)) {
                Py_ssize_t size = 0;
                const char* data = PyUnicode_AsUTF8AndSize(o, &size);
                if (data == nullptr) throw py::error_already_set();
                const std::string_view text(data, static_cast<std::size_t>(size));
                if (size != 10 || data[4] != '-') {
                    views_.push_back(text);
                    continue;
                }
            }
            views_.push_back(owned_.emplace_back(cell_text(o, shift, missing)));
        }
    }
    // Moved, never copied: a copy's views would still point into the original.
    cell_column(const cell_column&) = delete;
    cell_column& operator=(const cell_column&) = delete;
    cell_column(cell_column&&) = default;
    cell_column& operator=(cell_column&&) = default;

    std::size_t size() const { return size_; }

    // The field text of a row. Without the GIL.
    std::string_view text(std::size_t row, std::string& scratch) const {
        if (!is_numbers_) return views_[row];
        const auto* first = reinterpret_cast<const char*>(numbers_.data());
        double value;
        std::memcpy(&value, first + static_cast<py::ssize_t>(row) * numbers_.strides(0),
                    sizeof value);
        scratch = number_text(value, shift_, field_text_limit());
        return scratch;
    }

private:
    int shift_;
    bool is_numbers_ = false;
    py::array_t<double> numbers_;
    py::object items_;
    std::vector<std::string_view> views_;
    std::deque<std::string> owned_;   // a deque: adding moves none of the texts viewed
    std::size_t size_ = 0;
};

py::list encode_cells(py::handle values, int shift, const py::tuple& missing) {
    const missing_values objects = read_missing(missing);
    const cell_column column(values, shift, objects);
    py::list texts;
    std::string scratch;
    for (std::size_t r = 0; r < column.size(); ++r) texts.append(py::str(std::string(column.text(r, scratch))));
    return texts;
}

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
        column.texts.resize(static_cast<std::size_t>(array.shape(0)));   // its length
        arrays.push_back(std::move(array));
        return column;
    }
    const cell_column& cells = texts.emplace_back(values, shift, missing);
    std::string scratch;
    column.texts.reserve(cells.size());
    for (std::size_t r = 0; r < cells.size(); ++r) column.texts.push_back(cells.text(r, scratch));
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

std::size_t column_rows(const frame_column& column) { return column.texts.size(); }

const char* kind_name(result_kind kind) {
    switch (kind) {
    case result_kind::figure: return "figure";
    case result_kind::whole: return "whole";
    case result_kind::text: return "text";
    default: return "mixed";
    }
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
    std::vector<frame_column> inputs;
    for (std::size_t i = 0; i < columns.size(); ++i)
        inputs.push_back(frame_input(columns[i], kinds[i], i < shifts.size() ? shifts[i] : 0,
                                     objects, arrays, texts));
    const std::size_t rows = column_rows(inputs.front());
    for (const frame_column& c : inputs)
        if (column_rows(c) != rows) throw py::value_error("every column must have the same length");
    for (frame_column& c : inputs)
        if (c.type != frame_column::kind::texts) c.texts.clear();

    std::vector<result_spec> specs;
    std::string message;
    if (!frame_result_columns(names, curve.get(), specs, message)) throw py::value_error(message);
    std::vector<py::array_t<double>> figure_arrays;
    std::vector<double*> figures;
    std::size_t text_count = 0;
    for (const result_spec& spec : specs) {
        if (spec.kind == result_kind::figure || spec.kind == result_kind::whole) {
            figure_arrays.emplace_back(static_cast<py::ssize_t>(rows));
            figures.push_back(figure_arrays.back().mutable_data());
        } else {
            ++text_count;
        }
    }

    if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());
    frame_outcome outcome;
    {
        py::gil_scoped_release unlocked;
        outcome = run_frame(names, inputs, rows, jobs, figures, curve.get(), [] {
            py::gil_scoped_acquire locked;
            return PyErr_CheckSignals() != 0;
        });
    }
    if (outcome.interrupted) {
        if (PyErr_Occurred()) throw py::error_already_set();
        throw py::value_error("interrupted");
    }

    // The texts, each distinct one a single str.
    std::vector<std::vector<std::pair<std::size_t, std::string_view>>> cells(text_count);
    for (const run_texts& run : outcome.runs)
        for (const run_texts::cell& c : run.cells)
            cells[c.slot].emplace_back(c.row, std::string_view(run.buffer).substr(c.begin, c.end - c.begin));
    std::unordered_map<std::string_view, py::object> distinct;
    const py::object nan = py::float_(std::numeric_limits<double>::quiet_NaN());
    py::list out;
    std::size_t figure = 0;
    for (const result_spec& spec : specs) {
        py::object values;
        if (spec.kind == result_kind::figure || spec.kind == result_kind::whole) {
            values = figure_arrays[figure++];
        } else if (spec.kind == result_kind::mixed && cells[spec.slot].empty()) {
            py::array_t<double> empty(static_cast<py::ssize_t>(rows));
            std::fill_n(empty.mutable_data(), rows, std::numeric_limits<double>::quiet_NaN());
            values = empty;
        } else {
            py::array array(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(rows)});
            auto** items = static_cast<PyObject**>(array.mutable_data());
            PyObject* empty = spec.kind == result_kind::text ? Py_None : nan.ptr();
            for (std::size_t r = 0; r < rows; ++r) {
                Py_XDECREF(items[r]);
                Py_INCREF(empty);
                items[r] = empty;
            }
            for (const auto& [row, text] : cells[spec.slot]) {
                auto it = distinct.find(text);
                if (it == distinct.end())
                    it = distinct.emplace(text, py::str(text.data(), text.size())).first;
                Py_INCREF(it->second.ptr());
                Py_DECREF(items[row]);
                items[row] = it->second.ptr();
            }
            values = array;
        }
        out.append(py::make_tuple(spec.name, kind_name(spec.kind), values));
    }
    return py::make_tuple(out, outcome.warned, outcome.warned ? outcome.first_warned + 1 : 0,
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

// Whether a Python value is a missing argument: None, NaN or one of `missing`.
bool is_missing(PyObject* o, const missing_values& missing) {
    if (o == Py_None || std::find(missing.begin(), missing.end(), o) != missing.end()) return true;
    return PyFloat_Check(o) && std::isnan(PyFloat_AS_DOUBLE(o));
}

// Rows through the request path on the spreadsheet's convention, one after another, each on
// the basis code of `bases` (0: the basis its `basis` column names): the `figures` of each
// as float arrays (NaN where the row did not calculate), and each row's refusal, None or
// (kind, message, code, field). A missing or boolean argument is that row's refusal.
py::tuple spreadsheet_rows(const std::vector<std::string>& names, const py::list& columns,
                           const std::vector<int>& shifts, const std::vector<std::string>& figures,
                           const std::vector<int>& bases, const py::tuple& missing) {
    if (names.empty() || names.size() != columns.size())
        throw py::value_error("one name for each column, and at least one column");
    const missing_values objects = read_missing(missing);
    std::vector<const sheet_figure*> wanted;
    for (const std::string& name : figures) {
        const sheet_figure* found = nullptr;
        for (const sheet_figure& f : sheet_figures)
            if (name == f.name) found = &f;
        if (found == nullptr) throw py::value_error("no figure " + name);
        wanted.push_back(found);
    }
    std::vector<py::list> items;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        items.push_back(py::reinterpret_steal<py::list>(PySequence_List(columns[c].ptr())));
        if (!items.back()) throw py::error_already_set();
        if (items.back().size() != bases.size())
            throw py::value_error("every column must have the same length");
    }
    const std::size_t rows = bases.size();
    std::vector<std::vector<std::string>> cells(rows, std::vector<std::string>(names.size()));
    std::vector<std::string> refused(rows);   // the column of a missing or boolean argument
    std::vector<bool> boolean(rows, false);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < names.size(); ++c) {
            PyObject* o = PyList_GET_ITEM(items[c].ptr(), r);
            if (refused[r].empty() && (is_missing(o, objects) || PyBool_Check(o))) {
                refused[r] = names[c];
                boolean[r] = PyBool_Check(o);
            }
            cells[r][c] = cell_text(o, c < shifts.size() ? shifts[c] : 0, objects);
        }
    }
    std::vector<std::vector<double>> values(wanted.size(), std::vector<double>(rows, NAN));
    struct refusal {
        outcome_kind kind = outcome_kind::ok;
        std::string message;
        int code = 0, field = 0;
    };
    std::vector<refusal> refusals(rows);
    {
        py::gil_scoped_release unlocked;
        for (std::size_t r = 0; r < rows; ++r) {
            if (!refused[r].empty()) continue;
            calc_request request;
            std::string message;
            if (!batch_row_request(names, cells[r], request, message)) {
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
    py::dict out;
    for (std::size_t k = 0; k < wanted.size(); ++k) {
        py::array_t<double> numbers(static_cast<py::ssize_t>(rows));
        std::copy(values[k].begin(), values[k].end(), numbers.mutable_data());
        out[py::str(wanted[k]->name)] = numbers;
    }
    py::list errors;
    for (std::size_t r = 0; r < rows; ++r) {
        const refusal& f = refusals[r];
        if (!refused[r].empty()) {
            errors.append(py::make_tuple("input", boolean[r] ? "a boolean is not a number"
                                                             : "a missing argument",
                                         py::none(), refused[r]));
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
    return py::make_tuple(out, errors);
}

// Previous and next coupon dates (M/D/YYYY) for each settlement and maturity text, and for
// each None or the (field, code, message) of the date entry's refusal of one of the two.
// Both dates are empty where a date is refused or the coupons per year are not a choice.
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

// "discount_rate" for a security quoted by its discount rate, "yield" for one quoted by a
// yield, None for an unknown security.
py::object quote_field(const std::string& security) {
    const int number = find_security(security);
    if (number < 0) return py::none();
    if (securities[number].shows.discount) return py::str("discount_rate");
    if (securities[number].shows.yield) return py::str("yield");
    return py::none();
}

// The day-count bases as the spreadsheet numbers them, each with the batch's choice that
// validates it and the basis code set after validation (0: the choice's own). A basis the
// form does not offer, the European 30/360, is validated as the form's 30/360, its calendar's
// nearest.
py::list basis_options() {
    py::list out;
    for (const day_count_basis& b : day_count_bases) {
        if (b.code <= form_basis_count)
            out.append(py::make_tuple(b.spreadsheet, b.option, 0));
        else
            out.append(py::make_tuple(b.spreadsheet, find_basis(basis_30_360)->option, b.code));
    }
    return out;
}

}  // namespace

// The calendar named `name` with the added closes `holidays` (Julian day numbers, kept
// ascending in `closes`); a ValueError for an unknown name.
business_calendar named_calendar(const std::string& name, const std::vector<std::int32_t>& holidays,
                                 std::vector<std::int32_t>& closes) {
    const int kind = find_calendar(name);
    if (kind < 0) throw py::value_error("calendar: unknown calendar '" + name + "' (us-bond|weekends)");
    for (const std::int32_t day : holidays) add_close(closes, day);
    return {static_cast<calendar_kind>(kind), closes};
}

// Whether each Julian day number is a business day of the calendar.
py::array_t<bool> business_days(const py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>& days,
                                const std::string& calendar, const std::vector<std::int32_t>& holidays) {
    std::vector<std::int32_t> closes;
    const business_calendar c = named_calendar(calendar, holidays, closes);
    py::array_t<bool> out(days.size());
    const std::int64_t* in = days.data();
    bool* flags = out.mutable_data();
    for (py::ssize_t i = 0; i < days.size(); ++i) flags[i] = is_business_day(c, static_cast<std::int32_t>(in[i]));
    return out;
}

// The settlement (Julian day number) of security `security` for each trade date, `days`
// business days after it (the regular way where negative).
py::array_t<std::int64_t> settlement_days(const std::string& security,
                                          const py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>& trades,
                                          const py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>& days,
                                          const std::string& calendar, const std::vector<std::int32_t>& holidays) {
    const int number = find_security(security);
    if (number < 0) throw py::value_error("unknown security: " + security);
    if (days.size() != trades.size()) throw py::value_error("one number of days for each trade date");
    std::vector<std::int32_t> closes;
    const business_calendar c = named_calendar(calendar, holidays, closes);
    py::array_t<std::int64_t> out(trades.size());
    std::int64_t* settle = out.mutable_data();
    for (py::ssize_t i = 0; i < trades.size(); ++i) {
        const date_st trade = caldat(static_cast<std::int32_t>(trades.data()[i]));
        if (trade.year < 1900 || trade.year > 2150)
            throw py::value_error("trade_date: " + std::to_string(trade.year) + " is outside 1900 to 2150");
        const std::int64_t n = days.data()[i];
        if (n > 30) throw py::value_error("days: " + std::to_string(n) + " is not a whole number of days from 0 to 30");
        settle[i] = settlement_from_trade(c, number, trade, static_cast<int>(n)).julian;
    }
    return out;
}

// The closes of a holiday file as Julian day numbers; a ValueError naming the file and line.
std::vector<std::int32_t> holiday_file_days(const std::string& path) {
    std::vector<std::int32_t> closes;
    const std::string error = read_holiday_file(path, closes);
    if (!error.empty()) throw py::value_error(error);
    return closes;
}

PYBIND11_MODULE(_calvorin, m) {
    PyDateTime_IMPORT;
    if (PyDateTimeAPI == nullptr) throw py::error_already_set();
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
          "The day-count bases as (spreadsheet basis number, batch basis choice, engine code).");
    m.def("spreadsheet_rows", &spreadsheet_rows, py::arg("names"), py::arg("columns"),
          py::arg("shifts"), py::arg("figures"), py::arg("bases"),
          py::arg("missing") = py::tuple(),
          "Rows through the engine on the spreadsheet's convention; the figures of each.");
    m.def("quote_field", &quote_field, py::arg("security"),
          "The batch column that quotes a security: discount_rate or yield.");
}
