#!/usr/bin/python3
"""Writes yield_curve_reference.txt beside this script: QuantLib's figures for the same curves
that the yield-curve tests build, the reference those tests read.

Run with Debian's QuantLib bindings (apt-get install quantlib-python):
    /usr/bin/python3 tests/formulas/yield_curve_reference.py

Conventions chosen so that QuantLib's and the curve's coincide: settlement and every date on
the 15th of a month, 30/360 (bond basis) for every time, so that each coupon date lies a whole
number of half years from settlement; no calendar, no adjustment; the bonds settle on a coupon
date (no accrued interest) and pay semiannually.

The file holds, after its comment lines:
  - "par T YIELD": the nodes of a par curve (years, fraction);
  - "discount T D": QuantLib's discount factor at each half year T, bootstrapped from par
    bonds (price 100, coupon the par curve's yield at T, linear between the nodes) maturing
    every half year;
  - "zero T RATE": the nodes of a semiannually compounded zero curve, one every half year;
  - "zspread COUPON YEARS PRICE SPREAD": a semiannual bond of that coupon (fraction) and
    maturity, its price, and BondFunctions.zSpread on a ZeroCurve of those nodes (Linear,
    Compounded, Semiannual).
"""
import math
import os

import QuantLib as ql

settlement = ql.Date(15, ql.January, 2025)
ql.Settings.instance().evaluationDate = settlement
basis = ql.Thirty360(ql.Thirty360.BondBasis)
calendar = ql.NullCalendar()


def after(half_years):
    return settlement + ql.Period(6 * half_years, ql.Months)


def schedule(half_years):
    return ql.Schedule(settlement, after(half_years), ql.Period(ql.Semiannual), calendar,
                       ql.Unadjusted, ql.Unadjusted, ql.DateGeneration.Backward, False)


def bond(coupon, half_years):
    return ql.FixedRateBond(0, 100.0, schedule(half_years), [coupon], basis)


def linear(nodes, t):
    if t <= nodes[0][0]:
        return nodes[0][1]
    if t >= nodes[-1][0]:
        return nodes[-1][1]
    for (t0, y0), (t1, y1) in zip(nodes, nodes[1:]):
        if t <= t1:
            return y0 + (t - t0) / (t1 - t0) * (y1 - y0)


lines = ["# QuantLib %s; written by yield_curve_reference.py" % ql.__version__]

# A sloped par curve, bootstrapped from par bonds at every half year to 10 years.
par_nodes = [(0.5, 0.0430), (1.0, 0.0415), (2.0, 0.0398), (3.0, 0.0405), (5.0, 0.0420),
             (7.0, 0.0437), (10.0, 0.0452)]
helpers = []
for n in range(1, 21):
    coupon = linear(par_nodes, n / 2.0)
    helpers.append(ql.FixedRateBondHelper(ql.QuoteHandle(ql.SimpleQuote(100.0)), 0, 100.0,
                                          schedule(n), [coupon], basis))
par_curve = ql.PiecewiseLogLinearDiscount(settlement, helpers, basis,
                                          ql.IterativeBootstrap(1e-15))
for t, y in par_nodes:
    lines.append("par %.1f %.4f" % (t, y))
for n in range(1, 21):
    lines.append("discount %.1f %.17g" % (n / 2.0, par_curve.discount(after(n))))

# A humped zero curve, a node every half year to 10 years.
zero_nodes = [(n / 2.0, 0.035 + 0.02 * (n / 2.0) * math.exp(-(n / 2.0) / 4.0) / 4.0)
              for n in range(1, 21)]
dates = [settlement] + [after(n) for n in range(1, 21)]
rates = [zero_nodes[0][1]] + [r for _, r in zero_nodes]
zero_curve = ql.ZeroCurve(dates, rates, basis, calendar, ql.Linear(), ql.Compounded,
                          ql.Semiannual)
handle = ql.YieldTermStructureHandle(zero_curve)
for t, r in zero_nodes:
    lines.append("zero %.1f %.17g" % (t, r))
for coupon, half_years, price in [(0.05, 4, 101.5), (0.0425, 10, 97.0), (0.06, 15, 104.25),
                                  (0.03, 20, 88.0), (0.0, 6, 85.0), (0.08, 3, 99.0)]:
    spread = ql.BondFunctions.zSpread(bond(coupon, half_years), price, zero_curve, basis,
                                      ql.Compounded, ql.Semiannual, settlement, 1e-15, 200)
    lines.append("zspread %.4f %.1f %.4f %.17g" % (coupon, half_years / 2.0, price, spread))

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "yield_curve_reference.txt"), "w") as out:
    out.write("\n".join(lines) + "\n")
