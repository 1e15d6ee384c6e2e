"""Timing shared by the Python benchmarks in this directory (imported as a sibling module)."""

from __future__ import annotations

import time
from collections.abc import Callable


def best_seconds(run: Callable[[], object], repeat: int = 3) -> float:
    """Wall seconds of the fastest of `repeat` runs."""
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - start)
    return best


def best_rate(run: Callable[[], object], calls: int, repeat: int) -> float:
    """Calls per second of the fastest of `repeat` timed runs."""
    return calls / best_seconds(run, repeat)


def cpu_seconds(run: Callable[[], object]) -> float:
    """CPU seconds of every thread of the process during one run."""
    start = time.process_time()
    run()
    return time.process_time() - start
