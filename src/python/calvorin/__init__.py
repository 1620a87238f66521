"""CALVORIN's fixed-income engine from Python.

Three ways in, all through the same validation and calculation as ``calvorin-cli``:

``calculate(security, **fields)``
    One security; a dict with the keys of ``calvorin-cli --json``.
``price_frame(frame, jobs=None)``
    A pandas DataFrame (or a dict of NumPy arrays) of securities, one per row, with the
    columns of ``calvorin-cli --batch``; calculated in C++ on worker threads.
``price``, ``yield_``, ``duration``, ``mduration``, ``accrint``, ``tbillprice``,
``tbillyield``, ``tbilleq``, ``pricedisc``, ``yielddisc``, ``disc``, ``pricemat``, ``yieldmat``,
``accrintm``, ``received``, ``intrate``, ``coupncd``, ``couppcd``, ``coupnum``, ``coupdays``,
``coupdaybs``, ``coupdaysnc``, ``oddfprice``, ``oddfyield``, ``oddlprice``, ``oddlyield``
    The spreadsheet functions of the same names, vectorised over NumPy arrays.

``import calvorin.dask`` for ``calvorin.dask.price_frame`` and ``calvorin.dask.scenarios``:
the same over the partitions of a dask DataFrame, on a cluster of machines if the dask
scheduler in use has one, and positions revalued under yield shifts.

Units. Fields take what a user types into the input form: rates, yields and discount
rates in percent (``rate=5.75``), prices and redemption values per 100 of par, dates as
``datetime.date``, ISO text (``2008-02-15``) or ``M/D/YYYY`` text (a timezone-aware
timestamp counts by the date in the zone it carries, never converted to UTC). Results follow the JSON
and the batch: rates and yields as fractions (0.0575), prices and accrued interest per
100 of par, durations in years. The spreadsheet functions take and give rates as
fractions, as the spreadsheet does.

Errors. A field the form refuses raises ``InputError`` (message, code, field); an option
the security does not take or an unknown security raises ``UsageError`` (an
``InputError`` without code); a failure inside the calculation raises ``ProgramError``.
None of them ends the interpreter. ``price_frame`` never raises for a bad row: the row's
message is in its ``error`` column.

Warnings. An input taken as typed that is likely not what was meant (a yield of 0.0395,
read as 0.0395 %) raises one ``CalvorinWarning`` per call that has any, naming how many
rows have warnings and the first; ``warnings.simplefilter("error", CalvorinWarning)``
makes it an error.
"""

from calvorin._calvorin import version as __version__
from calvorin.business_days import is_business_day, settlement_date
from calvorin.errors import CalvorinWarning, InputError, ProgramError, UsageError
from calvorin.frames import calculate, price_frame, scenario_frame
from calvorin.spreadsheet import (accrint, accrintm, coupdaybs, coupdays, coupdaysnc, coupncd,
                                  coupnum, couppcd, disc, duration, intrate, mduration,
                                  oddfprice, oddfyield, oddlprice, oddlyield, price,
                                  pricedisc, pricemat, received, tbilleq, yielddisc, yieldmat,
                                  tbillprice, tbillyield, yield_)

__all__ = [
    "CalvorinWarning", "InputError", "ProgramError", "UsageError",
    "calculate", "price_frame", "scenario_frame", "is_business_day", "settlement_date",
    "price", "yield_", "duration", "mduration", "accrint",
    "tbillprice", "tbillyield", "tbilleq",
    "pricedisc", "yielddisc", "disc", "pricemat", "yieldmat", "accrintm", "received", "intrate",
    "coupncd", "couppcd", "coupnum", "coupdays", "coupdaybs", "coupdaysnc",
    "oddfprice", "oddfyield", "oddlprice", "oddlyield",
]
