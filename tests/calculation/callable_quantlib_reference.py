#!/usr/bin/python3
"""Writes callable_quantlib_reference.json beside this script: QuantLib's prices and yields
of random callable bonds, each candidate (every call after settlement, and the maturity)
priced as a FixedRateBond that matures on the candidate's date with the call price as its
redemption, the reference the yield-to-call and yield-to-worst sweeps read.

Run with Debian's QuantLib bindings (apt-get install quantlib-python):
    /usr/bin/python3 tests/calculation/callable_quantlib_reference.py

The bonds: 40 of them, alternately "Corporate Coupon" and "Municipal Coupon", 30/360,
semiannual, coupons on a day 1 to 28 of the month (so no month-end rule applies), calls on
coupon dates only (a single call at par, a premium stepping down yearly to par, or a call
on every coupon date for a few years), a few of them on or before settlement. Each bond
gives two cases: one from a yield (the price to each candidate) and one from a price (the
yield to each candidate).

How QuantLib is set up to give the street prices:
  - Thirty360(BondBasis), Compounded Semiannual, schedule on a NullCalendar, Unadjusted,
    backward from the candidate's date; CashFlows discount period by period, so the
    discount of each flow is (1 + y/2)^-(DSC/180 + k), the street formula's.
  - A candidate with only its final payment left (one regular period or less) is priced
    with Simple compounding: the street formula discounts that payment with simple
    interest over DSR/180 of a period, 1/(1 + y*DSR/360), where Compounded would compound.
  - Settlement days are kept to 1 to 28: the street formula counts DSC as E - A, which
    for a settlement on the 31st or the last day of February differs by a day or two from
    QuantLib's count from settlement to the next coupon.
  - The yields are solved to 1e-14.

Fixture format: as callable_cases.json (see callable_cases.py), without the hand counts and
formula texts; each candidate carries "quantlib_compounding" ("Compounded" or "Simple"),
"dollar_price" (from a yield) or "Y" (from a price), and "accrued_interest". Inputs are
command-line texts (dates YYYY-MM-DD, rate and yield in percent); expected yields are
fractions.
"""
import datetime
import json
import os
import random

import QuantLib as ql

BONDS = 40
SEED = 23
DAY_COUNT = ql.Thirty360(ql.Thirty360.BondBasis)


def iso(d):
    return "%04d-%02d-%02d" % (d.year(), d.month(), d.dayOfMonth())


def add_months(d, months):
    return ql.Date(d.dayOfMonth(), 1 + (d.month() - 1 + months) % 12,
                   d.year() + (d.month() - 1 + months) // 12)


def candidate_bond(start, end, rate, redemption):
    schedule = ql.Schedule(start, end, ql.Period(ql.Semiannual), ql.NullCalendar(),
                           ql.Unadjusted, ql.Unadjusted, ql.DateGeneration.Backward, False)
    return ql.FixedRateBond(0, 100.0, schedule, [rate], DAY_COUNT, ql.Unadjusted,
                            redemption, start)


def flows_left(bond, settle):
    return len({cf.date().serialNumber() for cf in bond.cashflows() if cf.date() > settle})


def random_bond(rng, number):
    day = rng.randint(1, 28)
    month = rng.randint(1, 6)
    settle = ql.Date(rng.randint(1, 28), rng.randint(1, 12), rng.randint(2024, 2030))
    # the first coupon date after settlement, on the bond's schedule
    first = ql.Date(day, month, settle.year() - 1)
    while first <= settle:
        first = add_months(first, 6)
    years = rng.randint(2, 30)
    maturity = add_months(first, 6 * rng.randint(2 * years - 1, 2 * years))
    periods = (maturity.year() - first.year()) * 2 + (maturity.month() - first.month()) // 6
    kind = rng.choice(["par", "declining", "every coupon"])
    # the first call: from a year before settlement to half a year before maturity
    first_call = rng.randint(-2, max(-1, periods - 1))
    calls = []
    if kind == "par":
        calls = [(100.0, first_call)]
    elif kind == "declining":
        premium = rng.choice([101.0, 102.0, 103.0, 104.0])
        step = rng.choice([0.5, 1.0])
        k = first_call
        while premium >= 100.0 and k < periods:
            calls.append((premium, k))
            premium -= step
            k += 2
    else:
        for k in range(first_call, min(periods, first_call + rng.randint(2, 12))):
            calls.append((100.0, k))
    calls = [(p, add_months(first, 6 * k)) for p, k in calls if k < periods]
    rate = rng.randint(8, 64) / 8
    yield_pct = round(rng.uniform(0.5, 9.0), 3)
    price_yield = max(0.25, rate + rng.uniform(-2.0, 2.0))
    security = "Corporate Coupon" if number % 2 == 0 else "Municipal Coupon"
    # the schedule starts two coupon periods before the first coupon after settlement
    start = add_months(first, -12)
    return security, settle, start, maturity, rate, calls, yield_pct, price_yield


def cases_of(rng, number):
    security, settle, start, maturity, rate, calls, yield_pct, price_yield = random_bond(rng, number)
    ql.Settings.instance().evaluationDate = settle
    excluded = [{"date": iso(d), "redemption": p, "reason": "on or before settlement: no candidate, a warning"}
                for p, d in calls if d <= settle]
    ends = [(p, d, "call") for p, d in calls if d > settle] + [(100.0, maturity, "maturity")]
    bullet_bonds = []
    for p, d, kind in ends:
        bond = candidate_bond(start, d, rate / 100, p)
        compounding = ql.Simple if flows_left(bond, settle) == 1 else ql.Compounded
        bullet_bonds.append((p, d, kind, bond, compounding))
    maturity_bond = bullet_bonds[-1]
    price = round(ql.BondFunctions.cleanPrice(maturity_bond[3], price_yield / 100, DAY_COUNT,
                                              maturity_bond[4], ql.Semiannual, settle), 3)
    base = {"settlement": iso(settle), "maturity": iso(maturity), "rate": f"{rate:g}",
            "redemption": "100"}
    out = []
    for source in ("yield", "price"):
        inputs = dict(base, **({"yield": f"{yield_pct:g}"} if source == "yield" else {"price": f"{price:g}"}))
        candidates = []
        for p, d, kind, bond, compounding in bullet_bonds:
            c = {"kind": kind, "date": iso(d), "redemption": p,
                 "bullet": {"maturity": iso(d), "redemption": f"{p:g}"},
                 "quantlib_compounding": "Simple" if compounding == ql.Simple else "Compounded"}
            if source == "yield":
                c["dollar_price"] = ql.BondFunctions.cleanPrice(
                    bond, yield_pct / 100, DAY_COUNT, compounding, ql.Semiannual, settle)
                c["Y"] = yield_pct / 100
            else:
                c["Y"] = ql.BondFunctions.bondYield(bond, price, DAY_COUNT, compounding,
                                                    ql.Semiannual, settle, 1e-14, 1000, 0.05)
            c["accrued_interest"] = ql.BondFunctions.accruedAmount(bond, settle)
            candidates.append(c)
        if source == "yield":
            w = min(candidates, key=lambda c: c["dollar_price"])
            worst = {"date": w["date"], "redemption": w["redemption"],
                     "price_to_worst": w["dollar_price"], "yield_to_worst": w["Y"],
                     "rule": "lowest dollar_price of the candidates"}
        else:
            w = min(candidates, key=lambda c: c["Y"])
            worst = {"date": w["date"], "redemption": w["redemption"], "yield_to_worst": w["Y"],
                     "price_to_worst": price, "rule": "lowest Y of the candidates"}
        out.append({"name": f"quantlib_{number:02d}_from_{source}", "security": security,
                    "inputs": inputs, "calls": [[p, iso(d)] for p, d in calls],
                    "excluded_calls": excluded, "candidates": candidates, "worst": worst})
    return out


rng = random.Random(SEED)
cases = []
for number in range(1, BONDS + 1):
    cases += cases_of(rng, number)
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "callable_quantlib_reference.json"), "w") as out:
    json.dump({"comment": "QuantLib %s FixedRateBond to each candidate; written by "
                          "callable_quantlib_reference.py, which describes the format"
                          % ql.__version__, "cases": cases}, out, indent=1)
    out.write("\n")
print(len(cases), "cases,", sum(len(c["candidates"]) for c in cases), "candidates")
