"""calvorin.price_frame against calvorin-cli --batch on the same rows."""

import datetime
import decimal
import subprocess
import sys
import warnings

import numpy as np
import pandas as pd
import pytest

import calvorin
from conftest import MIXED, REGULAR_BONDS, assert_same_as_batch, cli_batch, read_texts


def test_the_example_file_gives_the_batch_output_row_for_row(regular_bonds):
    assert_same_as_batch(calvorin.price_frame(read_texts(regular_bonds), jobs=4),
                         cli_batch(regular_bonds))


def test_every_family_and_bad_rows_give_the_batch_output():
    result = calvorin.price_frame(read_texts(MIXED))
    assert_same_as_batch(result, cli_batch(MIXED))
    errors = result["error"].dropna()
    assert list(errors.index) == [10, 11, 12]
    assert errors[10] == "Error Invalid Input: Invalid Month (field maturity)"
    assert errors[11].startswith("Fatal Program Error: Quasi-coupon periods")
    assert result.loc[10, ["P", "Y", "macaulay_duration"]].isna().all()
    assert result.loc[13, "P"] == 98.5   # the row after the bad ones calculated


def test_many_pieces_with_bad_rows_give_the_batch_output(tmp_path):
    # More rows than one piece holds: row numbers, texts and errors joined across pieces.
    frame = pd.concat([read_texts(MIXED)] * 150, ignore_index=True)
    path = tmp_path / "many.csv"
    frame.to_csv(path, index=False)
    for jobs in (1, 3):
        assert_same_as_batch(calvorin.price_frame(frame, jobs=jobs), cli_batch(path))


def test_hostile_cells_are_their_rows_errors():
    frame = pd.DataFrame({
        "security": ["Treasury Coupon"] * 4,
        "settlement": ["2/15/2008", "2/15/2008", "2/15/2008", "2/15/2008"],
        "maturity": ["11/15/2017", "11/15/2017", "12/3O/2017", "11/15/2017"],
        "rate": ["5", "5\x007", "5", "5"],
        "yield": [6.5, 6.5, 6.5, 6.5],
        "redemption": ["100", "100", "100", "100\x00junk"],
    })
    errors = calvorin.price_frame(frame)["error"]
    assert errors[0] is None
    assert errors[1] == ("Error Invalid Input: Non-numeric data entered in a numeric field "
                         "(field rate)")
    assert errors[2] == "Error Invalid Input: Invalid Day for Month and Year (field maturity)"
    assert errors[3].endswith("(field redemption)")


@pytest.mark.parametrize("jobs,error,message", [(-1, ValueError, "jobs must be at least 1"),
                                                (0, ValueError, "jobs must be at least 1"),
                                                (1.5, TypeError, "jobs must be a whole number")])
def test_jobs_must_be_a_count_of_threads(jobs, error, message):
    with pytest.raises(error, match=message):
        calvorin.price_frame(read_texts(MIXED), jobs=jobs)


def test_a_bad_row_in_a_frame_of_values_is_only_that_rows_error():
    frame = pd.DataFrame({
        "security": ["Treasury Bill", "Treasury Bill", "Treasury Bill"],
        "deal": [datetime.date(2008, 3, 31)] * 3,
        "settlement": ["2008-03-31", "3/31/2008", "3/31/2008"],
        "maturity": ["6/1/2008", "6/31/2008", None],
        "redemption": [100, 100, 100],
        "discount_rate": [9.0, 9.0, 9.0],
    }, index=["a", "b", "c"])
    result = calvorin.price_frame(frame)
    assert list(result.index) == ["a", "b", "c"]
    assert result.loc["a", "P"] == 98.45   # examples.md, TBILLPRICE
    assert result.loc["a", "error"] is None
    assert result.loc["b", "error"].startswith("Error Invalid Input:")
    assert result.loc["c", "error"].startswith("Error Invalid Input:")
    assert np.isnan(result.loc["b", "P"]) and pd.isna(result.loc["b", "formula"])
    assert result["formula"].dtype == "Int64" and result["row"].tolist() == [1, 2, 3]


def test_the_result_does_not_depend_on_jobs(regular_bonds):
    frame = read_texts(regular_bonds)
    pd.testing.assert_frame_equal(calvorin.price_frame(frame, jobs=1),
                                  calvorin.price_frame(frame, jobs=7))


def test_a_dict_of_arrays_gives_a_dict_of_arrays():
    frame = read_texts(MIXED)
    arrays = {name: frame[name].to_numpy() for name in frame.columns}
    arrays["rate"] = pd.to_numeric(frame["rate"]).to_numpy()   # numbers as numbers
    result = calvorin.price_frame(arrays)
    expected = calvorin.price_frame(frame)
    assert isinstance(result, dict) and list(result) == list(expected.columns)
    for name, values in result.items():
        assert isinstance(values, np.ndarray)
        pd.testing.assert_series_equal(pd.Series(values, name=name),
                                       pd.Series(expected[name].to_numpy(
                                           dtype=values.dtype, na_value=np.nan)
                                           if expected[name].dtype == "Int64"
                                           else expected[name].to_numpy(), name=name))


def test_other_columns_pass_through_after_row():
    frame = read_texts(MIXED).head(3)
    frame.insert(0, "cusip", ["912796QH", "1234ABCD", "CD000001"])
    frame["book"] = [1, 2, 3]
    result = calvorin.price_frame(frame)
    assert list(result.columns[:4]) == ["row", "cusip", "book", "security"]
    assert result["cusip"].tolist() == ["912796QH", "1234ABCD", "CD000001"]
    assert result["book"].dtype == np.int64


def test_dates_as_datetime_columns_and_numbers_as_numbers():
    texts = read_texts(MIXED).iloc[[0, 3, 4]]
    values = texts.copy()
    for name in ("deal", "issue", "settlement", "next_coupon", "final_coupon", "maturity"):
        values[name] = pd.to_datetime(texts[name].replace("", None), format="%m/%d/%Y")
    for name in ("redemption", "yield", "discount_rate", "rate"):
        values[name] = pd.to_numeric(texts[name])
    pd.testing.assert_frame_equal(calvorin.price_frame(values), calvorin.price_frame(texts))


def test_none_nan_nat_and_na_are_empty_fields():
    texts = read_texts(MIXED).iloc[[3]].reset_index(drop=True)
    expected = calvorin.price_frame(texts.assign(discount_rate=""))
    for missing in (None, float("nan"), pd.NaT, pd.NA):
        frame = texts.astype(object)
        frame.loc[0, "discount_rate"] = missing
        pd.testing.assert_frame_equal(calvorin.price_frame(frame), expected)


def test_numbers_from_a_strided_or_reversed_array():
    from calvorin import _calvorin
    values = np.array([[0.0575, 1.0], [0.0785, 2.0], [0.0375, 3.0]])
    assert _calvorin.encode_cells(values[:, 0], 2) == ["5.75", "7.85", "3.75"]   # stride 16
    assert _calvorin.encode_cells(values[::-1, 0], 2) == ["3.75", "7.85", "5.75"]


def reference_text(value, shift, limit):
    """A number's field text worked out by Python: repr's shortest digits moved `shift`
    places in plain notation; when that is longer than `limit`, the value times 10**shift
    to the most decimals that fit, trailing zeros dropped."""
    digits = decimal.Decimal(repr(value)).scaleb(shift)
    text = format(digits, "f")
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    if text in ("0", "-0"):
        text = "0"
    if len(text) <= limit:
        return text
    scaled = value * 10.0 ** shift
    for decimals in range(limit, -1, -1):
        text = f"{scaled:.{decimals}f}"
        if "." in text:
            text = text.rstrip("0").rstrip(".")
        if text == "-0":
            text = "0"
        if len(text) <= limit:
            return text
    return text


def test_numbers_are_their_shortest_texts_or_fitted_to_the_field():
    from calvorin import _calvorin
    rng = np.random.default_rng(11)
    values = np.array([round(v, int(d)) for v, d in
                       zip(rng.uniform(-1e6, 1e6, 4000) / 10.0 ** rng.integers(0, 9, 4000),
                           rng.integers(0, 12, 4000))])
    values = np.concatenate([values, np.nextafter(values, np.inf), np.nextafter(values, -np.inf),
                             rng.standard_normal(500) * 10.0 ** rng.integers(-12, 18, 500),
                             [0.1 + 0.2, 9.125, 2.0 ** 52, 2.0 ** 53 + 2, 1e8, 1e-8, 5e-324,
                              1 / 3, 4503599627370495.5, 0.0001, 123456.789]])
    values = values[values != 0]
    limit = _calvorin.field_limit
    for shift in (0, 2):
        texts = _calvorin.encode_cells(values, shift)
        expected = [reference_text(float(v), shift, limit) for v in values]
        wrong = [(v, t, e) for v, t, e in zip(values, texts, expected) if t != e]
        assert not wrong[:5], f"shift {shift}: {len(wrong)} texts differ"


def test_an_empty_frame_has_the_columns_and_their_types():
    empty = calvorin.price_frame(read_texts(MIXED).head(0))
    full = calvorin.price_frame(read_texts(MIXED))
    assert list(empty.columns) == list(full.columns) and len(empty) == 0
    assert empty.dtypes.to_dict() == full.dtypes.to_dict()


def test_a_single_column_of_empty_cells_keeps_its_rows():
    result = calvorin.price_frame(pd.DataFrame({"security": [None, ""]}))
    assert len(result) == 2 and result["error"].notna().all()


def test_a_pass_through_column_that_names_a_result_column_is_refused():
    with pytest.raises(ValueError, match="'P'"):
        calvorin.price_frame(pd.DataFrame({"security": ["Treasury Bill"], "P": [1]}))


def _notes(yields):
    n = len(yields)
    return pd.DataFrame({"CUSIP": [f"C{i}" for i in range(n)], "security": ["Treasury Coupon"] * n,
                         "settlement": ["2/15/2008"] * n, "maturity": ["11/15/2017"] * n,
                         "rate": [5.0] * n, "Yield": yields, "redemption": [100.0] * n})


def test_rows_with_warnings_raise_one_warning_with_the_count_and_the_first():
    with pytest.warns(calvorin.CalvorinWarning) as caught:
        result = calvorin.price_frame(_notes([6.5, 0.0395, 0.04]))
    assert [str(w.message) for w in caught] == [
        "2 rows have warnings; row 2: yield 0.0395 is read as 0.0395 %; for 3.95 % type 3.95"]
    assert result["P"].notna().all()


def test_the_warning_column_is_text_even_when_empty():
    result = calvorin.price_frame(_notes([6.5, 6.4]).assign(face=1000.0))
    assert result["warning"].dtype == object and result["warning"].isna().all()


def test_scenarios_match_columns_as_price_frame_and_carry_the_passed_ones():
    frame = _notes([6.5, 6.4])
    with warnings.catch_warnings():
        warnings.simplefilter("error", calvorin.CalvorinWarning)
        long = calvorin.scenario_frame(frame, [-1.0, 1.0])
    assert list(long.columns) == ["CUSIP", "shift_bp", "price", "dirty_value", "change", "error"]
    assert long["CUSIP"].tolist() == ["C0", "C0", "C1", "C1"]
    base = calvorin.price_frame(frame)
    # One basis point moves the dirty value by about the PVBP.
    assert -long["change"].iloc[1] == pytest.approx(base["pvbp"].iloc[0], rel=0.05)
    with pytest.warns(calvorin.CalvorinWarning, match="1 row has warnings; row 2"):
        calvorin.scenario_frame(_notes([6.5, 0.04]), [1.0])


def test_a_holdings_sheet_as_a_spreadsheet_exports_it():
    sheet = pd.DataFrame({
        "CUSIP": ["91282CAA1"], "Security Type": ["Treasury Coupon"], "Coupon": ["4.000%"],
        "Maturity": ["2034-02-15"], "Par": ["5,000,000"], "Yield": [4.10],
        "Settlement": ["2026-12-22"], "Frequency": [2], "Basis": [1]})
    own = pd.DataFrame({
        "CUSIP": ["91282CAA1"], "security": ["Treasury Coupon"], "rate": [4.0],
        "maturity": ["2034-02-15"], "face": [5000000.0], "yield": [4.10],
        "settlement": ["2026-12-22"], "coupons": [2], "basis": ["actual/actual"],
        "redemption": [100]})
    result = calvorin.price_frame(sheet)
    assert result["error"].isna().all()
    assert result["security"].tolist() == ["Treasury Coupon"]
    for name in ("P", "Y", "accrued_interest", "market_value", "dv01"):
        assert result[name].tolist() == calvorin.price_frame(own)[name].tolist(), name


INTERRUPTED = r"""
import os, signal, sys, threading, time
import pandas as pd
import calvorin
# Python leaves Ctrl+C alone where it starts with the signal ignored (a job run in the
# background of a script): the handler a terminal's Python has.
signal.signal(signal.SIGINT, signal.default_int_handler)
rows = pd.read_csv(sys.argv[1])
for name in ("deal", "issue", "settlement", "next_coupon", "final_coupon", "maturity"):
    rows[name] = pd.to_datetime(rows[name], format="%m/%d/%Y")
frame = pd.concat([rows] * 500, ignore_index=True)   # a million rows: seconds
calvorin.price_frame(frame.iloc[:1000], jobs=int(sys.argv[2]))   # loaded and warm
threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT)).start()
start = time.monotonic()
try:
    calvorin.price_frame(frame, jobs=int(sys.argv[2]))
except KeyboardInterrupt:
    print("interrupted after", time.monotonic() - start)
    sys.exit(0)
sys.exit("the frame ran to its end")
"""


@pytest.mark.parametrize("jobs", [1, 3])
def test_ctrl_c_stops_a_long_frame(jobs, tmp_path):
    # One worker has its cells written by a thread of its own; several write their own.
    script = tmp_path / "interrupted.py"
    script.write_text(INTERRUPTED)
    done = subprocess.run([sys.executable, str(script), str(REGULAR_BONDS), str(jobs)],
                          capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith("interrupted after"), done.stdout
