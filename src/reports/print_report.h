// The print document (title and all five reports) and its pagination into pages and copies.
#pragma once
#include <vector>

#include "calvorin.h"

// Sets line_count to 0, then appends " ", the security's name, " " and the price/yield,
// price volatility, equivalent yields, SSCM variables and references reports.
void build_print_report(const calc_state& s, report_buffer& r);

// One printed page: its number from 0 and the range of report lines it holds.
struct print_page {
    int page = 0;
    int first_line = 0;
    int line_count = 0;
};

// The pages in the order they are printed: with collation the whole document `copies`
// times in a row, without it each page `copies` times before the next.
std::vector<print_page> paginate(int total_lines, int lines_per_page, int copies,
                                 bool collated);
