#!/usr/bin/python3
"""Writes callable_cases.json beside this script: callable bonds worked out by hand, the
reference the yield-to-call, price-to-worst and yield-to-worst tests read.

Standard library only:
    python3 tests/calculation/callable_cases.py

Every candidate (each call after settlement, and the maturity) is priced as a bond that
matures on the candidate's date at the candidate's redemption price. The day counts below
are counted by hand on the 30/360 basis (360 x years + 30 x months + days, no month-end
dates arise), and each expected figure is stored with the Python expression that computed
it, so the fixture shows the formula with its numbers:

    regular periods (street):  P = sum(cpn*v**(k-1+DSC/E), k=1..N) + RV*v**(N-1+DSC/E) - cpn*A/E
    final regular period:      P = (RV + cpn)/(1 + (DSR/E)*y/M) - cpn*A/E
    odd short last period, settlement before the final coupon:
        P = sum(cpn*v**(k-1+DSC/E), k=1..N) + (cpn*DLC/NLL + RV)*v**(DSC/E + N-1 + DLC/NLL) - cpn*A/E
    settlement in the odd short last period:
        P = (cpn*DLC/E + RV)/(1 + (DSR/E)*y/M) - cpn*A/E

with cpn = 100*R/M, v = 1/(1 + y/M), M = 2, E = 180 (30/360, semiannual; always 180 for
a municipal). A yield from a price is the root of the candidate's price formula, found by
bisection to the last bit; a closed form is used where the price formula inverts.

Fixture format (one object, "cases" a list):
  name, description   the case and what it shows
  security            catalogue name, as the command line takes it
  inputs              command-line texts: settlement, maturity, rate (percent), redemption
                      (per 100), and exactly one of yield (percent) or price (per 100);
                      dates YYYY-MM-DD
  calls               [[price, date], ...] as [number, "YYYY-MM-DD"], in date order
  excluded_calls      the calls on or before settlement, each with date, redemption, reason
  candidates          one per call after settlement, then the maturity, in date order:
    kind              "call" or "maturity"
    date, redemption  the candidate's redemption date and price
    bullet            the command-line fields that price it as a bullet, on top of inputs:
                      maturity and redemption, and for a candidate between coupon dates
                      the issue, next_coupon and final_coupon of the bond's own schedule
    formula           the price formula a bond maturing there is priced by (informative)
    counts            the hand-counted day and period counts, with how they were counted
    dollar_price      (from a yield) the price before the price convention, per 100
    P                 (from a yield) the price after the security's convention
                      (3 decimals, truncated, for municipal and corporate coupons)
    Y                 the yield as a fraction (from a yield: the input yield / 100)
    accrued_interest  per 100, as the calculator reports it
    *_formula         the expression each figure was computed from
  worst               the candidate the bond is priced or yielded to:
    from a yield:     the lowest dollar_price; price_to_worst, P_to_worst, yield_to_worst
                      (the input yield), date, redemption
    from a price:     the lowest Y; yield_to_worst, price_to_worst (the input price),
                      date, redemption
Rates and yields typed as inputs are percent texts; expected yields are fractions, as in
the calculator's JSON.
"""
import json
import math
import os

M = 2
E = 180


def regular_price_text(cpn, N, DSC, A, RV, v="v"):
    """Street price of a bond with regular periods and N coupons to redemption."""
    return (f"sum({cpn}*{v}**(k-1+{DSC}/{E}) for k in range(1, {N}+1))"
            f" + {RV}*{v}**({N}-1+{DSC}/{E}) - {cpn}*{A}/{E}")


def final_period_price_text(cpn, DSR, A, RV, y="Y"):
    """Street price in the final regular period: simple interest to redemption."""
    return f"({RV} + {cpn})/(1 + ({DSR}/{E})*{y}/{M}) - {cpn}*{A}/{E}"


def odd_short_last_price_text(cpn, N, DSC, A, DLC, NLL, RV, v="v"):
    """Street price of a bond whose last period is odd and short, settled before its
    final coupon date: the last coupon is cpn*DLC/NLL, paid with the redemption."""
    T = f"({DSC}/{E} + {N}-1 + {DLC}/{NLL})"
    return (f"sum({cpn}*{v}**(k-1+{DSC}/{E}) for k in range(1, {N}+1))"
            f" + ({cpn}*{DLC}/{NLL} + {RV})*{v}**{T} - {cpn}*{A}/{E}")


def in_odd_last_price_text(cpn, DLC, DSR, A, RV, y="Y"):
    """Street price settled in an odd short last period: simple interest to redemption."""
    return f"({cpn}*{DLC}/{E} + {RV})/(1 + ({DSR}/{E})*{y}/{M}) - {cpn}*{A}/{E}"


def in_odd_last_yield_text(R, cpn, DLC, DSR, A, RV, price):
    """The closed-form inverse of in_odd_last_price_text."""
    full = f"(({A}/{E})*{R}/{M} + {price}/100)"
    return f"(({R}/{M})*{DLC}/{E} + {RV}/100 - {full})/{full} * {M}*{E}/{DSR}"


def solve(f):
    """The root of a price difference that falls as the yield rises, by bisection."""
    lo, hi = -0.5, 2.0
    assert f(lo) > 0 > f(hi)
    for _ in range(400):
        mid = (lo + hi) / 2
        if mid in (lo, hi):
            break
        if f(mid) > 0:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def evaluate(text, Y=None):
    names = {"__builtins__": {}, "sum": sum, "range": range, "solve": solve}
    if Y is not None:
        names.update(Y=Y, v=1 / (1 + Y / M))
    return eval(text, names)  # the script's own texts


def truncate3(price):
    """The municipal and corporate price convention: 3 decimals, truncated."""
    return math.floor(price * 1000 + 1e-9) / 1000


def from_price_text(price_text, price):
    """The yield solving price_text(y) = price, price_text written in v."""
    body = price_text.replace("v**", "(1/(1+y/2))**").replace("*Y/", "*y/")
    return f"solve(lambda y: {body} - {price})"


def candidate(kind, date, redemption, bullet, formula, counts, price_text, accrued_text,
              inputs, yield_text=None):
    """One candidate's expected figures: from a yield, its price; from a price, its yield."""
    c = {"kind": kind, "date": date, "redemption": redemption, "bullet": bullet,
         "formula": formula, "counts": counts}
    if "yield" in inputs:
        Y = float(inputs["yield"]) / 100
        price = evaluate(price_text, Y)
        c.update(dollar_price=price, dollar_price_formula=price_text + f"  [Y = {Y!r}, v = 1/(1+Y/2)]",
                 P=truncate3(price), P_formula="dollar_price truncated to 3 decimals", Y=Y)
    else:
        price = float(inputs["price"])
        text = yield_text or from_price_text(price_text, price)
        c.update(Y=evaluate(text), Y_formula=text)
    c.update(accrued_interest=evaluate(accrued_text), accrued_interest_formula=accrued_text)
    return c


def worst_of(case):
    cands = case["candidates"]
    if "yield" in case["inputs"]:
        w = min(cands, key=lambda c: c["dollar_price"])
        return {"date": w["date"], "redemption": w["redemption"],
                "price_to_worst": w["dollar_price"], "P_to_worst": w["P"],
                "yield_to_worst": w["Y"], "rule": "lowest dollar_price of the candidates"}
    w = min(cands, key=lambda c: c["Y"])
    return {"date": w["date"], "redemption": w["redemption"], "yield_to_worst": w["Y"],
            "price_to_worst": float(case["inputs"]["price"]),
            "rule": "lowest Y of the candidates"}


def coupon_date_case(name, description, security, inputs, calls, excluded, cpn, A, DSC, periods,
                     counts_text):
    """A bond whose candidates all fall on coupon dates; periods maps each candidate date
    to its hand-counted N."""
    cands = []
    dates = [(price, date, "call") for price, date in calls if date in periods]
    dates.append((float(inputs["redemption"]), inputs["maturity"], "maturity"))
    for rv, date, kind in dates:
        N = periods[date]
        counts = {"A": A, "E": E, "DSC": DSC, "N": N, "how": counts_text + f"; N = {N} coupons to {date}"}
        bullet = {"maturity": date, "redemption": f"{rv:g}"}
        if N == 1:
            text = final_period_price_text(cpn, DSC, A, rv)
            formula = 6
            counts["DSR"] = DSC
        else:
            text = regular_price_text(cpn, N, DSC, A, rv)
            formula = 7
        cands.append(candidate(kind, date, rv, bullet, formula, counts, text,
                               f"{cpn}*{A}/{E}", inputs))
    case = {"name": name, "description": description, "security": security, "inputs": inputs,
            "calls": [[p, d] for p, d in calls], "excluded_calls": excluded, "candidates": cands}
    case["worst"] = worst_of(case)
    return case


cases = []

# 1. The premium municipal: coupons 6/1 and 12/1; settled 12/22/2026, 21 days after
#    the 12/1/2026 coupon.
muni_counts = "A = 30/360 12/1/2026 to 12/22/2026 = 21; DSC = E - A = 159"
muni_periods = {"2031-06-01": 9, "2036-06-01": 19}
muni_inputs = {"settlement": "2026-12-22", "maturity": "2036-06-01", "rate": "5", "redemption": "100"}
cases.append(coupon_date_case(
    "premium_municipal_first_call",
    "5% municipal maturing 6/1/2036, callable at par 6/1/2031, 3.45% yield: the call gives "
    "the lower price (106.330 against 112.397 to maturity)",
    "Municipal Coupon", dict(muni_inputs, **{"yield": "3.45"}), [(100.0, "2031-06-01")], [],
    2.5, 21, 159, muni_periods, muni_counts))

# 2. A discount corporate: every call is at or above par and later dates discount more, so
#    the maturity is the worst. Coupons 3/15 and 9/15; settled 7/10/2026, 115 days after
#    3/15/2026. The 102 call on 3/15/2026 is before settlement and no candidate.
disc_counts = "A = 30/360 3/15/2026 to 7/10/2026 = 4*30 + (10-15) = 115; DSC = E - A = 65"
disc_periods = {"2029-03-15": 6, "2031-03-15": 10, "2035-03-15": 18}
disc_calls = [(101.0, "2029-03-15"), (100.0, "2031-03-15")]
disc_excluded = [{"date": "2026-03-15", "redemption": 102.0, "reason": "on or before settlement: no candidate, a warning"}]
disc_inputs = {"settlement": "2026-07-10", "maturity": "2035-03-15", "rate": "3.5", "redemption": "100"}
cases.append(coupon_date_case(
    "discount_corporate_to_maturity",
    "3.5% corporate at 5.25%, calls 101 on 3/15/2029 and 100 on 3/15/2031 (and 102 on "
    "3/15/2026, before settlement): a discount bond, worst to maturity",
    "Corporate Coupon", dict(disc_inputs, **{"yield": "5.25"}),
    [(102.0, "2026-03-15")] + disc_calls, disc_excluded,
    1.75, 115, 65, disc_periods, disc_counts))

# 3. A declining premium schedule 102, 100.5, 100 on successive years: a coupon 1% over the
#    yield earns about 1 point a year, the step from 102 to 100.5 loses 1.5 and the step
#    from 100.5 to 100 only 0.5, so the middle date is the worst. Coupons 5/15 and 11/15;
#    settled 3/4/2027, 109 days after 11/15/2026.
decl_counts = "A = 30/360 11/15/2026 to 3/4/2027 = 360 + 30*(3-11) + (4-15) = 109; DSC = E - A = 71"
decl_periods = {"2031-11-15": 10, "2032-11-15": 12, "2033-11-15": 14, "2041-11-15": 30}
decl_calls = [(102.0, "2031-11-15"), (100.5, "2032-11-15"), (100.0, "2033-11-15")]
decl_inputs = {"settlement": "2027-03-04", "maturity": "2041-11-15", "rate": "5", "redemption": "100"}
cases.append(coupon_date_case(
    "declining_premium_intermediate_worst",
    "5% municipal at 4%, calls 102 on 11/15/2031, 100.5 on 11/15/2032, 100 on 11/15/2033: "
    "the intermediate 11/15/2032 call gives the lowest price",
    "Municipal Coupon", dict(decl_inputs, **{"yield": "4"}), decl_calls, [],
    2.5, 109, 71, decl_periods, decl_counts))

# 4. A call between coupon dates. 6% corporate, coupons 4/15 and 10/15, maturing 4/15/2034;
#    calls 101 on 8/1/2029 (between the 4/15 and 10/15/2029 coupons) and 100 on 4/15/2031;
#    settled 2/10/2027, 115 days after 10/15/2026.
odd_counts = "A = 30/360 10/15/2026 to 2/10/2027 = 360 + 30*(2-10) + (10-15) = 115; DSC = E - A = 65"
odd_inputs = {"settlement": "2027-02-10", "maturity": "2034-04-15", "rate": "6", "redemption": "100"}
odd_calls = [(101.0, "2029-08-01"), (100.0, "2031-04-15")]
odd_bullet = {"maturity": "2029-08-01", "redemption": "101", "issue": "2026-10-15",
              "next_coupon": "2027-04-15", "final_coupon": "2029-04-15"}


def odd_last_case(security, inputs, name, description):
    cands = [candidate(
        "call", "2029-08-01", 101.0, odd_bullet, 14,
        {"A": 115, "E": 180, "DSC": 65, "N": 5, "DLC": 106, "NLL": 180,
         "how": odd_counts + "; N = 5 coupons 4/15/2027 to the final coupon 4/15/2029; "
                "DLC = 30/360 4/15/2029 to 8/1/2029 = 30*4 + (1-15) = 106; "
                "NLL = 30/360 4/15/2029 to 10/15/2029 = 180"},
        odd_short_last_price_text(3.0, 5, 65, 115, 106, 180, 101.0), "3.0*115/180", inputs)]
    for rv, date, N, kind in ((100.0, "2031-04-15", 9, "call"), (100.0, "2034-04-15", 15, "maturity")):
        cands.append(candidate(
            kind, date, rv, {"maturity": date, "redemption": f"{rv:g}"}, 7,
            {"A": 115, "E": 180, "DSC": 65, "N": N, "how": odd_counts + f"; N = {N} coupons to {date}"},
            regular_price_text(3.0, N, 65, 115, rv), "3.0*115/180", inputs))
    case = {"name": name, "description": description, "security": security, "inputs": inputs,
            "calls": [[p, d] for p, d in odd_calls], "excluded_calls": [], "candidates": cands}
    case["worst"] = worst_of(case)
    return case


cases.append(odd_last_case(
    "Corporate Coupon", dict(odd_inputs, **{"yield": "5"}), "corporate_call_between_coupon_dates",
    "6% corporate at 5%, callable at 101 on 8/1/2029 between its coupon dates: that "
    "candidate ends in an odd short last period 4/15/2029 to 8/1/2029 (106 of 180 days) "
    "and is the worst"))

# 4b. The same bond as a municipal. A municipal maturing between its coupon dates is put on
#     the regular schedule counted back from that date (coupons 2/1 and 8/1) for price and
#     yield, and reports the accrued interest from its own last coupon 10/15/2026.
mb_inputs = dict(odd_inputs, **{"yield": "5"})
mb = [candidate(
    "call", "2029-08-01", 101.0, odd_bullet, 7,
    {"A": 9, "E": 180, "DSC": 171, "N": 5, "A_municipal": 115,
     "how": "re-based schedule 2/1, 8/1 counted back from 8/1/2029: A = 30/360 2/1/2027 to "
            "2/10/2027 = 9; DSC = E - A = 171; N = 5 quasi-coupons 8/1/2027 to 8/1/2029; "
            "A_municipal = 30/360 10/15/2026 to 2/10/2027 = 115 (the accrued interest shown)"},
    regular_price_text(3.0, 5, 171, 9, 101.0), "3.0*115/180", mb_inputs)]
for rv, date, N, kind in ((100.0, "2031-04-15", 9, "call"), (100.0, "2034-04-15", 15, "maturity")):
    mb.append(candidate(
        kind, date, rv, {"maturity": date, "redemption": f"{rv:g}"}, 7,
        {"A": 115, "E": 180, "DSC": 65, "N": N, "how": odd_counts + f"; N = {N} coupons to {date}"},
        regular_price_text(3.0, N, 65, 115, rv), "3.0*115/180", mb_inputs))
case = {"name": "municipal_call_between_coupon_dates",
        "description": "the same bond as a municipal: the candidate ending on 8/1/2029 is priced "
                       "on the regular schedule counted back from 8/1/2029 (its odd last period "
                       "set aside, as for a municipal maturing there), the clean price taking "
                       "off the accrued interest of that schedule (9 days) while the accrued "
                       "interest shown counts from the 10/15/2026 coupon (115 days)",
        "security": "Municipal Coupon", "inputs": mb_inputs,
        "calls": [[p, d] for p, d in odd_calls], "excluded_calls": [], "candidates": mb}
case["worst"] = worst_of(case)
cases.append(case)

# 4c. The corporate of case 4 settled 6/20/2029, inside the odd last period of the 8/1/2029
#     call, from a price: the closed form gives that candidate's yield.
late_inputs = {"settlement": "2029-06-20", "maturity": "2034-04-15", "rate": "6",
               "redemption": "100", "price": "101.25"}
late_counts = "A = 30/360 4/15/2029 to 6/20/2029 = 30*2 + (20-15) = 65; DSC = E - A = 115"
late = [candidate(
    "call", "2029-08-01", 101.0,
    # settled after its final coupon date, the bullet's next coupon field is that date too
    {"maturity": "2029-08-01", "redemption": "101", "issue": "2029-04-15",
     "next_coupon": "2029-04-15", "final_coupon": "2029-04-15"}, 11,
    {"A": 65, "E": 180, "DLC": 106, "DSR": 41,
     "how": "A = 30/360 4/15/2029 to 6/20/2029 = 65; E = 4/15/2029 to 10/15/2029 = 180; "
            "DLC = 4/15/2029 to 8/1/2029 = 106; DSR = 6/20/2029 to 8/1/2029 = 30*2 + (1-20) = 41"},
    in_odd_last_price_text(3.0, 106, 41, 65, 101.0), "3.0*65/180", late_inputs,
    yield_text=in_odd_last_yield_text(0.06, 3.0, 106, 41, 65, 101.0, 101.25))]
for rv, date, N, kind in ((100.0, "2031-04-15", 4, "call"), (100.0, "2034-04-15", 10, "maturity")):
    late.append(candidate(
        kind, date, rv, {"maturity": date, "redemption": f"{rv:g}"}, 7,
        {"A": 65, "E": 180, "DSC": 115, "N": N, "how": late_counts + f"; N = {N} coupons to {date}"},
        regular_price_text(3.0, N, 115, 65, rv), "3.0*65/180", late_inputs))
case = {"name": "settled_in_odd_last_period_of_call",
        "description": "the corporate of case 4 settled 6/20/2029 at 101.25: the 8/1/2029 call "
                       "leaves one odd short period (simple interest, closed-form yield) and "
                       "gives the lowest yield",
        "security": "Corporate Coupon", "inputs": late_inputs,
        "calls": [[p, d] for p, d in odd_calls], "excluded_calls": [], "candidates": late}
case["worst"] = worst_of(case)
cases.append(case)

# 5 to 7. From a price: the yield to each candidate and the lowest of them.
cases.append(coupon_date_case(
    "premium_municipal_from_price",
    "the municipal of case 1 at 108.5: the yield to the 6/1/2031 call is below the yield to "
    "maturity and is the yield to worst",
    "Municipal Coupon", dict(muni_inputs, price="108.5"), [(100.0, "2031-06-01")], [],
    2.5, 21, 159, muni_periods, muni_counts))
cases.append(coupon_date_case(
    "discount_corporate_from_price",
    "the corporate of case 2 at 88: a discount bond yields least to maturity",
    "Corporate Coupon", dict(disc_inputs, price="88"), [(102.0, "2026-03-15")] + disc_calls,
    disc_excluded, 1.75, 115, 65, disc_periods, disc_counts))
cases.append(coupon_date_case(
    "declining_premium_from_price",
    "the municipal of case 3 at 106: the intermediate 11/15/2032 call gives the lowest yield",
    "Municipal Coupon", dict(decl_inputs, price="106"), decl_calls, [],
    2.5, 109, 71, decl_periods, decl_counts))

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "callable_cases.json"), "w") as out:
    json.dump({"comment": "callable bonds worked out by hand; written by callable_cases.py, "
                          "which describes the format", "cases": cases}, out, indent=1)
    out.write("\n")
for c in cases:
    w = c["worst"]
    figures = ", ".join(
        f"{k['date']}@{k['redemption']:g}: " +
        (f"{k['dollar_price']:.6f}" if "dollar_price" in k else f"{100 * k['Y']:.6f}%")
        for k in c["candidates"])
    print(f"{c['name']}: {figures}; worst {w['date']}")
