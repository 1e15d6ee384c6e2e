"""Full hand-strength table builds on a local Dask cluster (one worker
process per core): wall time, CPU time of the whole process tree, peak memory
of one process, rows and size on disk.

    .venv/bin/python bench/strength_table_build.py                 # the flop
    .venv/bin/python bench/strength_table_build.py turn river      # more streets (minutes)
    .venv/bin/python bench/strength_table_build.py flop --keep DIR # keep the tables under DIR
    .venv/bin/python bench/strength_table_build.py flop turn river --game shortdeck   # the 36-card deck

The kernel alone (boards per second on one thread) is build/release/bench/strength_table_bench.
"""

from __future__ import annotations

import argparse
import os
import resource
import shutil
import tempfile
import time
from pathlib import Path

from corvu.tables.builder import BuildSpec, build


def cpu_seconds() -> float:
    own = resource.getrusage(resource.RUSAGE_SELF)
    children = resource.getrusage(resource.RUSAGE_CHILDREN)
    return own.ru_utime + own.ru_stime + children.ru_utime + children.ru_stime


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("streets", nargs="*", default=["flop"], choices=["flop", "turn", "river"])
    parser.add_argument("--keep", metavar="DIR", help="write the tables under DIR and keep them")
    parser.add_argument("--workers", type=int, default=os.cpu_count(), help="worker processes (default: cores)")
    parser.add_argument("--game", default="holdem", help="holdem (default), shortdeck or shortdeck-straight")
    args = parser.parse_args()
    root = Path(args.keep) if args.keep else Path(tempfile.mkdtemp(prefix="corvu-tables-"))
    try:
        for street in args.streets:
            out = root / street
            shutil.rmtree(out, ignore_errors=True)
            cpu, start = cpu_seconds(), time.perf_counter()
            manifest = build(BuildSpec(street=street, out=out, game=args.game), workers=args.workers)
            wall = time.perf_counter() - start
            cpu = cpu_seconds() - cpu
            size = sum(part["bytes"] for part in manifest["parts"])
            peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 2**20
            print(
                f"{manifest['game']:>18} {street:5}  {manifest['rows']:>11,} rows  {len(manifest['parts']):>4} parts  "
                f"{size / 2**20:9.1f} MiB  {wall:7.1f} s wall  {cpu:7.1f} s CPU  "
                f"peak {peak:.2f} GiB per process  ({args.workers} workers)",
                flush=True,
            )
    finally:
        if not args.keep:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
