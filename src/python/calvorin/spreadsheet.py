"""The spreadsheet bond functions, computed by CALVORIN's engine.

Arguments are named and ordered as in the spreadsheet, in its units: rates, yields and
discount rates as fractions (0.0575), prices and redemption values per 100 of par, dates as
datetime.date, ISO or M/D/YYYY text, ``frequency`` the coupons a year (1, 2 or 4; 3, 6 and
12 work too), ``basis`` 0 = 30/360, 1 = Actual/Actual, 2 = Actual/360, 3 = Actual/365
(CALVORIN's own day counts; the spreadsheet's basis 4 has no counterpart).

Each function takes scalars or NumPy arrays (broadcast against each other). With scalars
it returns a float and raises InputError, UsageError or ProgramError for a security the
engine refuses; with arrays it returns an array, NaN where a security did not calculate.

The coupon functions price an Agency Coupon whose coupon dates are derived from the
maturity on the engine's coupon calendar with the end-of-month rule, as the spreadsheet
does: the previous coupon date on or before settlement (taken as the later of issue or
last coupon, so the first period is regular), the next one after it, and the final coupon
at the maturity. The bill functions price a Treasury Bill. Settlement is the deal date.
"""

import numpy as np

from calvorin import _calvorin
from calvorin.errors import InputError
from calvorin.frames import MISSING, _calculate, _price

# The spreadsheet's day-count bases by number, as the batch's basis choices.
BASES = {number: option for number, option in _calvorin.day_count_bases()}

COUPON_SECURITY = "Agency Coupon"
BILL_SECURITY = "Treasury Bill"


def _broadcast(values):
    """The arguments as flat arrays of one length, and the shape to give the result
    (None when every argument is a scalar)."""
    arrays = [np.asarray(v, dtype=object) for v in values.values()]
    scalar = all(a.ndim == 0 for a in arrays)
    shaped = np.broadcast_arrays(*arrays)
    shape = None if scalar else shaped[0].shape
    return {k: a.reshape(-1) for k, a in zip(values, shaped)}, shape


def _run(fields, shifts, result, shape, scale=None):
    """Rows of fields through the engine; the `result` figure of each, times `scale`."""
    if shape is None:
        row = {name: column[0] for name, column in fields.items()}
        figure = _calculate(list(row), list(row.values()),
                            [shifts.get(name, 0) for name in row])[result]
        return float(figure) * (1.0 if scale is None else float(scale[0]))
    import pandas as pd
    frame = pd.DataFrame({name: list(column) for name, column in fields.items()})
    figures = _price(frame, None, shifts.items())[0][result].to_numpy(dtype=np.float64)
    if scale is not None:
        figures = figures * scale.astype(np.float64)
    return figures.reshape(shape)


def _basis_names(basis):
    return np.array([BASES.get(b, str(b)) if isinstance(b, (int, np.integer)) else str(b)
                     for b in basis], dtype=object)


def _coupon_fields(settlement, maturity, frequency, basis):
    """The fields of a coupon security with its coupon dates derived from the maturity."""
    settlements = _calvorin.encode_cells(list(settlement), 0, MISSING)
    maturities = _calvorin.encode_cells(list(maturity), 0, MISSING)
    coupons = [int(f) if float(f).is_integer() else 0 for f in frequency]
    previous, following, refused = _calvorin.coupon_dates(settlements, maturities, coupons,
                                                           True)
    if len(refused) == 1 and refused[0] is not None:
        field, code, message = refused[0]
        raise InputError(message, code, field)
    return {
        "security": [COUPON_SECURITY] * len(settlements),
        "deal": settlements,
        "settlement": settlements,
        "issue": previous,
        "next_coupon": following,
        "final_coupon": maturities,
        "maturity": maturities,
        "coupons": [str(f) for f in coupons],
        "basis": _basis_names(basis),
        "eom": ["follows"] * len(settlements),
    }


def _coupon(result, settlement, maturity, rate, quote_name, quote, redemption, frequency,
            basis):
    values, shape = _broadcast({"settlement": settlement, "maturity": maturity, "rate": rate,
                                "quote": quote, "redemption": redemption,
                                "frequency": frequency, "basis": basis})
    fields = _coupon_fields(values["settlement"], values["maturity"], values["frequency"],
                            values["basis"])
    fields.update({"rate": values["rate"], quote_name: values["quote"],
                   "redemption": values["redemption"]})
    shifts = {"rate": 2, "yield": 2}
    return _run(fields, shifts, result, shape)


def price(settlement, maturity, rate, yld, redemption=100, frequency=2, basis=0):
    """PRICE: the clean price per 100 of par, before rounding, from the yield.

    ``rate`` the annual coupon rate and ``yld`` the annual yield, both fractions.
    price('2/15/2008', '11/15/2017', 0.0575, 0.065, 100, 2, 0) is 94.63436162.
    """
    return _coupon("dollar_price", settlement, maturity, rate, "yield", yld, redemption,
                   frequency, basis)


def yield_(settlement, maturity, rate, pr, redemption=100, frequency=2, basis=0):
    """YIELD: the annual yield (a fraction) at the clean price ``pr`` per 100 of par."""
    return _coupon("Y", settlement, maturity, rate, "price", pr, redemption, frequency, basis)


def duration(settlement, maturity, coupon, yld, frequency=2, basis=0):
    """DURATION: the Macaulay duration in years, at the yield ``yld`` (a fraction)."""
    return _coupon("macaulay_duration", settlement, maturity, coupon, "yield", yld, 100,
                   frequency, basis)


def mduration(settlement, maturity, coupon, yld, frequency=2, basis=0):
    """MDURATION: the modified duration in years, at the yield ``yld`` (a fraction)."""
    return _coupon("modified_duration", settlement, maturity, coupon, "yield", yld, 100,
                   frequency, basis)


def accrint(issue, first_interest, settlement, rate, par=1000, frequency=2, basis=0):
    """ACCRINT: the interest accrued from ``issue`` to ``settlement`` on ``par``.

    Requires settlement before ``first_interest``, the first coupon date (the spreadsheet
    then gives the same figure with either calc_method); the period from issue to
    first_interest may be odd. ``rate`` the annual coupon rate, a fraction.
    """
    values, shape = _broadcast({"issue": issue, "first_interest": first_interest,
                                "settlement": settlement, "rate": rate, "par": par,
                                "frequency": frequency, "basis": basis})
    settlements = _calvorin.encode_cells(list(values["settlement"]), 0, MISSING)
    first = _calvorin.encode_cells(list(values["first_interest"]), 0, MISSING)
    n = len(settlements)
    fields = {
        "security": [COUPON_SECURITY] * n,
        "deal": settlements,
        "issue": _calvorin.encode_cells(list(values["issue"]), 0, MISSING),
        "settlement": settlements,
        "next_coupon": first,
        "final_coupon": first,
        "maturity": first,
        "coupons": [str(f) for f in values["frequency"]],
        "basis": _basis_names(values["basis"]),
        "eom": ["follows"] * n,
        "rate": values["rate"],
        "yield": values["rate"],
        "redemption": [100] * n,
    }
    par = np.asarray(values["par"], dtype=np.float64) / 100
    return _run(fields, {"rate": 2, "yield": 2}, "accrued_interest", shape, scale=par)


def _bill(result, settlement, maturity, quote_name, quote, shift):
    values, shape = _broadcast({"settlement": settlement, "maturity": maturity,
                                "quote": quote})
    settlements = _calvorin.encode_cells(list(values["settlement"]), 0, MISSING)
    n = len(settlements)
    fields = {
        "security": [BILL_SECURITY] * n,
        "deal": settlements,
        "settlement": settlements,
        "maturity": values["maturity"],
        "redemption": [100] * n,
        quote_name: values["quote"],
    }
    return _run(fields, {quote_name: shift}, result, shape)


def tbillprice(settlement, maturity, discount):
    """TBILLPRICE: the price per 100 of a Treasury bill at the discount rate ``discount``
    (a fraction), before rounding."""
    return _bill("dollar_price", settlement, maturity, "discount_rate", discount, 2)


def tbillyield(settlement, maturity, pr):
    """TBILLYIELD: the money-market yield (a fraction, 360-day year) of a Treasury bill at
    the price ``pr`` per 100."""
    return _bill("Y", settlement, maturity, "price", pr, 0)


def tbilleq(settlement, maturity, discount):
    """TBILLEQ: the bond-equivalent yield (a fraction) of a Treasury bill at the discount
    rate ``discount`` (a fraction)."""
    return _bill("BEY", settlement, maturity, "discount_rate", discount, 2)
