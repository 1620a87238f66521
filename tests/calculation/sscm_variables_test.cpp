// The SSCM variables each formula receives, and their values for one security of each.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "calculation/driver.h"
#include "calculation/sscm_variables.h"
#include "test_support.h"

using support::d;
using support::text;

namespace {

struct security {
    int number = 7;   // catalogue row; Agency Coupon
    int basis = 1;
    int M = 2;
    const char* issue = nullptr;
    const char* settle = nullptr;
    const char* next = nullptr;
    const char* final_coupon = nullptr;
    const char* maturity = nullptr;
    std::vector<const char*> steps = {};
};

// The state as the driver's preparation by class leaves it, before the variables.
calc_state prepared(const security& b) {
    calc_state s = support::state_for(b.number);
    s.day_count_basis = b.basis;
    s.eom_rule = 1;
    s.M = s.security_type <= class_interest_at_maturity ? 0 : b.M;
    if (b.issue) s.issue = d(b.issue);
    s.settle = d(b.settle);
    if (b.next) s.next_coupon = d(b.next);
    if (b.final_coupon) s.final_coupon = d(b.final_coupon);
    s.maturity = d(b.maturity);
    s.nc = static_cast<int>(b.steps.size());
    for (int k = 1; k <= s.nc; ++k) s.conversion_date[k] = d(b.steps[k - 1]);
    prepare_security(s);
    return s;
}

// Every SSCM variable by its name; an array as its slots 1 to 15.
std::map<std::string, std::vector<int>> variables_of(const calc_state& s) {
    auto slots = [](const int* a) { return std::vector<int>(a + 1, a + period_slots); };
    return {
        {"A", {s.A}}, {"A_municipal", {s.A_municipal}}, {"B", {s.B}}, {"DFC", {s.DFC}},
        {"DIM", {s.DIM}}, {"DLC", {s.DLC}}, {"DLQ", {s.DLQ}}, {"DSC", {s.DSC}},
        {"DSM", {s.DSM}}, {"DSR", {s.DSR}}, {"E", {static_cast<int>(s.E)}}, {"LQL", {s.LQL}}, {"N", {s.N}},
        {"NCF", {s.NCF}}, {"NCL", {s.NCL}}, {"NLL", {s.NLL}}, {"Nq", {s.Nq}},
        {"Nqf", {s.Nqf}}, {"Nql", {s.Nql}},
        {"Ai", slots(s.Ai)}, {"DFCi", slots(s.DFCi)}, {"DLCi", slots(s.DLCi)},
        {"DSCi", slots(s.DSCi)}, {"Ni", slots(s.Ni)}, {"NLFi", slots(s.NLFi)},
        {"NLLi", slots(s.NLLi)},
    };
}

std::string show(const std::vector<int>& v) {
    std::string out;
    for (int x : v) out += std::to_string(x) + " ";
    return out;
}

struct variable_case {
    int formula;
    security b;
    // The variables the formula receives, with their values; every other one stays 0.
    std::map<std::string, std::vector<int>> expected;
};

// One security of each formula: coupons on the 15th of June and December, 30/360.
const std::vector<variable_case>& variable_cases() {
    static const std::vector<variable_case> cases = {
        {2, {0, 3, 2, nullptr, "1/1/2001", nullptr, nullptr, "4/2/2001"}, {{"B", {360}}, {"DSM", {91}}}},
        {4, {3, 3, 2, "1/1/2001", "1/31/2001", nullptr, nullptr, "6/30/2001"},
         {{"A", {30}}, {"B", {360}}, {"DIM", {180}}, {"DSM", {150}}}},
        {6, {7, 1, 2, "6/15/2005", "8/15/2005", "12/15/2005", "12/15/2005", "12/15/2005"},
         {{"A", {60}}, {"E", {180}}, {"DSR", {120}}}},
        {7, {7, 1, 2, "12/15/2000", "3/1/2001", "6/15/2001", "12/15/2005", "12/15/2005"},
         {{"A", {76}}, {"E", {180}}, {"DSC", {104}}, {"N", {10}}}},
        {8, {7, 1, 2, "3/1/2001", "4/2/2001", "6/15/2001", "12/15/2005", "12/15/2005"},
         {{"A", {31}}, {"E", {180}}, {"DFC", {104}}, {"DSC", {73}}, {"N", {10}}}},
        {9, {7, 1, 2, "10/1/2000", "11/1/2000", "6/15/2001", "12/15/2005", "12/15/2005"},
         {{"NCF", {2}}, {"Ai", {30, 0}}, {"E", {180}}, {"DFCi", {74, 180}}, {"DSC", {44}},
          {"N", {9}}, {"NLFi", {180, 180}}, {"Nqf", {1}}}},
        {11, {7, 1, 2, "6/15/2005", "7/1/2005", "6/15/2005", "6/15/2005", "10/15/2005"},
         {{"A", {16}}, {"E", {180}}, {"DLC", {120}}, {"DSR", {104}}}},
        {13, {7, 1, 2, "6/15/2005", "8/1/2005", "6/15/2005", "6/15/2005", "3/15/2006"},
         {{"NCL", {2}}, {"Ai", {46, 0}}, {"DLCi", {180, 90}}, {"DSCi", {134, 90}},
          {"NLLi", {180, 180}}}},
        {14, {7, 1, 2, "12/15/2000", "3/1/2001", "6/15/2001", "6/15/2005", "10/15/2005"},
         {{"NCL", {1}}, {"A", {76}}, {"E", {180}}, {"DLC", {120}}, {"DSC", {104}}, {"N", {9}},
          {"NLL", {180}}}},
        {15, {7, 1, 2, "12/15/2000", "3/1/2001", "6/15/2001", "6/15/2005", "3/15/2006"},
         {{"NCL", {2}}, {"A", {76}}, {"E", {180}}, {"DLCi", {180, 90}}, {"DLQ", {90}},
          {"DSC", {104}}, {"N", {9}}, {"NLLi", {180, 180}}, {"LQL", {180}}, {"Nql", {1}}}},
        {16, {7, 1, 2, "3/1/2001", "4/2/2001", "6/15/2001", "6/15/2005", "10/15/2005"},
         {{"NCL", {1}}, {"A", {31}}, {"E", {180}}, {"DFC", {104}}, {"DLC", {120}},
          {"DSC", {73}}, {"N", {9}}, {"NLL", {180}}}},
        {17, {7, 1, 2, "10/1/2000", "11/1/2000", "6/15/2001", "6/15/2005", "10/15/2005"},
         {{"NCF", {2}}, {"NCL", {1}}, {"Ai", {30, 0}}, {"E", {180}}, {"DFCi", {74, 180}},
          {"DLC", {120}}, {"DSC", {44}}, {"N", {8}}, {"NLFi", {180, 180}}, {"NLL", {180}},
          {"Nqf", {1}}}},
        {18, {7, 1, 2, "3/1/2001", "4/2/2001", "6/15/2001", "6/15/2005", "3/15/2006"},
         {{"NCL", {2}}, {"A", {31}}, {"E", {180}}, {"DFC", {104}}, {"DLCi", {180, 90}},
          {"DLQ", {90}}, {"DSC", {73}}, {"N", {9}}, {"NLLi", {180, 180}}, {"LQL", {180}},
          {"Nql", {1}}}},
        {19, {7, 1, 2, "10/1/2000", "11/1/2000", "6/15/2001", "6/15/2005", "3/15/2006"},
         {{"NCF", {2}}, {"NCL", {2}}, {"Ai", {30, 0}}, {"E", {180}}, {"DFCi", {74, 180}},
          {"DLCi", {180, 90}}, {"DLQ", {90}}, {"DSC", {44}}, {"N", {8}}, {"NLFi", {180, 180}},
          {"NLLi", {180, 180}}, {"LQL", {180}}, {"Nqf", {1}}, {"Nql", {1}}}},
        {21, {13, 1, 2, nullptr, "7/1/2005", nullptr, nullptr, "12/15/2005"},
         {{"E", {180}}, {"DSR", {164}}}},
        {23, {13, 1, 2, nullptr, "3/1/2001", nullptr, nullptr, "12/15/2005"},
         {{"E", {180}}, {"DSC", {104}}, {"Nq", {10}}}},
        {25, {18, 1, 2, nullptr, "3/1/2001", nullptr, nullptr, "12/15/2005", {"12/15/2002"}},
         {{"A", {76}}, {"E", {180}}, {"DSC", {104}}, {"Ni", {4, 6}}}},
        // Municipal: priced on the regular schedule, accrued days from the dated date.
        {7, {9, 1, 2, "3/1/2001", "4/2/2001", "6/15/2001", "12/15/2005", "12/15/2005"},
         {{"A", {107}}, {"A_municipal", {31}}, {"E", {180}}, {"DSC", {73}}, {"N", {10}}}},
        {6, {9, 1, 2, "3/1/2005", "8/15/2005", "12/15/2005", "12/15/2005", "12/15/2005"},
         {{"A", {60}}, {"A_municipal", {164}}, {"E", {180}}, {"DSR", {120}}}},
    };
    return cases;
}

TEST(VariableCalc, EachFormulaReceivesItsVariables) {
    for (const variable_case& c : variable_cases()) {
        calc_state s = prepared(c.b);
        const std::string label = std::string(s.security_name) + " settle " + c.b.settle +
                                  " maturity " + c.b.maturity;
        ASSERT_EQ(s.formula, c.formula) << label;
        variable_calc(s);
        for (const auto& [name, values] : variables_of(s)) {
            std::vector<int> expected(values.size(), 0);
            if (auto it = c.expected.find(name); it != c.expected.end())
                std::copy(it->second.begin(), it->second.end(), expected.begin());
            EXPECT_EQ(values, expected) << "formula " << c.formula << ", " << label << ": "
                                        << name << " is " << show(values) << ", expected "
                                        << show(expected);
        }
    }
}

TEST(VariableCalc, PreviousCouponOfAShortFirstPeriod) {
    for (int formula : {8, 16, 18}) {
        const variable_case* found = nullptr;
        for (const auto& c : variable_cases())
            if (c.formula == formula) found = &c;
        calc_state s = prepared(found->b);
        variable_calc(s);
        EXPECT_TRUE(support::same_day(s.previous_coupon, d("12/15/2000")))
            << "formula " << formula << ": " << text(s.previous_coupon);
    }
    // No other formula computes it.
    calc_state s = prepared(variable_cases()[3].b);   // formula 7
    variable_calc(s);
    EXPECT_EQ(s.previous_coupon.month, 0);
}

TEST(VariableCalc, FormulasElevenAndTwentyFiveRecomputeTheNextCoupon) {
    // The entered next coupon of formula 11 is the final coupon, before settlement.
    calc_state s = prepared(variable_cases()[6].b);
    ASSERT_EQ(s.formula, 11);
    variable_calc(s);
    EXPECT_TRUE(support::same_day(s.next_coupon, d("12/15/2005"))) << text(s.next_coupon);

    calc_state stepped = prepared(variable_cases()[16].b);
    ASSERT_EQ(stepped.formula, 25);
    variable_calc(stepped);
    EXPECT_TRUE(support::same_day(stepped.next_coupon, d("6/15/2001"))) << text(stepped.next_coupon);
}

TEST(VariableE, PeriodLengthInDaysOrTheMunicipalPeriod) {
    struct row {
        int number, basis, M;
        const char* issue;
        const char* next;
        int E, A, DSC, N;
    };
    const std::vector<row> rows = {
        // Worked example: settlement 3/1/2001 in the period 12/15/2000 to 6/15/2001.
        {7, 1, 2, "12/15/2000", "6/15/2001", 180, 76, 104, 10},
        {10, 2, 2, "12/15/2000", "6/15/2001", 182, 76, 106, 10},   // Corporate, Actual/Actual
        {9, 2, 2, "12/15/2000", "6/15/2001", 180, 76, 104, 10},    // Municipal, whatever its days
        // A municipal period is that of the 30/360 calendar: 360 / M days.
        {9, 1, 1, "12/15/2000", "12/15/2001", 360, 76, 284, 5},
        {9, 1, 4, "12/15/2000", "3/15/2001", 90, 76, 14, 20},
    };
    for (const row& r : rows) {
        security b{r.number, r.basis, r.M, r.issue, "3/1/2001", r.next, "12/15/2005", "12/15/2005"};
        calc_state s = prepared(b);
        ASSERT_EQ(s.formula, 7) << s.security_name << " M " << r.M;
        variable_calc(s);
        const std::string label = std::string(s.security_name) + " basis " +
                                  std::to_string(r.basis) + " M " + std::to_string(r.M);
        EXPECT_EQ(s.E, r.E) << label;
        EXPECT_EQ(s.A, r.A) << label;
        EXPECT_EQ(s.DSC, r.DSC) << label;
        EXPECT_EQ(s.N, r.N) << label;
    }
}

TEST(VariableB, YearLengthByBasis) {
    struct row {
        int basis;
        const char* settle;
        const char* maturity;
        int B, DSM;
    };
    const std::vector<row> rows = {
        {2, "1/15/2000", "7/15/2000", 366, 182},
        {2, "3/1/2000", "9/1/2000", 365, 184},
        {1, "1/15/2000", "7/15/2000", 360, 180},
        {3, "1/15/2000", "7/15/2000", 360, 182},
        {4, "1/15/2000", "7/15/2000", 365, 182},
    };
    for (const row& r : rows) {
        calc_state s = prepared({0, r.basis, 2, nullptr, r.settle, nullptr, nullptr, r.maturity});
        variable_calc(s);
        EXPECT_EQ(s.B, r.B) << "basis " << r.basis << " " << r.settle << " to " << r.maturity;
        EXPECT_EQ(s.DSM, r.DSM) << "basis " << r.basis << " " << r.settle << " to " << r.maturity;
    }
}

TEST(VariableNqf, SettlementOnAQuasiCouponDateOfTheLongFirstPeriod) {
    calc_state s = prepared({7, 1, 2, "10/1/2000", "12/15/2000", "6/15/2001", "12/15/2005",
                             "12/15/2005"});
    ASSERT_EQ(s.formula, 9);
    variable_calc(s);
    EXPECT_EQ(s.E, 180);
    EXPECT_EQ(s.DSC, s.E);
    // One period counted from settlement to the first coupon, less the one just begun.
    EXPECT_EQ(s.Nqf, 0);
}

TEST(VariableNql, LastQuasiPeriodEndingAtMaturity) {
    calc_state s = prepared({7, 1, 2, "12/15/2000", "3/1/2001", "6/15/2001", "6/15/2005",
                             "6/15/2006"});
    ASSERT_EQ(s.formula, 15);
    variable_calc(s);
    EXPECT_EQ(s.NCL, 2);
    EXPECT_EQ(s.DLQ, 180);
    EXPECT_EQ(s.DLQ, s.LQL);
    // Two periods counted from the final coupon to maturity, less one.
    EXPECT_EQ(s.Nql, 1);
}

TEST(VariableNi, PeriodsOfEachRateSegment) {
    calc_state s = prepared({18, 1, 2, nullptr, "3/1/2001", nullptr, nullptr, "12/15/2005",
                             {"12/15/2002", "6/15/2004"}});
    variable_calc(s);
    EXPECT_EQ(s.Ni[1], 4);   // 3.58 periods from settlement to the first step, rounded up
    EXPECT_EQ(s.Ni[2], 3);
    EXPECT_EQ(s.Ni[3], 3);
    EXPECT_EQ(s.Ni[4], 0);
}

}  // namespace
