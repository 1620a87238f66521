"""A yield curve as Python gives it, in the form the extension reads: a curve file's path,
a dict {tenor: yield}, or a DataFrame with a ``tenor`` (or ``date``) and a ``yield`` column;
yields in percent, tenors as "2Y" or "18M", dates as datetime.date or text."""

import datetime
import os

import pandas as pd


def _node_text(key):
    if isinstance(key, pd.Timestamp):
        key = key.date()
    if isinstance(key, (datetime.date, datetime.datetime)):
        return key.strftime("%Y-%m-%d")
    return str(key).strip()


def curve_argument(curve, curve_kind="par"):
    """``curve`` for the extension: None, ("file", path, kind) or ("nodes", [(tenor, yield)],
    kind). A curve of another type is a TypeError."""
    if curve is None:
        return None
    if isinstance(curve, (str, os.PathLike)):
        return ("file", os.fspath(curve), curve_kind)
    if isinstance(curve, pd.DataFrame):
        columns = {str(c).strip().lower(): c for c in curve.columns}
        key = columns.get("tenor", columns.get("date"))
        if key is None or "yield" not in columns:
            raise ValueError("a curve DataFrame has a 'tenor' (or 'date') and a 'yield' column")
        pairs = zip(curve[key], curve[columns["yield"]])
    elif hasattr(curve, "items"):
        pairs = curve.items()
    else:
        raise TypeError("curve is a file path, a dict {tenor: yield} or a DataFrame")
    return ("nodes", [(_node_text(k), float(v)) for k, v in pairs], curve_kind)
