"""The spreadsheet functions against the published examples (examples.md), vectorised."""

import datetime

import numpy as np
import pandas as pd
import pytest

import calvorin
from calvorin import _calvorin

# examples.md: the spreadsheet's examples, re-evaluated to 10 significant digits.
EXAMPLES = [
    ("PRICE", calvorin.price, ("2/15/2008", "11/15/2017", 0.0575, 0.065, 100, 2, 0),
     94.63436162),
    ("YIELD", calvorin.yield_, ("2/15/2008", "11/15/2016", 0.0575, 95.04287, 100, 2, 0),
     0.06500000688),
    ("DURATION", calvorin.duration, ("1/1/2008", "1/1/2016", 0.08, 0.09, 2, 1), 5.993774956),
    ("MDURATION", calvorin.mduration, ("1/1/2008", "1/1/2016", 0.08, 0.09, 2, 1),
     5.735669814),
    ("TBILLPRICE", calvorin.tbillprice, ("3/31/2008", "6/1/2008", 0.09), 98.45),
    ("TBILLYIELD", calvorin.tbillyield, ("3/31/2008", "6/1/2008", 98.45), 0.09141696293),
    ("TBILLEQ", calvorin.tbilleq, ("3/31/2008", "6/1/2008", 0.0914), 0.09415149357),
    # By hand: 1000 x 10 % x 60/360 days from 3/1/2008 to 5/1/2008 on 30/360.
    ("ACCRINT", calvorin.accrint, ("3/1/2008", "8/31/2008", "5/1/2008", 0.1, 1000, 2, 0),
     1000 * 0.10 * 60 / 360),
]


def ten_digits(value):
    return pytest.approx(value, rel=5e-10)


@pytest.mark.parametrize("name,function,args,expected", EXAMPLES, ids=[e[0] for e in EXAMPLES])
def test_published_example(name, function, args, expected):
    result = function(*args)
    assert isinstance(result, float)
    assert result == ten_digits(expected), f"{name}{args} = {result!r}, expected {expected}"


@pytest.mark.parametrize("name,function,args,expected", EXAMPLES, ids=[e[0] for e in EXAMPLES])
def test_vectorised_over_every_argument(name, function, args, expected):
    # Each argument in turn as an array of three: the example, and two that the scalar
    # call gives as well.
    scalar = function(*args)
    arrays = [np.array([a] * 3, dtype=object) for a in args]
    result = function(*arrays)
    assert result.shape == (3,) and np.all(result == scalar)
    column = function(*[np.array([[a]] * 2, dtype=object) if i == 0 else a
                        for i, a in enumerate(args)])
    assert column.shape == (2, 1) and np.all(column == scalar)


def test_dates_in_every_form():
    expected = calvorin.price("2/15/2008", "11/15/2017", 0.0575, 0.065)
    assert calvorin.price(datetime.date(2008, 2, 15), "2017-11-15", 0.0575, 0.065) == expected
    assert calvorin.price(np.datetime64("2008-02-15").astype(datetime.date),
                          datetime.datetime(2017, 11, 15), 0.0575, 0.065) == expected


def test_an_array_matches_the_scalar_calls_and_marks_bad_elements_nan():
    maturities = np.array(["11/15/2017", "11/15/2027", "2/30/2020", "5/31/2030"], dtype=object)
    yields = np.array([0.065, 0.04, 0.05, 0.07])
    result = calvorin.price("2/15/2008", maturities, 0.0575, yields, 100, 2, 0)
    for i in (0, 1, 3):
        assert result[i] == calvorin.price("2/15/2008", maturities[i], 0.0575, yields[i])
    assert np.isnan(result[2])
    with pytest.raises(calvorin.InputError, match="maturity"):
        calvorin.price("2/15/2008", "2/30/2020", 0.0575, 0.05)


def test_bases_and_frequencies():
    # Each basis and frequency calculates; 30/360 and Actual/Actual differ on this bond.
    prices = {(b, f): calvorin.price("2/15/2008", "11/15/2017", 0.0575, 0.065, 100, f, b)
              for b in (0, 1, 2, 3, 4) for f in (1, 2, 4)}
    assert all(90 < p < 100 for p in prices.values())
    assert prices[(0, 2)] != prices[(1, 2)]


# What the spreadsheet answers with an error: InputError for a scalar, NaN in an array.
REFUSED = [
    ("basis 5", calvorin.price, ("2/15/2008", "11/15/2017", 0.0575, 0.065, 100, 2, 5)),
    ("basis -1", calvorin.coupdays, ("2/15/2008", "11/15/2017", 2, -1)),
    ("frequency 3", calvorin.price, ("2/15/2008", "11/15/2017", 0.0575, 0.065, 100, 3, 0)),
    ("frequency 12", calvorin.coupnum, ("2/15/2008", "11/15/2017", 12, 0)),
    ("settlement at maturity", calvorin.price,
     ("11/15/2017", "11/15/2017", 0.0575, 0.065, 100, 2, 0)),
    ("settlement after maturity", calvorin.pricedisc, ("3/1/2008", "2/16/2008", 0.05, 100, 2)),
    ("a bill of more than a year", calvorin.tbillprice, ("3/31/2008", "4/1/2009", 0.09)),
    ("a missing rate", calvorin.price, ("2/15/2008", "11/15/2017", float("nan"), 0.065)),
    ("a rate of None", calvorin.price, ("2/15/2008", "11/15/2017", None, 0.065)),
    ("pd.NA", calvorin.tbilleq, ("3/31/2008", "6/1/2008", pd.NA)),
    ("a boolean rate", calvorin.price, ("2/15/2008", "11/15/2017", True, 0.065)),
    ("a boolean frequency", calvorin.coupdays, ("2/15/2008", "11/15/2017", True, 0)),
]


@pytest.mark.parametrize("what,function,args", REFUSED, ids=[r[0] for r in REFUSED])
def test_the_spreadsheets_errors_are_refused(what, function, args):
    with pytest.raises(calvorin.InputError):
        function(*args)
    # The same arguments as an array beside a good row: NaN there, the good row calculated.
    good = {calvorin.price: ("2/15/2008", "11/15/2017", 0.0575, 0.065, 100, 2, 0),
            calvorin.coupdays: ("2/15/2008", "11/15/2017", 2, 0),
            calvorin.coupnum: ("2/15/2008", "11/15/2017", 2, 0),
            calvorin.pricedisc: ("2/16/2008", "3/1/2008", 0.05, 100, 2),
            calvorin.tbillprice: ("3/31/2008", "6/1/2008", 0.09),
            calvorin.tbilleq: ("3/31/2008", "6/1/2008", 0.09)}[function]
    columns = [np.array([g, a], dtype=object) for g, a in zip(good, args)]
    result = function(*columns)
    assert np.isnan(result[1]) and result[0] == function(*good)


# The documented examples of each function.
EXAMPLES = [
    (calvorin.pricedisc, ("2/16/2008", "3/1/2008", 0.0525, 100, 2), 99.79583333),
    (calvorin.yielddisc, ("2/16/2008", "3/1/2008", 99.795, 100, 2), 0.052823),
    (calvorin.disc, ("1/25/2007", "6/15/2007", 97.975, 100, 1), 0.052420),
    (calvorin.pricemat, ("2/15/2008", "4/13/2008", "11/11/2007", 0.061, 0.061, 0), 99.98449888),
    (calvorin.yieldmat, ("3/15/2008", "11/3/2008", "11/8/2007", 0.0625, 100.0123, 0), 0.060954),
    (calvorin.accrintm, ("4/1/2008", "6/15/2008", 0.1, 1000, 3), 20.54794521),
    (calvorin.received, ("2/15/2008", "5/15/2008", 1000000, 0.0575, 2), 1014584.65),
    (calvorin.intrate, ("2/15/2008", "5/15/2008", 1000000, 1014420, 2), 0.05768),
    (calvorin.coupdaybs, ("1/25/2011", "11/15/2011", 2, 1), 71),
    (calvorin.coupdays, ("1/25/2011", "11/15/2011", 2, 1), 181),
    (calvorin.coupdaysnc, ("1/25/2011", "11/15/2011", 2, 1), 110),
    (calvorin.coupnum, ("1/25/2007", "11/15/2008", 2, 1), 4),
    (calvorin.tbillprice, ("3/31/2008", "6/1/2008", 0.09), 98.45),
    (calvorin.tbillyield, ("3/31/2008", "6/1/2008", 98.45), (100 - 98.45) / 98.45 * 360 / 62),
    (calvorin.tbilleq, ("3/31/2008", "6/1/2008", 0.0914), 0.094151),
    # 365 x 0.09 / (360 - 0.09 x 300): beyond half a year the same simple formula.
    (calvorin.tbilleq, ("1/1/2021", "10/28/2021", 0.09), 365 * 0.09 / (360 - 0.09 * 300)),
    # Actual/365, E = 365 / 2 = 182.5 days: not a whole number.
    (calvorin.coupdays, ("1/25/2011", "11/15/2011", 2, 3), 182.5),
    (calvorin.oddfprice, ("11/11/2008", "3/1/2021", "10/15/2008", "3/1/2009", 0.0785, 0.0625,
                          100, 2, 1), 113.597717474079),
    (calvorin.oddfyield, ("11/11/2008", "3/1/2021", "10/15/2008", "3/1/2009", 0.0575, 84.50,
                          100, 2, 0), 0.0772455),
    (calvorin.oddlprice, ("2/7/2008", "6/15/2008", "10/15/2007", 0.0375, 0.0405, 100, 2, 0),
     99.87828601),
    (calvorin.oddlyield, ("4/20/2008", "6/15/2008", "12/24/2007", 0.0375, 99.875, 100, 2, 0),
     0.045192),
]


def test_intrate_keeps_every_digit_of_the_amounts():
    # 14420 / 1000000 x 360 / 58: no price per 100 (98.578498...) cut to a field's digits.
    assert calvorin.intrate("2/15/2008", "4/13/2008", 1000000, 1014420, 2) == \
        pytest.approx(14420 / 1000000 * 360 / 58, rel=1e-13)
    assert calvorin.intrate("2/15/2008", "4/13/2008", 1e12, 1.01442e12, 2) == \
        pytest.approx(0.01442 * 360 / 58, rel=1e-13)


def test_the_odd_period_functions_over_arrays_and_their_refusals():
    # The documented ODDFPRICE beside one whose dates are out of order (settlement before
    # issue) and one whose first coupon is after the maturity.
    prices = calvorin.oddfprice(["11/11/2008", "10/1/2008", "11/11/2008"], "3/1/2021",
                                "10/15/2008", ["3/1/2009", "3/1/2009", "3/1/2022"], 0.0785,
                                0.0625, 100, 2, 1)
    assert prices[0] == pytest.approx(113.597717474079, rel=1e-12)
    assert np.isnan(prices[1]) and np.isnan(prices[2])
    with pytest.raises(calvorin.InputError):
        calvorin.oddlprice("10/1/2007", "6/15/2008", "10/15/2007", 0.0375, 0.0405, 100, 2, 0)
    with pytest.raises(calvorin.InputError):
        calvorin.oddlyield("2/7/2008", "6/15/2008", "10/15/2007", 0.0375, 99.875, 100, 3, 0)


@pytest.mark.parametrize("function,args,value", EXAMPLES,
                         ids=[f"{e[0].__name__}-{i}" for i, e in enumerate(EXAMPLES)])
def test_the_documented_examples(function, args, value):
    assert function(*args) == pytest.approx(value, abs=5e-7 * max(1, abs(value)))


def test_coupon_dates_are_dates():
    assert calvorin.couppcd("1/25/2011", "11/15/2011", 2, 1) == datetime.date(2010, 11, 15)
    assert calvorin.coupncd("1/25/2011", "11/15/2011", 2, 1) == datetime.date(2011, 5, 15)
    both = calvorin.coupncd(["1/25/2011", "11/15/2011"], "11/15/2011", 2, 1)
    assert both.dtype == np.dtype("datetime64[D]")
    assert both[0] == np.datetime64("2011-05-15") and np.isnat(both[1])


def test_price_and_yield_invert_each_other():
    maturities = ["11/15/2017", "6/30/2030", "2/29/2012", "8/31/2040"]
    prices = calvorin.price("2/15/2008", maturities, 0.0575, 0.065)
    yields = calvorin.yield_("2/15/2008", maturities, 0.0575, np.round(prices, 5))
    assert np.allclose(yields, 0.065, atol=1e-7)


# Coupon dates derived from settlement and maturity, worked out on the calendar by hand:
# (settlement, maturity, coupons a year) -> (previous, next).
COUPON_DATES = [
    ("2/15/2008", "11/15/2017", 2, "11/15/2007", "5/15/2008"),   # examples.md, PRICE
    ("1/1/2008", "1/1/2016", 2, "1/1/2008", "7/1/2008"),         # on a coupon date
    ("11/15/2007", "11/15/2017", 2, "11/15/2007", "5/15/2008"),
    ("3/15/2019", "8/31/2020", 2, "2/28/2019", "8/31/2019"),     # month ends
    ("3/15/2020", "8/31/2021", 2, "2/29/2020", "8/31/2020"),     # leap February
    ("5/10/2021", "6/15/2030", 4, "3/15/2021", "6/15/2021"),
    ("1/20/2021", "12/31/2025", 12, "12/31/2020", "1/31/2021"),
    ("7/1/2024", "3/1/2030", 1, "3/1/2024", "3/1/2025"),
    ("10/1/2024", "4/30/2025", 2, "4/30/2024", "10/31/2024"),   # 30 April, a month end
]


def test_derived_coupon_dates():
    settlements, maturities, coupons, previous, following = map(list, zip(*COUPON_DATES))
    assert _calvorin.coupon_dates(settlements, maturities, coupons, True) == \
        (previous, following, [None] * len(COUPON_DATES))
    # A bad date or frequency derives nothing; a bad date says why.
    previous, following, refused = _calvorin.coupon_dates(
        ["2/30/2008", "2/15/2008", "2/15/2008"], ["11/15/2017", "11/15/2017", "13/1/2017"],
        [2, 5, 2], True)
    assert previous == following == ["", "", ""]
    assert [r and r[0] for r in refused] == ["settlement", None, "maturity"]
    assert refused[2][2] == "Invalid Month"


# Values to the text a field is given: (value, shift, text).
FIELD_TEXTS = [
    (0.0575, 2, "5.75"),
    (0.07, 2, "7"),                  # not 7.000000000000001
    (6.5 + 0.01, 0, "6.51"),
    (1 / 3, 0, "0.33333333"),        # cut to the field's ten characters
    (-0.0001, 2, "-0.01"),
    (2.5e-8, 2, "0.0000025"),
    (100.0, 0, "100"),
    (float("nan"), 0, ""),
    (None, 0, ""),
    ("2008-02-15", 0, "2/15/2008"),
    ("2008-2-15", 0, "2008-2-15"),   # not ISO: as typed
    ("5.75", 2, "5.75"),             # text as typed, never moved
    (datetime.date(2008, 2, 5), 0, "2/5/2008"),
    (np.int64(12), 0, "12"),
    (True, 0, "1"),
]


@pytest.mark.parametrize("value,shift,text", FIELD_TEXTS)
def test_field_text(value, shift, text):
    assert _calvorin.encode_cells([value], shift) == [text]
