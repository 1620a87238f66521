"""The spreadsheet bond functions written out from their documented definitions, in plain
Python: the reference where LibreOffice and Gnumeric part (reference.csv, disagreements.csv).

Coupon dates step back from the maturity by 12 / frequency months, on month ends when the
maturity is a month end. Days are counted by the basis: 0 US 30/360 (the end of February
counts as the 30th), 1, 2 and 3 actual days, 4 European 30/360. The coupon period's days E
are the actual days of the period on basis 1, 360 / frequency on bases 0, 2 and 4, 365 /
frequency on basis 3; the accrued days A (previous coupon to settlement) and the days to the
next coupon DSC are each counted by the basis, so A + DSC need not equal E.

The functions of discount securities and of securities paying at maturity divide the days
of a span by a year (DSM / B, DIM / B, A / B), each span on its own: YIELDDISC, DISC,
YIELDMAT and PRICEMAT by the spreadsheet's year fraction of the span (YEARFRAC's), PRICEDISC,
RECEIVED, INTRATE and ACCRINTM (and both programs' ACCRINT) by the difference of its dates
over the year it starts in; see `year_fraction` and `date_difference`.
"""

import calendar
import datetime
import math


class Refused(ValueError):
    """Arguments the spreadsheet answers with an error."""


def _last_day(year, month):
    return calendar.monthrange(year, month)[1]


def _is_month_end(d):
    return d.day == _last_day(d.year, d.month)


def add_months(d, months, month_end):
    """`d` moved by `months`; on the month's last day when `month_end`, else the same day or
    the month's last day when it has fewer."""
    index = d.year * 12 + d.month - 1 + months
    year, month = divmod(index, 12)
    month += 1
    last = _last_day(year, month)
    return datetime.date(year, month, last if month_end else min(d.day, last))


def days(basis, d1, d2):
    """The days from d1 to d2 counted by the basis."""
    if basis in (1, 2, 3):
        return (d2 - d1).days
    y1, m1, t1 = d1.year, d1.month, d1.day
    y2, m2, t2 = d2.year, d2.month, d2.day
    if basis == 0:
        feb1 = m1 == 2 and _is_month_end(d1)
        if feb1 and m2 == 2 and _is_month_end(d2):
            t2 = 30
        if t2 == 31 and t1 >= 30:
            t2 = 30
        if feb1:
            t1 = 30
        if t1 == 31:
            t1 = 30
    else:
        t1, t2 = min(t1, 30), min(t2, 30)
    return (y2 - y1) * 360 + (m2 - m1) * 30 + (t2 - t1)


def _check(settlement, maturity, frequency, basis):
    if settlement >= maturity:
        raise Refused("settlement on or after maturity")
    if frequency not in (1, 2, 4):
        raise Refused("frequency")
    if basis not in (0, 1, 2, 3, 4):
        raise Refused("basis")


def coupon_dates(settlement, maturity, frequency):
    """(previous coupon on or before settlement, next coupon after it, coupons from the next
    to the maturity)."""
    step = 12 // frequency
    month_end = _is_month_end(maturity)
    n = 0
    following = maturity
    while True:
        previous = add_months(maturity, -step * (n + 1), month_end)
        if previous <= settlement:
            return previous, following, n + 1
        following = previous
        n += 1


def coupon_days(basis, previous, following, frequency):
    """E: the days of the coupon period."""
    if basis == 1:
        return (following - previous).days
    return (365.0 if basis == 3 else 360.0) / frequency


def _bond(settlement, maturity, frequency, basis):
    _check(settlement, maturity, frequency, basis)
    previous, following, n = coupon_dates(settlement, maturity, frequency)
    e = coupon_days(basis, previous, following, frequency)
    return (days(basis, previous, settlement), days(basis, settlement, following), e, n)


def price(settlement, maturity, rate, yld, redemption, frequency, basis):
    """PRICE: the clean price per 100 of par."""
    a, dsc, e, n = _bond(settlement, maturity, frequency, basis)
    coupon = 100 * rate / frequency
    if n == 1:
        return (coupon + redemption) / (1 + dsc / e * yld / frequency) - a / e * coupon
    v = 1 + yld / frequency
    total = redemption / v ** (n - 1 + dsc / e)
    total += sum(coupon / v ** (k - 1 + dsc / e) for k in range(1, n + 1))
    return total - a / e * coupon


def yield_(settlement, maturity, rate, pr, redemption, frequency, basis):
    """YIELD: the yield at which PRICE gives `pr` (in closed form in the final period)."""
    a, dsc, e, n = _bond(settlement, maturity, frequency, basis)
    coupon = 100 * rate / frequency
    if n == 1:
        dirty = pr + a / e * coupon
        return (redemption + coupon - dirty) / dirty * frequency * e / dsc
    low, high = -0.99 * frequency, 10.0
    for _ in range(200):
        mid = (low + high) / 2
        if price(settlement, maturity, rate, mid, redemption, frequency, basis) > pr:
            low = mid
        else:
            high = mid
    return (low + high) / 2


def duration(settlement, maturity, rate, yld, frequency, basis):
    """DURATION: the Macaulay duration in years, the cash flows' times weighted by their
    present values (on the full price), the first one DSC / E of a period away."""
    _, dsc, e, n = _bond(settlement, maturity, frequency, basis)
    coupon = 100 * rate / frequency
    v = 1 + yld / frequency
    weighted = total = 0.0
    for k in range(1, n + 1):
        t = k - 1 + dsc / e
        flow = coupon + (100 if k == n else 0)
        weighted += t * flow / v ** t
        total += flow / v ** t
    return weighted / total / frequency


def mduration(settlement, maturity, rate, yld, frequency, basis):
    """MDURATION: DURATION / (1 + yld / frequency)."""
    return duration(settlement, maturity, rate, yld, frequency, basis) / (1 + yld / frequency)


def accrint(issue, first_interest, settlement, rate, par, frequency, basis):
    """ACCRINT as both spreadsheets compute it, whatever the frequency: par x rate x the
    accrual's years from issue to settlement, the year fraction on basis 1 and the dates'
    difference on the others. Where the accrual lies in one regular period this is the
    documented sum (`accrint_documented_sum`); on a quarterly bond accruing over two quasi
    periods it is not, and neither program follows the sum there."""
    _check(issue, settlement, frequency, basis)
    if settlement >= first_interest:
        raise Refused("settlement on or after the first interest date")
    years = year_fraction(1, issue, settlement) if basis == 1 else \
        date_difference(basis, issue, settlement)
    return par * rate * years


def accrint_documented_sum(issue, first_interest, settlement, rate, par, frequency, basis):
    """ACCRINT's documented definition, for a settlement before the first interest date: par x rate / frequency x the
    sum over the quasi-coupon periods from first_interest back past issue of the days
    accrued in each (from issue or its start to settlement or its end) over its E."""
    _check(issue, settlement, frequency, basis)
    if settlement >= first_interest:
        raise Refused("settlement on or after the first interest date")
    step = 12 // frequency
    month_end = _is_month_end(first_interest)
    total = 0.0
    end = first_interest
    k = 1
    while end > issue:
        start = add_months(first_interest, -step * k, month_end)
        lo, hi = max(start, issue), min(end, settlement)
        if hi > lo:
            total += days(basis, lo, hi) / coupon_days(basis, start, end, frequency)
        end = start
        k += 1
    return par * rate / frequency * total


def _bill_days(settlement, maturity):
    if settlement >= maturity:
        raise Refused("settlement on or after maturity")
    dsm = (maturity - settlement).days
    if maturity > add_months(settlement, 12, False):
        raise Refused("more than a year")
    return dsm


def tbillprice(settlement, maturity, discount):
    """TBILLPRICE: 100 x (1 - discount x DSM / 360), DSM the actual days to maturity."""
    return 100 * (1 - discount * _bill_days(settlement, maturity) / 360)


def tbillyield(settlement, maturity, pr):
    """TBILLYIELD: (100 - pr) / pr x 360 / DSM."""
    return (100 - pr) / pr * 360 / _bill_days(settlement, maturity)


def tbilleq(settlement, maturity, discount):
    """TBILLEQ: 365 x discount / (360 - discount x DSM), on every term up to a year."""
    return 365 * discount / (360 - discount * _bill_days(settlement, maturity))


def _excel_serial(d):
    return (d - datetime.date(1899, 12, 30)).days


def coupncd(settlement, maturity, frequency, basis):
    """COUPNCD: the next coupon date after settlement, as a date serial number."""
    _check(settlement, maturity, frequency, basis)
    return _excel_serial(coupon_dates(settlement, maturity, frequency)[1])


def couppcd(settlement, maturity, frequency, basis):
    """COUPPCD: the coupon date on or before settlement, as a date serial number."""
    _check(settlement, maturity, frequency, basis)
    return _excel_serial(coupon_dates(settlement, maturity, frequency)[0])


def coupnum(settlement, maturity, frequency, basis):
    """COUPNUM: the coupons from settlement to maturity."""
    return _bond(settlement, maturity, frequency, basis)[3]


def coupdays(settlement, maturity, frequency, basis):
    """COUPDAYS: E."""
    return _bond(settlement, maturity, frequency, basis)[2]


def coupdaybs(settlement, maturity, frequency, basis):
    """COUPDAYBS: A."""
    return _bond(settlement, maturity, frequency, basis)[0]


def coupdaysnc(settlement, maturity, frequency, basis):
    """COUPDAYSNC: DSC."""
    return _bond(settlement, maturity, frequency, basis)[1]


def _odd_first(settlement, maturity, issue, first_coupon, frequency, basis):
    """The quantities of an odd first period, short or long: (the regular coupons after the
    first, N; the whole quasi-coupon periods from the one holding settlement to the first
    coupon, Nq; DSC / E; the first coupon and the accrued interest in regular coupons, the
    sums of DC_i / NL_i and A_i / NL_i over the quasi-coupon periods of the odd period)."""
    _check(settlement, maturity, frequency, basis)
    if not issue < settlement < first_coupon <= maturity:
        raise Refused("dates out of order")
    step = 12 // frequency
    month_end = _is_month_end(maturity)
    n = 0
    while add_months(maturity, -step * (n + 1), month_end) >= first_coupon:
        n += 1
    if add_months(maturity, -step * n, month_end) != first_coupon:
        raise Refused("the first coupon is not on the maturity's schedule")
    first_units = accrued_units = 0.0
    nq, dsc_e = 0, None
    k = 0
    end = first_coupon
    while end > issue:
        start = add_months(maturity, -step * (n + k + 1), month_end)
        length = coupon_days(basis, start, end, frequency)
        first_units += days(basis, max(start, issue), end) / length
        if start <= settlement:   # the period holding settlement starts on or before it
            if settlement < end:
                dsc_e = days(basis, settlement, end) / length
            accrued_units += days(basis, max(start, issue), min(end, settlement)) / length
        elif dsc_e is None:
            nq += 1
        end = start
        k += 1
    return n, nq, dsc_e, first_units, accrued_units


def oddfprice(settlement, maturity, issue, first_coupon, rate, yld, redemption, frequency,
              basis):
    """ODDFPRICE: the redemption, the odd first coupon and the regular ones after it each
    discounted at the yield over the periods from settlement, DSC / E to the end of the
    quasi-coupon period holding settlement, less the accrued interest."""
    n, nq, f, first_units, accrued_units = _odd_first(settlement, maturity, issue,
                                                      first_coupon, frequency, basis)
    coupon = 100 * rate / frequency
    v = 1 + yld / frequency
    total = redemption / v ** (n + nq + f) + coupon * first_units / v ** (nq + f)
    total += sum(coupon / v ** (k + nq + f) for k in range(1, n + 1))
    return total - coupon * accrued_units


def oddfyield(settlement, maturity, issue, first_coupon, rate, pr, redemption, frequency,
              basis):
    """ODDFYIELD: the yield at which ODDFPRICE gives `pr`."""
    low, high = -0.99 * frequency, 10.0
    for _ in range(200):
        mid = (low + high) / 2
        if oddfprice(settlement, maturity, issue, first_coupon, rate, mid, redemption,
                     frequency, basis) > pr:
            low = mid
        else:
            high = mid
    return (low + high) / 2


def _odd_last(settlement, maturity, last_interest, frequency, basis):
    """The sums over the quasi-coupon periods of an odd last period, stepping from
    ``last_interest`` to the maturity, each over its length NL_i: of the days DC_i counted to
    the maturity, of the accrued days A_i and of the days DSC_i from settlement."""
    _check(settlement, maturity, frequency, basis)
    if not last_interest < settlement:
        raise Refused("settlement on or before the last interest date")
    step = 12 // frequency
    month_end = _is_month_end(last_interest)
    counted = accrued = to_come = 0.0
    start = last_interest
    k = 1
    while start < maturity:
        end = add_months(last_interest, step * k, month_end)
        length = coupon_days(basis, start, end, frequency)
        counted += days(basis, start, min(end, maturity)) / length
        if start < settlement:
            accrued += days(basis, start, min(end, settlement, maturity)) / length
        if settlement < end:
            to_come += days(basis, max(start, settlement), min(end, maturity)) / length
        start = end
        k += 1
    return counted, accrued, to_come


def oddlprice(settlement, maturity, last_interest, rate, yld, redemption, frequency, basis):
    """ODDLPRICE: the redemption and the odd last coupon discounted at simple interest over
    the quasi-coupon periods to come, less the accrued interest."""
    counted, accrued, to_come = _odd_last(settlement, maturity, last_interest, frequency,
                                          basis)
    coupon = 100 * rate / frequency
    return ((redemption + counted * coupon) / (1 + to_come * yld / frequency)
            - accrued * coupon)


def oddlyield(settlement, maturity, last_interest, rate, pr, redemption, frequency, basis):
    """ODDLYIELD: ODDLPRICE solved for the yield, in closed form."""
    counted, accrued, to_come = _odd_last(settlement, maturity, last_interest, frequency,
                                          basis)
    coupon = 100 * rate / frequency
    full = pr + accrued * coupon
    return (redemption + counted * coupon - full) / full * frequency / to_come


def year_fraction(basis, d1, d2):
    """The spreadsheet's year fraction from d1 to d2 (YEARFRAC): the days counted by the basis
    over its year, 360 on bases 0, 2 and 4, 365 on basis 3; on basis 1 the actual days over
    366 where the span, of a year or less, lies in one leap year or holds a 29th of February,
    over 365 where it holds none, and beyond a year over the average days of the calendar
    years it touches."""
    if basis != 1:
        return days(basis, d1, d2) / (365.0 if basis == 3 else 360.0)
    y1, y2 = d1.year, d2.year
    if y1 == y2 or (y1 + 1 == y2 and (d1.month, d1.day) >= (d2.month, d2.day)):
        leap = (y1 == y2 and calendar.isleap(y1)) or any(
            calendar.isleap(y) and d1 <= datetime.date(y, 2, 29) <= d2 for y in (y1, y2))
        year = 366 if leap else 365
    else:
        year = sum(366 if calendar.isleap(y) else 365 for y in range(y1, y2 + 1)) / (y2 - y1 + 1)
    return (d2 - d1).days / year


def date_difference(basis, d1, d2):
    """The other year fraction of the spreadsheets, the difference of the dates: on bases 0
    and 4 30 days a month and the days of the month as written, no day moved (on basis 0
    less 2, 1 in a leap year, from February to a later month of the same year), over 360; on
    basis 1 the actual days over the days of d1's calendar year; bases 2 and 3 as
    `year_fraction`."""
    if basis in (0, 4):
        n = (d2.year - d1.year) * 360 + (d2.month - d1.month) * 30 + d2.day - d1.day
        if basis == 0 and d1.month == 2 and d2.month != 2 and d1.year == d2.year:
            n -= 1 if calendar.isleap(d1.year) else 2
        return n / 360.0
    if basis == 1:
        return (d2 - d1).days / (366.0 if calendar.isleap(d1.year) else 365.0)
    return year_fraction(basis, d1, d2)


def _money_market(settlement, maturity, basis):
    if settlement >= maturity:
        raise Refused("settlement on or after maturity")
    if basis not in (0, 1, 2, 3, 4):
        raise Refused("basis")


def pricedisc(settlement, maturity, discount, redemption, basis):
    """PRICEDISC: redemption - discount x redemption x DSM / B, the dates' difference."""
    _money_market(settlement, maturity, basis)
    return redemption * (1 - discount * date_difference(basis, settlement, maturity))


def received(settlement, maturity, investment, discount, basis):
    """RECEIVED: investment / (1 - discount x DSM / B), the dates' difference."""
    _money_market(settlement, maturity, basis)
    return investment / (1 - discount * date_difference(basis, settlement, maturity))


def intrate(settlement, maturity, investment, redemption, basis):
    """INTRATE: (redemption - investment) / investment x B / DSM, the dates' difference."""
    _money_market(settlement, maturity, basis)
    return (redemption - investment) / investment / date_difference(basis, settlement, maturity)


def yielddisc(settlement, maturity, pr, redemption, basis):
    """YIELDDISC: (redemption - pr) / pr x B / DSM, the year fraction."""
    _money_market(settlement, maturity, basis)
    return (redemption - pr) / pr / year_fraction(basis, settlement, maturity)


def disc(settlement, maturity, pr, redemption, basis):
    """DISC: (redemption - pr) / redemption x B / DSM, the year fraction (as YIELDDISC, the
    other rate of a discount security from its price)."""
    _money_market(settlement, maturity, basis)
    return (redemption - pr) / redemption / year_fraction(basis, settlement, maturity)


def pricemat(settlement, maturity, issue, rate, yld, basis):
    """PRICEMAT: (100 + DIM / B x rate x 100) / (1 + DSM / B x yld) - A / B x rate x 100, each
    span's year fraction (as YIELDMAT, of which it is the inverse)."""
    _money_market(settlement, maturity, basis)
    whole = year_fraction(basis, issue, maturity)
    accrued = year_fraction(basis, issue, settlement)
    to_come = year_fraction(basis, settlement, maturity)
    return (100 + whole * rate * 100) / (1 + to_come * yld) - accrued * rate * 100


def yieldmat(settlement, maturity, issue, rate, pr, basis):
    """YIELDMAT: ((1 + DIM / B x rate) / (pr / 100 + A / B x rate) - 1) x B / DSM, each span's
    year fraction."""
    _money_market(settlement, maturity, basis)
    whole = year_fraction(basis, issue, maturity)
    accrued = year_fraction(basis, issue, settlement)
    to_come = year_fraction(basis, settlement, maturity)
    return ((1 + whole * rate) / (pr / 100 + accrued * rate) - 1) / to_come


def accrintm(issue, settlement, rate, par, basis):
    """ACCRINTM: par x rate x A / B from issue to settlement, the dates' difference."""
    _money_market(issue, settlement, basis)
    return par * rate * date_difference(basis, issue, settlement)


DEFINITIONS = {
    "PRICEDISC": pricedisc, "YIELDDISC": yielddisc, "DISC": disc, "RECEIVED": received,
    "INTRATE": intrate, "PRICEMAT": pricemat, "YIELDMAT": yieldmat, "ACCRINTM": accrintm,
    "ODDFPRICE": oddfprice, "ODDFYIELD": oddfyield,
    "ODDLPRICE": oddlprice, "ODDLYIELD": oddlyield,
    "COUPNCD": coupncd, "COUPPCD": couppcd, "COUPNUM": coupnum, "COUPDAYS": coupdays,
    "COUPDAYBS": coupdaybs, "COUPDAYSNC": coupdaysnc,
    "PRICE": price, "YIELD": yield_, "DURATION": duration, "MDURATION": mduration,
    "ACCRINT": accrint, "TBILLPRICE": tbillprice, "TBILLYIELD": tbillyield,
    "TBILLEQ": tbilleq, "ACCRINT_DOCUMENTED_SUM": accrint_documented_sum,
}


def evaluate(function, args):
    """The definition's value, or None where it refuses the arguments."""
    try:
        value = DEFINITIONS[function](*args)
    except Refused:
        return None
    return value if math.isfinite(value) else None
