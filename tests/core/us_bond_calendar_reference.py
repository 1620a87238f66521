#!/usr/bin/python3
"""Writes us_bond_calendar_reference.txt beside this script: QuantLib's
UnitedStates(GovernmentBond) calendar for 2000 to 2040, the reference the business-day
tests read.

Run with Debian's QuantLib bindings (apt-get install quantlib-python):
    /usr/bin/python3 tests/core/us_bond_calendar_reference.py

The file holds, after its comment lines:
  - "year FLAGS": one line per year, FLAGS a character per day from 1 January, 1 for a
    business day and 0 for a weekend day or a close;
  - "trade T+1 T+2 T+3": ISO dates, the trade date and QuantLib's advance of 1, 2 and 3
    business days, for every trade date within a week before a close that falls on a
    weekday, and for every 17th day besides.
"""
import os

import QuantLib as ql

FIRST, LAST = 2000, 2040
calendar = ql.UnitedStates(ql.UnitedStates.GovernmentBond)


def iso(date):
    return "%04d-%02d-%02d" % (date.year(), date.month(), date.dayOfMonth())


lines = [
    "# QuantLib %s UnitedStates(GovernmentBond), %d to %d; written by us_bond_calendar_reference.py"
    % (ql.__version__, FIRST, LAST)
]
weekday_closes = []
for year in range(FIRST, LAST + 1):
    date, flags = ql.Date(1, 1, year), []
    while date.year() == year:
        business = calendar.isBusinessDay(date)
        flags.append("1" if business else "0")
        if not business and date.weekday() not in (ql.Saturday, ql.Sunday):
            weekday_closes.append(date.serialNumber())
        date = date + 1
    lines.append("%d %s" % (year, "".join(flags)))

near_close = {serial - k for serial in weekday_closes for k in range(0, 8)}
date, last = ql.Date(1, 1, FIRST), ql.Date(31, 12, LAST)
while date <= last:
    if date.serialNumber() in near_close or date.serialNumber() % 17 == 0:
        lines.append(" ".join([iso(date)] + [iso(calendar.advance(date, n, ql.Days)) for n in (1, 2, 3)]))
    date = date + 1

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "us_bond_calendar_reference.txt")
with open(out, "w") as f:
    f.write("\n".join(lines) + "\n")
