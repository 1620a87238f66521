"""The spreadsheet bond functions, computed by CALVORIN's engine.

Arguments are named and ordered as in the spreadsheet, in its units: rates, yields and
discount rates as fractions (0.0575), prices and redemption values per 100 of par, dates as
datetime.date, ISO or M/D/YYYY text, ``frequency`` the coupons a year (1, 2 or 4),
``basis`` the spreadsheet's: 0 US 30/360, 1 actual/actual, 2 actual/360, 3 actual/365,
4 European 30/360.

The engine prices them on the spreadsheet's convention: the coupon period's days E are the
actual days of the period on basis 1, 360 / frequency on bases 0, 2 and 4, 365 / frequency
on basis 3; the days from the previous coupon to settlement (A) and from settlement to the
next coupon (DSC) are each counted by the basis, so A + DSC need not be E (basis 0 as the
spreadsheet counts US 30/360: a 31st at the end stays unless the start is the 30th or 31st
as written, a start at the end of February then counting as the 30th); a bill's
bond-equivalent yield is 365 x DR / (360 - DR x DSM) on every term. The discount and
at-maturity functions divide each span's days by a year in one of the spreadsheet's two
ways, by function: the span's year fraction (YIELDDISC, DISC, YIELDMAT, PRICEMAT) or the
difference of its dates over the year it starts in (PRICEDISC, RECEIVED, INTRATE, ACCRINTM);
ACCRINT takes the dates' difference, on basis 1 the year fraction.

Each function takes scalars or NumPy arrays (broadcast against each other). With scalars
it returns a float (a date for COUPNCD and COUPPCD) and raises InputError, UsageError or
ProgramError where the spreadsheet gives an error; with arrays it returns an array, NaN
(NaT) where it does. The spreadsheet's errors: settlement on or after maturity, a frequency
other than 1, 2 or 4, a basis outside 0 to 4, a bill of more than a year, a missing
argument (None, NaN, pd.NA, NaT) or a boolean.

The coupon functions price an Agency Coupon whose coupon dates are derived from the
maturity on the engine's coupon calendar with the end-of-month rule, as the spreadsheet
does: the previous coupon date on or before settlement (taken as the later of issue or
last coupon, so the first period is regular), the next one after it, and the final coupon
at the maturity. The bill and discount functions price a Treasury Bill, the functions of
securities paying at maturity a Certificate of Deposit. Settlement is the deal date.
"""

import datetime
import math

import numpy as np

from calvorin import _calvorin
from calvorin.errors import InputError, ProgramError, UsageError
from calvorin.frames import MISSING

# The spreadsheet's day-count bases by its count and number: the batch's basis choice and the
# engine's basis code set after validation (0: the choice's own). The spreadsheet counts the
# days and the year of a basis in one of four ways, each function in its own: the coupon and
# bill functions; the year fraction of each span (YIELDDISC, DISC, YIELDMAT, PRICEMAT); the
# difference of the dates over the year the span starts in (PRICEDISC, RECEIVED, INTRATE,
# ACCRINTM); ACCRINT's.
BASES = {(count, number): (option, code)
         for number, option, code, counts in _calvorin.day_count_bases() for count in counts}
COUPONS, YEAR_FRACTION, DATE_DIFFERENCE, ACCRUAL = (
    "coupons", "year fraction", "date difference", "accrual")
FREQUENCIES = (1, 2, 4)

COUPON_SECURITY = "Agency Coupon"
BILL_SECURITY = "Treasury Bill"
MATURITY_SECURITY = "Certificate of Deposit"


def _broadcast(values):
    """The arguments as flat arrays of one length, and the shape to give the result
    (None when every argument is a scalar)."""
    arrays = [np.asarray(v, dtype=object) for v in values.values()]
    scalar = all(a.ndim == 0 for a in arrays)
    shaped = np.broadcast_arrays(*arrays)
    shape = None if scalar else shaped[0].shape
    return {k: a.reshape(-1) for k, a in zip(values, shaped)}, shape


def _is_bool(value):
    return isinstance(value, (bool, np.bool_))


def _whole(value):
    """A whole number as int, else None (a boolean, a fraction, text, a missing value)."""
    if _is_bool(value):
        return None
    try:
        number = float(value)
    except (TypeError, ValueError):
        return None
    return int(number) if number.is_integer() else None


def _dates(values):
    """Date arguments as the fields' M/D/YYYY texts ("" for a missing one)."""
    return _calvorin.encode_cells(list(values), 0, MISSING)


def _date_of(text):
    """A field's M/D/YYYY text as a date, None for any other text."""
    try:
        month, day, year = (int(part) for part in text.split("/"))
        return datetime.date(year, month, day)
    except ValueError:
        return None


class _Rows:
    """Rows of fields for the engine, with the refusals found before it."""

    def __init__(self, n):
        self.n = n
        self.fields = {}
        self.shifts = {}
        self.bases = [0] * n
        self.refused = [None] * n

    def refuse(self, row, message, field):
        if self.refused[row] is None:
            self.refused[row] = ("input", message, None, field)

    def basis(self, values, count):
        """The basis column of the spreadsheet's basis numbers, each basis as `count` counts
        its days and year."""
        options = []
        for row, value in enumerate(values):
            number = _whole(value)
            if (count, number) not in BASES:
                self.refuse(row, f"basis {value!r} is not 0 to 4", "basis")
                options.append("")
                continue
            option, code = BASES[count, number]
            options.append(option)
            self.bases[row] = code
        self.fields["basis"] = options

    def frequency(self, values):
        """The coupons a year, 1, 2 or 4, as whole numbers (0 where refused)."""
        coupons = []
        for row, value in enumerate(values):
            number = _whole(value)
            if number not in FREQUENCIES:
                self.refuse(row, f"frequency {value!r} is not 1, 2 or 4", "coupons")
                number = 0
            coupons.append(number)
        return coupons

    def before(self, earlier, later, field):
        """Refuses the rows whose `earlier` date is not before `later`."""
        for row, (a, b) in enumerate(zip(earlier, later)):
            a, b = _date_of(a), _date_of(b)
            if a is not None and b is not None and a >= b:
                self.refuse(row, f"settlement on or after {field}", field)

    def run(self, figures, shape):
        """The figures of every row: each a float for scalars (raising for a refusal), else an
        array with NaN where a row was refused."""
        names = list(self.fields)
        columns = [list(self.fields[name]) for name in names]
        shifts = [self.shifts.get(name, 0) for name in names]
        values, errors = _calvorin.spreadsheet_rows(names, columns, shifts, figures,
                                                    self.bases, MISSING)
        errors = [mine if mine is not None else theirs
                  for mine, theirs in zip(self.refused, errors)]
        if shape is None:
            if errors[0] is not None:
                _raise(errors[0])
            return [float(values[f][0]) for f in figures]
        out = []
        for f in figures:
            column = np.array(values[f], dtype=np.float64)
            column[[e is not None for e in errors]] = np.nan
            out.append(column.reshape(shape))
        return out


def _raise(error):
    kind, message, code, field = error
    if kind == "input":
        raise InputError(message, code, field)
    if kind == "usage":
        raise UsageError(message)
    raise ProgramError(message)


# ---- securities paying coupons -------------------------------------------------------

def _coupon_rows(settlement, maturity, frequency, basis):
    """The rows of a coupon security with its coupon dates derived from the maturity, and its
    previous and next coupon dates."""
    settlements, maturities = _dates(settlement), _dates(maturity)
    rows = _Rows(len(settlements))
    coupons = rows.frequency(frequency)
    rows.basis(basis, COUPONS)
    rows.before(settlements, maturities, "maturity")
    previous, following, refused = _calvorin.coupon_dates(settlements, maturities, coupons,
                                                           True)
    if len(refused) == 1 and refused[0] is not None:
        field, code, message = refused[0]
        rows.refused[0] = ("input", message, code, field)
    rows.fields.update({
        "security": [COUPON_SECURITY] * rows.n,
        "deal": settlements,
        "settlement": settlements,
        "issue": previous,
        "next_coupon": following,
        "final_coupon": maturities,
        "maturity": maturities,
        "coupons": [str(c) for c in coupons],
    })
    rows.fields["basis"] = rows.fields.pop("basis")
    rows.fields["eom"] = ["follows"] * rows.n
    return rows, previous, following


def _coupon(figures, settlement, maturity, rate, quote_name, quote, redemption, frequency,
            basis):
    values, shape = _broadcast({"settlement": settlement, "maturity": maturity, "rate": rate,
                                "quote": quote, "redemption": redemption,
                                "frequency": frequency, "basis": basis})
    rows, _, _ = _coupon_rows(values["settlement"], values["maturity"], values["frequency"],
                              values["basis"])
    rows.fields.update({"rate": values["rate"], quote_name: values["quote"],
                        "redemption": values["redemption"]})
    rows.shifts = {"rate": 2, "yield": 2}
    return rows.run(figures, shape)


def price(settlement, maturity, rate, yld, redemption=100, frequency=2, basis=0):
    """PRICE: the clean price per 100 of par, before rounding, from the yield.

    ``rate`` the annual coupon rate and ``yld`` the annual yield, both fractions.
    price('2/15/2008', '11/15/2017', 0.0575, 0.065, 100, 2, 0) is 94.63436162.
    """
    return _coupon(["dollar_price"], settlement, maturity, rate, "yield", yld, redemption,
                   frequency, basis)[0]


def yield_(settlement, maturity, rate, pr, redemption=100, frequency=2, basis=0):
    """YIELD: the annual yield (a fraction) at the clean price ``pr`` per 100 of par.

    yield_('2/15/2008', '11/15/2016', 0.0575, 95.04287, 100, 2, 0) is 0.065 (6.5 %).
    """
    return _coupon(["Y"], settlement, maturity, rate, "price", pr, redemption, frequency,
                   basis)[0]


def duration(settlement, maturity, coupon, yld, frequency=2, basis=0):
    """DURATION: the Macaulay duration in years, at the yield ``yld`` (a fraction).

    duration('1/1/2008', '1/1/2016', 0.08, 0.09, 2, 1) is 5.993775.
    """
    return _coupon(["macaulay_duration"], settlement, maturity, coupon, "yield", yld, 100,
                   frequency, basis)[0]


def mduration(settlement, maturity, coupon, yld, frequency=2, basis=0):
    """MDURATION: the modified duration in years, at the yield ``yld`` (a fraction).

    mduration('1/1/2008', '1/1/2016', 0.08, 0.09, 2, 1) is 5.73567.
    """
    return _coupon(["modified_duration"], settlement, maturity, coupon, "yield", yld, 100,
                   frequency, basis)[0]


def _coupon_days(figure, settlement, maturity, frequency, basis):
    # The days do not depend on the coupon or the yield: any regular bond gives them.
    return _coupon([figure], settlement, maturity, 0.05, "yield", 0.05, 100, frequency,
                   basis)[0]


def coupdaybs(settlement, maturity, frequency, basis=0):
    """COUPDAYBS: the days from the previous coupon date to settlement (A), counted by the
    basis. coupdaybs('1/25/2011', '11/15/2011', 2, 1) is 71."""
    return _coupon_days("A", settlement, maturity, frequency, basis)


def coupdays(settlement, maturity, frequency, basis=0):
    """COUPDAYS: the days of the coupon period that contains settlement (E).
    coupdays('1/25/2011', '11/15/2011', 2, 1) is 181."""
    return _coupon_days("E", settlement, maturity, frequency, basis)


def coupdaysnc(settlement, maturity, frequency, basis=0):
    """COUPDAYSNC: the days from settlement to the next coupon date (DSC), counted by the
    basis. coupdaysnc('1/25/2011', '11/15/2011', 2, 1) is 110."""
    return _coupon_days("DSC", settlement, maturity, frequency, basis)


def coupnum(settlement, maturity, frequency, basis=0):
    """COUPNUM: the coupons payable from settlement to maturity.
    coupnum('1/25/2007', '11/15/2008', 2, 1) is 4."""
    return _coupon_days("coupons", settlement, maturity, frequency, basis)


def _coupon_date(which, settlement, maturity, frequency, basis):
    values, shape = _broadcast({"settlement": settlement, "maturity": maturity,
                                "frequency": frequency, "basis": basis})
    rows, previous, following = _coupon_rows(values["settlement"], values["maturity"],
                                             values["frequency"], values["basis"])
    rows.fields.update({"rate": [5] * rows.n, "yield": [5] * rows.n})
    (valid,) = rows.run(["A"], shape if shape is not None else (1,))
    dates = previous if which == "previous" else following
    out = np.array([np.datetime64(_date_of(t), "D") if t else np.datetime64("NaT")
                    for t in dates], dtype="datetime64[D]")
    out[np.isnan(np.asarray(valid, dtype=np.float64).reshape(-1))] = np.datetime64("NaT")
    if shape is None:
        if rows.refused[0] is not None or np.isnat(out[0]):
            rows.run(["A"], None)   # raises the row's refusal
        return out[0].astype(object)
    return out.reshape(shape)


def couppcd(settlement, maturity, frequency, basis=0):
    """COUPPCD: the coupon date on or before settlement, a date.
    couppcd('1/25/2011', '11/15/2011', 2, 1) is 2010-11-15."""
    return _coupon_date("previous", settlement, maturity, frequency, basis)


def coupncd(settlement, maturity, frequency, basis=0):
    """COUPNCD: the coupon date after settlement, a date.
    coupncd('1/25/2011', '11/15/2011', 2, 1) is 2011-05-15."""
    return _coupon_date("next", settlement, maturity, frequency, basis)


def accrint(issue, first_interest, settlement, rate, par=1000, frequency=2, basis=0):
    """ACCRINT: the interest accrued from ``issue`` to ``settlement`` on ``par``, for a
    settlement before ``first_interest``, the first coupon date: as the spreadsheets compute
    it there, par x rate x the days from issue to settlement over the year (the dates'
    difference; on basis 1 the year fraction), the interest a security paying at maturity
    has accrued. ``rate`` the annual coupon rate, a
    fraction; ``frequency`` 1, 2 or 4 (refused otherwise).

    accrint('3/1/2008', '8/31/2008', '5/1/2008', 0.1, 1000, 2, 0) is 16.666667.
    """
    values, shape = _broadcast({"issue": issue, "first_interest": first_interest,
                                "settlement": settlement, "rate": rate, "par": par,
                                "frequency": frequency, "basis": basis})
    settlements = _dates(values["settlement"])
    rows = _maturity_rows(values["issue"], settlements, _dates(values["first_interest"]),
                          values["basis"], ACCRUAL)
    rows.frequency(values["frequency"])
    rows.before(settlements, rows.fields["maturity"], "first_interest")
    rows.fields.update({"rate": values["rate"], "yield": values["rate"]})
    rows.shifts = {"rate": 2, "yield": 2}
    (accrued,) = rows.run(["accrued_interest"], shape)
    return accrued * _scale(values["par"], shape)


def _scale(amounts, shape):
    """Amounts per 100 as factors: the figure per 100 times these is the figure on them."""
    if shape is None:
        return float(amounts[0]) / 100
    return (np.asarray(amounts, dtype=np.float64) / 100).reshape(shape)


# ---- securities paying at maturity ---------------------------------------------------

def _maturity_rows(issue, settlements, maturities, basis, count):
    rows = _Rows(len(settlements))
    rows.basis(basis, count)
    rows.before(settlements, maturities, "maturity")
    issues = _dates(issue)
    rows.fields.update({
        "security": [MATURITY_SECURITY] * rows.n,
        "deal": settlements,
        "issue": issues,
        "settlement": settlements,
        "maturity": maturities,
    })
    rows.fields["basis"] = rows.fields.pop("basis")
    return rows


def _at_maturity(figure, settlement, maturity, issue, rate, quote_name, quote, basis):
    values, shape = _broadcast({"settlement": settlement, "maturity": maturity,
                                "issue": issue, "rate": rate, "quote": quote,
                                "basis": basis})
    rows = _maturity_rows(values["issue"], _dates(values["settlement"]),
                          _dates(values["maturity"]), values["basis"], YEAR_FRACTION)
    rows.fields.update({"rate": values["rate"], quote_name: values["quote"]})
    rows.shifts = {"rate": 2, "yield": 2}
    return rows.run([figure], shape)[0]


def pricemat(settlement, maturity, issue, rate, yld, basis=0):
    """PRICEMAT: the price per 100 of a security paying its interest at maturity, at the
    yield ``yld``. pricemat('2/15/2008', '4/13/2008', '11/11/2007', 0.061, 0.061, 0) is
    99.98449888."""
    return _at_maturity("dollar_price", settlement, maturity, issue, rate, "yield", yld,
                        basis)


def yieldmat(settlement, maturity, issue, rate, pr, basis=0):
    """YIELDMAT: the annual yield of a security paying its interest at maturity, at the
    price ``pr`` per 100. yieldmat('3/15/2008', '11/3/2008', '11/8/2007', 0.0625, 100.0123,
    0) is 0.060954 (6.0954 %)."""
    return _at_maturity("Y", settlement, maturity, issue, rate, "price", pr, basis)


def accrintm(issue, settlement, rate, par=1000, basis=0):
    """ACCRINTM: the interest accrued on ``par`` from ``issue`` to ``settlement`` of a
    security paying its interest at maturity (settlement being that maturity).
    accrintm('4/1/2008', '6/15/2008', 0.1, 1000, 3) is 20.54794521."""
    values, shape = _broadcast({"issue": issue, "settlement": settlement, "rate": rate,
                                "par": par, "basis": basis})
    settlements = _dates(values["settlement"])
    # The security priced at the settlement, maturing the day after.
    following = [(d + datetime.timedelta(days=1)).strftime("%m/%d/%Y") if d else ""
                 for d in (_date_of(t) for t in settlements)]
    rows = _maturity_rows(values["issue"], settlements, following, values["basis"],
                          DATE_DIFFERENCE)
    rows.before(rows.fields["issue"], settlements, "settlement")
    rows.fields.update({"rate": values["rate"], "yield": values["rate"]})
    rows.shifts = {"rate": 2, "yield": 2}
    (accrued,) = rows.run(["accrued_interest"], shape)
    return accrued * _scale(values["par"], shape)


# ---- discount securities -------------------------------------------------------------

def _discount(figure, settlement, maturity, quote_name, quote, redemption, basis, shift,
              count, bill=False):
    values, shape = _broadcast({"settlement": settlement, "maturity": maturity,
                                "quote": quote, "redemption": redemption, "basis": basis})
    settlements, maturities = _dates(values["settlement"]), _dates(values["maturity"])
    rows = _Rows(len(settlements))
    rows.basis(values["basis"], count)
    rows.before(settlements, maturities, "maturity")
    if bill:
        for row, (a, b) in enumerate(zip(settlements, maturities)):
            a, b = _date_of(a), _date_of(b)
            if a is not None and b is not None and b > _year_after(a):
                rows.refuse(row, "a bill of more than a year", "maturity")
    rows.fields.update({
        "security": [BILL_SECURITY] * rows.n,
        "deal": settlements,
        "settlement": settlements,
        "maturity": maturities,
        "redemption": values["redemption"],
        quote_name: values["quote"],
    })
    rows.fields["basis"] = rows.fields.pop("basis")
    rows.shifts = {quote_name: shift}
    return rows.run([figure], shape)[0]


def _year_after(d):
    try:
        return d.replace(year=d.year + 1)
    except ValueError:   # 29 February
        return d.replace(year=d.year + 1, day=28)


# The bills are on actual/360, the spreadsheet's basis 2.
_BILL_BASIS = 2


def tbillprice(settlement, maturity, discount):
    """TBILLPRICE: the price per 100 of a Treasury bill at the discount rate ``discount``
    (a fraction), before rounding: 100 x (1 - discount x DSM / 360).
    tbillprice('3/31/2008', '6/1/2008', 0.09) is 98.45."""
    return _discount("dollar_price", settlement, maturity, "discount_rate", discount, 100,
                     _BILL_BASIS, 2, COUPONS, bill=True)


def tbillyield(settlement, maturity, pr):
    """TBILLYIELD: the money-market yield (a fraction, 360-day year) of a Treasury bill at
    the price ``pr`` per 100. tbillyield('3/31/2008', '6/1/2008', 98.45) is 0.0914 (9.14 %)."""
    return _discount("Y", settlement, maturity, "price", pr, 100, _BILL_BASIS, 0, COUPONS,
                     bill=True)


def tbilleq(settlement, maturity, discount):
    """TBILLEQ: the bond-equivalent yield (a fraction) of a Treasury bill at the discount
    rate ``discount`` (a fraction): 365 x discount / (360 - discount x DSM) on every term up
    to a year. tbilleq('3/31/2008', '6/1/2008', 0.0914) is 0.094151 (9.4151 %)."""
    return _discount("BEY", settlement, maturity, "discount_rate", discount, 100,
                     _BILL_BASIS, 2, COUPONS, bill=True)


def pricedisc(settlement, maturity, discount, redemption=100, basis=0):
    """PRICEDISC: the price per 100 of a discount security at the discount rate
    ``discount``: redemption - discount x redemption x DSM / B.
    pricedisc('2/16/2008', '3/1/2008', 0.0525, 100, 2) is 99.79583333."""
    return _discount("dollar_price", settlement, maturity, "discount_rate", discount,
                     redemption, basis, 2, DATE_DIFFERENCE)


def yielddisc(settlement, maturity, pr, redemption=100, basis=0):
    """YIELDDISC: the annual yield of a discount security at the price ``pr``:
    (redemption - pr) / pr x B / DSM. yielddisc('2/16/2008', '3/1/2008', 99.795, 100, 2) is
    0.052823 (5.2823 %)."""
    return _discount("Y", settlement, maturity, "price", pr, redemption, basis, 0,
                     YEAR_FRACTION)


def disc(settlement, maturity, pr, redemption=100, basis=0):
    """DISC: the discount rate of a security at the price ``pr``: (redemption - pr) /
    redemption x B / DSM. disc('1/25/2007', '6/15/2007', 97.975, 100, 1) is 0.052420."""
    return _discount("DR", settlement, maturity, "price", pr, redemption, basis, 0,
                     YEAR_FRACTION)


def received(settlement, maturity, investment, discount, basis=0):
    """RECEIVED: the amount received at maturity for ``investment`` in a discount security
    at the discount rate ``discount``: investment / (1 - discount x DSM / B).
    received('2/15/2008', '5/15/2008', 1000000, 0.0575, 2) is 1014584.65."""
    per_100 = _discount("dollar_price", settlement, maturity, "discount_rate", discount, 100,
                        basis, 2, DATE_DIFFERENCE)
    values, shape = _broadcast({"investment": investment})
    return (float(values["investment"][0]) if shape is None
            else np.asarray(investment, dtype=np.float64)) * 100 / per_100


def intrate(settlement, maturity, investment, redemption, basis=0):
    """INTRATE: the interest rate of ``investment`` that returns ``redemption`` at maturity:
    (redemption - investment) / investment x B / DSM.
    intrate('2/15/2008', '5/15/2008', 1000000, 1014420, 2) is 0.05768."""
    # YIELDDISC's formula with the investment as the price, both amounts moved by the same
    # power of ten to a price of 100 to 1000: the field's ten characters hold them (a ratio
    # per 100 in between would be cut to them).
    values, shape = _broadcast({"investment": investment, "redemption": redemption})
    pairs = [_by_power_of_ten(i, r) for i, r in zip(values["investment"], values["redemption"])]
    prices = np.array([p for p, _ in pairs], dtype=object)
    redemptions = np.array([r for _, r in pairs], dtype=object)
    if shape is None:
        prices, redemptions = prices[0], redemptions[0]
    else:
        prices, redemptions = prices.reshape(shape), redemptions.reshape(shape)
    return _discount("Y", settlement, maturity, "price", prices, redemptions, basis, 0,
                     DATE_DIFFERENCE)


def _by_power_of_ten(investment, redemption):
    """Both amounts over the power of ten that takes the investment to 100 to 1000; as they
    are where either is no number (the engine refuses them)."""
    if _is_bool(investment) or _is_bool(redemption):
        return investment, redemption
    try:
        a, b = float(investment), float(redemption)
    except (TypeError, ValueError):
        return investment, redemption
    if not (math.isfinite(a) and math.isfinite(b)) or a == 0:
        return investment, redemption
    k = math.floor(math.log10(abs(a))) - 2
    return (a / 10.0 ** k, b / 10.0 ** k) if k >= 0 else (a * 10.0 ** -k, b * 10.0 ** -k)


# ---- securities with an odd first or last coupon ---------------------------------------

def _odd(figure, settlement, maturity, issue, first_coupon, last_coupon, rate, quote_name,
         quote, redemption, frequency, basis):
    """An Agency Coupon with an odd first period (from ``issue`` to ``first_coupon``) or an odd
    last one (from ``last_coupon`` to the maturity), on the spreadsheet's convention."""
    values, shape = _broadcast({"settlement": settlement, "maturity": maturity,
                                "issue": issue, "first_coupon": first_coupon,
                                "last_coupon": last_coupon, "rate": rate, "quote": quote,
                                "redemption": redemption, "frequency": frequency,
                                "basis": basis})
    settlements, maturities = _dates(values["settlement"]), _dates(values["maturity"])
    rows = _Rows(len(settlements))
    coupons = rows.frequency(values["frequency"])
    rows.basis(values["basis"], COUPONS)
    rows.before(settlements, maturities, "maturity")
    if first_coupon is not None:
        # The odd first period: issue < settlement < first coupon <= maturity.
        issues, firsts = _dates(values["issue"]), _dates(values["first_coupon"])
        rows.before(issues, settlements, "settlement")
        rows.before(settlements, firsts, "first_coupon")
        finals = maturities
    else:
        # The odd last period: the last coupon before settlement, the final period after it.
        finals = _dates(values["last_coupon"])
        rows.before(finals, settlements, "settlement")
        issues = firsts = finals
    rows.fields.update({
        "security": [COUPON_SECURITY] * rows.n,
        "deal": settlements,
        "settlement": settlements,
        "issue": issues,
        "next_coupon": firsts,
        "final_coupon": finals,
        "maturity": maturities,
        "coupons": [str(c) for c in coupons],
        "rate": values["rate"],
        quote_name: values["quote"],
        "redemption": values["redemption"],
    })
    rows.fields["basis"] = rows.fields.pop("basis")
    rows.fields["eom"] = ["follows"] * rows.n
    rows.shifts = {"rate": 2, "yield": 2}
    return rows.run([figure], shape)[0]


def oddfprice(settlement, maturity, issue, first_coupon, rate, yld, redemption=100,
              frequency=2, basis=0):
    """ODDFPRICE: the clean price per 100 of a security whose first period, from ``issue`` to
    ``first_coupon``, is odd (short or long), at the yield ``yld``.
    oddfprice('11/11/2008', '3/1/2021', '10/15/2008', '3/1/2009', 0.0785, 0.0625, 100, 2, 1)
    is 113.597717474079."""
    return _odd("dollar_price", settlement, maturity, issue, first_coupon, None, rate,
                "yield", yld, redemption, frequency, basis)


def oddfyield(settlement, maturity, issue, first_coupon, rate, pr, redemption=100,
              frequency=2, basis=0):
    """ODDFYIELD: the annual yield (a fraction) at the clean price ``pr`` of a security whose
    first period is odd. oddfyield('11/11/2008', '3/1/2021', '10/15/2008', '3/1/2009',
    0.0575, 84.50, 100, 2, 0) is 0.0772455."""
    return _odd("Y", settlement, maturity, issue, first_coupon, None, rate, "price", pr,
                redemption, frequency, basis)


def oddlprice(settlement, maturity, last_interest, rate, yld, redemption=100, frequency=2,
              basis=0):
    """ODDLPRICE: the clean price per 100 of a security in its odd last period, from
    ``last_interest`` to the maturity, at the yield ``yld``.
    oddlprice('2/7/2008', '6/15/2008', '10/15/2007', 0.0375, 0.0405, 100, 2, 0) is
    99.87828601."""
    return _odd("dollar_price", settlement, maturity, None, None, last_interest, rate,
                "yield", yld, redemption, frequency, basis)


def oddlyield(settlement, maturity, last_interest, rate, pr, redemption=100, frequency=2,
              basis=0):
    """ODDLYIELD: the annual yield (a fraction) at the clean price ``pr`` of a security in its
    odd last period. oddlyield('4/20/2008', '6/15/2008', '12/24/2007', 0.0375, 99.875, 100, 2,
    0) is 0.045192."""
    return _odd("Y", settlement, maturity, None, None, last_interest, rate, "price", pr,
                redemption, frequency, basis)
