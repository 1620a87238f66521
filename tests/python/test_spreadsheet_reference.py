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
}
# The functions whose definition is checked against the agreed values. ACCRINT is not: on
# these cases both programs accrue par x rate x the year fraction from issue to settlement,
# not the documented sum over quasi-coupon periods (they agree with each other on all but 3).
DEFINED = ("PRICE", "YIELD", "DURATION", "MDURATION", "TBILLPRICE", "TBILLYIELD", "TBILLEQ",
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
    "basis 2 and 3: E is 360 / frequency and 365 / frequency, the days counted actual": {
        20, 21, 22, 23, 30, 31, 32, 33, 70, 71, 72, 73, 80, 81, 82, 83, 130, 131, 132, 133,
        170, 171, 172, 173, 180, 181, 182, 183, 220, 221, 222, 223, 230, 231, 232, 233, 270,
        271, 272, 273, 280, 281, 282, 283, 320, 321, 322, 323, 370, 371, 372, 373, 380, 381,
        382, 383, 420, 421, 422, 423, 430, 431, 432, 433, 470, 471, 472, 473, 480, 481, 482,
        483, 520, 521, 522, 523, 530, 531, 532, 533, 570, 571, 572, 573, 580, 581, 582, 583,
        620, 621, 622, 623, 630, 631, 632, 633, 670, 671, 672, 673, 680, 681, 682, 683, 720,
        721, 722, 723, 730, 731, 732, 733, 770, 771, 772, 773, 780, 781, 782, 783, 820, 821,
        822, 823, 830, 831, 832, 833, 870, 871, 872, 873, 880, 881, 882, 883, 920, 921, 922,
        923, 930, 931, 932, 933, 970, 971, 972, 973, 980, 981, 982, 983, 1020, 1021, 1022,
        1023, 1030, 1031, 1032, 1033, 1070, 1071, 1072, 1073, 1120, 1121, 1122, 1123, 1130,
        1131, 1132, 1133, 1170, 1171, 1172, 1173, 1180, 1181, 1182, 1183, 1220, 1221, 1222,
        1223, 1232, 1233, 1270, 1271, 1272, 1273, 1280, 1281, 1282, 1283, 1322, 1323, 1330,
        1331, 1332, 1333, 1370, 1371, 1372, 1373, 1420, 1421, 1422, 1423, 1430, 1431, 1432,
        1433, 1470, 1471, 1472, 1473, 1480, 1481, 1482, 1483, 1520, 1521, 1522, 1523, 1530,
        1531, 1532, 1533, 1570, 1571, 1572, 1573, 1580, 1581, 1582, 1583, 1620, 1621, 1622,
        1623, 1630, 1631, 1632, 1633,
    },
    "basis 4 (European 30/360) is refused": {
        40, 41, 42, 43, 90, 91, 92, 93, 140, 141, 142, 143, 190, 191, 192, 193, 240, 241, 242,
        243, 290, 291, 292, 293, 340, 341, 342, 343, 390, 391, 392, 393, 440, 441, 442, 443,
        490, 491, 492, 493, 540, 541, 542, 543, 590, 591, 592, 593, 640, 641, 642, 643, 690,
        691, 692, 693, 740, 741, 742, 743, 790, 791, 792, 793, 840, 841, 842, 843, 890, 891,
        892, 893, 940, 941, 942, 943, 990, 991, 992, 993, 1040, 1041, 1042, 1043, 1090, 1091,
        1092, 1093, 1140, 1141, 1142, 1143, 1190, 1191, 1192, 1193, 1240, 1241, 1242, 1243,
        1290, 1291, 1292, 1293, 1340, 1341, 1342, 1343, 1390, 1391, 1392, 1393, 1440, 1441,
        1442, 1443, 1490, 1491, 1492, 1493, 1540, 1541, 1542, 1543, 1590, 1591, 1592, 1593,
        1640, 1641, 1642, 1643,
    },
    "basis 0: the days to the next coupon counted on 30/360 at month ends, not E - A": {
        300, 301, 302, 303, 350, 351, 352, 353, 400, 401, 402, 403, 450, 451, 452, 453, 500,
        501, 502, 503, 550, 551, 552, 553, 650, 651, 652, 653, 700, 701, 702, 703, 750, 751,
        752, 753, 800, 801, 802, 803, 850, 851, 852, 853, 900, 901, 902, 903, 950, 951, 952,
        953, 1000, 1001, 1002, 1003, 1202, 1203, 1252, 1253, 1302, 1303, 1500, 1501, 1502,
        1503, 1550, 1551, 1552, 1553,
    },
    "DURATION in the final coupon period: the cash flow's time DSC / E": {
        1212, 1213, 1262, 1263, 1312, 1313, 1512, 1513,
    },
    "TBILLEQ beyond 182 days: 365 x DR / (360 - DR x DSM), no quadratic": {
        1679, 1682, 1685, 1688, 1691, 1694, 1697, 1700, 1703, 1706, 1709, 1712, 1715, 1718,
        1721, 1724, 1727, 1730, 1733, 1736, 1739, 1742, 1745, 1748,
    },
    "ACCRINT: the spreadsheets' accrual from issue by the basis' year": {
        1991, 1992, 1993, 1995, 1996, 1997, 1998, 2000, 2001, 2002, 2003, 2004, 2006, 2007,
        2008, 2009, 2010, 2011, 2012, 2013, 2014, 2015, 2017, 2018, 2021, 2022, 2023, 2026,
        2027, 2028, 2031, 2032, 2033, 2034, 2036, 2038, 2039, 2040, 2041, 2042, 2043, 2044,
        2045, 2046, 2047, 2048, 2051, 2052, 2053, 2056, 2057, 2058, 2060, 2061, 2062, 2063,
        2066, 2068, 2070, 2071, 2072, 2073, 2075, 2076, 2077, 2078,
    },
    "a frequency other than 1, 2 or 4 calculates instead of being refused": {
        2201, 2202, 2206, 2208, 2214,
    },
    "a bill of more than a year calculates instead of being refused": {
        2211,
    },
}


def package_value(function, args):
    """The package"s figure, or None where it refuses with InputError; another exception
    propagates."""
    try:
        return FUNCTIONS[function](*args)
    except calvorin.InputError:
        return None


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
