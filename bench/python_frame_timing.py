#!/usr/bin/python3
"""Rows a second through calvorin.price_frame against calvorin-cli --batch, in one run.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_frame_timing.py [--copies N]

The example file of regular bonds, its rows repeated N times (default 100: 200 000 rows),
priced by: calvorin-cli --batch with one job, four jobs and one job per hardware thread
(file in, /dev/null out); price_frame with jobs=1 and with every thread, on the frame a
user holds (pd.read_csv's floats and integers, the dates by pd.to_datetime) and on a frame
of the texts; calvorin.dask.price_frame on a LocalCluster of 4 worker processes of one
thread each, the frame's 16 partitions sent to the workers as arrays, the results kept on
the workers (persist); and calvorin-cli --batch --jobs 8 against eight independent --jobs 1
processes over eighths of the file (the sum of their rows over the slowest one's time), with
the CPU time of each. Each figure is the best of three rounds, each round running every
one once in turn (the Dask cluster's with the CLI's four jobs again, the cluster's processes
alive beside it); the ratios printed are those the package is held to, each against its
baseline in the same rounds.
"""

import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import pandas as pd

import calvorin
import calvorin.dask

ROOT = Path(__file__).resolve().parents[1]
DATES = ("deal", "issue", "settlement", "next_coupon", "final_coupon", "maturity")


def timed(run):
    """The wall time of one run, and the CPU time of the children in it."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    run()
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def best_of_rounds(runs, rounds=3):
    """The shortest wall time of each of `runs` (name: function) over `rounds` rounds, with
    the CPU time of that run. Each round runs every one once, in turn, so that a machine
    that speeds up or slows down during the bench (a shared one does) weighs on a baseline
    and on what is held to it alike."""
    times = {name: [] for name in runs}
    for _ in range(rounds):
        for name, run in runs.items():
            times[name].append(timed(run))
    return {name: min(t) for name, t in times.items()}


def typed_frame(path):
    """The file as pd.read_csv reads it, its dates as datetime64."""
    frame = pd.read_csv(path)
    for name in DATES:
        frame[name] = pd.to_datetime(frame[name], format="%m/%d/%Y")
    return frame


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--copies", type=int, default=100)
    parser.add_argument("--cli", default=str(ROOT / "build" / "calvorin-cli"))
    parser.add_argument("--example", default=str(ROOT / "examples" / "regular-bonds.csv"))
    parser.add_argument("--no-dask", action="store_true", help="skip the LocalCluster")
    args = parser.parse_args()

    texts = pd.concat([pd.read_csv(args.example, dtype=str, keep_default_na=False)]
                      * args.copies, ignore_index=True)
    typed = pd.concat([typed_frame(args.example)] * args.copies, ignore_index=True)
    rows = len(texts)
    threads = os.cpu_count()
    rate = {}

    def cli(path, jobs):
        return [args.cli, "--batch", str(path), "--output", "/dev/null", "--jobs", str(jobs)]

    with tempfile.TemporaryDirectory() as tmp:
        path = Path(tmp) / "rows.csv"
        texts.to_csv(path, index=False)
        # Eight independent single-job processes over eighths of the file.
        eighths = []
        for k in range(8):
            part = Path(tmp) / f"part{k}.csv"
            texts.iloc[k::8].to_csv(part, index=False)
            eighths.append(part)

        def eight_processes():
            running = [subprocess.Popen(cli(p, 1)) for p in eighths]
            for p in running:
                p.wait()

        runs = {f"cli {jobs}": (lambda jobs=jobs: subprocess.run(cli(path, jobs), check=False))
                for jobs in sorted({1, 4, 8, threads})}
        runs["8 processes"] = eight_processes
        for jobs in (1, threads):
            for name, frame in (("typed", typed), ("texts", texts)):
                runs[f"{name} {jobs}"] = (lambda frame=frame, jobs=jobs:
                                          calvorin.price_frame(frame, jobs=jobs))
        for name, (wall, cpu) in best_of_rounds(runs).items():
            rate[name] = rows / wall
            if name.startswith("cli") or name == "8 processes":
                rate[f"{name} cpu"] = cpu

        if not args.no_dask:
            import dask.dataframe as dd
            import distributed
            with distributed.LocalCluster(n_workers=4, threads_per_worker=1, processes=True,
                                          host="127.0.0.1", dashboard_address=None,
                                          scheduler_kwargs={"dashboard": False},
                                          silence_logs=40) as cluster, \
                    distributed.Client(cluster) as client:
                # The typed frame's partitions: float, integer and datetime64 arrays; only
                # the few text columns (security, basis) are objects.
                ddf = dd.from_pandas(typed, npartitions=16)
                ddf = client.persist(ddf)
                distributed.wait(ddf)
                runs = iter(range(1000))

                def kept_on_workers():
                    lazy = calvorin.dask.price_frame(ddf)
                    # A new name each run, so that no result of an earlier run is reused.
                    lazy = lazy.map_partitions(lambda p, k: p, next(runs), meta=lazy._meta)
                    kept = client.persist(lazy)
                    distributed.wait(kept)
                    del kept
                # Against the CLI's four jobs again, in the same rounds: the cluster's
                # processes share the machine with it.
                both = best_of_rounds({
                    "dask 4": kept_on_workers,
                    "cli 4": lambda: subprocess.run(cli(path, 4), check=False)})
                rate["dask 4"] = rows / both["dask 4"][0]
                rate["cli 4 beside dask"] = rows / both["cli 4"][0]

    print(f"{rows} rows, {threads} hardware threads")
    for name, value in rate.items():
        unit = "s CPU" if name.endswith("cpu") else "rows/s"
        print(f"{name:24s} {value:14,.2f} {unit}")
    ratios = [
        ("price_frame(jobs=1), typed / CLI --jobs 1", rate["typed 1"] / rate["cli 1"], 1.5),
        ("price_frame(jobs=1), texts / CLI --jobs 1", rate["texts 1"] / rate["cli 1"], None),
        (f"price_frame(), typed / CLI --jobs {threads}",
         rate[f"typed {threads}"] / rate[f"cli {threads}"], 0.9),
        (f"price_frame(), texts / CLI --jobs {threads}",
         rate[f"texts {threads}"] / rate[f"cli {threads}"], None),
        ("CLI --jobs 8 / 8 processes", rate["cli 8"] / rate["8 processes"], 0.9),
        ("CLI --jobs 8 CPU / 8 processes' CPU", rate["cli 8 cpu"] / rate["8 processes cpu"], None),
    ]
    if "dask 4" in rate:
        ratios.append(("dask, 4 processes / CLI --jobs 4", rate["dask 4"] / rate["cli 4 beside dask"],
                       0.8))
    met = True
    for name, ratio, target in ratios:
        note = ""
        if target is not None:
            note = f"(target at least {target})"
            met = met and ratio >= target
        print(f"{name:44s} {ratio:6.2f}  {note}")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
