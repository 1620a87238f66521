#!/usr/bin/python3
"""System time of calvorin-cli --batch writing its rows to a file against dd writing the
same bytes, in one run.

    /usr/bin/python3 bench/batch_write_timing.py [--copies N] [--jobs J]

The example file of regular bonds, its rows repeated N times (default 5000: ten million
rows), priced by calvorin-cli --batch into a new file in a temporary folder, and into
/dev/null (what the run costs the system without the file); then dd bs=1M writing as many
bytes into a new file. Each figure is the best of three runs (the system time the child
used, by getrusage), the file removed before each run so that no run pays for freeing the
last one's blocks.

Also timed, for what the machine's memory costs: the same bytes written through the page
cache in 1 MB blocks at the pace of the CLI's run (spread over its wall time). dd fills its
file in a second, from the pages the file before it has just freed; a writer that takes as
long as the CLI does takes fresh pages, and on a virtual machine that hands free memory back
to its host (free page reporting) each of them costs the host a fault. The CLI writes a
result file past its first 64 MB past the page cache, and pays for neither.
"""

import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]


# Writes argv[2] bytes of zeros to argv[1] in 1 MB blocks, evenly over argv[3] seconds.
PACED_WRITER = """
import os, sys, time
path, size, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
block = bytes(1 << 20)
start = time.monotonic()
with open(path, "wb", buffering=0) as out:
    written = 0
    while written < size:
        written += out.write(block[:min(len(block), size - written)])
        pause = start + seconds * written / size - time.monotonic()
        if pause > 0:
            time.sleep(pause)
"""


def system_time(command, remove, repeats=3):
    """The least system time (with the user time and the wall time of that run) of
    `repeats` runs."""
    times = []
    for _ in range(repeats):
        if remove.exists():
            remove.unlink()
        subprocess.run(["sync"], check=True)
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.monotonic()
        subprocess.run(command, check=True)
        wall = time.monotonic() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        times.append((after.ru_stime - before.ru_stime, after.ru_utime - before.ru_utime, wall))
    return min(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--copies", type=int, default=5000)
    parser.add_argument("--jobs", type=int, default=None, help="the CLI's --jobs (default: its own)")
    parser.add_argument("--cli", default=str(ROOT / "build" / "calvorin-cli"))
    parser.add_argument("--example", default=str(ROOT / "examples" / "regular-bonds.csv"))
    parser.add_argument("--folder", default=None, help="where the files are written")
    args = parser.parse_args()

    lines = Path(args.example).read_bytes().splitlines(keepends=True)
    with tempfile.TemporaryDirectory(dir=args.folder) as tmp:
        rows_file = Path(tmp) / "rows.csv"
        with open(rows_file, "wb") as out:
            out.write(lines[0])
            body = b"".join(lines[1:])
            for _ in range(args.copies):
                out.write(body)
        rows = (len(lines) - 1) * args.copies
        results = Path(tmp) / "results.csv"
        jobs = [] if args.jobs is None else ["--jobs", str(args.jobs)]
        cli = [args.cli, "--batch", str(rows_file), *jobs, "--output"]
        null_sys, null_user, _ = system_time(cli + ["/dev/null"], results)
        file_sys, file_user, file_wall = system_time(cli + [str(results)], results)
        size = results.stat().st_size
        dd = ["dd", "if=/dev/zero", f"of={results}", "bs=1M", f"count={size}",
              "iflag=count_bytes", "status=none"]
        dd_sys, _, _ = system_time(dd, results)
        paced = [sys.executable, "-c", PACED_WRITER, str(results), str(size), str(file_wall)]
        paced_sys, _, _ = system_time(paced, results)
        results.unlink()

    print(f"{rows} rows, {size:,} bytes of results")
    print(f"{'calvorin-cli to the file':36s} {file_sys:7.2f} s system {file_user:7.2f} s user")
    print(f"{'calvorin-cli to /dev/null':36s} {null_sys:7.2f} s system {null_user:7.2f} s user")
    print(f"{'dd bs=1M, the same bytes':36s} {dd_sys:7.2f} s system")
    print(f"{'1 MB writes at the CLI pace':36s} {paced_sys:7.2f} s system ({file_wall:.1f} s)")
    print(f"{'file / dd (target at most 1.25)':36s} {file_sys / dd_sys:7.2f}")
    print(f"{'(file - /dev/null) / dd':36s} {(file_sys - null_sys) / dd_sys:7.2f}")
    print(f"{'file / 1 MB writes at the CLI pace':36s} {file_sys / paced_sys:7.2f}")


if __name__ == "__main__":
    main()
