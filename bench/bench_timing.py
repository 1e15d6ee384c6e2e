"""Timing shared by the Python benchmarks in this directory (imported as a sibling module)."""

from __future__ import annotations

import time
from collections.abc import Callable


def best_rate(run: Callable[[], object], calls: int, repeat: int) -> float:
    """Calls per second of the fastest of `repeat` timed runs."""
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - start)
    return calls / best
