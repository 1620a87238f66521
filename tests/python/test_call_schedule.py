"""Callable bonds from Python: calls as (price, date) pairs or as the batch's text, the
figures to worst in calculate and price_frame, and the refusals as UsageError."""

import datetime

import pandas as pd
import pytest

import calvorin

MUNICIPAL = dict(settlement=datetime.date(2026, 12, 22), maturity="2036-06-01", rate=5, yield_=3.45)


@pytest.mark.parametrize("calls", [[(100, datetime.date(2031, 6, 1))], [(100, "2031-06-01")],
                                   "100@6/1/2031", ["100@2031-06-01"]])
def test_priced_to_the_call_however_the_calls_are_given(calls):
    r = calvorin.calculate("Municipal Coupon", calls=calls, **MUNICIPAL)
    # 112.397 to maturity; to the par call sum(2.5 v^(k-1+159/180), k=1..9) + 100 v^(8+159/180)
    # - 2.5*21/180 with v = 1/1.01725 = 106.33044, truncated to 106.330.
    assert r["P"] == 112.397
    assert r["price_to_worst"] == 106.33
    assert r["worst_date"] == datetime.date(2031, 6, 1)
    assert r["worst_redemption"] == 100
    assert [c["date"] for c in r["calls"]] == [datetime.date(2031, 6, 1)]


def test_without_calls_no_figures_to_worst():
    assert "price_to_worst" not in calvorin.calculate("Municipal Coupon", **MUNICIPAL)


def test_refusal_names_the_call():
    with pytest.raises(calvorin.UsageError, match="--call 100@2036-06-01: the call date is not before"):
        calvorin.calculate("Municipal Coupon", calls=[(100, datetime.date(2036, 6, 1))], **MUNICIPAL)


def test_price_frame_columns_to_worst():
    frame = pd.DataFrame({"security": ["Municipal Coupon"] * 3, "settlement": ["12/22/2026"] * 3,
                          "maturity": ["6/1/2036"] * 3, "rate": [5] * 3, "yield": [3.45] * 3,
                          "calls": ["100@2031-06-01", [(102, datetime.date(2029, 6, 1))], None]})
    result = calvorin.price_frame(frame)
    assert list(result["P"]) == [112.397] * 3
    assert list(result["price_to_worst"][:2]) == [106.33, 105.437]
    assert pd.isna(result["price_to_worst"][2])
    assert list(result["worst_date"][:2]) == ["6/1/2031", "6/1/2029"]
