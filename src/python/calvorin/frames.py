"""Securities through the engine: one as a dict, many as a frame, positions under yield shifts."""

import datetime
import json
import re
from collections.abc import Mapping

import numpy as np
import pandas as pd

from calvorin import _calvorin
from calvorin.errors import InputError, ProgramError, UsageError

# Result columns of the batch read as text, and those that hold whole numbers (with their
# dtype: `formula` is empty in a row that did not calculate). Every other result column
# is read as float64; a cell of one that is no number keeps its text (the column becomes
# object).
TEXT_COLUMNS = ("security", "error")
WHOLE_NUMBER_COLUMNS = {"row": "int64", "formula": "Int64"}

# Values that stand for a missing field besides None and NaN.
MISSING = (pd.NaT, pd.NA)

# The result column that holds each quote a security is priced from.
QUOTE_RESULTS = {"yield": "Y", "discount_rate": "DR"}

_known_columns = {}
_quote_fields = {}
_date_text = re.compile(r"(\d{1,2})/(\d{1,2})/(\d{4})")


def _batch_columns(names):
    """For each name, whether the batch takes it (asked of the batch once per name)."""
    unknown = [n for n in names if n not in _known_columns]
    if unknown:
        for name, known in zip(unknown, _calvorin.batch_columns_known(unknown)):
            _known_columns[name] = known
    return [_known_columns[n] for n in names]


def _with_dates(value):
    """The JSON's M/D/YYYY texts as datetime.date, in nested dicts and lists."""
    if isinstance(value, dict):
        return {k: _with_dates(v) for k, v in value.items()}
    if isinstance(value, list):
        return [_with_dates(v) for v in value]
    if isinstance(value, str):
        m = _date_text.fullmatch(value)
        if m:
            return datetime.date(int(m[3]), int(m[1]), int(m[2]))
    return value


def _calculate(names, values, shifts):
    answer = _calvorin.calculate(names, values, shifts, MISSING)
    kind = answer[0]
    if kind == "ok":
        return _with_dates(json.loads(answer[1]))
    if kind == "input":
        raise InputError(answer[1], answer[2], answer[3])
    if kind == "usage":
        raise UsageError(answer[1])
    raise ProgramError(answer[1])


def calculate(security, **fields):
    """Calculate one security as ``calvorin-cli --json`` does.

    ``security`` is a catalogue name ("Agency Coupon"), a menu item ("FHLB Coupon") or a
    number 0 to 21. ``fields`` are named as the batch's columns: ``deal``, ``issue``,
    ``settlement``, ``next_coupon``, ``final_coupon``, ``maturity``, ``redemption``,
    ``price``, ``yield_`` (``yield`` is a Python keyword; ``**{"yield": 6.5}`` works too),
    ``discount_rate``, ``rate``, ``steps`` ("RATE@DATE;RATE@DATE" or a list of
    "RATE@DATE") and the choices ``solve_for``, ``basis``, ``eom``, ``decimals``,
    ``rounding``, ``price_format``, ``coupons``. Values as typed into the form: rates and
    yields in percent, prices per 100; dates as datetime.date, ISO or M/D/YYYY text;
    numbers as numbers or text.

    Returns a dict with the keys of ``calvorin-cli --json``: rates and yields as fractions,
    prices and accrued interest per 100 of par, durations in years, dates as datetime.date.
    Raises InputError, UsageError or ProgramError; an unknown field name is a TypeError.
    """
    names = ["security"] + [name[:-1] if name.endswith("_") else name for name in fields]
    values = [";".join(map(str, v)) if isinstance(v, (list, tuple)) else v
              for v in fields.values()]
    return _calculate(names, [security, *values], [])


def _cell_values(series):
    """A column as the extension reads it: float64 as it stands, anything else as objects,
    the dates of a datetime column as MM/DD/YYYY."""
    if series.dtype == np.float64:
        return series.to_numpy()
    if pd.api.types.is_datetime64_any_dtype(series.dtype):
        series = series.dt.strftime("%m/%d/%Y")
    return series.to_numpy(dtype=object)


def _result_columns(columns, index):
    """The extension's result columns as a DataFrame on `index`."""
    data = {}
    for entry in columns:
        name = entry[0]
        if len(entry) == 2:
            data[name] = np.array(entry[1], dtype=object)
            continue
        numbers, others = entry[1], entry[2]
        if others:
            values = numbers.astype(object)
            for row, text in others.items():
                values[row] = text
            data[name] = values
        elif name in WHOLE_NUMBER_COLUMNS:
            data[name] = pd.array(pd.Series(numbers).astype(WHOLE_NUMBER_COLUMNS[name]))
        else:
            data[name] = numbers
    return pd.DataFrame(data, index=index)


def _price(frame, jobs, shifts=()):
    names = list(frame.columns)
    if any(not isinstance(n, str) for n in names):
        raise TypeError("column names must be strings")
    if len(set(names)) != len(names):
        raise ValueError("a column name appears twice")
    known = _batch_columns(names)
    batch = [n for n, k in zip(names, known) if k]
    passed = [n for n, k in zip(names, known) if not k]
    columns = [_cell_values(frame[n]) for n in batch]
    column_shifts = [dict(shifts).get(n, 0) for n in batch]
    if not any(_calvorin.batch_column(n) == "security" for n in batch):
        batch.insert(0, "security")
        columns.insert(0, [None] * len(frame))
        column_shifts.insert(0, 0)
    result = _result_columns(
        _calvorin.run_rows(batch, columns, column_shifts, jobs or 0,
                           list(TEXT_COLUMNS) + names, MISSING),
        frame.index)
    clash = [n for n in passed if n in result.columns]
    if clash:
        raise ValueError(f"column {clash[0]!r} is no batch column and names a result column")
    for offset, name in enumerate(passed):
        result.insert(1 + offset, name, frame[name].to_numpy())
    return result


def price_frame(data, jobs=None):
    """Calculate one security per row, as ``calvorin-cli --batch`` does.

    ``data`` is a pandas DataFrame, or a dict of NumPy arrays (or lists) of one length,
    whose columns carry the batch's names (see ``calculate``) and hold what a user types:
    text, numbers, dates (datetime.date, ISO or M/D/YYYY text, a datetime64 column), None
    or NaN for an empty field. Columns the batch does not know (an identifier, a book) are
    passed through, after ``row``.

    Returns the batch's result columns, on the same index: ``row`` (from 1), ``security``,
    ``formula``, the prices per 100 (``P`` after the price conventions, ``dollar_price``
    before them), the yields as fractions, ``accrued_interest``, ``pvbp``, ``yv8``,
    ``yv32``, the durations in years, ``convexity_value``, and ``error``: None for a row
    that calculated, else its message (the row's figures are then NaN). A bad row never
    raises. For a dict, a dict of NumPy arrays.

    The rows are calculated in C++ on ``jobs`` worker threads (None: one per hardware
    thread) with the GIL released; the result does not depend on ``jobs``.
    """
    if isinstance(data, pd.DataFrame):
        return _price(data, jobs)
    if isinstance(data, Mapping):
        result = _price(pd.DataFrame({k: np.asarray(v) for k, v in data.items()}), jobs)
        return {name: _as_array(result[name]) for name in result.columns}
    raise TypeError("price_frame takes a pandas DataFrame or a dict of arrays")


def _as_array(series):
    if isinstance(series.dtype, pd.Int64Dtype):
        return series.to_numpy(dtype=np.float64, na_value=np.nan)
    return series.to_numpy()


def _quote_field(security):
    key = security if isinstance(security, str) else str(security)
    if key not in _quote_fields:
        _quote_fields[key] = _calvorin.quote_field(key)
    return _quote_fields[key]


def scenario_frame(frame, shifts_bp, jobs=None):
    """Revalue every position of ``frame`` at each yield shift.

    ``frame`` holds positions as ``price_frame`` takes them, each quoted by a yield, a
    discount rate (bills, commercial paper, banker's acceptances) or a price (from which
    the yield is solved first). ``shifts_bp`` are the shifts in basis points of that quote.
    An optional ``face`` column is the par amount held (default 100).

    Returns a long frame indexed by the position's label (repeated), one row per position
    and shift: ``shift_bp``; ``price``, the clean price per 100 before the price
    conventions; ``dirty_value``, price plus accrued interest times face / 100; ``change``,
    the dirty value less that at no shift; ``error``, None or the message of a position
    that did not calculate.
    """
    shifts = np.atleast_1d(np.asarray(shifts_bp, dtype=np.float64))
    priced = np.concatenate([[0.0], shifts])   # the unshifted value, for the change
    n, k = len(frame), len(priced)
    base = _price(frame, jobs)

    securities = frame["security"].to_numpy(dtype=object) if "security" in frame else [None] * n
    quote_fields = [_quote_field(s) for s in securities]
    base_quote = np.full(n, np.nan)
    for field, result in QUOTE_RESULTS.items():
        rows = np.array([q == field for q in quote_fields], dtype=bool)
        if not rows.any():
            continue
        given = (pd.to_numeric(frame[field], errors="coerce").to_numpy(dtype=np.float64)
                 if field in frame else np.full(n, np.nan))
        solved = base[result].to_numpy(dtype=np.float64) * 100
        base_quote[rows] = np.where(np.isnan(given), solved, given)[rows]
    failed = base["error"].notna().to_numpy() | np.isnan(base_quote)

    repeat = np.repeat(np.arange(n), k)
    quotes = base_quote[repeat] + np.tile(priced, n) / 100
    shifted = frame.iloc[repeat].reset_index(drop=True)
    for field in ("price", "solve_for") + tuple(QUOTE_RESULTS):
        if field in shifted:
            del shifted[field]
    for field in QUOTE_RESULTS:
        shifted[field] = np.where(np.repeat(np.array(quote_fields, dtype=object) == field, k),
                                  quotes, np.nan)
    keep = ~np.repeat(failed, k)
    result = _price(shifted[keep], jobs)

    face = (pd.to_numeric(frame["face"], errors="coerce").to_numpy(dtype=np.float64)
            if "face" in frame else np.full(n, 100.0))
    price = np.full(n * k, np.nan)
    dirty = np.full(n * k, np.nan)
    price[keep] = result["dollar_price"].to_numpy(dtype=np.float64)
    dirty[keep] = (price[keep] + result["accrued_interest"].to_numpy(dtype=np.float64)) \
        * face[repeat][keep] / 100
    error = np.repeat(base["error"].to_numpy(dtype=object), k)
    error[keep] = result["error"].to_numpy(dtype=object)
    dirty = dirty.reshape(n, k)
    change = (dirty - dirty[:, :1]).reshape(-1)

    wanted = np.tile(np.arange(k) != 0, n)
    index = frame.index[repeat[wanted]]
    if index.name is None:
        index = index.rename("position")
    return pd.DataFrame({
        "shift_bp": np.tile(priced, n)[wanted],
        "price": price[wanted],
        "dirty_value": dirty.reshape(-1)[wanted],
        "change": change[wanted],
        "error": error[wanted],
    }, index=index)
