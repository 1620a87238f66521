// The day-count bases: their codes, names, spreadsheet numbers and year lengths.
#pragma once

// Codes of `day_count_basis` and of the catalogue's basis column. 0 is a form on which no
// basis is chosen; 5 is a catalogue row that presets none (the user chooses).
enum day_count_code : int {
    basis_unchosen = 0,
    basis_30_360 = 1,
    basis_actual_actual = 2,
    basis_actual_360 = 3,
    basis_actual_365 = 4,
    basis_not_preset = 5,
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
    bool thirty_360;       // days counted on the 30/360 calendar, else actual days
};

// ORDER BASIS: the rows follow the codes 1 to 4. The spreadsheet's basis 0 is the US
// 30/360 counted here.
inline constexpr day_count_basis day_count_bases[] = {
    {basis_30_360, "30/360", "30/360", 0, "0", 360, true},
    {basis_actual_actual, "Actual/Actual", "actual/actual", 1, "1|ACT/ACT", 0, false},
    {basis_actual_360, "Actual/360", "actual/360", 2, "2|ACT/360", 360, false},
    {basis_actual_365, "Actual/365", "actual/365", 3, "3|ACT/365", 365, false},
};
inline constexpr int basis_count = sizeof day_count_bases / sizeof day_count_bases[0];

// The basis of `code`, null for a code that names none (0, 5 and anything else).
constexpr const day_count_basis* find_basis(int code) {
    return code >= 1 && code <= basis_count ? &day_count_bases[code - 1] : nullptr;
}
static_assert(find_basis(basis_30_360)->code == basis_30_360 &&
              find_basis(basis_actual_actual)->code == basis_actual_actual &&
              find_basis(basis_actual_360)->code == basis_actual_360 &&
              find_basis(basis_actual_365)->code == basis_actual_365);
