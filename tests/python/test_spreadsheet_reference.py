"""The spreadsheet functions against LibreOffice Calc and Gnumeric (spreadsheet_reference/
reference.csv, made by make_reference.py): to 1e-9 relative where the two programs agree,
and against the function"s documented definition (spreadsheet_reference/definitions.py)
where they part. Cases the package does not match yet are strict expected failures, each
with its reason."""

import csv
import datetime
import math
from pathlib import Path

import pytest

import calvorin
from spreadsheet_reference import definitions

HERE = Path(__file__).resolve().parent
REFERENCE = HERE / "spreadsheet_reference" / "reference.csv"
TOLERANCE = 1e-9

FUNCTIONS = {
    "PRICE": calvorin.price, "YIELD": calvorin.yield_, "DURATION": calvorin.duration,
    "MDURATION": calvorin.mduration, "ACCRINT": calvorin.accrint,
    "TBILLPRICE": calvorin.tbillprice, "TBILLYIELD": calvorin.tbillyield,
    "TBILLEQ": calvorin.tbilleq,
    "PRICEDISC": calvorin.pricedisc, "YIELDDISC": calvorin.yielddisc, "DISC": calvorin.disc,
    "PRICEMAT": calvorin.pricemat, "YIELDMAT": calvorin.yieldmat,
    "ACCRINTM": calvorin.accrintm, "RECEIVED": calvorin.received,
    "INTRATE": calvorin.intrate, "COUPNCD": calvorin.coupncd, "COUPPCD": calvorin.couppcd,
    "COUPNUM": calvorin.coupnum, "COUPDAYS": calvorin.coupdays,
    "COUPDAYBS": calvorin.coupdaybs, "COUPDAYSNC": calvorin.coupdaysnc,
    "ODDFPRICE": calvorin.oddfprice, "ODDFYIELD": calvorin.oddfyield,
    "ODDLPRICE": calvorin.oddlprice, "ODDLYIELD": calvorin.oddlyield,
}
# The spreadsheet gives a date as its serial number: days from 30 December 1899.
SERIAL_ZERO = datetime.date(1899, 12, 30)
# The functions whose definition is checked against the agreed values. ACCRINT is not: on
# these cases both programs accrue par x rate x the year fraction from issue to settlement,
# not the documented sum over quasi-coupon periods (they agree with each other on all but 3).
DEFINED = ("PRICE", "YIELD", "DURATION", "MDURATION", "TBILLPRICE", "TBILLYIELD", "TBILLEQ",
           "ODDLPRICE", "ODDLYIELD",
           "COUPNCD", "COUPPCD", "COUPNUM", "COUPDAYS", "COUPDAYBS", "COUPDAYSNC")


def argument(text):
    if len(text) == 10 and text[4] == "-" and text[7] == "-":
        return datetime.date.fromisoformat(text)
    return float(text) if any(c in text for c in ".e") else int(text)


def number(text):
    try:
        value = float(text)
    except ValueError:
        return None
    return value if math.isfinite(value) else None


def close(x, y):
    """Both the same number to TOLERANCE relative (absolute below 1), or both refused."""
    if x is None or y is None:
        return x is None and y is None
    return abs(x - y) <= TOLERANCE * max(1.0, abs(x), abs(y))


def read_reference():
    with open(REFERENCE, newline="", encoding="utf-8") as f:
        for row in csv.DictReader(f):
            args = tuple(argument(a) for a in row["arguments"].split())
            yield (int(row["case"]), row["function"], args, number(row["libreoffice"]),
                   number(row["gnumeric"]))


CASES = list(read_reference())


def expected_value(function, args, libreoffice, gnumeric):
    """The agreed value (None: both refuse), or the definition"s where the two part."""
    if close(libreoffice, gnumeric):
        return gnumeric
    return definitions.evaluate(function, args)


# Cases the package does not give today, by reason. Each reason is what the engine lacks.
FAILING = {
    "basis 0: the spreadsheets' 30/360 count at the end of February": {
        600, 601, 602, 603, 609, 650, 651, 652, 653, 659, 700, 701, 702, 703,
        709, 750, 751, 758, 1500, 1501, 1508, 2099, 2100, 2109, 2110,
    },
    # On basis 1 the engine's year B is 366 only where the span holds a 29th of February; the
    # spreadsheets take a year per function: PRICEDISC, DISC, RECEIVED and PRICEMAT the days
    # of settlement's calendar year (PRICEDISC 5/31/2024 to 5/31/2025 on 366), YIELDDISC and
    # ACCRINTM the span's own year (YIELDDISC on the same dates on 365).
    "money-market functions: the spreadsheets' year on basis 1, taken per function, and their 30/360 count of the days to maturity": {
        1749, 1751, 1752, 1753, 1754, 1762, 1763, 1797, 1798, 1799,
        1800, 1801, 1802, 1803, 1829, 1831, 1832, 1833, 1834, 1866,
        1869, 1872, 1873, 1874, 1882, 1883, 1901, 1904, 1905, 1906, 1909, 1910, 1911, 1912,
        1913, 1914, 1915, 1941, 1943, 1944, 1945, 1946, 1954, 1957, 1959, 1960, 1961, 1962,
        1963, 1986,
    },
    "ACCRINT, ACCRINTM: the spreadsheets' year on basis 1 (of the accrual's own years) and 30/360 from a month end": {
        1836, 1844, 1868, 1876, 1884, 1908, 1916, 1948, 1956, 1964, 1988, 1990, 1995, 2000,
        2004, 2008, 2009, 2013, 2014, 2018, 2020, 2025, 2030, 2034, 2038, 2039, 2043, 2044,
        2048, 2050, 2055, 2060,
    },
}


def package_value(function, args):
    """The package"s figure, or None where it refuses with InputError; another exception
    propagates."""
    try:
        value = FUNCTIONS[function](*args)
    except calvorin.InputError:
        return None
    if isinstance(value, datetime.date):
        return (value - SERIAL_ZERO).days
    return value


def reason(case):
    for text, cases in FAILING.items():
        if case in cases:
            return text
    return None


def params():
    for case, function, args, libreoffice, gnumeric in CASES:
        if function not in FUNCTIONS:
            continue
        marks = []
        why = reason(case)
        if why is not None:
            marks.append(pytest.mark.xfail(reason=why, strict=True))
        yield pytest.param(case, function, args, libreoffice, gnumeric, marks=marks,
                           id=f"{case}-{function}")


@pytest.mark.parametrize("case,function,args,libreoffice,gnumeric", list(params()))
def test_matches_the_spreadsheets(case, function, args, libreoffice, gnumeric):
    expected = expected_value(function, args, libreoffice, gnumeric)
    result = package_value(function, args)
    assert close(result, expected), \
        f"{function}{args}: {result!r}, expected {expected!r} " \
        f"(LibreOffice {libreoffice!r}, Gnumeric {gnumeric!r})"


def test_the_definitions_give_the_agreed_values():
    # The definitions are the reference where the programs part: they must give every
    # value on which the two agree.
    wrong = [(case, function, args, definitions.evaluate(function, args), gnumeric)
             for case, function, args, libreoffice, gnumeric in CASES
             if function in DEFINED and close(libreoffice, gnumeric)
             and not close(definitions.evaluate(function, args), gnumeric)]
    assert wrong == []


# Worked by hand from the documented definitions, where the two programs part.
BY_HAND = [
    # 30/360, settlement 3/15/2019, coupons 2/28/2019 and 8/31/2019 (the maturity 8/31/2020
    # is a month end): A = 30 - 30 + 15 = 15 days (28 February counts as the 30th), DSC =
    # 5 x 30 + 31 - 15 = 166 (the 31st stays, settlement being before the 30th), E = 180.
    # LibreOffice takes DSC = E - A = 165.
    ("COUPDAYSNC", (datetime.date(2019, 3, 15), datetime.date(2020, 8, 31), 2, 0), 166),
    ("PRICE", (datetime.date(2019, 3, 15), datetime.date(2020, 8, 31), 0.1, 0.05, 100, 2, 0),
     sum(5 / 1.025 ** (k + 166 / 180) for k in range(3)) + 100 / 1.025 ** (2 + 166 / 180)
     - 15 / 180 * 5),
    # A 1-day bill at 9 %: 100 x (1 - 0.09 x 1 / 360); LibreOffice counts 2 days.
    ("TBILLPRICE", (datetime.date(2021, 6, 30), datetime.date(2021, 7, 1), 0.09),
     100 * (1 - 0.09 / 360)),
    # 183 days at 9 %: 365 x 0.09 / (360 - 0.09 x 183); LibreOffice counts 182.
    ("TBILLEQ", (datetime.date(2024, 1, 15), datetime.date(2024, 7, 16), 0.09),
     365 * 0.09 / (360 - 0.09 * 183)),
    # Settlement on a coupon date, annual, 2 periods of 8: DURATION is sum(t x PV) / P with
    # t = 1, 2, ..., 8 periods (DSC / E = 1).
    ("DURATION", (datetime.date(2008, 1, 1), datetime.date(2016, 1, 1), 0.08, 0.09, 1, 1),
     sum(k * (8 + (100 if k == 8 else 0)) / 1.09 ** k for k in range(1, 9))
     / sum((8 + (100 if k == 8 else 0)) / 1.09 ** k for k in range(1, 9))),
]


@pytest.mark.parametrize("function,args,value", BY_HAND, ids=[c[0] for c in BY_HAND])
def test_the_definitions_worked_by_hand(function, args, value):
    assert definitions.evaluate(function, args) == pytest.approx(value, rel=1e-12)
