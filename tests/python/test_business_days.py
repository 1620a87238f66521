"""calvorin.settlement_date and calvorin.is_business_day, and settlements from the deal date."""

import datetime

import numpy as np
import pytest

import calvorin

D = datetime.date


# Worked by hand: Fri 9/1/2017 before Labor Day, Fri 5/24/2024 before Memorial Day.
@pytest.mark.parametrize("security, trade, expected", [
    ("Corporate Coupon", D(2017, 9, 1), D(2017, 9, 7)),      # T+3: 9/5, 9/6, 9/7
    ("Corporate Coupon", D(2017, 9, 5), D(2017, 9, 7)),      # T+2 from 9/5/2017
    ("Municipal Coupon", D(2024, 5, 24), D(2024, 5, 29)),    # T+2: 5/28, 5/29
    ("Medium Term Note", D(2024, 5, 28), D(2024, 5, 29)),    # T+1 from 5/28/2024
    ("Treasury Coupon", D(2024, 5, 24), D(2024, 5, 28)),
    ("Commercial Paper", D(2024, 5, 24), D(2024, 5, 24)),
])
def test_regular_way(security, trade, expected):
    assert calvorin.settlement_date(security, trade) == expected


def test_vectorised_over_numpy_dates():
    trades = np.array(["2026-12-22", "2026-12-24", "2026-12-25"], dtype="datetime64[D]")
    settle = calvorin.settlement_date("Treasury Bill", trades)
    assert list(settle) == [D(2026, 12, 23), D(2026, 12, 28), D(2026, 12, 28)]
    flags = calvorin.is_business_day(np.array(["2026-11-11", "2026-11-12"], dtype="datetime64[D]"))
    assert flags.tolist() == [False, True]
    assert calvorin.is_business_day(D(2026, 11, 11), calendar="weekends")


def test_days_calendar_and_holidays(tmp_path):
    assert calvorin.settlement_date("Treasury Bill", "12/24/2026", days=0, calendar="weekends") == D(2026, 12, 24)
    assert calvorin.settlement_date("Treasury Bill", "2026-12-24", holidays=[D(2026, 12, 28)]) == D(2026, 12, 29)
    closes = tmp_path / "closes.txt"
    closes.write_text("# one close\n12/28/2026\n")
    assert calvorin.settlement_date("Treasury Bill", D(2026, 12, 24), holidays=closes) == D(2026, 12, 29)
    assert not calvorin.is_business_day(D(2026, 12, 28), holidays=str(closes))


@pytest.mark.parametrize("kwargs, message", [
    ({"days": 31}, "days"),
    ({"days": 1.5}, "days"),
    ({"calendar": "nyse"}, "unknown calendar 'nyse'"),
    ({"holidays": "/nonexistent/closes.txt"}, "cannot be read"),
])
def test_errors(kwargs, message):
    with pytest.raises(calvorin.InputError, match=message):
        calvorin.settlement_date("Treasury Bill", D(2026, 12, 24), **kwargs)


def test_calculate_and_price_frame_from_the_deal_date():
    bill = dict(maturity="3/22/2027", redemption=100, discount_rate=4)
    derived = calvorin.calculate("Treasury Bill", deal=D(2026, 12, 24), **bill)
    typed = calvorin.calculate("Treasury Bill", deal=D(2026, 12, 24), settlement=D(2026, 12, 28), **bill)
    assert derived["settle"] == D(2026, 12, 28)
    assert derived["P"] == typed["P"]
    assert derived["cash_flows"][0]["payment_date"] == D(2027, 3, 22)
    with pytest.raises(calvorin.InputError, match="--settle-days"):
        calvorin.calculate("Treasury Bill", deal=D(2026, 12, 24), settle_days=31, **bill)
    import pandas as pd
    frame = pd.DataFrame({"security": ["Treasury Bill"] * 2, "deal": ["12/24/2026", "12/24/2026"],
                          "maturity": ["3/22/2027"] * 2, "redemption": [100, 100],
                          "discount_rate": [4, 4], "settle_days": [None, 0], "calendar": ["", "weekends"]})
    result = calvorin.price_frame(frame)
    assert result["P"].round(7).tolist() == [99.0666667, 99.0222222]
