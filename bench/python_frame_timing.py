#!/usr/bin/python3
"""Rows a second through calvorin.price_frame against calvorin-cli --batch, in one run.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_frame_timing.py [--copies N]

The example file of regular bonds, its rows repeated N times (default 100: 200 000 rows),
priced by: calvorin-cli --batch with one job and with one job per hardware thread (file in,
/dev/null out); price_frame on a DataFrame of the texts with jobs=1 and with every thread;
calvorin.dask.price_frame on a LocalCluster of 4 worker processes of one thread each, the
workers reading the file in 16 blocks, the results kept on the workers (persist) or
gathered back to this process. Each figure is the best of three runs.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import pandas as pd

import calvorin
import calvorin.dask

ROOT = Path(__file__).resolve().parents[1]


def best_rate(rows, run, repeats=3):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - start)
    return rows / best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--copies", type=int, default=100)
    parser.add_argument("--cli", default=str(ROOT / "build" / "calvorin-cli"))
    parser.add_argument("--example", default=str(ROOT / "examples" / "regular-bonds.csv"))
    parser.add_argument("--no-dask", action="store_true", help="skip the LocalCluster")
    args = parser.parse_args()

    one = pd.read_csv(args.example, dtype=str, keep_default_na=False)
    frame = pd.concat([one] * args.copies, ignore_index=True)
    rows = len(frame)
    threads = os.cpu_count()
    results = []

    with tempfile.TemporaryDirectory() as tmp:
        path = Path(tmp) / "rows.csv"
        frame.to_csv(path, index=False)
        for jobs in (1, threads):
            command = [args.cli, "--batch", str(path), "--output", "/dev/null",
                       "--jobs", str(jobs)]
            results.append((f"calvorin-cli --batch, {jobs} job(s)",
                            best_rate(rows, lambda: subprocess.run(command, check=False))))

        for jobs in (1, threads):
            results.append((f"price_frame, jobs={jobs}",
                            best_rate(rows, lambda: calvorin.price_frame(frame, jobs=jobs))))

        if not args.no_dask:
            import dask.dataframe as dd
            import distributed
            with distributed.LocalCluster(n_workers=4, threads_per_worker=1, processes=True,
                                          host="127.0.0.1", dashboard_address=None,
                                          scheduler_kwargs={"dashboard": False},
                                          silence_logs=40) as cluster, \
                    distributed.Client(cluster) as client:
                block = max(1, path.stat().st_size // 16)
                runs = iter(range(1000))

                def lazy_frame():
                    # The workers read the file in 16 blocks; a new name each run, so
                    # that no result of an earlier run is reused.
                    ddf = dd.read_csv(path, dtype=str, keep_default_na=False,
                                      blocksize=block)
                    lazy = calvorin.dask.price_frame(ddf)
                    return lazy.map_partitions(lambda p, k: p, next(runs), meta=lazy._meta)

                def kept_on_workers():
                    kept = client.persist(lazy_frame())
                    distributed.wait(kept)
                    del kept

                results.append(("dask, 4 processes, results kept on the workers",
                                best_rate(rows, kept_on_workers)))
                results.append(("dask, 4 processes, results gathered",
                                best_rate(rows, lambda: client.compute(lazy_frame()).result())))

    cli_one = results[0][1]
    print(f"{rows} rows, {threads} hardware threads")
    for name, rate in results:
        print(f"{name:48s} {rate:12,.0f} rows/s  {rate / cli_one:5.2f} x the CLI's one job")
    frame_one = results[2][1]
    ratio = cli_one / frame_one
    print(f"price_frame on one thread: the CLI's single job is {ratio:.2f} x as fast "
          f"(target: at most 1.3)")
    return 0 if ratio <= 1.3 else 1


if __name__ == "__main__":
    sys.exit(main())
