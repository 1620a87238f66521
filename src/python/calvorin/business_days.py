"""Business days of the US bond market (or weekends only) and settlements from trade dates."""

import datetime
import os

import numpy as np

from calvorin import _calvorin
from calvorin.errors import InputError

# Julian day number of 1970-01-01, the epoch of NumPy's datetime64[D].
_UNIX_JULIAN = 2440588


def _days(dates):
    """Dates (datetime.date, datetime64, ISO or M/D/YYYY text, or arrays of them) as an
    array of Julian day numbers, with the shape of the input."""
    values = np.asarray(dates, dtype=object) if not isinstance(dates, np.ndarray) else dates
    if values.dtype.kind == "M":
        return values.astype("datetime64[D]").astype(np.int64) + _UNIX_JULIAN, values.shape

    def one(value):
        if isinstance(value, datetime.datetime):
            value = value.date()
        if isinstance(value, datetime.date):
            return value.toordinal() - datetime.date(1970, 1, 1).toordinal() + _UNIX_JULIAN
        if isinstance(value, np.datetime64):
            return int(value.astype("datetime64[D]").astype(np.int64)) + _UNIX_JULIAN
        text = str(value).strip()
        try:
            if "/" in text:
                month, day, year = (int(part) for part in text.split("/"))
                return one(datetime.date(year, month, day))
            return one(datetime.date.fromisoformat(text))
        except ValueError:
            raise InputError("'%s' is not a date (MM/DD/YYYY or YYYY-MM-DD)" % text) from None

    flat = [one(v) for v in values.ravel()]
    return np.asarray(flat, dtype=np.int64), values.shape


def _holidays(holidays):
    """The added closes: None, a holiday file's path, or dates."""
    if holidays is None:
        return []
    try:
        if isinstance(holidays, (str, os.PathLike)):
            return list(_calvorin.holiday_file_days(os.fspath(holidays)))
    except ValueError as e:
        raise InputError(str(e)) from None
    days, _ = _days(list(holidays))
    return [int(d) for d in days]


def _as_dates(julian, shape):
    dates = (julian - _UNIX_JULIAN).astype("datetime64[D]").reshape(shape)
    return dates.item() if shape == () else dates.astype(object)


def is_business_day(date, calendar="us-bond", holidays=None):
    """Whether ``date`` is a business day of ``calendar`` ("us-bond": the US bond market's
    closes; "weekends": Saturdays and Sundays only) with the closes ``holidays`` added (a
    holiday file's path or dates). An array of dates gives an array of booleans."""
    days, shape = _days(date)
    try:
        flags = _calvorin.business_days(days, calendar, _holidays(holidays))
    except ValueError as e:
        raise InputError(str(e)) from None
    return bool(flags[0]) if shape == () else flags.reshape(shape)


def settlement_date(security, trade_date, days=None, calendar="us-bond", holidays=None):
    """The settlement of a trade of ``security`` on ``trade_date``: ``days`` business days
    after it (0 to 30), or the security's regular way when None, on ``calendar`` with the
    closes ``holidays`` added. A datetime.date, or an array of them for an array of dates."""
    trades, shape = _days(trade_date)
    if days is None:
        lags = np.full(trades.shape, -1, dtype=np.int64)
    else:
        lags = np.broadcast_to(np.asarray(days), trades.shape)
        if lags.dtype.kind not in "iu" and not np.all(np.mod(lags.astype(float), 1) == 0):
            raise InputError("days: %s is not a whole number of days from 0 to 30" % (days,))
        lags = lags.astype(np.int64)
        if np.any(lags < 0) or np.any(lags > 30):
            raise InputError("days: %s is not a whole number of days from 0 to 30" % (days,))
    try:
        settle = _calvorin.settlement_days(str(security), trades, np.ascontiguousarray(lags),
                                           calendar, _holidays(holidays))
    except ValueError as e:
        raise InputError(str(e)) from None
    return _as_dates(settle, shape)
