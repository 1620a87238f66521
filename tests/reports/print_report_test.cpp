// The print document, its pages and copies, the reports by name, and the limits of the buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "report_test_support.h"
#include "reports/print_report.h"
#include "reports/reports.h"

using namespace report_test;

namespace {

std::vector<std::string> print_document(const calc_state& s) {
    return report_of(s, build_print_report);
}

calc_state solved_for_yield(calc_state s) {
    s.solve_for_price = 0;
    s.solve_for_yield = 1;
    return s;
}

}  // namespace

// Where each report starts in the document: after the title, then price/yield,
// price volatility, equivalent yields, SSCM variables and references, one after the other.
TEST(PrintReport, TitleThenTheFiveReportsInOrder) {
    struct row {
        const char* name;
        calc_state s;
        int volatility_at, yields_at, sscm_at, references_at, total;
    };
    const row rows[] = {
        {"treasury bill, price", treasury_bill(), 16, 22, 33, 47, 71},
        {"treasury bill, yield", solved_for_yield(treasury_bill()), 16, 22, 33, 45, 69},
        {"regular bond, price", regular_bond(), 21, 32, 42, 60, 101},
        {"regular bond, yield", solved_for_yield(regular_bond()), 21, 32, 42, 59, 100},
        {"formula 19 at the bounds", long_first_and_last(14, 15), 22, 31, 41, 136, 173},
        {"formula 13 at the bound", long_last_only(15), 23, 32, 42, 117, 154},
        {"stepped, 10 steps", stepped_note(10), 39, 48, 58, 96, 133},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        const auto lines = print_document(c.s);
        ASSERT_EQ(lines.size(), static_cast<size_t>(c.total));
        // Each report opens with a blank line and its heading.
        EXPECT_EQ(lines[0], " ");
        EXPECT_EQ(lines[1], c.s.security_name);
        EXPECT_EQ(lines[2], " ");
        EXPECT_EQ(lines[3 + 1], "PRICE, YIELD AND ACCRUED INTEREST");
        EXPECT_EQ(lines[c.volatility_at + 1], "PRICE VOLATILITY");
        EXPECT_EQ(lines[c.yields_at + 1], "EQUIVALENT YIELDS");
        EXPECT_EQ(lines[c.sscm_at + 1], "SSCM VARIABLES");
        EXPECT_EQ(lines[c.references_at + 1], "CALCULATION REFERENCES");
        EXPECT_EQ(lines.back().rfind("    ", 0), 0u);
    }
}

TEST(PrintReport, RebuildsFromTheFirstLine) {
    report_buffer r;
    SetSSCMVariableDisplay(regular_bond(), r);
    SetSSCMVariableDisplay(regular_bond(), r);
    build_print_report(treasury_bill(), r);
    EXPECT_EQ(r.line_count, 71);
    EXPECT_STREQ(r.display[1], "Treasury Bill");
}

// 60 lines a page: full pages, then the rest; copies collated or page by page.
TEST(PrintReport, Pagination) {
    struct row {
        int lines, per_page, copies;
        bool collated;
        std::vector<print_page> pages;
    };
    const std::vector<row> rows = {
        {133, 60, 1, true, {{0, 0, 60}, {1, 60, 60}, {2, 120, 13}}},
        {121, 60, 1, true, {{0, 0, 60}, {1, 60, 60}, {2, 120, 1}}},
        {120, 60, 1, true, {{0, 0, 60}, {1, 60, 60}}},
        {59, 60, 1, false, {{0, 0, 59}}},
        {133, 60, 2, true,
         {{0, 0, 60}, {1, 60, 60}, {2, 120, 13}, {0, 0, 60}, {1, 60, 60}, {2, 120, 13}}},
        {133, 60, 2, false,
         {{0, 0, 60}, {0, 0, 60}, {1, 60, 60}, {1, 60, 60}, {2, 120, 13}, {2, 120, 13}}},
        {133, 60, 0, true, {}},
        {0, 60, 1, true, {}},
        {133, 0, 1, true, {}},   // a printer page too short for one line prints nothing
    };
    for (const row& c : rows) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines, " + std::to_string(c.per_page) +
                     " a page, " + std::to_string(c.copies) +
                     (c.collated ? " collated" : " uncollated"));
        const auto pages = paginate(c.lines, c.per_page, c.copies, c.collated);
        ASSERT_EQ(pages.size(), c.pages.size());
        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(pages[i].page, c.pages[i].page) << "printed page " << i;
            EXPECT_EQ(pages[i].first_line, c.pages[i].first_line) << "printed page " << i;
            EXPECT_EQ(pages[i].line_count, c.pages[i].line_count) << "printed page " << i;
        }
    }
}

TEST(NamedReports, EachNameBuildsItsReport) {
    struct row {
        const char* name;
        const char* heading;
        int lines;
    };
    const row rows[] = {
        {"price-yield", "PRICE, YIELD AND ACCRUED INTEREST", 18},
        {"sscm", "SSCM VARIABLES", 18},
        {"equivalent-yields", "EQUIVALENT YIELDS", 10},
        {"volatility", "PRICE VOLATILITY", 11},
        {"references", "CALCULATION REFERENCES", 41},
    };
    for (const row& c : rows) {
        report_buffer r;
        ASSERT_TRUE(build_named_report(regular_bond(), r, c.name)) << c.name;
        EXPECT_EQ(r.line_count, c.lines) << c.name;
        EXPECT_STREQ(r.display[1], c.heading) << c.name;
        // A second report is appended after the first.
        ASSERT_TRUE(build_named_report(regular_bond(), r, c.name));
        EXPECT_EQ(r.line_count, 2 * c.lines) << c.name;
    }

    report_buffer r;
    SetPriceYieldDisplay(regular_bond(), r);
    ASSERT_TRUE(build_named_report(regular_bond(), r, "print"));
    EXPECT_EQ(r.line_count, 101);
    EXPECT_STREQ(r.display[1], "Treasury Coupon");

    const int before = r.line_count;
    EXPECT_FALSE(build_named_report(regular_bond(), r, "cash-flow"));
    EXPECT_FALSE(build_named_report(regular_bond(), r, ""));
    EXPECT_EQ(r.line_count, before);
    for (const char* name : report_names) EXPECT_TRUE(build_named_report(regular_bond(), r, name));
}

// Absurd values must still give lines of at most 54 characters and the usual line counts.
TEST(ReportLimits, HugeValuesAreCutToTheLine) {
    const calc_state kinds[] = {treasury_bill(), certificate_of_deposit(), regular_bond(),
                                rebased_municipal(), long_first_and_last(14, 15),
                                zero_coupon(), stepped_note(10)};
    for (calc_state s : kinds) {
        SCOPED_TRACE("formula " + std::to_string(s.formula));
        const size_t normal = print_document(s).size();
        for (double* v : {&s.R, &s.RV, &s.P, &s.Y, &s.DR, &s.dollar_price, &s.accrued_interest,
                          &s.current_yield, &s.Y360, &s.Y_actual_year, &s.BEY,
                          &s.annual_effective_yield, &s.semi_equiv_yield,
                          &s.quarterly_equiv_yield, &s.monthly_equiv_yield,
                          &s.continuous_equiv_yield, &s.pvbp, &s.yv8, &s.yv32,
                          &s.macaulay_duration, &s.modified_duration, &s.convexity_value})
            *v = -1e300;
        for (double& v : s.Ri) v = 1e300;
        s.A = s.DSC = s.E = s.M = s.N = s.B = s.DSM = s.Nq = -2147483647;
        for (int& v : s.Ai) v = -2147483647;
        s.maturity.month = s.maturity.day = s.maturity.year = -32768;
        std::memset(s.security_name, 'X', sizeof s.security_name - 1);
        const auto lines = print_document(s);
        EXPECT_EQ(lines.size(), normal);
        for (const std::string& line : lines) EXPECT_LE(line.size(), 54u) << line;
        EXPECT_EQ(lines[1], std::string(54, 'X'));
    }
}

// The print document at the bounds fits whole, and a report started near the end of the
// buffer drops what does not fit rather than writing past it.
TEST(ReportLimits, BufferHoldsLongestDocumentAndNeverOverflows) {
    report_buffer r;
    build_print_report(long_first_and_last(14, 15), r);
    ASSERT_EQ(r.line_count, 173);
    EXPECT_STREQ(r.display[172], "    Company, Lexington, MA., 1989, pp. 298-299.");

    r.line_count = report_capacity - 3;
    SetCalculationReferenceDisplay(regular_bond(), r);
    EXPECT_EQ(r.line_count, report_capacity);
    EXPECT_STREQ(r.display[report_capacity - 2], "CALCULATION REFERENCES");
    SetSSCMVariableDisplay(long_first_and_last(14, 15), r);
    EXPECT_EQ(r.line_count, report_capacity);
}

// A damaged step or period count must not read beyond the 16 slots of the arrays.
TEST(ReportLimits, CountsBeyondTheSlotsStopAtTheLastSlot) {
    calc_state s = stepped_note(10);
    s.nc = 40;
    const auto py = report_of(s, SetPriceYieldDisplay);
    EXPECT_EQ(py.size(), 36u + 5 + 4);   // 15 conversion dates and 15 rates
    calc_state odd = long_first_and_last(14, 15);
    odd.NCF = 100;
    odd.NCL = 100;
    // Ai, DFCi and NLFi grow from 14 to 15 lines; DLCi and NLLi are already at 15.
    EXPECT_EQ(report_of(odd, SetSSCMVariableDisplay).size(), 98u);
}
