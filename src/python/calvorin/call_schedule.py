"""A callable bond's call schedule as Python gives it: the text of the batch's ``calls``
column, or a list of (price, date) pairs."""

import datetime

import numpy as np


def _date_text(value):
    """A call date as the schedule's text: ISO for a date, a datetime or a datetime64."""
    if isinstance(value, np.datetime64):
        value = value.astype("datetime64[D]").astype(object)
    if isinstance(value, datetime.datetime):
        value = value.date()
    if isinstance(value, datetime.date):
        return value.isoformat()
    return str(value)


def schedule_text(value):
    """``calls`` as the batch's column reads it: "PRICE@DATE;PRICE@DATE". A text stands as
    it is; a list or tuple of (price, date) pairs, or of "PRICE@DATE" texts, is joined."""
    if not isinstance(value, (list, tuple)):
        return value
    entries = []
    for entry in value:
        if isinstance(entry, (list, tuple)):
            if len(entry) != 2:
                raise ValueError(f"a call is (price, date): {entry!r}")
            entries.append(f"{entry[0]}@{_date_text(entry[1])}")
        else:
            entries.append(str(entry))
    return ";".join(entries)
