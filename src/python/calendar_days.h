// Business days, trade-date settlements and holiday files for the package's calendar
// functions, on Julian day numbers.
#pragma once
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/business_days.h"

namespace py = pybind11;

// The calendar named `name` with the added closes `holidays` (Julian day numbers, kept
// ascending in `closes`); a ValueError for an unknown name.
business_calendar named_calendar(const std::string& name, const std::vector<std::int32_t>& holidays,
                                 std::vector<std::int32_t>& closes);

// Whether each Julian day number is a business day of the calendar.
py::array_t<bool> business_days(const py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>& days,
                                const std::string& calendar, const std::vector<std::int32_t>& holidays);

// The settlement (Julian day number) of security `security` for each trade date, `days`
// business days after it (the regular way where negative).
py::array_t<std::int64_t> settlement_days(const std::string& security,
                                          const py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>& trades,
                                          const py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>& days,
                                          const std::string& calendar, const std::vector<std::int32_t>& holidays);

// The closes of a holiday file as Julian day numbers; a ValueError naming the file and line.
std::vector<std::int32_t> holiday_file_days(const std::string& path);
