// The security catalogue: names, classes, preselected conventions and fields shown.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/catalogue.h"
#include "test_support.h"

namespace {

TEST(SecurityControl, NameColumnCopiesTheName) {
    calc_state s;
    s.security_number = 105 - 102;
    std::strcpy(s.security_name, "a longer name left from before");
    EXPECT_EQ(security_control(s, col_name), 0);
    EXPECT_STREQ(s.security_name, "Certificate of Deposit");
    EXPECT_EQ(security_control(s, col_class), 2);
}

TEST(Catalogue, IdentityOfEveryRow) {
    struct row {
        const char* popup;
        const char* item;
        const char* name;
        int klass;
    };
    const row rows[security_count] = {
        {"Discount", "Treasury Bill", "Treasury Bill", 1},
        {"Discount", "Commercial Paper", "Commercial Paper", 1},
        {"Discount", "Banker's Acceptance", "Banker's Acceptance", 1},
        {"Interest At Maturity", "Certificate of Deposit", "Certificate of Deposit", 2},
        {"Interest At Maturity", "Interest Bearing C.P.", "Interest Bearing Commercial Paper", 2},
        {"Interest At Maturity", "Municipal At Maturity", "Municipal Interest At Maturity", 2},
        {"Coupon", "Treasury Coupon", "Treasury Coupon", 3},
        {"Coupon", "Agency Coupon", "Agency Coupon", 3},
        {"Coupon", "FHLB Coupon", "Federal Home Loan Bank Coupon", 3},
        {"Coupon", "Municipal Coupon", "Municipal Coupon", 3},
        {"Coupon", "Corporate Coupon", "Corporate Coupon", 3},
        {"Coupon", "Medium Term Note", "Medium Term Note", 3},
        {"Zero", "Treasury Zero", "Treasury Zero Coupon", 4},
        {"Zero", "Agency Zero", "Agency Zero Coupon", 4},
        {"Zero", "FHLB Zero", "Federal Home Loan Bank Zero Coupon", 4},
        {"Zero", "Municipal Zero", "Municipal Zero Coupon", 4},
        {"Zero", "Corporate Zero", "Corporate Zero Coupon", 4},
        {"Stepped Coupon", "Treasury Stepped", "Treasury Stepped Coupon", 5},
        {"Stepped Coupon", "Agency Stepped", "Agency Stepped Coupon", 5},
        {"Stepped Coupon", "FHLB Stepped", "Federal Home Loan Bank Stepped Coupon", 5},
        {"Stepped Coupon", "Municipal Stepped", "Municipal Stepped Coupon", 5},
        {"Stepped Coupon", "Corporate Stepped", "Corporate Stepped Coupon", 5},
    };
    for (int n = 0; n < security_count; ++n) {
        const calc_state s = support::state_for(n);
        EXPECT_STREQ(s.security_name, rows[n].name) << "number " << n;
        EXPECT_EQ(s.security_type, rows[n].klass) << rows[n].name;
        EXPECT_STREQ(securities[n].menu_item, rows[n].item) << "number " << n;
        EXPECT_STREQ(securities[n].menu_popup, rows[n].popup) << "number " << n;
    }
}

TEST(Catalogue, PreselectedConventions) {
    struct row {
        int number, basis, eom, decimals, rounding;
    };
    // Spot checks across the classes: basis, end-of-month rule, decimals, rounding.
    const std::vector<row> rows = {
        {0, 3, 1, 7, 0},  {1, 3, 1, 3, 1},  {2, 3, 1, 6, 0},  {3, 3, 1, 6, 0},
        {4, 3, 1, 3, 1},  {5, 5, 1, 3, 1},  {6, 2, 1, 6, 0},  {7, 1, 1, 6, 0},
        {8, 1, 0, 6, 0},  {9, 1, 1, 3, 1},  {10, 1, 1, 3, 1}, {11, 1, 1, 3, 1},
        {12, 2, 1, 6, 0}, {14, 1, 0, 6, 0}, {15, 1, 1, 3, 1}, {17, 2, 1, 6, 0},
        {19, 1, 0, 6, 0}, {21, 1, 1, 3, 1},
    };
    for (const row& r : rows) {
        calc_state s = support::state_for(r.number);
        EXPECT_EQ(security_control(s, col_basis), r.basis) << s.security_name;
        EXPECT_EQ(security_control(s, col_eom) != 0, r.eom != 0) << s.security_name;
        EXPECT_EQ(security_control(s, col_decimals), r.decimals) << s.security_name;
        EXPECT_EQ(security_control(s, col_rounding) != 0, r.rounding != 0) << s.security_name;
    }
    // Every security preselects decimal price input and solving for the price.
    for (int n = 0; n < security_count; ++n) {
        calc_state s = support::state_for(n);
        EXPECT_EQ(security_control(s, col_format), 10) << s.security_name;
        EXPECT_EQ(security_control(s, col_solve_for), 1) << s.security_name;
    }
}

TEST(Catalogue, FieldsShownByClass) {
    // Columns 5 to 16: deal, issue, settle, next, final, maturity, steps, coupons, rate,
    // redemption, discount rate, target yield.
    const std::vector<std::vector<int>> by_class = {
        {},
        {1, 0, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0},   // discount
        {1, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},   // interest at maturity
        {1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1},   // periodic coupon
        {1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1},   // zero coupon
        {1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0, 1},   // stepped coupon
    };
    for (int n = 0; n < security_count; ++n) {
        calc_state s = support::state_for(n);
        for (int column = col_deal; column <= col_yield; ++column)
            EXPECT_EQ(security_control(s, column) != 0,
                      by_class[s.security_type][column - col_deal] != 0)
                << s.security_name << " column " << column;
    }
}

// The municipal and the Treasury auction facts are the rows whose names say so: a
// "Municipal" name sets odd coupon periods aside, and the auction formula prices only the
// Treasury Coupon.
TEST(Catalogue, FactsFollowTheNames) {
    for (int n = 0; n < security_count; ++n) {
        const security_row& row = securities[n];
        EXPECT_EQ(row.municipal, std::strncmp(row.name, "Municipal", 9) == 0) << row.name;
        EXPECT_EQ(row.treasury_auction, std::strcmp(row.name, "Treasury Coupon") == 0) << row.name;
        const calc_state s = support::state_for(n);
        EXPECT_EQ(&security_of(s), &row) << row.name;
        EXPECT_EQ(is_municipal(s), row.municipal) << row.name;
    }
    const std::vector<int> municipal = {5, 9, 15, 20};
    for (int n : municipal) EXPECT_TRUE(securities[n].municipal) << n;
}

// Every preselected basis is one of the day-count bases, but for the one security that
// leaves the choice to the user.
TEST(Catalogue, PresetBasesAreKnown) {
    for (const security_row& row : securities) {
        if (row.basis == basis_not_preset) {
            EXPECT_STREQ(row.name, "Municipal Interest At Maturity");
            EXPECT_EQ(find_basis(row.basis), nullptr);
        } else {
            EXPECT_NE(find_basis(row.basis), nullptr) << row.name;
        }
    }
}

}  // namespace
