"""Securities through the engine: one as a dict, many as a frame, positions under yield shifts."""

import datetime
import json
import re
import warnings
from collections.abc import Mapping

import numpy as np
import pandas as pd

from calvorin import _calvorin
from calvorin.call_schedule import schedule_text
from calvorin.yield_curve import curve_argument
from calvorin.errors import CalvorinWarning, InputError, ProgramError, UsageError

# Values that stand for a missing field besides None and NaN.
MISSING = (pd.NaT, pd.NA)

# The result column that holds each quote a security is priced from.
QUOTE_RESULTS = {"yield": "Y", "discount_rate": "DR"}

_known_columns = {}
_column_names = {}
_quote_fields = {}
_date_text = re.compile(r"(\d{1,2})/(\d{1,2})/(\d{4})")


def _batch_columns(names):
    """For each name, whether the batch takes it (asked of the batch once per name)."""
    unknown = [n for n in names if n not in _known_columns]
    if unknown:
        for name, known in zip(unknown, _calvorin.batch_columns_known(unknown)):
            _known_columns[name] = known
    return [_known_columns[n] for n in names]


def _batch_names(names):
    """For each name, the batch column it names ("Yield" is ``yield``), or None for a
    column passed through."""
    unknown = [n for n in names if n not in _column_names]
    for name, known in zip(unknown, _batch_columns(unknown)):
        _column_names[name] = _calvorin.batch_column(name) if known else None
    return [_column_names[n] for n in names]


def _warn(warning, stacklevel=2):
    """One CalvorinWarning for the warnings of a call: None for none, a text, or the
    (rows, first row, its warning) of a frame."""
    if not warning:
        return
    if not isinstance(warning, str):
        warning = _calvorin.warnings_line(*warning)
    warnings.warn(warning, CalvorinWarning, stacklevel=stacklevel + 1)


def _field_value(value):
    """A NumPy date scalar as datetime.date (of any unit; NaT a missing field)."""
    if isinstance(value, np.datetime64):
        if np.isnat(value):
            return None
        return value.astype("datetime64[D]").astype(object)
    return value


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


def _calculate(names, values, shifts, curve=None):
    answer = _calvorin.calculate(names, [_field_value(v) for v in values], shifts, MISSING, curve)
    kind = answer[0]
    if kind == "ok":
        _warn(answer[2], stacklevel=3)
        return _with_dates(json.loads(answer[1]))
    if kind == "input":
        raise InputError(answer[1], answer[2], answer[3])
    if kind == "usage":
        raise UsageError(answer[1])
    raise ProgramError(answer[1])


def calculate(security, curve=None, curve_kind="par", **fields):
    """Calculate one security as ``calvorin-cli --json`` does.

    ``security`` is a catalogue name ("Agency Coupon"), a menu item ("FHLB Coupon") or a
    number 0 to 21. ``fields`` are named as the batch's columns: ``deal``, ``issue``,
    ``settlement``, ``next_coupon``, ``final_coupon``, ``maturity``, ``redemption``,
    ``price``, ``yield_`` (``yield`` is a Python keyword; ``**{"yield": 6.5}`` works too),
    ``discount_rate``, ``rate``, ``steps`` ("RATE@DATE;RATE@DATE" or a list of
    "RATE@DATE"), ``calls`` ("PRICE@DATE;PRICE@DATE" or a list of (price, date): priced to
    worst, with ``price_to_worst``, ``yield_to_worst``, ``worst_date`` and the rest) and the choices ``solve_for``, ``basis``, ``eom``, ``decimals``,
    ``rounding``, ``price_format``, ``coupons``. Values as typed into the form: rates and
    yields in percent, prices per 100; dates as datetime.date or datetime.datetime (a
    pandas Timestamp too: it counts by its calendar date, and one that carries a time zone
    by the date in the zone it carries, never converted to UTC), a NumPy datetime64 of any
    unit, ISO or M/D/YYYY text; numbers as numbers or text. None, NaN, NaT and pandas' NA
    are a field left empty.

    ``curve`` (a curve file's path, a dict {tenor: yield} or a DataFrame with ``tenor`` or
    ``date`` and ``yield`` columns, yields in percent; ``curve_kind`` "par" or "zero") adds
    the spreads and key-rate durations, as ``--curve`` does, and lets ``g_spread`` or
    ``z_spread`` (basis points) stand for the yield or the price.

    Returns a dict with the keys of ``calvorin-cli --json``: rates and yields as fractions,
    prices and accrued interest per 100 of par, durations in years, dates as datetime.date.
    Raises InputError, UsageError or ProgramError; an unknown field name is a TypeError.
    Inputs likely not meant as typed raise a CalvorinWarning naming them.
    """
    names = ["security"] + [name[:-1] if name.endswith("_") else name for name in fields]
    values = [schedule_text(v) if name == "calls"
              else ";".join(map(str, v)) if isinstance(v, (list, tuple)) else v
              for name, v in fields.items()]
    return _calculate(names, [security, *values], [], curve_argument(curve, curve_kind))


def _column_input(series):
    """A column as the engine reads it, with its kind: numbers, whole numbers, booleans and
    dates (as days since 1970, NaT the smallest int64) as arrays, anything else as texts."""
    if series.name == "calls" and series.dtype == object:
        series = series.map(schedule_text)
    dtype = series.dtype
    if isinstance(dtype, pd.DatetimeTZDtype):
        # By the calendar date in the zone it carries.
        series = series.dt.tz_localize(None)
        dtype = series.dtype
    if isinstance(dtype, np.dtype):
        if dtype.kind == "f":
            return series.to_numpy(dtype=np.float64), "numbers"
        if dtype.kind == "i" or (dtype.kind == "u" and dtype.itemsize < 8):
            return series.to_numpy(dtype=np.int64), "integers"
        if dtype.kind == "b":
            return series.to_numpy(), "booleans"
        if dtype.kind == "M":
            days = series.to_numpy().astype("datetime64[D]")
            return days.view(np.int64), "days"
    return series.to_numpy(dtype=object), "texts"


def _result_columns(columns, index):
    """The extension's result columns as a DataFrame on `index`, after ``row``. The figures
    are rows of one array, which becomes the frame's block of floats as it is; the other
    columns go in between at their places."""
    names = [name for name, kind, _ in columns if kind == "figure"]
    block = next((values.base for _, kind, values in columns if kind == "figure"), None)
    if block is None or block.ndim != 2 or block.shape != (len(names), len(index)):
        block = np.empty((len(names), len(index)))
        for row, values in zip(block, (v for _, k, v in columns if k == "figure")):
            row[:] = values
    result = pd.DataFrame(block.T, index=index, columns=names, copy=False)
    result.insert(0, "row", np.arange(1, len(index) + 1, dtype=np.int64))
    for place, (name, kind, values) in enumerate(columns, start=1):
        if kind == "whole":
            result.insert(place, name, pd.array(pd.Series(values).astype("Int64")))
        elif kind != "figure":
            result.insert(place, name, values)
    return result


def _checked_jobs(jobs):
    """The worker threads asked for: None, or a whole number of at least 1."""
    if jobs is None:
        return None
    if isinstance(jobs, bool) or not isinstance(jobs, (int, np.integer)):
        raise TypeError(f"jobs must be a whole number, not {type(jobs).__name__}")
    if jobs < 1:
        raise ValueError("jobs must be at least 1")
    return int(jobs)


def _price(frame, jobs, shifts=(), first_row=1, curve=None):
    """The result frame of ``frame``'s rows, ``row`` counted from ``first_row``, and the
    warnings: None, or (rows, first row, its warning)."""
    jobs = _checked_jobs(jobs)
    names = list(frame.columns)
    if any(not isinstance(n, str) for n in names):
        raise TypeError("column names must be strings")
    if len(set(names)) != len(names):
        raise ValueError("a column name appears twice")
    known = _batch_columns(names)
    batch = [n for n, k in zip(names, known) if k]
    passed = [n for n, k in zip(names, known) if not k]
    inputs = [_column_input(frame[n]) for n in batch]
    columns = [values for values, _ in inputs]
    kinds = [kind for _, kind in inputs]
    column_shifts = [dict(shifts).get(n, 0) for n in batch]
    if not any(_calvorin.batch_column(n) == "security" for n in batch):
        batch.insert(0, "security")
        columns.insert(0, np.full(len(frame), None, dtype=object))
        kinds.insert(0, "texts")
        column_shifts.insert(0, 0)
    columns, warned, warned_row, first_warning = _calvorin.run_frame_rows(
        batch, columns, kinds, column_shifts, jobs or 0, MISSING, curve)
    result = _result_columns(columns, frame.index)
    if first_row != 1:
        result["row"] += first_row - 1
    warning = (warned, warned_row + first_row - 1, first_warning) if warned else None
    clash = [n for n in passed if n in result.columns]
    if clash:
        raise ValueError(f"column {clash[0]!r} is no batch column and names a result column")
    for offset, name in enumerate(passed):
        result.insert(1 + offset, name, frame[name].to_numpy())
    return result, warning


def price_frame(data, jobs=None, curve=None, curve_kind="par"):
    """Calculate one security per row, as ``calvorin-cli --batch`` does.

    ``data`` is a pandas DataFrame, or a dict of NumPy arrays (or lists) of one length,
    whose columns carry the batch's names (see ``calculate``) and hold what a user types:
    text, numbers, dates (datetime.date, ISO or M/D/YYYY text, a datetime64 column), None
    or NaN for an empty field. A timestamp counts by its calendar date; a timezone-aware
    one (or a column with a timezone) by the date in the zone it carries, never converted
    to UTC. Columns the batch does not know (an identifier, a book) are
    passed through, after ``row``.

    Returns the batch's result columns, on the same index: ``row`` (from 1), ``security``,
    ``formula``, the prices per 100 (``P`` after the price conventions, ``dollar_price``
    before them), the yields as fractions, ``accrued_interest``, ``pvbp``, ``yv8``,
    ``yv32``, the durations in years, ``convexity_value``, and ``error``: None for a row
    that calculated, else its message (the row's figures are then NaN). A bad row never
    raises. With a ``face``, ``previous_coupon`` or ``dated_date`` column a ``warning``
    column (text, None where a row has none) ends the frame, after the position figures
    that ``face`` brings. For a dict, a dict of NumPy arrays.
    Rows with inputs likely not meant as typed raise one CalvorinWarning naming how many
    there are and the first.

    With ``curve`` (as for ``calculate``) the spread columns follow: ``g_spread``,
    ``z_spread``, ``curve_duration`` and ``krd_`` with each node's tenor (``krd_2Y``).

    The rows are calculated in C++ on ``jobs`` worker threads (None: one per hardware
    thread, else at least 1) with the GIL released (one worker has a second thread
    preparing its cells); the result does not depend on ``jobs``.
    """
    if isinstance(data, pd.DataFrame):
        result, warning = _price(data, jobs, curve=curve_argument(curve, curve_kind))
        _warn(warning)
        return result
    if isinstance(data, Mapping):
        result, warning = _price(pd.DataFrame({k: np.asarray(v) for k, v in data.items()}), jobs,
                                 curve=curve_argument(curve, curve_kind))
        _warn(warning)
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


def _batch_named(frame):
    """``frame`` with its batch columns under the batch's names ("Yield" as ``yield``), and
    the names of the columns passed through."""
    names = [n if isinstance(n, str) else None for n in frame.columns]
    if None in names:
        raise TypeError("column names must be strings")
    canonical = _batch_names(names)
    renamed = [c or n for n, c in zip(names, canonical)]
    for i, name in enumerate(renamed):
        if name in renamed[:i]:
            raise ValueError(f"column {name!r} appears twice")
    if renamed != names:
        frame = frame.set_axis(renamed, axis=1)
    return frame, [n for n, c in zip(names, canonical) if c is None]


def _scenarios(frame, shifts_bp, jobs=None, first_row=1):
    """scenario_frame's result and the warnings of its positions."""
    frame, passed = _batch_named(frame)
    shifts = np.atleast_1d(np.asarray(shifts_bp, dtype=np.float64))
    priced = np.concatenate([[0.0], shifts])   # the unshifted value, for the change
    n, k = len(frame), len(priced)
    clash = [name for name in passed if name in ("shift_bp", "change")]
    if clash:
        raise ValueError(f"column {clash[0]!r} is no batch column and names a scenario column")
    base, warning = _price(frame, jobs, first_row=first_row)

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
    result, _ = _price(shifted[keep], jobs)   # the positions' warnings are the base's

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
    carried = {name: frame[name].to_numpy()[repeat[wanted]] for name in passed}
    return pd.DataFrame({
        **carried,
        "shift_bp": np.tile(priced, n)[wanted],
        "price": price[wanted],
        "dirty_value": dirty.reshape(-1)[wanted],
        "change": change[wanted],
        "error": error[wanted],
    }, index=index), warning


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
    that did not calculate. The columns the batch does not know (a CUSIP) come first,
    repeated for each shift. Columns are matched as ``price_frame`` matches them (a column
    ``Yield`` is the yield). Positions with inputs likely not meant as typed raise one
    CalvorinWarning, as ``price_frame`` does.
    """
    result, warning = _scenarios(frame, shifts_bp, jobs)
    _warn(warning)
    return result
