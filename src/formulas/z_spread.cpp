// The Z-spread of a bond's cash flows over a yield curve, its price at a spread, and its
// durations to the curve's moves.
#include "formulas/z_spread.h"

#include "formulas/yield_solver.h"

double curve_price(const yield_curve& curve, const std::vector<timed_flow>& flows, double spread) {
    double price = 0.0;
    for (const timed_flow& flow : flows)
        price += flow.amount * curve_discount(curve, flow.time, spread);
    return price;
}

double z_spread(calc_state& s, const yield_curve& curve, const std::vector<timed_flow>& flows,
                double dirty_price) {
    // The zero rates at the payment times do not depend on the spread: looked up once.
    std::vector<double> zero(flows.size());
    for (std::size_t i = 0; i < flows.size(); ++i) zero[i] = zero_rate(curve, flows[i].time);
    // The price at a trial spread, stored in P as the solver's root functions store theirs.
    const auto root = [&flows, &zero](calc_state& st, double spread) {
        double price = 0.0;
        for (std::size_t i = 0; i < flows.size(); ++i)
            price += flows[i].amount * spread_discount(zero[i], flows[i].time, spread);
        st.P = price;
        return price;
    };
    const double kept_price = s.P;
    price_memo memo;
    double x1 = 0.0, x2 = 0.01, f1, f2;
    if (yield_solver_detail::bracket(s, root, dirty_price, x1, x2, f1, f2, memo) == 0) {
        s.P = kept_price;
        program_error("Unable to bracket the Z-spread in z_spread()");
    }
    const double spread =
        yield_solver_detail::brent(s, root, dirty_price, x1, f1, x2, f2, 1e-12, memo);
    s.P = kept_price;
    return spread;
}

double curve_duration(const yield_curve& curve, const yield_curve& shifted, double shift,
                      const std::vector<timed_flow>& flows, double spread) {
    const double price = curve_price(curve, flows, spread);
    return -(curve_price(shifted, flows, spread) - price) / (price * shift);
}
