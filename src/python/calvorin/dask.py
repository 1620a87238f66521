"""Portfolios beyond one machine: calvorin's frame functions over the partitions of a dask
DataFrame, on whatever cluster the dask scheduler in use reaches.

Each partition is calculated as one batch by the worker that holds it; ``row`` counts over
the whole frame, as ``calvorin.price_frame`` counts it (the partitions' lengths are found
first, in the same graph), and the index, kept from the input, identifies the position.
Every worker needs the same calvorin package installed (or on its PYTHONPATH).

Warnings. The frame is calculated where and when dask computes it: each partition with
inputs likely not meant as typed raises one ``calvorin.CalvorinWarning`` (the count of its
rows with warnings and the first, by its row number in the whole frame) on the worker that
calculates it.
"""

import numpy as np

import calvorin
from calvorin import frames


def _first_rows(sizes):
    """The number of each partition's first row, from the partitions' lengths."""
    return np.cumsum([1, *sizes[:-1]], dtype=np.int64)


def _row_numbers(ddf):
    """A delayed array of the first row's number of each partition of ``ddf``: each length
    counted where its partition is, the sums in one small task (not a chain of tasks
    through the partitions, as a dask cumulative sum is)."""
    from dask import delayed
    sizes = [delayed(len, pure=True)(part) for part in ddf.to_delayed(optimize_graph=False)]
    return delayed(_first_rows, pure=True)(sizes)


def _price_partition(part, first_rows, jobs, partition_info=None):
    first_row = int(first_rows[partition_info["number"]])
    result, warning = frames._price(part, jobs, first_row=first_row)
    frames._warn(warning, stacklevel=1)
    return result


def _scenario_partition(part, first_rows, shifts, jobs, partition_info=None):
    first_row = int(first_rows[partition_info["number"]])
    result, warning = frames._scenarios(part, shifts, jobs, first_row=first_row)
    frames._warn(warning, stacklevel=1)
    return result


def price_frame(ddf, jobs=1):
    """``calvorin.price_frame`` over every partition of the dask DataFrame ``ddf``.

    Lazy: returns a dask DataFrame with the batch's result columns (and the passed-through
    columns) on the input's index and divisions, ``row`` counted from 1 over the whole
    frame. ``jobs`` worker threads per partition (1: dask runs partitions in parallel
    already). The frame's meta is computed from the empty meta of ``ddf``, so nothing is
    calculated twice.
    """
    meta = calvorin.price_frame(ddf._meta, jobs=1)
    return ddf.map_partitions(_price_partition, _row_numbers(ddf), jobs=jobs, meta=meta,
                              align_dataframes=False)


def scenarios(ddf, shifts_bp, jobs=1):
    """Every position of ``ddf`` revalued at each yield shift in ``shifts_bp`` (basis
    points): a long dask DataFrame, position by shift, of the passed-through columns,
    ``shift_bp``, ``price``, ``dirty_value``, ``change`` and ``error``, as
    ``calvorin.scenario_frame`` gives it (its columns matched as it matches them)."""
    shifts = np.atleast_1d(np.asarray(shifts_bp, dtype=np.float64))
    meta = calvorin.scenario_frame(ddf._meta, shifts, jobs=1)
    return ddf.map_partitions(_scenario_partition, _row_numbers(ddf), shifts, jobs=jobs,
                              meta=meta, align_dataframes=False)
