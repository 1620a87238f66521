// SSCM variables report: method and convention lines, the variables of each formula, the note.
#include <gtest/gtest.h>

#include "report_test_support.h"
#include "reports/reports.h"

using namespace report_test;

namespace {

// Checks the text of the SSCM variables report line by line, from the heading through the method
// lines, day count basis and variables to the closing note. A test takes a prepared calc_state,
// changes the fields that matter to it, renders it through this helper and compares the resulting
// lines, either whole or by label. Positions are fixed by the method block: solving for price
// prints three lines there, solving for yield prints one, two or none, and with neither flag set
// the block vanishes. Tests that index into the lines therefore depend on which solve flag the
// state carries.
std::vector<std::string> sscm(const calc_state& s) { return report_of(s, SetSSCMVariableDisplay); }

// The label of a variable line: the text between the two leading blanks and the colon.
std::vector<std::string> labels_from(const std::vector<std::string>& lines, size_t first) {
    std::vector<std::string> labels;
    // The scan must start past the blank separator lines, because substr(2) on the one-character
    // line " " throws std::out_of_range. For "  DFC1: 171" the colon is at 6, so four characters
    // from position 2 give "DFC1".
    for (size_t i = first; i < lines.size(); ++i)
        labels.push_back(lines[i].substr(2, lines[i].find(':') - 2));
    return labels;
}

}  // namespace

// The baseline with no odd coupon periods: a single unnumbered A, DSC and E. On this actual basis
// the day counts add up, A 62 plus DSC 122 making E 184.
TEST(SscmReport, RegularBondSolvedForPrice) {
    expect_lines(sscm(regular_bond()), {
        " ",
        "SSCM VARIABLES",
        " ",
        "  Price Calculation Formula: 7",
        "  Decimal Places in Price: 3",
        "  Calculated Prices Were Rounded",
        " ",
        "  Day Count Basis: Actual/Actual",
        "  A: 62",
        "  DSC: 122",
        "  E: 184",
        "  M: 2",
        "  N: 20",
        "  P: $ 101.50000000",
        "  Price Before Conventions: $ 101.49876543",
        "  R:   8.00000000%",
        "  RV: $100.00000000",
        "  Y:   7.75000000%",
    });
}

// A rebased state differs from the regular layout in two places: a second A line with the
// unadjusted actual day count directly after the first, and the note after the last variable, set
// off by a blank line.
TEST(SscmReport, RebasedMunicipalShowsUnadjustedAccrualAndNote) {
    const auto lines = sscm(rebased_municipal());
    expect_lines(lines, {
        " ",
        "SSCM VARIABLES",
        " ",
        "  Price Calculation Formula: 7",
        "  Decimal Places in Price: 3",
        "  Calculated Prices Were Rounded",
        " ",
        "  Day Count Basis: 30/360",
        "  A: 62",
        "  A: 83   (Unadjusted Actual)",
        "  DSC: 122",
        "  E: 180",
        "  M: 2",
        "  N: 20",
        "  P: $ 101.50000000",
        "  Price Before Conventions: $ 101.49876543",
        "  R:   8.00000000%",
        "  RV: $100.00000000",
        "  Y:   7.75000000%",
        " ",
        "  NOTE:",
        "  Dates entered for this security incorporated",
        "  odd first and/or odd last coupon periods.",
        "  Per M.S.R.B. Rule G-33 the odd coupon periods",
        "  are ignored for purposes of calculating",
        "  price/yield.",
        "  Consequently, the later of issue date or",
        "  first coupon date preceeding settlement,",
        "  the next coupon date following settlement",
        "  and the final coupon date may have been",
        "  adjusted to conform to these industry standards.",
        "  Any accrued interest,",
        "  is based upon actual number of days accrued.",
    });
    // 33 is 7 lines up to the blank after the method block, the day count line, 11 variables, a
    // blank and 13 note lines.
    EXPECT_EQ(lines.size(), 33u);
}

// The figures agree with the discount formula: 3.5 * 91 / 360 = 0.88472222, and 100 less that is
// 99.11527778, shown unrounded below P. The padding matters too: P and the unrounded price are
// right-aligned, so 99.11527800 has two blanks after the dollar sign where 101.50000000 has one.
TEST(SscmReport, TreasuryBillSolvedForYield) {
    calc_state s = treasury_bill();
    s.solve_for_price = 0;
    s.solve_for_yield = 1;
    expect_lines(sscm(s), {
        " ",
        "SSCM VARIABLES",
        " ",
        "  Yield Calculated Using Formula: 1",
        " ",
        "  Day Count Basis: Actual/360",
        "  B: 360",
        "  DR:   3.50000000%",
        "  DSM: 91",
        "  P: $  99.11527800",
        "  Price Before Conventions: $  99.11527778",
        "  RV: $100.00000000",
    });
}

// Indexed variables are grouped by name first and by period second, so A1 and A2 both come before
// DLC1. The pricing formula here is 13, whose closed-form yield partner is 12.
TEST(SscmReport, OddLongLastWithinOnePeriodShowsIndexedGroups) {
    calc_state s = long_last_only(2);
    s.solve_for_price = 0;
    s.solve_for_yield = 1;
    expect_lines(sscm(s), {
        " ",
        "SSCM VARIABLES",
        " ",
        "  Yield Calculated Using Formula: 12",
        " ",
        "  Day Count Basis: Actual/Actual",
        "  A1: 21",
        "  A2: 22",
        "  DLC1: 141",
        "  DLC2: 142",
        "  DSC1: 41",
        "  DSC2: 42",
        "  M: 2",
        "  NCL: 2",
        "  NLL1: 181",
        "  NLL2: 182",
        "  P: $ 101.50000000",
        "  Price Before Conventions: $ 101.49876543",
        "  R:   8.00000000%",
        "  RV: $100.00000000",
        "  Y:   7.75000000%",
    });
}

// Two steps make three segments, so Ni and R run from 1 to 3, with the R group standing where the
// single R line would be.
TEST(SscmReport, SteppedNoteTruncatedListsSegmentsAndRates) {
    expect_lines(sscm(stepped_note(2)), {
        " ",
        "SSCM VARIABLES",
        " ",
        "  Price Calculation Formula: 25",
        "  Decimal Places in Price: 7",
        "  Calculated Prices Were Truncated",
        " ",
        "  Day Count Basis: 30/360",
        "  A: 62",
        "  DSC: 118",
        "  E: 180",
        "  M: 2",
        "  Ni1: 4",
        "  Ni2: 2",
        "  Ni3: 2",
        "  P: $ 100.25000000",
        "  Price Before Conventions: $ 100.25001234",
        "  R1:   6.00000000%",
        "  R2:   7.50000000%",
        "  R3:   9.00000000%",
        "  RV: $100.00000000",
        "  Y:   7.80000000%",
    });
    // A step adds one Ni line and one R line, so the length is 18 + 2 * steps: 20 lines for one
    // step, 38 for ten.
    EXPECT_EQ(sscm(stepped_note(1)).size(), 20u);
    EXPECT_EQ(sscm(stepped_note(10)).size(), 38u);
}

// The variables each formula shows, in order, with two quasi-coupon periods in each odd
// long period and one step.
TEST(SscmReport, VariablesOfEveryFormula) {
    // Labels come out in character order, capitals before small letters, so this tail can be
    // appended only where a formula's other labels all sort before P, as Nqf and Nql do.
    const std::vector<std::string> tail = {"P", "Price Before Conventions", "R", "RV", "Y"};
    struct row {
        int formula;
        int type;
        std::vector<std::string> labels;
    };
    // Takes the list by value, so the shared tail is appended to a copy and stays unchanged for
    // the next row.
    auto with_tail = [&](std::vector<std::string> v) {
        v.insert(v.end(), tail.begin(), tail.end());
        return v;
    };
    // Rows written out in full are those that deviate from the tail: 2 has neither R nor Y, 4 has
    // no RV, 21 and 23 have no R, and 25 replaces R with R1 and R2.
    const std::vector<row> rows = {
        {2, class_discount, {"B", "DR", "DSM", "P", "Price Before Conventions", "RV"}},
        {4, class_interest_at_maturity,
         {"A", "B", "DIM", "DSM", "P", "Price Before Conventions", "R", "Y"}},
        {6, class_periodic, with_tail({"A", "DSR", "E", "M"})},
        {7, class_periodic, with_tail({"A", "DSC", "E", "M", "N"})},
        {8, class_periodic, with_tail({"A", "DFC", "DSC", "E", "M", "N"})},
        {9, class_periodic, with_tail({"A1", "A2", "DFC1", "DFC2", "DSC", "E", "M", "N", "NCF",
                                       "NLF1", "NLF2", "Nqf"})},
        {11, class_periodic, with_tail({"A", "DLC", "DSR", "E", "M"})},
        {13, class_periodic, with_tail({"A1", "A2", "DLC1", "DLC2", "DSC1", "DSC2", "M", "NCL",
                                        "NLL1", "NLL2"})},
        {14, class_periodic, with_tail({"A", "DLC", "DSC", "E", "M", "N", "NLL"})},
        {15, class_periodic, with_tail({"A", "DLC1", "DLC2", "DLQ", "DSC", "E", "LQL", "M", "N",
                                        "NCL", "NLL1", "NLL2", "Nql"})},
        {16, class_periodic, with_tail({"A", "DFC", "DLC", "DSC", "E", "M", "N", "NLL"})},
        {17, class_periodic, with_tail({"A1", "A2", "DFC1", "DFC2", "DLC", "DSC", "E", "M", "N",
                                        "NCF", "NLF1", "NLF2", "NLL", "Nqf"})},
        {18, class_periodic, with_tail({"A", "DFC", "DLC1", "DLC2", "DLQ", "DSC", "E", "LQL", "M",
                                        "N", "NCL", "NLL1", "NLL2", "Nql"})},
        {19, class_periodic, with_tail({"A1", "A2", "DFC1", "DFC2", "DLC1", "DLC2", "DLQ", "DSC",
                                        "E", "LQL", "M", "N", "NCF", "NCL", "NLF1", "NLF2",
                                        "NLL1", "NLL2", "Nqf", "Nql"})},
        {21, class_zero, {"DSR", "E", "M", "P", "Price Before Conventions", "RV", "Y"}},
        {23, class_zero, {"DSC", "E", "M", "Nq", "P", "Price Before Conventions", "RV", "Y"}},
        {25, class_stepped, {"A", "DSC", "E", "M", "Ni1", "Ni2", "P", "Price Before Conventions",
                             "R1", "R2", "RV", "Y"}},
    };
    for (const row& c : rows) {
        SCOPED_TRACE("formula " + std::to_string(c.formula));
        // One state with both odd periods filled serves all rows, so a formula that printed a
        // variable it does not use would show up as an extra label.
        calc_state s = long_first_and_last(2, 2);
        s.formula = c.formula;
        s.security_type = c.type;
        s.nc = 1;
        s.solve_for_price = 0;   // neither method line: the variables start at line 5
        const auto lines = sscm(s);
        // A fatal check, since the indexing below would read past the end of a shorter report; it
        // ends the whole test, not just this row.
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[3], " ");
        EXPECT_EQ(lines[4], "  Day Count Basis: Actual/Actual");
        expect_lines(labels_from(lines, 5), c.labels);
    }
}

TEST(SscmReport, YieldMethodLineNamesClosedFormPartnerOrIterativeProcedure) {
    struct row {
        int formula;
        std::vector<std::string> method;
    };
    // Three cases: a pricing formula with a closed-form yield names the number one below it, as 13
    // gives 12; the others name the iterative procedure and repeat their own number on a second
    // line; the last five formulas print no method line.
    const std::vector<row> rows = {
        {2, {"  Yield Calculated Using Formula: 1"}},
        {4, {"  Yield Calculated Using Formula: 3"}},
        {6, {"  Yield Calculated Using Formula: 5"}},
        {11, {"  Yield Calculated Using Formula: 10"}},
        {13, {"  Yield Calculated Using Formula: 12"}},
        {21, {"  Yield Calculated Using Formula: 20"}},
        {23, {"  Yield Calculated Using Formula: 22"}},
        {7, {"  Yield Calculated Using Iterative Procedure", "  on Pricing Formula 7"}},
        {9, {"  Yield Calculated Using Iterative Procedure", "  on Pricing Formula 9"}},
        {19, {"  Yield Calculated Using Iterative Procedure", "  on Pricing Formula 19"}},
        {25, {"  Yield Calculated Using Iterative Procedure", "  on Pricing Formula 25"}},
        {10, {}},
        {12, {}},
        {20, {}},
        {22, {}},
        {24, {}},
    };
    for (const row& c : rows) {
        SCOPED_TRACE("formula " + std::to_string(c.formula));
        calc_state s = regular_bond();
        s.formula = c.formula;
        s.solve_for_price = 0;
        s.solve_for_yield = 1;
        const auto lines = sscm(s);
        // Guarantees that the blank line after the method block exists: with two method lines it
        // is at index 5, so six lines are needed.
        ASSERT_GE(lines.size(), 4 + c.method.size());
        // Compares just the slice after the three heading lines; for an empty method list the
        // range is empty and the blank is expected at index 3.
        expect_lines({lines.begin() + 3, lines.begin() + 3 + c.method.size()}, c.method);
        EXPECT_EQ(lines[3 + c.method.size()], " ");
    }
}

TEST(SscmReport, DayCountBasisLine) {
    const char* expected[] = {"  Day Count Basis: 30/360", "  Day Count Basis: Actual/Actual",
                              "  Day Count Basis: Actual/360", "  Day Count Basis: Actual/365"};
    // Basis codes start at 1 and the array at 0, so code 3 is checked against expected[2],
    // Actual/360.
    for (int basis = 1; basis <= 4; ++basis) {
        calc_state s = regular_bond();
        s.day_count_basis = basis;
        // Index 7 holds only while the state solves for price: three heading lines, three method
        // lines and a blank come first.
        EXPECT_EQ(sscm(s)[7], expected[basis - 1]);
    }
}

// With zero periods the A, DFC and NLF groups disappear entirely, while the scalar counts NCF and
// Nqf are still printed.
TEST(SscmReport, EmptyScheduleShowsCountButNoIndexedLines) {
    calc_state s = long_first_and_last(0, 0);
    s.formula = 9;
    s.solve_for_price = 0;
    expect_lines(labels_from(sscm(s), 5),
                 {"DSC", "E", "M", "N", "NCF", "Nqf", "P", "Price Before Conventions", "R", "RV",
                  "Y"});
    EXPECT_EQ(sscm(s)[9], "  NCF: 0");
}

// The longest report: formula 19 with 14 periods in the first and 15 in the last coupon.
TEST(SscmReport, LongestReportAtScheduleBounds) {
    const auto lines = sscm(long_first_and_last(14, 15));
    ASSERT_EQ(lines.size(), 95u);
    EXPECT_EQ(lines[8], "  A1: 11");
    EXPECT_EQ(lines[21], "  A14: 24");
    EXPECT_EQ(lines[22], "  DFC1: 171");
    EXPECT_EQ(lines[35], "  DFC14: 184");
    EXPECT_EQ(lines[36], "  DLC1: 151");
    EXPECT_EQ(lines[50], "  DLC15: 165");
    EXPECT_EQ(lines[51], "  DLQ: 30");
    EXPECT_EQ(lines[57], "  NCF: 14");
    EXPECT_EQ(lines[58], "  NCL: 15");
    EXPECT_EQ(lines[72], "  NLF14: 194");
    EXPECT_EQ(lines[87], "  NLL15: 175");
    EXPECT_EQ(lines[88], "  Nqf: 13");
    EXPECT_EQ(lines[89], "  Nql: 14");
    EXPECT_EQ(lines[94], "  Y:   7.75000000%");

    calc_state by_yield = long_first_and_last(14, 15);
    by_yield.solve_for_price = 0;
    by_yield.solve_for_yield = 1;
    // One line fewer than by price, because the iterative method text takes two lines instead of
    // three.
    EXPECT_EQ(sscm(by_yield).size(), 94u);
}
