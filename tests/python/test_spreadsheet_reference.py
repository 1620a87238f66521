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
# The functions whose definition is checked against the agreed values.
DEFINED = ("ACCRINT", "PRICE", "YIELD", "DURATION", "MDURATION", "TBILLPRICE", "TBILLYIELD",
           "TBILLEQ", "ODDLPRICE", "ODDLYIELD", "PRICEDISC", "YIELDDISC", "DISC", "RECEIVED", "INTRATE",
           "PRICEMAT", "YIELDMAT", "ACCRINTM",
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


# Cases the package does not give, by reason: none today. ACCRINT's three cases where the
# programs part (2020, 2025, 2030: the year of 169 days, LibreOffice 2019's 365, Gnumeric
# the year fraction's 366) are judged by the rule both follow on every other case, the year
# fraction; the documented sum over quasi-coupon periods gives another figure on the
# quarterly 2030 (BY_HAND), which neither program gives on any case.
FAILING = {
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
    # US 30/360 as the spreadsheet counts it, 2/29/2020 to 8/31/2020: the 31st stays (the
    # start, 29, is before the 30th), then 2/29 counts as the 30th: 6 x 30 + 31 - 30 = 181.
    ("COUPDAYSNC", (datetime.date(2020, 2, 29), datetime.date(2030, 8, 31), 1, 0), 181),
    # The dates' difference on basis 0, 2/15/2008 to 4/13/2008: 2 x 30 + 13 - 15 = 58 less 1
    # (February to a later month of the leap year 2008) = 57 days over 360.
    ("PRICEDISC", (datetime.date(2008, 2, 15), datetime.date(2008, 4, 13), 0.09, 100, 0),
     100 * (1 - 0.09 * 57 / 360)),
    # On basis 4 the days as written: 2/28/2023 to 8/31/2023 is 6 x 30 + 31 - 28 = 183.
    ("PRICEDISC", (datetime.date(2023, 2, 28), datetime.date(2023, 8, 31), 0.0914, 100, 4),
     100 * (1 - 0.0914 * 183 / 360)),
    # On basis 1 over the start's calendar year: 365 days from 5/31/2024 over 2024's 366.
    ("RECEIVED", (datetime.date(2024, 5, 31), datetime.date(2025, 5, 31), 1000000, 0.05, 1),
     1000000 / (1 - 0.05 * 365 / 366)),
    # ACCRINTM from 8/31/2019 to 2/29/2020 on basis 1: 182 days over 2019's 365.
    ("ACCRINTM", (datetime.date(2019, 8, 31), datetime.date(2020, 2, 29), 0.1, 1000, 1),
     1000 * 0.1 * 182 / 365),
    # The year fraction on basis 1, each span its own: issue 11/11/2007 to maturity 4/13/2008
    # 154 days holding 2/29/2008 (366), issue to settlement 2/15/2008 96 days (365),
    # settlement to maturity 58 days in the leap year 2008 (366).
    ("YIELDMAT", (datetime.date(2008, 2, 15), datetime.date(2008, 4, 13),
                  datetime.date(2007, 11, 11), 0.0575, 95.04287, 1),
     ((1 + 154 / 366 * 0.0575) / (0.9504287 + 96 / 365 * 0.0575) - 1) * 366 / 58),
    # Beyond a year the average of the calendar years: issue 8/31/2019 to maturity 3/31/2021,
    # 578 days over (365 + 366 + 365) / 3; settlement 2/29/2020 to maturity 396 days over
    # (366 + 365) / 2; issue to settlement 182 days ending on 2/29 (366).
    ("YIELDMAT", (datetime.date(2020, 2, 29), datetime.date(2021, 3, 31),
                  datetime.date(2019, 8, 31), 0.1, 100.0, 1),
     ((1 + 578 / (1096 / 3) * 0.1) / (1 + 182 / 366 * 0.1) - 1) * 365.5 / 396),
    # Where the programs part, PRICEMAT as YIELDMAT's inverse on the year fraction (as
    # LibreOffice; Gnumeric takes the dates' difference, 99.882975): US 30/360 from issue
    # 11/11/2007 to maturity 4/13/2008 152 days, to settlement 2/15/2008 94, settlement to
    # maturity 58.
    ("PRICEMAT", (datetime.date(2008, 2, 15), datetime.date(2008, 4, 13),
                  datetime.date(2007, 11, 11), 0.0575, 0.065, 0),
     (100 + 152 / 360 * 5.75) / (1 + 58 / 360 * 0.065) - 94 / 360 * 5.75),
    # DISC as YIELDDISC on the year fraction (as LibreOffice; Gnumeric's 366-day year gives
    # -0.0150411): 365 days from 5/31/2024 holding no 29th of February, over 365.
    ("DISC", (datetime.date(2024, 5, 31), datetime.date(2025, 5, 31), 101.5, 100, 1),
     (100 - 101.5) / 100 * 365 / 365),
    # ACCRINT's documented sum, basis 1, issue 12/15/2019, settlement 6/1/2020, first
    # interest 6/15/2020: annual, one quasi-coupon period of 366 days, 169 of them accrued;
    # quarterly, 12/15 to 3/15 (91 days, all accrued) and 3/15 to 6/15 (78 of 92).
    ("ACCRINT", (datetime.date(2019, 12, 15), datetime.date(2020, 6, 15),
                 datetime.date(2020, 6, 1), 0.03, 1000, 1, 1), 1000 * 0.03 * 169 / 366),
    ("ACCRINT_DOCUMENTED_SUM", (datetime.date(2019, 12, 15), datetime.date(2020, 6, 15),
                                datetime.date(2020, 6, 1), 0.03, 1000, 4, 1),
     1000 * 0.03 / 4 * (91 / 91 + 78 / 92)),
    # What both programs give on the quarterly bond: the 169 days over the year fraction's
    # 366 (the span holds 2/29/2020), whatever the frequency.
    ("ACCRINT", (datetime.date(2019, 12, 15), datetime.date(2020, 6, 15),
                 datetime.date(2020, 6, 1), 0.03, 1000, 4, 1), 1000 * 0.03 * 169 / 366),
    # Settlement on a coupon date, annual, 2 periods of 8: DURATION is sum(t x PV) / P with
    # t = 1, 2, ..., 8 periods (DSC / E = 1).
    ("DURATION", (datetime.date(2008, 1, 1), datetime.date(2016, 1, 1), 0.08, 0.09, 1, 1),
     sum(k * (8 + (100 if k == 8 else 0)) / 1.09 ** k for k in range(1, 9))
     / sum((8 + (100 if k == 8 else 0)) / 1.09 ** k for k in range(1, 9))),
]


@pytest.mark.parametrize("function,args,value", BY_HAND, ids=[c[0] for c in BY_HAND])
def test_the_definitions_worked_by_hand(function, args, value):
    assert definitions.evaluate(function, args) == pytest.approx(value, rel=1e-12)
