# calvorin.dask with its types, for type checkers. (dask.dataframe's DataFrame is taken from
# where it is defined: type checkers do not see the name dask.dataframe exports.)
import numpy.typing as npt
from dask.dataframe.core import DataFrame

def price_frame(ddf: DataFrame, jobs: int = ...) -> DataFrame: ...
def scenarios(ddf: DataFrame, shifts_bp: npt.ArrayLike, jobs: int = ...) -> DataFrame: ...
