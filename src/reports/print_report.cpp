// The print document (title and all five reports) and its pagination into pages and copies.
#include "reports/print_report.h"

#include "reports/report_buffer.h"
#include "reports/reports.h"

void build_print_report(const calc_state& s, report_buffer& r) {
    r.line_count = 0;
    append_text(r, " ");
    append_text(r, s.security_name);
    append_text(r, " ");
    // ORDER PRINT: the order in which the reports follow one another on paper.
    SetPriceYieldDisplay(s, r);
    SetPriceVolatilityDisplay(s, r);
    SetEquivalentYieldDisplay(s, r);
    SetSSCMVariableDisplay(s, r);
    SetCalculationReferenceDisplay(s, r);
}

// Pages are filled from the top, every page but the last full; the page count is rounded
// up so that every line is printed. A page that cannot hold one line prints nothing.
std::vector<print_page> paginate(int total_lines, int lines_per_page, int copies,
                                 bool collated) {
    std::vector<print_page> pages;
    if (total_lines <= 0 || lines_per_page <= 0 || copies <= 0) return pages;

    const int total_pages = (total_lines + lines_per_page - 1) / lines_per_page;
    const int document_copies = collated ? copies : 1;
    const int page_copies = collated ? 1 : copies;
    for (int copy = 0; copy < document_copies; ++copy) {
        for (int page = 0; page < total_pages; ++page) {
            const int first = page * lines_per_page;
            const int lines = total_lines - first < lines_per_page ? total_lines - first
                                                                   : lines_per_page;
            for (int repeat = 0; repeat < page_copies; ++repeat)
                pages.push_back({page, first, lines});
        }
    }
    return pages;
}
