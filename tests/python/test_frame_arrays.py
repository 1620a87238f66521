"""price_frame on the columns a user holds (floats, integers, datetime64) against
calvorin-cli --batch on the same rows: every figure to the bit, the same texts."""

import datetime
import struct

import numpy as np
import pandas as pd
import pytest

import calvorin
from calvorin import _calvorin
from conftest import HERE, MIXED, REGULAR_BONDS, ROOT, cli_batch

DATES = ("deal", "issue", "settlement", "next_coupon", "final_coupon", "maturity", "dated_date")
EXAMPLES = [REGULAR_BONDS, ROOT / "examples" / "portfolio.csv", MIXED,
            *sorted(p for p in HERE.glob("*.csv") if p != MIXED)]


def bits(value):
    return struct.pack("<d", value)


def assert_same_bits(result, expected):
    """Each cell of `result` against the batch's text: a figure read back with float equal
    to the bit, a text the same text, an empty cell None or NaN."""
    assert list(result.columns) == list(expected.columns)
    assert len(result) == len(expected)
    for name in expected.columns:
        for i, (value, text) in enumerate(zip(result[name], expected[name])):
            where = f"row {i + 1}, {name}: {value!r} against {text!r}"
            if text == "":
                assert value is None or value is pd.NA or (
                    isinstance(value, float) and np.isnan(value)), where
            elif isinstance(value, str):
                assert value == text, where
            else:
                assert bits(float(value)) == bits(float(text)), where


def as_users_frame(path):
    """The file as pd.read_csv infers it (numbers as float64 or int64), each date column
    whose every cell is a date as datetime64."""
    frame = pd.read_csv(path)
    for name in DATES:
        if name in frame and frame[name].dtype == object:
            try:
                frame[name] = pd.to_datetime(frame[name], format="%m/%d/%Y")
            except ValueError:
                pass   # a column with a date the form refuses stays text
    return frame


@pytest.mark.parametrize("path", EXAMPLES, ids=lambda p: p.name)
def test_the_frame_a_user_holds_gives_the_batch_figures_to_the_bit(path):
    frame = as_users_frame(path)
    assert_same_bits(calvorin.price_frame(frame, jobs=3), cli_batch(path))


def random_rows(count, seed):
    """Securities of every family with random dates, rates, quotes and some empty or
    impossible fields."""
    rng = np.random.default_rng(seed)
    securities = pd.read_csv(MIXED, dtype=str, keep_default_na=False)["security"].unique()
    settlement = (np.datetime64("2001-01-01") +
                  rng.integers(0, 30 * 365, count).astype("timedelta64[D]"))
    maturity = settlement + rng.integers(-20, 40 * 365, count).astype("timedelta64[D]")

    def numbers(low, high, empty):
        values = np.array([round(v, int(d)) for v, d in
                           zip(rng.uniform(low, high, count), rng.integers(0, 7, count))])
        values[rng.random(count) < empty] = np.nan
        return values

    return pd.DataFrame({
        "security": rng.choice(securities, count),
        "settlement": settlement.astype("datetime64[ns]"),
        "maturity": maturity.astype("datetime64[ns]"),
        "rate": numbers(-0.5, 14, 0.1),
        "yield": numbers(-0.5, 14, 0.3),
        "price": numbers(60, 130, 0.7),
        "discount_rate": numbers(0, 12, 0.5),
        "redemption": rng.choice([100, 100, 100, 99, 105], count),
        "coupons": rng.choice([1, 2, 2, 4, 12], count),
    })


def batch_file(frame, path):
    """The frame as the batch file a user would type: numbers as their field texts, dates
    as MM/DD/YYYY."""
    texts = pd.DataFrame(index=frame.index)
    for name in frame.columns:
        column = frame[name]
        if pd.api.types.is_datetime64_any_dtype(column):
            texts[name] = column.dt.strftime("%m/%d/%Y").fillna("")
        elif column.dtype == object:
            texts[name] = column.fillna("")
        else:
            texts[name] = _calvorin.encode_cells(list(column.to_numpy(dtype=object)))
    texts.to_csv(path, index=False)


# One job takes its runs' cells from a thread that writes them ahead of it; four share the
# runs and write their own.
@pytest.mark.parametrize("seed,jobs", [(1, 4), (2, 4), (3, 1)])
def test_a_random_sweep_gives_the_batch_figures_and_texts(tmp_path, seed, jobs):
    frame = random_rows(1500, seed)
    path = tmp_path / "sweep.csv"
    batch_file(frame, path)
    with pytest.warns(calvorin.CalvorinWarning):
        result = calvorin.price_frame(frame, jobs=jobs)
    assert result["error"].isna().sum() > 100 and result["error"].notna().sum() > 10
    assert_same_bits(result, cli_batch(path))


def test_cells_that_no_csv_line_could_hold_are_their_rows_errors():
    rate = ["5.75", "x\n" * 600, 'say "5"', "y" * (1 << 20), "5.75"]
    n = len(rate)
    result = calvorin.price_frame(pd.DataFrame({
        "security": ["Treasury Coupon"] * n, "settlement": [datetime.date(2008, 2, 15)] * n,
        "maturity": ["2017-11-15"] * n, "rate": rate, "yield": [6.5] * n}))
    errors = result["error"]
    assert errors[0] is None and errors[4] is None
    assert errors[1] == errors[3] == "--rate holds at most 10 characters"
    assert errors[2].endswith("(field rate)")
    assert result["row"].tolist() == [1, 2, 3, 4, 5]


def test_dates_of_any_unit_and_date_objects_are_the_same_dates():
    base = as_users_frame(REGULAR_BONDS).head(50)
    expected = calvorin.price_frame(base)
    for unit in ("s", "ms", "D"):
        arrays = {n: base[n].to_numpy() for n in base.columns}
        for name in DATES:
            if name in arrays:
                arrays[name] = arrays[name].astype(f"datetime64[{unit}]")
        result = calvorin.price_frame(arrays)
        np.testing.assert_array_equal(result["P"], expected["P"].to_numpy())
    objects = base.copy()
    for name in DATES:
        if name in objects:
            objects[name] = [d.date() for d in objects[name]]
    pd.testing.assert_frame_equal(calvorin.price_frame(objects), expected)
