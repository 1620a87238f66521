"""Spreads to a curve through Python: the curve as a file, a dict or a DataFrame, in
calculate and price_frame, the same figures as calvorin-cli's."""

import json
import os
import pathlib
import subprocess

import pandas as pd
import pytest

import calvorin

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"
CURVE = EXAMPLES / "par-curve.csv"
BOND = dict(settlement="12/23/2026", maturity="11/15/2035", rate=5)


def curve_nodes():
    frame = pd.read_csv(CURVE, comment="#")
    return frame


def test_the_three_forms_give_the_cli_figures():
    cli = os.environ.get("CALVORIN_CLI")
    if cli is None:
        pytest.skip("CALVORIN_CLI names the command line program")
    out = subprocess.run([cli, "Corporate Coupon", "--settlement", "12/23/2026", "--maturity",
                          "11/15/2035", "--rate", "5", "--yield", "6", "--curve", str(CURVE),
                          "--json"], capture_output=True, text=True, check=True).stdout
    expected = json.loads(out)
    nodes = curve_nodes()
    for curve in (CURVE, str(CURVE), dict(zip(nodes["tenor"], nodes["yield"])), nodes):
        r = calvorin.calculate("Corporate Coupon", curve=curve, yield_=6, **BOND)
        assert r["z_spread"] == expected["z_spread"]
        assert r["g_spread"] == expected["g_spread"]
        assert [k["duration"] for k in r["key_rate_durations"]] == \
            [k["duration"] for k in expected["key_rate_durations"]]


def test_price_frame_spread_columns_and_inputs():
    frame = pd.DataFrame({"security": ["Corporate Coupon"] * 2, "settlement": ["12/23/2026"] * 2,
                          "maturity": ["11/15/2035"] * 2, "rate": [5, 5],
                          "yield": [6, None], "z_spread": [None, 120.0]})
    result = calvorin.price_frame(frame, curve=CURVE)
    assert list(result.columns[-18:-2]) == ["g_spread", "z_spread", "curve_duration"] + \
        ["krd_" + t for t in curve_nodes()["tenor"]]
    assert result["z_spread"][1] == pytest.approx(120.0, abs=1e-6)
    assert "z_spread" not in calvorin.price_frame(frame.iloc[:1, :5]).columns


def test_a_bad_curve_is_refused():
    with pytest.raises(ValueError, match="at least two"):
        calvorin.calculate("Corporate Coupon", curve={"1Y": 4}, yield_=6, **BOND)
    with pytest.raises(TypeError):
        calvorin.calculate("Corporate Coupon", curve=4.5, yield_=6, **BOND)
