"""Time and memory of _corvu.canonicalize.generate_canonical_situations.

    python bench/canon_python.py [BOARD_SIZE]     (default 5, the river)

Prints the wall time of the call, the memory the returned list holds (resident
memory after the call, less before it; the native tables are freed by then) and
the peak resident memory of the process. The river list has 123,156,254 tuples
and holds about 12 GiB (104 bytes per situation), with a peak of about 14 GiB
while it is built: run it on a machine with that much free memory.
"""

from __future__ import annotations

import gc
import resource
import sys
import time

import _corvu


def resident_bytes() -> int:
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * resource.getpagesize()


def main() -> None:
    board_size = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    gc.collect()
    before = resident_bytes()
    start = time.perf_counter()
    situations = _corvu.canonicalize.generate_canonical_situations(board_size)
    seconds = time.perf_counter() - start
    held = resident_bytes() - before
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
    count = len(situations)
    start = time.perf_counter()
    del situations
    freed = time.perf_counter() - start
    gib = 1024**3
    print(f"board size {board_size}: {count:,} situations")
    print(f"  call            {seconds:8.2f} s")
    print(f"  list holds      {held / gib:8.2f} GiB ({held / count:.0f} bytes per situation)")
    print(f"  process peak    {peak / gib:8.2f} GiB")
    print(f"  freeing list    {freed:8.2f} s")


if __name__ == "__main__":
    main()
