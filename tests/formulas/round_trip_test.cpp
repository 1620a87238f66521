// Price from a yield and back: every formula, over maturities, frequencies, day-count
// bases, discounts and premiums, through the whole calculation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "calculation/sscm_variables.h"
#include "formula_fixtures.h"
#include "formulas/equivalent_yields.h"
#include "formulas/formula_table.h"
#include "formulas/periodic_price.h"
#include "formulas/price_volatility.h"
#include "formulas/stepped_coupon.h"
#include "formulas/yield_solver.h"
#include "reference_formulas.h"

using fixtures::add_months;
using fixtures::make_date;
using fixtures::security;

namespace {

// The shapes of security the sweep builds, each with the price formula it must select.
enum class shape {
    regular, final_period, short_first, long_first, long_first_early, short_last_only,
    long_last_only, short_last, long_last, short_first_short_last, long_first_short_last,
    short_first_long_last, long_first_long_last, long_first_early_short_last,
    long_first_early_long_last, zero_long, zero_short, stepped,
    municipal_odd_first, discount, at_maturity,
};

struct shape_row {
    shape kind;
    const char* label;
    int formula;
};

const shape_row shapes[] = {
    {shape::regular, "regular", 7},
    {shape::final_period, "final regular period", 6},
    {shape::short_first, "odd short first", 8},
    {shape::long_first, "odd long first", 9},
    {shape::long_first_early, "odd long first, settled in its first quasi period", 9},
    {shape::short_last_only, "settled in an odd short last period", 11},
    {shape::long_last_only, "settled in an odd long last period", 13},
    {shape::short_last, "odd short last", 14},
    {shape::long_last, "odd long last", 15},
    {shape::short_first_short_last, "odd short first and last", 16},
    {shape::long_first_short_last, "odd long first, short last", 17},
    {shape::short_first_long_last, "odd short first, long last", 18},
    {shape::long_first_long_last, "odd long first and last", 19},
    // Settled in an earlier quasi period of the long first one (Nqf > 0), so that the
    // odd last payments lie Nqf periods further out.
    {shape::long_first_early_short_last, "odd long first settled early, short last", 17},
    {shape::long_first_early_long_last, "odd long first settled early, long last", 19},
    {shape::zero_long, "zero coupon", 23},
    {shape::zero_short, "zero coupon within a period", 21},
    {shape::stepped, "stepped coupon, three rates", 25},
    {shape::municipal_odd_first, "municipal with an odd first period", 7},
    {shape::discount, "discount", 2},
    {shape::at_maturity, "interest at maturity", 4},
};

date_st with_day(date_st d, int day) { return make_date(d.month, day, d.year); }

// Builds a security of the shape. Coupons fall on the 15th; C0 is the coupon date before
// settlement and C1 the one after; settlement is on the 28th, part-way into the period.
security build(const shape_row& row, int M, int basis, int years) {
    const int p = 12 / M;
    const date_st base = make_date(11, 15, 2009);
    const date_st C0 = base;
    const date_st C1 = add_months(C0, p);
    const date_st settle = with_day(add_months(C0, (p - 1) / 2), 28);
    // Regular schedule to maturity, `years` years on (at least two periods after C0).
    const date_st maturity = add_months(C0, std::max(12 * years, 2 * p));
    const date_st final_coupon = add_months(maturity, -p);   // before an odd last period
    const date_st short_end = with_day(maturity, 1);         // a little short of a period
    const date_st long_end = with_day(add_months(maturity, p), 5);   // nearly two periods

    security b;
    b.label = row.label;
    b.M = M;
    b.basis = basis;
    b.R = 0.06;
    b.issue = C0;
    b.settle = settle;
    b.next = C1;
    b.final_coupon = maturity;
    b.maturity = maturity;

    const date_st short_dated = with_day(C0, 25);
    const date_st long_dated = with_day(add_months(C0, -p), 25);
    switch (row.kind) {
    case shape::regular: break;
    case shape::final_period: b.final_coupon = b.maturity = C1; break;
    case shape::short_first: b.issue = short_dated; break;
    case shape::long_first: b.issue = long_dated; break;
    case shape::long_first_early:
        b.issue = with_day(add_months(C0, -2 * p), 25);
        b.settle = with_day(add_months(C0, -2 * p), 28);
        break;
    case shape::short_last_only:
    case shape::long_last_only: {
        // Settlement after the final coupon date, in the last period.
        const date_st F = C0;
        b.issue = b.final_coupon = F;
        b.maturity = row.kind == shape::short_last_only ? with_day(add_months(F, p), 1)
                                                         : with_day(add_months(F, 2 * p), 5);
        b.next = b.maturity;
        break;
    }
    case shape::short_last: b.final_coupon = final_coupon; b.maturity = short_end; break;
    case shape::long_last: b.final_coupon = final_coupon; b.maturity = long_end; break;
    case shape::short_first_short_last:
        b.issue = short_dated; b.final_coupon = final_coupon; b.maturity = short_end;
        break;
    case shape::long_first_short_last:
        b.issue = long_dated; b.final_coupon = final_coupon; b.maturity = short_end;
        break;
    case shape::short_first_long_last:
        b.issue = short_dated; b.final_coupon = final_coupon; b.maturity = long_end;
        break;
    case shape::long_first_long_last:
        b.issue = long_dated; b.final_coupon = final_coupon; b.maturity = long_end;
        break;
    case shape::long_first_early_short_last:
    case shape::long_first_early_long_last:
        b.issue = with_day(add_months(C0, -2 * p), 25);
        b.settle = with_day(add_months(C0, -2 * p), 28);
        b.final_coupon = final_coupon;
        b.maturity = row.kind == shape::long_first_early_short_last ? short_end : long_end;
        break;
    case shape::zero_long:
        b.type = class_zero; b.name = "Corporate Zero Coupon"; b.R = 0.0;
        break;
    case shape::zero_short:
        b.type = class_zero; b.name = "Corporate Zero Coupon"; b.R = 0.0;
        b.maturity = C1;
        break;
    case shape::stepped: {
        b.type = class_stepped; b.name = "Agency Stepped Coupon"; b.R = 0.04;
        const int periods = std::max(12 * years, 2 * p) / p;   // from C0 to maturity
        b.nc = 2;
        b.step_rates[1] = 0.055;
        b.step_rates[2] = 0.07;
        b.step_dates[1] = add_months(C0, p * std::max(1, periods / 3));
        b.step_dates[2] = add_months(C0, p * std::max(1, 2 * periods / 3));
        break;
    }
    case shape::municipal_odd_first:
        b.name = "Municipal Coupon"; b.issue = short_dated;
        break;
    case shape::discount:
        // Three months, or ten (beyond half a year, where the bond-equivalent yield changes rule).
        b.type = class_discount; b.name = "Treasury Bill"; b.R = 0.0;
        b.maturity = add_months(settle, years > 1 ? 10 : 3);
        break;
    case shape::at_maturity:
        b.type = class_interest_at_maturity; b.name = "Certificate of Deposit";
        b.issue = add_months(settle, -4);
        b.maturity = add_months(settle, years > 1 ? 10 : 3);
        break;
    }
    return b;
}

}  // namespace

// Yields below 4 % widen the bracket downwards, above 7 % upwards; 6 % coupons make the
// first two premiums and the last two discounts.
TEST(RoundTrip, PriceFromYieldGivesTheYieldBack) {
    const int frequencies[] = {1, 2, 3, 4, 6, 12};
    const double yields[] = {0.005, 0.045, 0.085, 0.20};
    for (const shape_row& row : shapes) {
        for (int M : frequencies) {
            for (int basis = 1; basis <= 4; ++basis) {
                for (int years : {1, 30}) {
                    const security b = build(row, M, basis, years);
                    for (double y : yields) {
                        const std::string where = fixtures::describe(b) + " yield " + std::to_string(y);
                        const calc_state priced = fixtures::price_from_yield(b, y);
                        ASSERT_EQ(priced.formula, row.formula) << where;
                        const calc_state solved = fixtures::yield_from_price(b, priced.dollar_price);
                        const double back = b.type == class_discount ? solved.DR : solved.Y;
                        EXPECT_NEAR(back, y, 1e-10) << where << " price " << priced.dollar_price;
                        EXPECT_GT(priced.pvbp, 0.0) << where;
                        EXPECT_GT(priced.yv8, 0.0) << where;
                        EXPECT_GT(priced.yv32, 0.0) << where;
                    }
                }
            }
        }
    }
}

// The engine evaluates coupon runs in closed form and each discount factor as one
// exponential; the power-per-payment form is the reference it must agree with, to 1e-12
// relative, over every iterative formula and a wide range of yields.
TEST(FastEvaluation, AgreesWithThePowerPerPaymentForm) {
    using root = double (*)(calc_state&, double);
    auto pair_of = [](int formula) -> std::pair<root, root> {
        switch (formula) {
        case 7: return {formula_7, reference::formula_7};
        case 8: return {formula_8, reference::formula_8};
        case 9: return {formula_9, reference::formula_9};
        case 14: return {formula_14, reference::formula_14};
        case 15: return {formula_15, reference::formula_15};
        case 16: return {formula_16, reference::formula_16};
        case 17: return {formula_17, reference::formula_17};
        case 18: return {formula_18, reference::formula_18};
        case 19: return {formula_19, reference::formula_19};
        case 25: return {formula_25, reference::formula_25};
        default: return {nullptr, nullptr};
        }
    };
    const double yields[] = {-0.9, -0.3, -0.05, -1e-7, 0.0, 1e-9, 1e-4, 0.03, 0.0725, 0.2, 1.0, 6.0};
    for (const shape_row& row : shapes) {
        const auto [fast, slow] = pair_of(row.formula);
        if (fast == nullptr) continue;
        for (int M : {1, 2, 4, 12}) {
            for (int basis : {1, 2}) {
                for (int years : {1, 30}) {
                    const security b = build(row, M, basis, years);
                    const calc_state priced = fixtures::price_from_yield(b, 0.05);
                    for (double y : yields) {
                        if (1.0 + y / M <= 0.0) continue;
                        calc_state a = priced, r = priced;
                        fast(a, y);
                        slow(r, y);
                        const double full_a = a.P + a.accrued_interest;
                        const double full_r = r.P + r.accrued_interest;
                        EXPECT_LE(std::fabs(full_a - full_r), 1e-12 * std::fabs(full_r))
                            << fixtures::describe(b) << " formula " << row.formula << " yield "
                            << y << ": " << full_a << " vs " << full_r;
                        EXPECT_DOUBLE_EQ(a.accrued_interest, r.accrued_interest);
                    }
                }
            }
        }
    }
}

namespace {

// The engine's solver on a formula by address, its trial yields recorded (the fixture of
// trial_yields.txt checks those against the published method).
struct traced_solve {
    std::vector<double> trials;
    calc_state state;
};

traced_solve solve_traced(const calc_state& s, root_function root) {
    traced_solve out{{}, s};
    price_memo fresh;
    fresh.prices_of(root);
    yield_calc(out.state, [&](calc_state& st, double t) {
        out.trials.push_back(t);
        return root(st, t);
    }, s.P, fresh);
    return out;
}

}  // namespace

// The calculation's solves only skip the prices its memo already holds and inline each
// formula's price with what does not depend on the yield taken once. Over every iterative
// formula, yields that widen the bracket either way or land exactly on its ends, and the
// three solves of one calculation sharing one memo: the yields and the states they leave
// are those of the solver's template on the formula by address, to the bit, with no more
// evaluations than its trials, also when the yield values' two solves take their steps
// side by side.
TEST(YieldSolver, CalculationSolvesFollowThePlainSolve) {
    const double yields[] = {-0.05, 0.005, 0.04, 0.055, 0.07, 0.2, 0.9};
    for (const shape_row& row : shapes) {
        const formula_row* formula = find_formula(row.formula);
        if (formula->street.root == nullptr || formula->street.yield != nullptr) continue;
        for (int M : {1, 2, 12}) {
            for (int basis : {1, 2}) {
                for (int years : {1, 30}) {
                    const security b = build(row, M, basis, years);
                    for (double y : yields) {
                        const calc_state priced = fixtures::price_from_yield(b, y);
                        const std::string where = fixtures::describe(b) + " yield " +
                                                  std::to_string(y);
                        ASSERT_EQ(priced.formula, row.formula) << where;
                        price_memo memo;
                        double plain_yields[3];
                        int solve = 0;
                        calc_state last_plain;
                        for (double shift : {0.0, 0.125, 0.03125}) {
                            calc_state start = priced;
                            start.P = priced.dollar_price + shift;
                            const traced_solve plain = solve_traced(start, formula->street.root);

                            // The calculation's own solve, one memo across the three.
                            calc_state engine = start;
                            const unsigned long before = memo.evaluations;
                            yield_value(engine, memo);
                            EXPECT_EQ(engine.Y, plain.state.Y) << where << " shift " << shift;
                            EXPECT_EQ(engine.P, start.P) << where;
                            EXPECT_EQ(plain.state.P, start.P) << where;
                            EXPECT_EQ(engine.target_price, start.P) << where;
                            EXPECT_EQ(engine.accrued_interest, plain.state.accrued_interest)
                                << where;
                            EXPECT_EQ(engine.municipal_accrued, plain.state.municipal_accrued)
                                << where;
                            EXPECT_LE(memo.evaluations - before, plain.trials.size()) << where;
                            plain_yields[solve++] = plain.state.Y;
                            last_plain = plain.state;
                        }
                        // The yield values' two solves side by side, after the yield step.
                        calc_state pair = priced;
                        const double targets[2] = {priced.dollar_price + 0.125,
                                                   priced.dollar_price + 0.03125};
                        double pair_yields[2];
                        yield_values(pair, targets, pair_yields, 2, memo);
                        EXPECT_EQ(pair_yields[0], plain_yields[1]) << where;
                        EXPECT_EQ(pair_yields[1], plain_yields[2]) << where;
                        EXPECT_EQ(pair.Y, plain_yields[2]) << where;
                        EXPECT_EQ(pair.P, targets[1]) << where;
                        EXPECT_EQ(pair.target_price, targets[1]) << where;
                        EXPECT_EQ(pair.accrued_interest, last_plain.accrued_interest) << where;
                        EXPECT_EQ(pair.municipal_accrued, last_plain.municipal_accrued) << where;
                    }
                }
            }
        }
    }
}

// The pipeline solves the yield values of 1/8 and 1/32 with the yield, side by side; the
// state it leaves is the one of the steps called one by one in their published order (yield,
// equivalent yields, price value of a basis point, yield values), for every kind of
// security, from a yield and from a price.
TEST(Pipeline, YieldValuesWithTheYieldLeaveTheStateOfTheStepsInOrder) {
    for (const shape_row& row : shapes) {
        for (int M : {1, 2, 12}) {
            for (int years : {1, 30}) {
                const security b = build(row, M, 1, years);
                const std::string where = fixtures::describe(b);
                const calc_state priced = fixtures::price_from_yield(b, 0.085);
                for (const double price : {0.0, priced.dollar_price + 1.0}) {
                    calc_state inputs = fixtures::inputs(b);
                    if (price != 0.0) inputs.P = price;
                    else if (b.type == class_discount) inputs.DR = 0.085;
                    else inputs.Y = 0.085;
                    calc_state together = inputs, in_order = inputs;
                    compute_control(together);

                    price_memo memo;
                    prepare_security(in_order);
                    variable_calc(in_order);
                    price_calc(in_order);
                    yield_value(in_order, memo);
                    equivalent_yields(in_order);
                    pv_basis_point(in_order);
                    yield_value_pc(in_order, memo);
                    duration(in_order);
                    price_display(in_order);
                    accrued_display(in_order);

                    const double calc_state::*fields[] = {
                        &calc_state::P, &calc_state::dollar_price, &calc_state::Y,
                        &calc_state::DR, &calc_state::target_price,
                        &calc_state::accrued_interest, &calc_state::municipal_accrued,
                        &calc_state::Y360, &calc_state::Y_actual_year, &calc_state::BEY,
                        &calc_state::current_yield, &calc_state::annual_effective_yield,
                        &calc_state::semi_equiv_yield, &calc_state::quarterly_equiv_yield,
                        &calc_state::monthly_equiv_yield, &calc_state::continuous_equiv_yield,
                        &calc_state::pvbp, &calc_state::yv8, &calc_state::yv32,
                        &calc_state::macaulay_duration, &calc_state::modified_duration,
                        &calc_state::convexity_value,
                    };
                    for (std::size_t k = 0; k < std::size(fields); ++k)
                        EXPECT_EQ(together.*fields[k], in_order.*fields[k])
                            << where << " price " << price << " field " << k;
                    for (int m = 1; m <= 4; ++m)
                        EXPECT_EQ(together.duration_vector[m], in_order.duration_vector[m]) << where;
                }
            }
        }
    }
}
