"""calvorin.dask on a real distributed cluster: two worker processes on this machine."""

import os

import numpy as np
import pandas as pd
import pytest

import calvorin
import calvorin.dask
from conftest import MIXED, REGULAR_BONDS, ROOT, assert_same_as_batch, cli_batch, read_texts

dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")

# Everything a test waits for, at most.
TIMEOUT = 120


@pytest.fixture(scope="module")
def client():
    cluster = distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
        scheduler_port=0, dashboard_address=None, scheduler_kwargs={"dashboard": False},
        worker_dashboard_address=None, silence_logs=40, timeout=TIMEOUT)
    c = distributed.Client(cluster, timeout=TIMEOUT)
    try:
        yield c
    finally:
        c.close()
        cluster.close()


def example_files():
    files = [MIXED, REGULAR_BONDS, ROOT / "examples" / "portfolio.csv"]
    return [pytest.param(f, id=f.name) for f in files]


@pytest.mark.parametrize("path", example_files())
def test_the_cluster_gives_the_batch_output_row_for_row(client, path):
    frame = read_texts(path)
    ddf = dd.from_pandas(frame, npartitions=4)
    lazy = calvorin.dask.price_frame(ddf)
    assert list(lazy.columns) == list(calvorin.price_frame(frame.head(0)).columns)
    result = client.compute(lazy).result(timeout=TIMEOUT)
    # Two processes did the work.
    assert len(set(client.run(os.getpid).values())) == 2
    # Each partition is its own batch; `row` counts over the whole frame, as the index does.
    assert_same_as_batch(result, cli_batch(path), rows=result.index + 1)


def test_scenarios_revalue_each_position_at_each_shift(client):
    frame = read_texts(MIXED)
    shifts = [-100.0, -1.0, 0.0, 1.0, 100.0]
    lazy = calvorin.dask.scenarios(dd.from_pandas(frame, npartitions=3), shifts)
    long = client.compute(lazy).result(timeout=TIMEOUT)
    base = calvorin.price_frame(frame)
    assert len(long) == len(frame) * len(shifts)
    assert list(long.columns) == ["shift_bp", "price", "dirty_value", "change", "error"]
    assert long.index.name == "position"
    for position, rows in long.groupby(level=0):
        b = base.loc[position]
        if b["error"] is not None:
            assert rows["error"].eq(b["error"]).all() and rows["price"].isna().all()
            continue
        assert rows["error"].isna().all(), rows
        at = rows.set_index("shift_bp")
        assert at.loc[0.0, "change"] == 0
        assert at.loc[0.0, "price"] == pytest.approx(b["dollar_price"], rel=1e-8)
        assert at.loc[0.0, "dirty_value"] == pytest.approx(
            b["dollar_price"] + b["accrued_interest"], rel=1e-8)
        # Prices fall as yields rise; one basis point moves the value by about the PVBP.
        assert (np.diff(at["price"].to_numpy()) < 0).all()
        assert -at.loc[1.0, "change"] == pytest.approx(b["pvbp"], rel=0.05)


def test_scenarios_weigh_by_face_and_match_the_frame_function():
    frame = read_texts(MIXED).head(4)
    frame["face"] = [1_000_000, 250_000, 100, 5_000_000]
    local = calvorin.scenario_frame(frame, [0, 25])
    per_100 = calvorin.scenario_frame(frame.drop(columns="face"), [0, 25])
    expected = per_100["dirty_value"].to_numpy() * np.repeat(frame["face"].to_numpy(), 2) / 100
    assert np.allclose(local["dirty_value"].to_numpy(), expected, rtol=1e-15)
    assert (local["price"] == per_100["price"]).all()


def test_rows_are_numbered_over_the_whole_frame_and_scenarios_carry_passed_columns(client):
    frame = read_texts(MIXED).assign(cusip=lambda f: [f"C{i}" for i in range(len(f))])
    frame.index = frame.index * 10   # labels that are not row numbers
    ddf = dd.from_pandas(frame, npartitions=3)
    result = client.compute(calvorin.dask.price_frame(ddf)).result(timeout=TIMEOUT)
    assert result["row"].tolist() == list(range(1, len(frame) + 1))
    long = client.compute(calvorin.dask.scenarios(ddf, [1.0])).result(timeout=TIMEOUT)
    assert long["cusip"].tolist() == frame["cusip"].tolist()


def test_a_worker_killed_mid_run_loses_no_row():
    # The distributed scheduler calculates again what the lost worker held or was running.
    frame = pd.concat([read_texts(REGULAR_BONDS)] * 20, ignore_index=True)
    expected = calvorin.price_frame(frame, jobs=1)
    cluster = distributed.LocalCluster(
        n_workers=3, threads_per_worker=1, processes=True, host="127.0.0.1",
        scheduler_port=0, dashboard_address=None, scheduler_kwargs={"dashboard": False},
        worker_dashboard_address=None, silence_logs=50, timeout=TIMEOUT)
    try:
        with distributed.Client(cluster, timeout=TIMEOUT) as c:
            ddf = dd.from_pandas(frame, npartitions=24)
            parts = distributed.futures_of(c.persist(calvorin.dask.price_frame(ddf)))
            done, _ = distributed.wait(parts, return_when="FIRST_COMPLETED", timeout=TIMEOUT)
            holder = next(iter(c.who_has(list(done)).values()))[0]
            pid = c.run(os.getpid, workers=[holder])[holder]
            os.kill(pid, 9)
            result = pd.concat(c.gather(parts))
    finally:
        cluster.close()
    assert len(result) == len(frame)
    assert result["row"].tolist() == list(range(1, len(frame) + 1))
    pd.testing.assert_frame_equal(result, expected)
