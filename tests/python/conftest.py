"""Shared fixtures of the Python package's tests: the command line to compare against, the
example files, and equality of a result frame with the batch's CSV, cell for cell."""

import json
import math
import os
import subprocess
from pathlib import Path

import pandas as pd
import pytest

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
CLI = Path(os.environ.get("CALVORIN_CLI", ROOT / "build" / "calvorin-cli"))
MIXED = HERE / "mixed_securities.csv"
REGULAR_BONDS = ROOT / "examples" / "regular-bonds.csv"


def cli_json(security, fields):
    """`calvorin-cli SECURITY --OPTION TEXT ... --json`, parsed, with its exit status."""
    args = [str(CLI), security]
    for name, value in fields.items():
        args += ["--" + name.replace("_", "-"), value]
    done = subprocess.run(args + ["--json"], capture_output=True, text=True, timeout=60)
    return done.returncode, json.loads(done.stdout or done.stderr)


def cli_batch(path):
    """`calvorin-cli --batch PATH` as a frame of texts."""
    done = subprocess.run([str(CLI), "--batch", str(path)], capture_output=True, timeout=120)
    assert done.returncode in (0, 3), done.stderr
    from io import BytesIO
    return pd.read_csv(BytesIO(done.stdout), dtype=str, keep_default_na=False)


def read_texts(path):
    """A batch file as a frame of the texts as typed."""
    return pd.read_csv(path, dtype=str, keep_default_na=False)


def same_cell(value, text):
    """A result value against the batch's text of it: numbers exactly (the batch writes
    the shortest text that reads back to the same double), empty as None or NaN."""
    if text == "":
        return value is None or value is pd.NA or (isinstance(value, float) and math.isnan(value))
    if isinstance(value, str):
        return value == text
    return float(text) == float(value)


def assert_same_as_batch(result, expected, rows=None):
    """Every cell of `result` equals the batch's; `rows` the row numbers to expect when
    `result.row` numbers another batch's rows."""
    assert list(result.columns) == list(expected.columns)
    assert len(result) == len(expected)
    if rows is not None:
        assert [str(r) for r in rows] == list(expected["row"])
    for name in expected.columns:
        if name == "row" and rows is not None:
            continue
        for i, (value, text) in enumerate(zip(result[name], expected[name])):
            assert same_cell(value, text), f"row {i + 1}, {name}: {value!r} against {text!r}"


@pytest.fixture(scope="session")
def regular_bonds():
    return REGULAR_BONDS
