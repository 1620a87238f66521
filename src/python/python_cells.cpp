// Python values to the field texts the batch reads.
#include "python/python_cells.h"

#include <datetime.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "batch/inputs.h"
#include "python/field_text.h"

void import_datetime() {
    PyDateTime_IMPORT;
    if (PyDateTimeAPI == nullptr) throw py::error_already_set();
}


std::string utf8(PyObject* text) {
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(text, &size);
    if (data == nullptr) throw py::error_already_set();
    return std::string(data, static_cast<std::size_t>(size));
}

missing_values read_missing(const py::tuple& missing) {
    missing_values objects;
    for (const py::handle o : missing) objects.push_back(o.ptr());
    return objects;
}

bool is_missing(PyObject* o, const missing_values& missing) {
    if (o == Py_None || std::find(missing.begin(), missing.end(), o) != missing.end()) return true;
    return PyFloat_Check(o) && std::isnan(PyFloat_AS_DOUBLE(o));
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

cell_column::cell_column(py::handle values, int shift, const missing_values& missing) : shift_(shift) {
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

std::string_view cell_column::text(std::size_t row, std::string& scratch) const {
    if (!is_numbers_) return views_[row];
    const auto* first = reinterpret_cast<const char*>(numbers_.data());
    double value;
    std::memcpy(&value, first + static_cast<py::ssize_t>(row) * numbers_.strides(0),
                sizeof value);
    scratch = number_text(value, shift_, field_text_limit());
    return scratch;
}

py::list encode_cells(py::handle values, int shift, const py::tuple& missing) {
    const missing_values objects = read_missing(missing);
    const cell_column column(values, shift, objects);
    py::list texts;
    std::string scratch;
    for (std::size_t r = 0; r < column.size(); ++r) texts.append(py::str(std::string(column.text(r, scratch))));
    return texts;
}
