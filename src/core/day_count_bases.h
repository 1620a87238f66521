// The day-count bases: their codes, names, spreadsheet numbers and year lengths.
#pragma once

// Codes of `day_count_basis` and of the catalogue's basis column. 0 is a form on which no
// basis is chosen; 5 is a catalogue row that presets none (the user chooses); 6, the
// European 30/360, is no choice of the form: the spreadsheet functions alone count on it.
enum day_count_code : int {
    basis_unchosen = 0,
    basis_30_360 = 1,
    basis_actual_actual = 2,
    basis_actual_360 = 3,
    basis_actual_365 = 4,
    basis_not_preset = 5,
    basis_30e_360 = 6,
};

struct day_count_basis {
    int code;
    const char* title;     // "Actual/Actual": the form's caption, the SSCM report, --list
    const char* option;    // "actual/actual": the command line and the batch
    int spreadsheet;       // the spreadsheet's basis number for it
    // Other values of the option that pick it, "|" between them: the spreadsheet's number and
    // its name of the basis; matched ignoring case.
    const char* aliases;
    int year_days;         // days in a money-market year: 360, 365, or 0 for the actual year
    // The calendar its days are counted on: 0 actual days, 1 the US 30/360 (the end of
    // February counts as the 30th under the end-of-month rule), 2 the European 30/360 (a 31st
    // counts as the 30th, nothing else).
    int thirty_360;
};
inline constexpr int actual_days = 0, us_30_360 = 1, european_30_360 = 2;

// ORDER BASIS: the rows follow the codes 1 to 4, the form's bases, then the European 30/360.
// The spreadsheet's basis 0 is the US 30/360 counted here.
inline constexpr day_count_basis day_count_bases[] = {
    {basis_30_360, "30/360", "30/360", 0, "0", 360, us_30_360},
    {basis_actual_actual, "Actual/Actual", "actual/actual", 1, "1|ACT/ACT", 0, actual_days},
    {basis_actual_360, "Actual/360", "actual/360", 2, "2|ACT/360", 360, actual_days},
    {basis_actual_365, "Actual/365", "actual/365", 3, "3|ACT/365", 365, actual_days},
    {basis_30e_360, "30E/360", "30e/360", 4, "4|30E/360", 360, european_30_360},
};
inline constexpr int basis_count = sizeof day_count_bases / sizeof day_count_bases[0];
// The bases the form offers: the first rows.
inline constexpr int form_basis_count = 4;

// The basis of `code`, null for a code that names none (0, 5 and anything else).
constexpr const day_count_basis* find_basis(int code) {
    if (code >= 1 && code <= form_basis_count) return &day_count_bases[code - 1];
    return code == basis_30e_360 ? &day_count_bases[form_basis_count] : nullptr;
}
static_assert(find_basis(basis_30_360)->code == basis_30_360 &&
              find_basis(basis_actual_actual)->code == basis_actual_actual &&
              find_basis(basis_actual_360)->code == basis_actual_360 &&
              find_basis(basis_actual_365)->code == basis_actual_365 &&
              find_basis(basis_30e_360)->code == basis_30e_360);
