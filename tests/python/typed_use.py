"""A script that uses calvorin as the README shows, written for mypy --strict (pandas, which
ships no types, taken as untyped): the package's type stubs must let it pass.
Run, it checks that the values are of the types the stubs give."""

import datetime
from pathlib import Path

import numpy as np
import pandas as pd

import calvorin
import calvorin.dask

REGULAR_BONDS = Path(__file__).resolve().parents[2] / 'examples' / 'regular-bonds.csv'

price: float = calvorin.price('2/15/2008', '11/15/2017', 0.0575, 0.065, 100, 2, 0)
prices = calvorin.price(np.array(['2/15/2008', '2/15/2009']), '11/15/2017', 0.0575,
                        np.array([0.065, 0.06]))
bey: float = calvorin.yield_(datetime.date(2008, 2, 15), '2017-11-15', 0.0575, 95.04287)
macaulay: float = calvorin.duration('2008-01-01', '2016-01-01', 0.08, 0.09, 2, 1)
modified: float = calvorin.mduration(datetime.datetime(2008, 1, 1), '2016-01-01', 0.08, 0.09)
accrued: float = calvorin.accrint('3/1/2008', '8/31/2008', '5/1/2008', 0.1, 1000, 2, 0)
bills: float = (calvorin.tbillprice('3/31/2008', '6/1/2008', 0.09)
                + calvorin.tbillyield('3/31/2008', '6/1/2008', 98.45)
                + calvorin.tbilleq('3/31/2008', '6/1/2008', 0.0914))

bill = calvorin.calculate('Treasury Bill', deal='3/31/2008', settlement='2008-03-31',
                          maturity=datetime.date(2008, 6, 1), redemption=100, discount_rate=9)
bill_price: float = bill['P']

bonds = pd.read_csv(REGULAR_BONDS, dtype=str, keep_default_na=False).head(20)
results = calvorin.price_frame(bonds)
positions = calvorin.scenario_frame(bonds.head(3), [-25, 25])
arrays = calvorin.price_frame({'security': np.array(['Treasury Bill', 'Treasury Bill']),
                               'deal': np.array(['3/31/2008', '4/1/2008']),
                               'maturity': np.array(['6/1/2008', '6/1/2008']),
                               'discount_rate': np.array([9.0, 8.5])}, jobs=1)
settles: datetime.date = calvorin.settlement_date('Corporate Coupon', datetime.date(2017, 9, 1))
open_day: bool = calvorin.is_business_day('2017-09-04')
open_days = calvorin.is_business_day(np.array(['2017-09-04', '2017-09-05'], dtype='datetime64[D]'))

try:
    calvorin.calculate('Treasury Bill', deal='3/31/2008', maturity='13/1/2008',
                       discount_rate=9)
    refused_field: str | None = None
except calvorin.InputError as refusal:
    refused_field = refusal.field

assert isinstance(price, float) and abs(price - 94.63436162132211) < 1e-9
assert prices.shape == (2,) and prices.dtype == np.float64
assert all(isinstance(v, float) for v in (bey, macaulay, modified, accrued, bills, bill_price))
assert len(results) == 20 and results['error'].isna().all()
assert list(positions['shift_bp']) == [-25.0, 25.0] * 3
assert isinstance(arrays, dict) and arrays['P'].shape == (2,)
assert settles == datetime.date(2017, 9, 7)
assert open_day is False and open_days.tolist() == [False, True]
assert refused_field == 'maturity'
print('typed use ran')
