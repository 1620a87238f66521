"""Portfolios beyond one machine: calvorin's frame functions over the partitions of a dask
DataFrame, on whatever cluster the dask scheduler in use reaches.

Each partition is calculated as one batch by the worker that holds it, so ``row`` counts
within the partition; the index, kept from the input, identifies the position. Every
worker needs the same calvorin package installed (or on its PYTHONPATH).
"""

import numpy as np

import calvorin


def price_frame(ddf, jobs=1):
    """``calvorin.price_frame`` over every partition of the dask DataFrame ``ddf``.

    Lazy: returns a dask DataFrame with the batch's result columns (and the passed-through
    columns) on the input's index and divisions. ``jobs`` worker threads per partition (1:
    dask runs partitions in parallel already). The frame's meta is computed from the empty
    meta of ``ddf``, so nothing is calculated twice.
    """
    meta = calvorin.price_frame(ddf._meta, jobs=1)
    return ddf.map_partitions(calvorin.price_frame, jobs=jobs, meta=meta,
                              align_dataframes=False)


def scenarios(ddf, shifts_bp, jobs=1):
    """Every position of ``ddf`` revalued at each yield shift in ``shifts_bp`` (basis
    points): a long dask DataFrame, position by shift, of ``shift_bp``, ``price``,
    ``dirty_value``, ``change`` and ``error``, as ``calvorin.scenario_frame`` gives it."""
    shifts = np.atleast_1d(np.asarray(shifts_bp, dtype=np.float64))
    meta = calvorin.scenario_frame(ddf._meta, shifts, jobs=1)
    return ddf.map_partitions(calvorin.scenario_frame, shifts, jobs=jobs, meta=meta,
                              align_dataframes=False)
