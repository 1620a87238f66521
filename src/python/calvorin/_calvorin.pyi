# The extension module's interface, as the package's Python files call it.
from collections.abc import Sequence
from typing import Any

import numpy as np
import numpy.typing as npt

version: str
field_limit: int

def encode_cells(values: Sequence[object] | npt.NDArray[Any], shift: int = ...,
                 missing: tuple[object, ...] = ...) -> list[str]: ...
def batch_columns_known(names: Sequence[str]) -> list[bool]: ...
def batch_column(name: str) -> str | None: ...
# ([(name, kind, array)], rows with a warning, the first of them from 1, its warning); kind
# "figure" or "whole" (float64), "text" (object: str or None), "mixed" (object: str or NaN,
# or float64 NaN where the column has no text). Each column's kind "numbers", "integers",
# "booleans", "days" (arrays) or "texts" (any sequence).
def run_frame_rows(names: Sequence[str], columns: list[Any], kinds: Sequence[str],
                   shifts: Sequence[int], jobs: int,
                   missing: tuple[object, ...] = ...,
                   curve: object = ...) -> tuple[Any, ...]: ...
def business_days(days: npt.ArrayLike, calendar: str,
                  holidays: Sequence[int]) -> npt.NDArray[np.bool_]: ...
def settlement_days(security: str, trades: npt.ArrayLike, days: npt.ArrayLike, calendar: str,
                    holidays: Sequence[int]) -> npt.NDArray[np.int64]: ...
def holiday_file_days(path: str) -> list[int]: ...
# ("ok", JSON, warning), ("input", message, code, field), ("usage", message) or
# ("fatal", message).
def calculate(names: Sequence[str], values: list[object], shifts: Sequence[int],
              missing: tuple[object, ...] = ..., curve: object = ...) -> tuple[Any, ...]: ...
def warnings_line(rows: int, first_row: int, first: str) -> str: ...
def coupon_dates(settlements: Sequence[str], maturities: Sequence[str], coupons: Sequence[int],
                 end_of_month: bool) -> tuple[list[str], list[str],
                                              list[tuple[str, int, str] | None]]: ...
def quote_field(security: str) -> str | None: ...
# (spreadsheet basis number, batch basis choice, engine basis code or 0) of each basis.
def day_count_bases() -> list[tuple[int, str, int, tuple[str, ...]]]: ...
# ({figure: float64 array}, each row's refusal: None or (kind, message, code, field)).
def spreadsheet_rows(names: Sequence[str], columns: list[Any], shifts: Sequence[int],
                     figures: Sequence[str], bases: Sequence[int],
                     missing: tuple[object, ...] = ...) -> tuple[
                         dict[str, npt.NDArray[np.float64]],
                         list[tuple[str, str, int | None, str | None] | None]]: ...
