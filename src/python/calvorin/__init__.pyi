# The package's public interface with its types, for type checkers (the functions live in
# frames.py, spreadsheet.py, business_days.py and errors.py). Scalars in, a float (bool,
# date) out; arrays in, a NumPy array out.
import datetime
import os
from collections.abc import Iterable, Mapping, Sequence
from typing import Any, overload

import numpy as np
import numpy.typing as npt
import pandas as pd

__version__: str

# A date as the fields take it; a number, a whole number; and arrays of either.
_Date = str | datetime.date | np.datetime64
_Dates = _Date | Sequence[_Date] | npt.NDArray[Any]
_Number = float | np.floating[Any] | np.integer[Any]
_Numbers = _Number | npt.ArrayLike
_Holidays = str | os.PathLike[str] | Iterable[_Date] | None
# The spreadsheet functions' dates: text or dates, or an array of them (datetime64[D] too).
_SheetDate = str | datetime.date
_SheetDates = _SheetDate | Sequence[_SheetDate] | npt.NDArray[Any]

class InputError(ValueError):
    message: str
    code: int | None
    field: str | None
    def __init__(self, message: str, code: int | None = ..., field: str | None = ...) -> None: ...

class UsageError(InputError): ...

class ProgramError(RuntimeError):
    message: str
    def __init__(self, message: str) -> None: ...

class CalvorinWarning(UserWarning): ...

def calculate(security: str | int, curve: object = ..., curve_kind: str = ...,
              **fields: object) -> dict[str, Any]: ...
@overload
def price_frame(data: Mapping[str, npt.ArrayLike | Sequence[object]],
                jobs: int | None = ..., curve: object = ...,
                curve_kind: str = ...) -> dict[str, npt.NDArray[Any]]: ...
@overload
def price_frame(data: pd.DataFrame, jobs: int | None = ..., curve: object = ...,
                curve_kind: str = ...) -> pd.DataFrame: ...
def scenario_frame(frame: pd.DataFrame, shifts_bp: npt.ArrayLike,
                   jobs: int | None = ...) -> pd.DataFrame: ...

@overload
def is_business_day(date: _Date, calendar: str = ...,  # type: ignore[misc]
                    holidays: _Holidays = ...) -> bool: ...
@overload
def is_business_day(date: _Dates, calendar: str = ...,
                    holidays: _Holidays = ...) -> npt.NDArray[np.bool_]: ...
@overload
def settlement_date(security: str | int, trade_date: _Date,  # type: ignore[misc]
                    days: int | None = ..., calendar: str = ...,
                    holidays: _Holidays = ...) -> datetime.date: ...
@overload
def settlement_date(security: str | int, trade_date: _Dates,
                    days: _Numbers | None = ..., calendar: str = ...,
                    holidays: _Holidays = ...) -> npt.NDArray[np.object_]: ...

# The spreadsheet functions: rates and yields as fractions, prices per 100.
@overload
def price(settlement: _SheetDate, maturity: _SheetDate, rate: _Number,  # type: ignore[misc]
          yld: _Number, redemption: _Number = ..., frequency: _Number = ...,
          basis: _Number | str = ...) -> float: ...
@overload
def price(settlement: _SheetDates, maturity: _SheetDates, rate: _Numbers, yld: _Numbers,
          redemption: _Numbers = ..., frequency: _Numbers = ...,
          basis: _Numbers = ...) -> npt.NDArray[np.float64]: ...
@overload
def yield_(settlement: _SheetDate, maturity: _SheetDate, rate: _Number,  # type: ignore[misc]
           pr: _Number, redemption: _Number = ..., frequency: _Number = ...,
           basis: _Number | str = ...) -> float: ...
@overload
def yield_(settlement: _SheetDates, maturity: _SheetDates, rate: _Numbers, pr: _Numbers,
           redemption: _Numbers = ..., frequency: _Numbers = ...,
           basis: _Numbers = ...) -> npt.NDArray[np.float64]: ...
@overload
def duration(settlement: _SheetDate, maturity: _SheetDate, coupon: _Number,  # type: ignore[misc]
             yld: _Number, frequency: _Number = ...,
             basis: _Number | str = ...) -> float: ...
@overload
def duration(settlement: _SheetDates, maturity: _SheetDates, coupon: _Numbers, yld: _Numbers,
             frequency: _Numbers = ..., basis: _Numbers = ...) -> npt.NDArray[np.float64]: ...
@overload
def mduration(settlement: _SheetDate, maturity: _SheetDate, coupon: _Number,  # type: ignore[misc]
              yld: _Number, frequency: _Number = ...,
              basis: _Number | str = ...) -> float: ...
@overload
def mduration(settlement: _SheetDates, maturity: _SheetDates, coupon: _Numbers, yld: _Numbers,
              frequency: _Numbers = ..., basis: _Numbers = ...) -> npt.NDArray[np.float64]: ...
@overload
def accrint(issue: _SheetDate,  # type: ignore[misc]
            first_interest: _SheetDate, settlement: _SheetDate, rate: _Number,
            par: _Number = ..., frequency: _Number = ..., basis: _Number | str = ...) -> float: ...
@overload
def accrint(issue: _SheetDates, first_interest: _SheetDates, settlement: _SheetDates,
            rate: _Numbers, par: _Numbers = ..., frequency: _Numbers = ...,
            basis: _Numbers = ...) -> npt.NDArray[np.float64]: ...
@overload
def tbillprice(settlement: _SheetDate, maturity: _SheetDate,  # type: ignore[misc]
               discount: _Number) -> float: ...
@overload
def tbillprice(settlement: _SheetDates, maturity: _SheetDates,
               discount: _Numbers) -> npt.NDArray[np.float64]: ...
@overload
def tbillyield(settlement: _SheetDate, maturity: _SheetDate,  # type: ignore[misc]
               pr: _Number) -> float: ...
@overload
def tbillyield(settlement: _SheetDates, maturity: _SheetDates,
               pr: _Numbers) -> npt.NDArray[np.float64]: ...
@overload
def tbilleq(settlement: _SheetDate, maturity: _SheetDate,  # type: ignore[misc]
            discount: _Number) -> float: ...
@overload
def tbilleq(settlement: _SheetDates, maturity: _SheetDates,
            discount: _Numbers) -> npt.NDArray[np.float64]: ...
@overload
def pricedisc(settlement: _SheetDate, maturity: _SheetDate, discount: _Number, redemption: _Number = ..., basis: _Number = ...) -> float: ...  # type: ignore[misc]
@overload
def pricedisc(settlement: _SheetDates, maturity: _SheetDates, discount: _Numbers, redemption: _Numbers = ..., basis: _Numbers = ...) -> npt.NDArray[np.float64]: ...
@overload
def yielddisc(settlement: _SheetDate, maturity: _SheetDate, pr: _Number, redemption: _Number = ..., basis: _Number = ...) -> float: ...  # type: ignore[misc]
@overload
def yielddisc(settlement: _SheetDates, maturity: _SheetDates, pr: _Numbers, redemption: _Numbers = ..., basis: _Numbers = ...) -> npt.NDArray[np.float64]: ...
@overload
def disc(settlement: _SheetDate, maturity: _SheetDate, pr: _Number, redemption: _Number = ..., basis: _Number = ...) -> float: ...  # type: ignore[misc]
@overload
def disc(settlement: _SheetDates, maturity: _SheetDates, pr: _Numbers, redemption: _Numbers = ..., basis: _Numbers = ...) -> npt.NDArray[np.float64]: ...
@overload
def pricemat(settlement: _SheetDate, maturity: _SheetDate, issue: _SheetDate, rate: _Number, yld: _Number, basis: _Number = ...) -> float: ...  # type: ignore[misc]
@overload
def pricemat(settlement: _SheetDates, maturity: _SheetDates, issue: _SheetDates, rate: _Numbers, yld: _Numbers, basis: _Numbers = ...) -> npt.NDArray[np.float64]: ...
@overload
def yieldmat(settlement: _SheetDate, maturity: _SheetDate, issue: _SheetDate, rate: _Number, pr: _Number, basis: _Number = ...) -> float: ...  # type: ignore[misc]
@overload
def yieldmat(settlement: _SheetDates, maturity: _SheetDates, issue: _SheetDates, rate: _Numbers, pr: _Numbers, basis: _Numbers = ...) -> npt.NDArray[np.float64]: ...
@overload
def accrintm(issue: _SheetDate, settlement: _SheetDate, rate: _Number, par: _Number = ..., basis: _Number = ...) -> float: ...  # type: ignore[misc]
@overload
def accrintm(issue: _SheetDates, settlement: _SheetDates, rate: _Numbers, par: _Numbers = ..., basis: _Numbers = ...) -> npt.NDArray[np.float64]: ...
@overload
def received(settlement: _SheetDate, maturity: _SheetDate, investment: _Number, discount: _Number, basis: _Number = ...) -> float: ...  # type: ignore[misc]
@overload
def received(settlement: _SheetDates, maturity: _SheetDates, investment: _Numbers, discount: _Numbers, basis: _Numbers = ...) -> npt.NDArray[np.float64]: ...
@overload
def intrate(settlement: _SheetDate, maturity: _SheetDate, investment: _Number, redemption: _Number, basis: _Number = ...) -> float: ...  # type: ignore[misc]
@overload
def intrate(settlement: _SheetDates, maturity: _SheetDates, investment: _Numbers, redemption: _Numbers, basis: _Numbers = ...) -> npt.NDArray[np.float64]: ...
@overload
def coupnum(settlement: _SheetDate, maturity: _SheetDate, frequency: _Number, basis: _Number = ...) -> float: ...  # type: ignore[misc]
@overload
def coupnum(settlement: _SheetDates, maturity: _SheetDates, frequency: _Numbers, basis: _Numbers = ...) -> npt.NDArray[np.float64]: ...
@overload
def coupdays(settlement: _SheetDate, maturity: _SheetDate, frequency: _Number, basis: _Number = ...) -> float: ...  # type: ignore[misc]
@overload
def coupdays(settlement: _SheetDates, maturity: _SheetDates, frequency: _Numbers, basis: _Numbers = ...) -> npt.NDArray[np.float64]: ...
@overload
def coupdaybs(settlement: _SheetDate, maturity: _SheetDate, frequency: _Number, basis: _Number = ...) -> float: ...  # type: ignore[misc]
@overload
def coupdaybs(settlement: _SheetDates, maturity: _SheetDates, frequency: _Numbers, basis: _Numbers = ...) -> npt.NDArray[np.float64]: ...
@overload
def coupdaysnc(settlement: _SheetDate, maturity: _SheetDate, frequency: _Number, basis: _Number = ...) -> float: ...  # type: ignore[misc]
@overload
def coupdaysnc(settlement: _SheetDates, maturity: _SheetDates, frequency: _Numbers, basis: _Numbers = ...) -> npt.NDArray[np.float64]: ...
@overload
def coupncd(settlement: _SheetDate, maturity: _SheetDate, frequency: _Number, basis: _Number = ...) -> datetime.date: ...  # type: ignore[misc]
@overload
def coupncd(settlement: _SheetDates, maturity: _SheetDates, frequency: _Numbers, basis: _Numbers = ...) -> npt.NDArray[np.datetime64]: ...
@overload
def couppcd(settlement: _SheetDate, maturity: _SheetDate, frequency: _Number, basis: _Number = ...) -> datetime.date: ...  # type: ignore[misc]
@overload
def couppcd(settlement: _SheetDates, maturity: _SheetDates, frequency: _Numbers, basis: _Numbers = ...) -> npt.NDArray[np.datetime64]: ...
@overload
def oddfprice(settlement: _SheetDate, maturity: _SheetDate, issue: _SheetDate, first_coupon: _SheetDate, rate: _Number, yld: _Number, redemption: _Number = ..., frequency: _Number = ..., basis: _Number = ...) -> float: ...  # type: ignore[misc]
@overload
def oddfprice(settlement: _SheetDates, maturity: _SheetDates, issue: _SheetDates, first_coupon: _SheetDates, rate: _Numbers, yld: _Numbers, redemption: _Numbers = ..., frequency: _Numbers = ..., basis: _Numbers = ...) -> npt.NDArray[np.float64]: ...
@overload
def oddfyield(settlement: _SheetDate, maturity: _SheetDate, issue: _SheetDate, first_coupon: _SheetDate, rate: _Number, pr: _Number, redemption: _Number = ..., frequency: _Number = ..., basis: _Number = ...) -> float: ...  # type: ignore[misc]
@overload
def oddfyield(settlement: _SheetDates, maturity: _SheetDates, issue: _SheetDates, first_coupon: _SheetDates, rate: _Numbers, pr: _Numbers, redemption: _Numbers = ..., frequency: _Numbers = ..., basis: _Numbers = ...) -> npt.NDArray[np.float64]: ...
@overload
def oddlprice(settlement: _SheetDate, maturity: _SheetDate, last_interest: _SheetDate, rate: _Number, yld: _Number, redemption: _Number = ..., frequency: _Number = ..., basis: _Number = ...) -> float: ...  # type: ignore[misc]
@overload
def oddlprice(settlement: _SheetDates, maturity: _SheetDates, last_interest: _SheetDates, rate: _Numbers, yld: _Numbers, redemption: _Numbers = ..., frequency: _Numbers = ..., basis: _Numbers = ...) -> npt.NDArray[np.float64]: ...
@overload
def oddlyield(settlement: _SheetDate, maturity: _SheetDate, last_interest: _SheetDate, rate: _Number, pr: _Number, redemption: _Number = ..., frequency: _Number = ..., basis: _Number = ...) -> float: ...  # type: ignore[misc]
@overload
def oddlyield(settlement: _SheetDates, maturity: _SheetDates, last_interest: _SheetDates, rate: _Numbers, pr: _Numbers, redemption: _Numbers = ..., frequency: _Numbers = ..., basis: _Numbers = ...) -> npt.NDArray[np.float64]: ...
