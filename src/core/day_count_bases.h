// The day-count bases: their codes, names, spreadsheet numbers and year lengths.
#pragma once

// Codes of `day_count_basis` and of the catalogue's basis column. 0 is a form on which no
// basis is chosen; 5 is a catalogue row that presets none (the user chooses); 6 on, the
// European 30/360 and the spreadsheet's own counts, are no choice of the form: the
// spreadsheet functions alone count on them.
enum day_count_code : int {
    basis_unchosen = 0,
    basis_30_360 = 1,
    basis_actual_actual = 2,
    basis_actual_360 = 3,
    basis_actual_365 = 4,
    basis_not_preset = 5,
    basis_30e_360 = 6,
    basis_sheet_30_360 = 7,
    basis_sheet_actual_fraction = 8,
    basis_sheet_months_30_360 = 9,
    basis_sheet_actual_start_year = 10,
    basis_sheet_months_30e_360 = 11,
};

// The calendar a basis counts its days on.
enum day_calendar : int {
    actual_days,
    // The US 30/360: the end of February counts as the 30th under the end-of-month rule,
    // then a 31st after a 30th or 31st as the 30th, then a starting 31st as the 30th.
    us_30_360,
    // The European 30/360: a 31st counts as the 30th, nothing else.
    european_30_360,
    // The spreadsheet's US 30/360: a 31st at the end stays unless the start is the 30th or
    // 31st as written; a start at the end of February then counts as the 30th (an end at the
    // end of February too, after one), whatever the end-of-month rule.
    spreadsheet_30_360,
    // 30 days a month and the days of the month as written, no day moved; on the US flavour
    // less 2 (1 in a leap year) for a span from February to a later month of the same year.
    months_of_30_days,
    months_of_30_days_february,
};

// The year an actual-day basis divides the days of a span by.
enum actual_year : int {
    // 366 when the 29th of February of the last leap year from settlement to maturity lies
    // in that span, else 365, whatever the span.
    maturity_span_year,
    // The days of the calendar year the span starts in.
    start_calendar_year,
    // The spreadsheet's year fraction: within a year, 366 when the span starts and ends in
    // one leap year or holds a 29th of February, else 365; beyond a year the average days of
    // the calendar years it touches.
    fraction_year,
};

// Which of the spreadsheet functions count on a basis, as a mask: the coupon and bill
// functions; those taking the year fraction of each span (YIELDDISC, DISC, YIELDMAT,
// PRICEMAT); those taking the difference of the dates over the year of the span's start
// (PRICEDISC, RECEIVED, INTRATE, ACCRINTM); ACCRINT.
enum spreadsheet_count : unsigned {
    sheet_coupons = 1u << 0,
    sheet_year_fraction = 1u << 1,
    sheet_date_difference = 1u << 2,
    sheet_accrual = 1u << 3,
    sheet_every_count = sheet_coupons | sheet_year_fraction | sheet_date_difference | sheet_accrual,
};
// The counts by the names the spreadsheet functions give them.
struct spreadsheet_count_name {
    unsigned count;
    const char* name;
};
inline constexpr spreadsheet_count_name spreadsheet_count_names[] = {
    {sheet_coupons, "coupons"},
    {sheet_year_fraction, "year fraction"},
    {sheet_date_difference, "date difference"},
    {sheet_accrual, "accrual"},
};

struct day_count_basis {
    int code;
    const char* title;     // "Actual/Actual": the form's caption, the SSCM report, --list
    const char* option;    // "actual/actual": the command line and the batch
    int spreadsheet;       // the spreadsheet's basis number for it
    // Other values of the option that pick it, "|" between them: the spreadsheet's number and
    // its name of the basis; matched ignoring case. Null beyond the form's bases.
    const char* aliases;
    int year_days;         // days in a money-market year: 360, 365, or 0 for the actual year
    day_calendar calendar;
    actual_year year;      // where year_days is 0
    unsigned counts;       // spreadsheet_count: the spreadsheet's counts on this basis
};

// ORDER BASIS: the rows follow the codes 1 to 4, the form's bases, then 6 on.
inline constexpr day_count_basis day_count_bases[] = {
    {basis_30_360, "30/360", "30/360", 0, "0", 360, us_30_360, maturity_span_year, 0},
    {basis_actual_actual, "Actual/Actual", "actual/actual", 1, "1|ACT/ACT", 0, actual_days,
     maturity_span_year, sheet_coupons},
    {basis_actual_360, "Actual/360", "actual/360", 2, "2|ACT/360", 360, actual_days,
     maturity_span_year, sheet_every_count},
    {basis_actual_365, "Actual/365", "actual/365", 3, "3|ACT/365", 365, actual_days,
     maturity_span_year, sheet_every_count},
    {basis_30e_360, "30E/360", "30e/360", 4, "4|30E/360", 360, european_30_360, maturity_span_year,
     sheet_coupons | sheet_year_fraction},
    {basis_sheet_30_360, "30/360", "30/360", 0, nullptr, 360, spreadsheet_30_360,
     maturity_span_year, sheet_coupons | sheet_year_fraction},
    {basis_sheet_actual_fraction, "Actual/Actual", "actual/actual", 1, nullptr, 0, actual_days,
     fraction_year, sheet_year_fraction | sheet_accrual},
    {basis_sheet_months_30_360, "30/360", "30/360", 0, nullptr, 360,
     months_of_30_days_february, maturity_span_year, sheet_date_difference | sheet_accrual},
    {basis_sheet_actual_start_year, "Actual/Actual", "actual/actual", 1, nullptr, 0, actual_days,
     start_calendar_year, sheet_date_difference},
    {basis_sheet_months_30e_360, "30E/360", "30e/360", 4, nullptr, 360, months_of_30_days,
     maturity_span_year, sheet_date_difference | sheet_accrual},
};
inline constexpr int basis_count = sizeof day_count_bases / sizeof day_count_bases[0];
// The bases the form offers: the first rows.
inline constexpr int form_basis_count = 4;

// The basis of `code`, null for a code that names none (0, 5 and anything else).
constexpr const day_count_basis* find_basis(int code) {
    if (code >= 1 && code <= form_basis_count) return &day_count_bases[code - 1];
    if (code >= basis_30e_360 && code < basis_30e_360 + basis_count - form_basis_count)
        return &day_count_bases[code - basis_30e_360 + form_basis_count];
    return nullptr;
}
static_assert(find_basis(basis_30_360)->code == basis_30_360 &&
              find_basis(basis_actual_actual)->code == basis_actual_actual &&
              find_basis(basis_actual_360)->code == basis_actual_360 &&
              find_basis(basis_actual_365)->code == basis_actual_365 &&
              find_basis(basis_30e_360)->code == basis_30e_360 &&
              find_basis(basis_sheet_30_360)->code == basis_sheet_30_360 &&
              find_basis(basis_sheet_actual_fraction)->code == basis_sheet_actual_fraction &&
              find_basis(basis_sheet_months_30_360)->code == basis_sheet_months_30_360 &&
              find_basis(basis_sheet_actual_start_year)->code == basis_sheet_actual_start_year &&
              find_basis(basis_sheet_months_30e_360)->code == basis_sheet_months_30e_360);
