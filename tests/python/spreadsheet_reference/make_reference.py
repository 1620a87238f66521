#!/usr/bin/env python3
"""Makes reference.csv: the spreadsheet bond functions recalculated by LibreOffice Calc and
by Gnumeric on a sheet of cases, and disagreements.csv: the cases where the two part.

Run it by hand when the cases change (it needs `soffice` from libreoffice-calc-nogui and
`ssconvert` from gnumeric; the tests read the two CSV files and need neither program):

    python3 tests/python/spreadsheet_reference/make_reference.py

The cases cover every basis 0 to 4, frequencies 1, 2 and 4, settlements on and between
coupon dates, month-end maturities (31st, 30th, 28 and 29 February), leap years, bills of
1 to 365 days (on both sides of 182), and a few refused arguments. Both programs read the
same zipped ODS sheet, one formula a row; LibreOffice writes its values with 15
significant digits, Gnumeric with 20.
"""

import csv
import datetime
import math
import os
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path
from xml.sax.saxutils import escape

HERE = Path(__file__).resolve().parent
REFERENCE = HERE / "reference.csv"
DISAGREEMENTS = HERE / "disagreements.csv"

# Two values agree when they differ by no more than this, relative (absolute below 1).
AGREEMENT = 1e-9

D = datetime.date
BASES = (0, 1, 2, 3, 4)
FREQUENCIES = (1, 2, 4)

# (settlement, maturity) of coupon bonds.
BONDS = [
    (D(2008, 2, 15), D(2017, 11, 15)),   # the documented PRICE example
    (D(2008, 1, 1), D(2016, 1, 1)),      # the documented DURATION example, on a coupon date
    (D(2019, 3, 15), D(2020, 8, 31)),    # maturity on the 31st
    (D(2020, 3, 15), D(2021, 8, 31)),    # the previous coupon on 29 February
    (D(2020, 2, 29), D(2030, 8, 31)),    # settlement on 29 February
    (D(2024, 1, 31), D(2029, 2, 28)),    # maturity on 28 February, coupons on month ends
    (D(2023, 11, 30), D(2028, 2, 29)),   # maturity on 29 February
    (D(2021, 5, 10), D(2030, 6, 15)),
    (D(2024, 12, 20), D(2025, 3, 1)),    # the final coupon period on every frequency
    (D(2010, 10, 31), D(2040, 4, 30)),   # settlement on the 31st, maturity on the 30th
    (D(2015, 8, 31), D(2016, 2, 29)),    # settlement on the 31st, one period from maturity
]
RATES = (0.0575, 0.08, 0.03, 0.1)
YIELDS = (0.065, 0.09, 0.025, 0.05)
PRICES = (95.04287, 101.5, 88.25, 100.0)

# (settlement, maturity) of bills: 1 to 365 days, 182 and 183, leap years.
BILLS = [
    (D(2008, 3, 31), D(2008, 6, 1)),     # the documented example
    (D(2021, 6, 30), D(2021, 7, 1)),
    (D(2022, 12, 31), D(2023, 6, 30)),   # 181 days
    (D(2024, 1, 15), D(2024, 7, 15)),    # 182 days
    (D(2024, 1, 15), D(2024, 7, 16)),    # 183 days
    (D(2020, 1, 31), D(2020, 10, 31)),   # 274 days
    (D(2023, 2, 28), D(2024, 2, 28)),    # 365 days across 29 February
    (D(2024, 2, 29), D(2025, 2, 28)),    # 365 days from 29 February
    (D(2023, 3, 1), D(2024, 2, 29)),     # 365 days to 29 February
    (D(2024, 2, 29), D(2024, 12, 31)),   # 306 days
    (D(2019, 5, 31), D(2019, 11, 30)),   # 183 days, month ends
]
DISCOUNTS = (0.09, 0.0914, 0.05)
BILL_PRICES = (98.45, 95.0, 99.9)

# (issue, settlement, maturity) of discount and interest-at-maturity securities.
MONEY = [
    (D(2007, 11, 11), D(2008, 2, 15), D(2008, 4, 13)),   # the documented PRICEMAT example
    (D(2007, 11, 8), D(2008, 3, 15), D(2008, 11, 3)),    # the documented YIELDMAT example
    (D(2008, 1, 31), D(2008, 2, 16), D(2008, 3, 1)),     # the documented PRICEDISC example
    (D(2019, 8, 31), D(2020, 2, 29), D(2021, 3, 31)),
    (D(2023, 1, 31), D(2023, 2, 28), D(2023, 8, 31)),
    (D(2024, 5, 30), D(2024, 5, 31), D(2025, 5, 31)),
]

# (issue, first interest, settlement) of ACCRINT, settlement before the first coupon.
ACCRUALS = [
    (D(2008, 3, 1), D(2008, 8, 31), D(2008, 5, 1)),      # the documented example
    (D(2020, 1, 31), D(2020, 7, 31), D(2020, 2, 29)),
    (D(2019, 12, 15), D(2020, 6, 15), D(2020, 6, 1)),
    (D(2023, 2, 28), D(2023, 8, 31), D(2023, 3, 31)),
    (D(2024, 1, 10), D(2024, 4, 10), D(2024, 3, 1)),
    (D(2021, 10, 31), D(2022, 4, 30), D(2022, 1, 31)),
]

# (settlement, maturity, issue, first coupon) of an odd first period.
ODD_FIRST = [
    (D(2008, 11, 11), D(2021, 3, 1), D(2008, 10, 15), D(2009, 3, 1)),   # documented
    (D(2020, 2, 29), D(2030, 8, 31), D(2020, 1, 15), D(2020, 8, 31)),   # short, month ends
    (D(2019, 4, 30), D(2025, 6, 30), D(2019, 3, 31), D(2020, 6, 30)),   # long first
]
# (settlement, maturity, last interest) of an odd last period.
ODD_LAST = [
    (D(2008, 2, 7), D(2008, 6, 15), D(2007, 10, 15)),    # the documented ODDLPRICE example
    (D(2008, 4, 20), D(2008, 6, 15), D(2007, 12, 24)),   # the documented ODDLYIELD example
    (D(2024, 2, 29), D(2024, 9, 30), D(2024, 1, 31)),
]

# Arguments each program must refuse.
REFUSED = [
    ("PRICE", (D(2017, 11, 15), D(2017, 11, 15), 0.0575, 0.065, 100, 2, 0)),
    ("PRICE", (D(2018, 2, 15), D(2017, 11, 15), 0.0575, 0.065, 100, 2, 0)),
    ("PRICE", (D(2008, 2, 15), D(2017, 11, 15), 0.0575, 0.065, 100, 3, 0)),
    ("PRICE", (D(2008, 2, 15), D(2017, 11, 15), 0.0575, 0.065, 100, 12, 0)),
    ("PRICE", (D(2008, 2, 15), D(2017, 11, 15), 0.0575, 0.065, 100, 2, 5)),
    ("PRICE", (D(2008, 2, 15), D(2017, 11, 15), 0.0575, 0.065, 100, 2, -1)),
    ("YIELD", (D(2017, 11, 15), D(2017, 11, 15), 0.0575, 95.04287, 100, 2, 0)),
    ("YIELD", (D(2008, 2, 15), D(2016, 11, 15), 0.0575, 95.04287, 100, 6, 0)),
    ("DURATION", (D(2016, 1, 1), D(2016, 1, 1), 0.08, 0.09, 2, 1)),
    ("DURATION", (D(2008, 1, 1), D(2016, 1, 1), 0.08, 0.09, 12, 1)),
    ("MDURATION", (D(2008, 1, 1), D(2016, 1, 1), 0.08, 0.09, 2, 7)),
    ("TBILLPRICE", (D(2008, 6, 1), D(2008, 6, 1), 0.09)),
    ("TBILLPRICE", (D(2008, 3, 31), D(2009, 4, 1), 0.09)),
    ("TBILLYIELD", (D(2008, 6, 1), D(2008, 3, 31), 98.45)),
    ("TBILLEQ", (D(2008, 6, 1), D(2008, 6, 1), 0.0914)),
    ("ACCRINT", (D(2008, 3, 1), D(2008, 8, 31), D(2008, 5, 1), 0.1, 1000, 3, 0)),
    ("ACCRINT", (D(2008, 3, 1), D(2008, 8, 31), D(2008, 5, 1), 0.1, 1000, 2, 5)),
]


def cases():
    """The (function, arguments) of every row of the sheet, in order."""
    rows = []
    k = 0
    for settlement, maturity in BONDS:
        for frequency in FREQUENCIES:
            for basis in BASES:
                rate, yld, pr = RATES[k % 4], YIELDS[k % 4], PRICES[k % 4]
                k += 1
                rows.append(("PRICE", (settlement, maturity, rate, yld, 100, frequency, basis)))
                rows.append(("YIELD", (settlement, maturity, rate, pr, 100, frequency, basis)))
                rows.append(("DURATION", (settlement, maturity, rate, yld, frequency, basis)))
                rows.append(("MDURATION", (settlement, maturity, rate, yld, frequency, basis)))
                for name in ("COUPNCD", "COUPPCD", "COUPNUM", "COUPDAYS", "COUPDAYBS",
                             "COUPDAYSNC"):
                    rows.append((name, (settlement, maturity, frequency, basis)))
    for settlement, maturity in BILLS:
        for discount, pr in zip(DISCOUNTS, BILL_PRICES):
            rows.append(("TBILLPRICE", (settlement, maturity, discount)))
            rows.append(("TBILLYIELD", (settlement, maturity, pr)))
            rows.append(("TBILLEQ", (settlement, maturity, discount)))
    for i, (issue, settlement, maturity) in enumerate(MONEY):
        rate, yld, pr, discount = RATES[i % 4], YIELDS[i % 4], PRICES[i % 4], DISCOUNTS[i % 3]
        for basis in BASES:
            rows.append(("PRICEDISC", (settlement, maturity, discount, 100, basis)))
            rows.append(("YIELDDISC", (settlement, maturity, pr, 100, basis)))
            rows.append(("DISC", (settlement, maturity, pr, 100, basis)))
            rows.append(("RECEIVED", (settlement, maturity, 1000000, discount, basis)))
            rows.append(("INTRATE", (settlement, maturity, 1000000, 1014420, basis)))
            rows.append(("PRICEMAT", (settlement, maturity, issue, rate, yld, basis)))
            rows.append(("YIELDMAT", (settlement, maturity, issue, rate, pr, basis)))
            rows.append(("ACCRINTM", (issue, settlement, rate, 1000, basis)))
    for i, (issue, first, settlement) in enumerate(ACCRUALS):
        for frequency in FREQUENCIES:
            for basis in BASES:
                rows.append(("ACCRINT", (issue, first, settlement, RATES[i % 4], 1000,
                                         frequency, basis)))
    for i, (settlement, maturity, issue, first) in enumerate(ODD_FIRST):
        for frequency in (1, 2):
            for basis in BASES:
                rows.append(("ODDFPRICE", (settlement, maturity, issue, first, 0.0785, 0.0625,
                                           100, frequency, basis)))
                rows.append(("ODDFYIELD", (settlement, maturity, issue, first, 0.0575, 84.5,
                                           100, frequency, basis)))
    for settlement, maturity, last in ODD_LAST:
        for frequency in (1, 2):
            for basis in BASES:
                rows.append(("ODDLPRICE", (settlement, maturity, last, 0.0375, 0.0405, 100,
                                           frequency, basis)))
                rows.append(("ODDLYIELD", (settlement, maturity, last, 0.0375, 99.875, 100,
                                           frequency, basis)))
    rows.extend(REFUSED)
    return rows


def argument_text(value):
    """An argument as the fixture writes it: ISO dates, numbers as Python reads them."""
    return value.isoformat() if isinstance(value, datetime.date) else repr(value)


def formula(name, args):
    parts = [f"DATE({a.year};{a.month};{a.day})" if isinstance(a, datetime.date) else repr(a)
             for a in args]
    return f"of:={name}({';'.join(parts)})"


CONTENT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" \
xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" \
xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" \
xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2">
<office:body><office:spreadsheet><table:table table:name="cases">
{rows}
</table:table></office:spreadsheet></office:body></office:document-content>
"""
MANIFEST = """<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" \
manifest:version="1.2">
 <manifest:file-entry manifest:full-path="/" \
manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
</manifest:manifest>
"""


def write_sheet(path, rows):
    """A zipped ODS sheet, one row a case: its number, then the formula (no cached value,
    so both programs calculate it)."""
    cells = []
    for i, (name, args) in enumerate(rows):
        cells.append(f'<table:table-row><table:table-cell office:value-type="float" '
                     f'office:value="{i}"/><table:table-cell '
                     f'table:formula="{escape(formula(name, args))}"/></table:table-row>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as sheet:
        sheet.writestr(zipfile.ZipInfo("mimetype"),
                       "application/vnd.oasis.opendocument.spreadsheet",
                       compress_type=zipfile.ZIP_STORED)
        sheet.writestr("content.xml", CONTENT.format(rows="\n".join(cells)))
        sheet.writestr("META-INF/manifest.xml", MANIFEST)


def read_values(path, count):
    with open(path, newline="", encoding="utf-8") as f:
        values = {int(float(row[0])): row[1] for row in csv.reader(f) if row}
    assert sorted(values) == list(range(count)), path
    return [values[i] for i in range(count)]


def libreoffice(sheet, work):
    env = dict(os.environ, HOME=str(work))   # a profile of its own, not the user's
    subprocess.run(["soffice", "--headless", "--convert-to",
                    "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false",
                    "--outdir", str(work / "libreoffice"), str(sheet)],
                   check=True, capture_output=True, env=env, timeout=600)
    return work / "libreoffice" / (sheet.stem + ".csv")


def gnumeric(sheet, work):
    out = work / "gnumeric.csv"
    subprocess.run(["ssconvert", "--recalc", "--export-type=Gnumeric_stf:stf_assistant",
                    "-O", "format=raw separator=,", str(sheet), str(out)],
                   check=True, capture_output=True, timeout=600)
    return out


def version(command):
    done = subprocess.run(command, capture_output=True, text=True)
    return (done.stdout + done.stderr).strip().splitlines()[0]


def number(text):
    try:
        value = float(text)
    except ValueError:
        return None
    return value if math.isfinite(value) else None


def agree(a, b):
    """Both the same number to AGREEMENT, or both refused (an error of any kind)."""
    x, y = number(a), number(b)
    if x is None or y is None:
        return x is None and y is None
    return abs(x - y) <= AGREEMENT * max(1.0, abs(x), abs(y))


def main():
    rows = cases()
    with tempfile.TemporaryDirectory() as tmp:
        work = Path(tmp)
        sheet = work / "reference.ods"
        write_sheet(sheet, rows)
        lo = read_values(libreoffice(sheet, work), len(rows))
        gn = read_values(gnumeric(sheet, work), len(rows))
    header = ["case", "function", "arguments", "libreoffice", "gnumeric"]
    with open(REFERENCE, "w", newline="", encoding="utf-8") as f:
        out = csv.writer(f, lineterminator="\n")
        out.writerow(header)
        for i, ((name, args), a, b) in enumerate(zip(rows, lo, gn)):
            out.writerow([i, name, " ".join(argument_text(x) for x in args), a, b])
    parted = [(i, name, args, a, b) for i, ((name, args), a, b) in enumerate(zip(rows, lo, gn))
              if not agree(a, b)]
    with open(DISAGREEMENTS, "w", newline="", encoding="utf-8") as f:
        out = csv.writer(f, lineterminator="\n")
        out.writerow(header)
        for i, name, args, a, b in parted:
            out.writerow([i, name, " ".join(argument_text(x) for x in args), a, b])
    counts = {}
    for _, name, *_ in parted:
        counts[name] = counts.get(name, 0) + 1
    print(f"{len(rows)} cases, {len(parted)} where the two part: "
          + ", ".join(f"{n} {c}" for n, c in sorted(counts.items())))
    print(version(["soffice", "--version"]))
    print(version(["ssconvert", "--version"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
