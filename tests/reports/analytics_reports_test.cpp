// Equivalent yields and price volatility reports: the block of each kind of security.
#include <gtest/gtest.h>

#include "report_test_support.h"
#include "reports/reports.h"

using namespace report_test;

namespace {

std::vector<std::string> equivalent_yields(const calc_state& s) {
    return report_of(s, SetEquivalentYieldDisplay);
}
std::vector<std::string> volatility(const calc_state& s) {
    return report_of(s, SetPriceVolatilityDisplay);
}

}  // namespace

TEST(EquivalentYieldsReport, TreasuryBillShowsMoneyMarketAndBondEquivalentYields) {
    expect_lines(equivalent_yields(treasury_bill()), {
        " ",
        "EQUIVALENT YIELDS",
        " ",
        "  360-Day Simple Interest Rate:  3.531250%",
        "  (Money Market Yield)",
        " ",
        "  Actual Day Simple Interest Rate:  3.580000%",
        " ",
        "  Bond Equivalent Yield:  3.600000%",
        "  (Actual Days Basis)",
        " ",
    });
}

TEST(EquivalentYieldsReport, CertificateOfDepositLeadsWithItsYield) {
    expect_lines(equivalent_yields(certificate_of_deposit()), {
        " ",
        "EQUIVALENT YIELDS",
        " ",
        "  Yield:  4.250000%",
        "  360-Day Simple Interest Rate:  4.100000%",
        "  (Money Market Yield)",
        " ",
        "  Actual Day Simple Interest Rate:  4.150000%",
        " ",
    });
}

TEST(EquivalentYieldsReport, CouponSecuritiesShowCompoundedEquivalents) {
    const std::vector<std::string> bond = {
        " ",
        "EQUIVALENT YIELDS",
        " ",
        "  To Maturity:  7.750000%",
        "  Current:  7.881770%",
        "  Annual Effective:  7.900150%",
        "  Semi-Annual:  7.750000%",
        "  Quarterly:  7.676000%",
        "  Monthly:  7.620000%",
        "  Continuous:  7.605000%",
    };
    // Every formula other than 2 and 4 gets the same seven lines.
    for (int formula : {6, 7, 9, 13, 19, 21, 23, 25}) {
        calc_state s = regular_bond();
        s.formula = formula;
        SCOPED_TRACE("formula " + std::to_string(formula));
        expect_lines(equivalent_yields(s), bond);
    }
    calc_state s = regular_bond();
    s.Y = 0.0725;
    EXPECT_EQ(equivalent_yields(s)[3], "  To Maturity:  7.250000%");
}

TEST(PriceVolatilityReport, ShortTermPaperHasNoDurations) {
    expect_lines(volatility(treasury_bill()), {
        " ",
        "PRICE VOLATILITY",
        " ",
        "  Price Value of Basis Point:  0.002528",
        "  Yield Value of 8th:    0.494000%",
        "  Yield Value of 32nd:  0.123500%",
    });
    EXPECT_EQ(volatility(certificate_of_deposit()).size(), 6u);
}

TEST(PriceVolatilityReport, RegularBondShowsDurationsAndConvexity) {
    expect_lines(volatility(regular_bond()), {
        " ",
        "PRICE VOLATILITY",
        " ",
        "  Price Value of Basis Point:  0.068543",
        "  Yield Value of 8th:    0.018237%",
        "  Yield Value of 32nd:  0.004559%",
        " ",
        "  Macaulay Duration:  7.123456",
        "  Modified Duration:  6.857358",
        " ",
        "  Convexity:     62.35",
    });
}

TEST(PriceVolatilityReport, OtherCouponSecuritiesShowDurationsOnly) {
    const calc_state cases[] = {long_first_and_last(14, 15), long_last_only(15), zero_coupon(),
                                stepped_note(1), stepped_note(10)};
    for (const calc_state& s : cases) {
        SCOPED_TRACE("formula " + std::to_string(s.formula));
        const auto lines = volatility(s);
        ASSERT_EQ(lines.size(), 9u);
        EXPECT_EQ(lines[6], " ");
        EXPECT_EQ(lines[7].rfind("  Macaulay Duration: ", 0), 0u);
        EXPECT_EQ(lines[8].rfind("  Modified Duration: ", 0), 0u);
    }
}
