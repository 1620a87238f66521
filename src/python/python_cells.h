// Python values to the field texts the batch reads: a value's text, a column's texts read
// with the GIL held so that they can be written without it, missing values.
#pragma once
#include <Python.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace py = pybind11;

// Reads the datetime module's C API, which the date checks of `cell_text` use: once, as the
// module is imported.
void import_datetime();


// The UTF-8 text of a str.
std::string utf8(PyObject* text);

// Objects that stand for a missing value besides None and NaN (pandas' NaT and NA).
using missing_values = std::vector<PyObject*>;

missing_values read_missing(const py::tuple& missing);

// Whether a Python value is a missing argument: None, NaN or one of `missing`.
bool is_missing(PyObject* o, const missing_values& missing);

// The text a field is given for one value: text as it stands (an ISO date as M/D/YYYY),
// None, NaN or a `missing` object as an empty field, a date as M/D/YYYY, a number as its
// shortest decimal text moved `shift` places (2 for a fraction the form takes in percent).
std::string cell_text(PyObject* o, int shift, const missing_values& missing);

// One input column, read with the GIL held so that its cells can then be written without it:
// a NumPy array of doubles is kept as it is (its numbers turned into text as they are
// written); of any other sequence, a copy of the list (which keeps every object alive), the
// UTF-8 text of each str as a view into the str itself and the field text of every other
// value (an ISO date, a number, a date) in `owned_`.
class cell_column {
public:
    cell_column(py::handle values, int shift, const missing_values& missing);
    // Moved, never copied: a copy's views would still point into the original.
    cell_column(const cell_column&) = delete;
    cell_column& operator=(const cell_column&) = delete;
    cell_column(cell_column&&) = default;
    cell_column& operator=(cell_column&&) = default;

    std::size_t size() const { return size_; }

    // The field text of a row. Without the GIL.
    std::string_view text(std::size_t row, std::string& scratch) const;

private:
    int shift_;
    bool is_numbers_ = false;
    py::array_t<double> numbers_;
    py::object items_;
    std::vector<std::string_view> views_;
    std::deque<std::string> owned_;   // a deque: adding moves none of the texts viewed
    std::size_t size_ = 0;
};

// The field texts the batch is given for a sequence of values.
py::list encode_cells(py::handle values, int shift, const py::tuple& missing);
