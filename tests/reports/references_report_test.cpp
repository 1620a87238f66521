// Calculation references report: the fixed sources and the groups chosen by the security.
#include <gtest/gtest.h>

#include "report_test_support.h"
#include "reports/reports.h"

using namespace report_test;

namespace {

std::vector<std::string> references(const calc_state& s) {
    return report_of(s, SetCalculationReferenceDisplay);
}

const std::vector<std::string> every_security = {
    " ",
    "CALCULATION REFERENCES",
    " ",
    "  Price, Yield, and Accrued Interest Calculations:",
    "    All calculations were based upon formulas in:",
    "    Standard Securities Calculation Methods - ",
    "    Fixed Income Securities Formulas for",
    "    Price, Yield and Accrued Interest, 3d.,",
    "    Securities Industry Association,",
    "    Volume I, 1993.",
    " ",
    "  Price Volatility Calculations:",
    "    Present value of basis point and yield value",
    "    of 8th and 32nd calculations were based upon:",
    "    Bond Markets, Analysis and Strategies,",
    "    Frank J. Fabozzi, 2d. ed., Prentice-Hall,",
    "    1993, pp. 65-67.",
};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace

TEST(ReferencesReport, TreasuryBillCitesMoneyMarketBooks) {
    expect_lines(references(treasury_bill()), joined({every_security, {
        " ",
        "  Equivalent Yield Calculations:",
        "    Calculations were based upon:",
        "    The Money Market, 3d. ed., Marcia Stigum, 1990,",
        "    pp. 67-70, and Money Market Calculations Yields,",
        "    Break-Evens and Arbitrage, Marcia Stigum with",
        "    John Mann, Dow Jones-Irwin, 1981, pp. 31-35.",
    }}));
}

TEST(ReferencesReport, CertificateOfDepositCitesMoneyMarketCalculations) {
    expect_lines(references(certificate_of_deposit()), joined({every_security, {
        " ",
        "  Equivalent Yield Calculations:",
        "    Calculations were based upon:",
        "    Money Market Calculations Yields,",
        "    Break-Evens and Arbitrage, Marcia Stigum with",
        "    John Mann, Dow Jones-Irwin, 1981, pp. 19 and 73.",
    }}));
}

TEST(ReferencesReport, RegularBondCitesClosedFormDurations) {
    expect_lines(references(regular_bond()), joined({every_security, {
        " ",
        "    Macaulay duration, and convexity were",
        "    calculated based upon procedures described in:",
        "    Closed-Form Duration Measures and Strategy",
        "    Applications, Robert Brooks and",
        "    Miles Livingston, The Research",
        "    Foundation of The Institute of Chartered",
        "    Financial Analysts, 1990, and Generalized",
        "    Solutions of Higher-Order Duration Measures,",
        "    Miles Livingston and Robert Brooks,",
        "    Journal of Banking and Finance,",
        "    December 1990, pp. 1143-1150.",
        " ",
        "    Modified Duration was derived from",
        "    Macaulay Duration using procedure in:",
        "    Bond Markets, Analysis and Strategies,",
        "    Frank J. Fabozzi, 2d. ed., Prentice-Hall,",
        "    1993, pp. 65-67.",
        " ",
        "  Equivalent Yield Calculations:",
        "    Mathematical Applications For Management,",
        "    Life and Social Sciences, Ronald J. Harshbarger",
        "    and James J. Reynolds, 3d. ed., D. C. Heath and",
        "    Company, Lexington, MA., 1989, pp. 298-299.",
    }}));
}

TEST(ReferencesReport, OddCouponBondCitesApproximatedDurations) {
    calc_state s = regular_bond();
    s.formula = 8;
    expect_lines(references(s), joined({every_security, {
        " ",
        "    Modified duration approximation was based,",
        "    upon a procedure discussed by Frank J. Fabozzi",
        "    at pp. 5-6 of the Outline provided",
        "    participants in his 9/30 - 10/1/1993",
        "    Interest Rate Risk Control Tools Tutorial.",
        "    Fabozzi's procedure was modified to add accrued",
        "    interest to all prices used in the calculation",
        " ",
        "    Macaulay duration was derived from modified",
        "    duration based upon procedure described in",
        "    Bond Markets, Analysis and Strategies,",
        "    Frank J. Fabozzi, 2d. ed., Prentice-Hall,",
        "    1993, pp. 65-67.",
        " ",
        "  Equivalent Yield Calculations:",
        "    Mathematical Applications For Management,",
        "    Life and Social Sciences, Ronald J. Harshbarger",
        "    and James J. Reynolds, 3d. ed., D. C. Heath and",
        "    Company, Lexington, MA., 1989, pp. 298-299.",
    }}));
}

// Line counts of each kind of security, and the layout rule every line keeps: at most 52
// characters, indented four blanks unless it is a blank line, the heading or a section title.
TEST(ReferencesReport, CountsAndLayoutOfEveryKindOfSecurity) {
    struct row {
        const char* name;
        calc_state s;
        size_t lines;
    };
    const row rows[] = {
        {"treasury bill", treasury_bill(), 24},
        {"certificate of deposit", certificate_of_deposit(), 23},
        {"regular bond", regular_bond(), 41},
        {"re-based municipal", rebased_municipal(), 41},
        {"long first and last", long_first_and_last(14, 15), 37},
        {"long last", long_last_only(15), 37},
        {"zero coupon", zero_coupon(), 37},
        {"stepped, 1 step", stepped_note(1), 37},
        {"stepped, 10 steps", stepped_note(10), 37},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        const auto lines = references(c.s);
        EXPECT_EQ(lines.size(), c.lines);
        for (const std::string& line : lines) {
            EXPECT_LE(line.size(), 52u) << line;
            const bool titled = line == "CALCULATION REFERENCES" ||
                                (line.rfind("  ", 0) == 0 && line.back() == ':' &&
                                 line[2] != ' ');
            if (line != " " && !titled) {
                EXPECT_EQ(line.rfind("    ", 0), 0u) << line;
            }
        }
    }
}
