"""The spreadsheet functions against the published examples (examples.md), vectorised."""

import datetime

import numpy as np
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
              for b in (0, 1, 2, 3) for f in (1, 2, 4)}
    assert all(90 < p < 100 for p in prices.values())
    assert prices[(0, 2)] != prices[(1, 2)]
    with pytest.raises(calvorin.UsageError, match="basis"):
        calvorin.price("2/15/2008", "11/15/2017", 0.0575, 0.065, 100, 2, 4)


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
