// The spreadsheet functions' side of the module: rows through the request path on the
// spreadsheet's convention, derived coupon dates, the day-count bases as it numbers them.
#pragma once
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

namespace py = pybind11;

// Rows through the request path on the spreadsheet's convention, one after another, each on
// the basis code of `bases` (0: the basis its `basis` column names): the `figures` of each
// as float arrays (NaN where the row did not calculate), and each row's refusal, None or
// (kind, message, code, field). A missing or boolean argument is that row's refusal.
py::tuple spreadsheet_rows(const std::vector<std::string>& names, const py::list& columns,
                           const std::vector<int>& shifts, const std::vector<std::string>& figures,
                           const std::vector<int>& bases, const py::tuple& missing);

// Previous and next coupon dates (M/D/YYYY) for each settlement and maturity text, and for
// each None or the (field, code, message) of the date entry's refusal of one of the two.
// Both dates are empty where a date is refused or the coupons per year are not a choice.
py::tuple coupon_dates(const std::vector<std::string>& settlements,
                       const std::vector<std::string>& maturities,
                       const std::vector<int>& coupons, bool end_of_month);

// The day-count bases as the spreadsheet numbers them, each with the batch's choice that
// validates it, the basis code set after validation (0: the choice's own) and the mask of
// the spreadsheet's counts that use it (spreadsheet_count). A basis the form does not offer
// is validated as the form's basis on the same days (30/360 or actual/actual).
py::list basis_options();
