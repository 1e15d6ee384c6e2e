"""Timing shared by the Python benchmarks in this directory (imported as a sibling module)."""

from __future__ import annotations

import statistics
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


def interleaved_rates(runs: dict[str, tuple[Callable[[], object], int]], repeat: int) -> dict[str, float]:
    """Calls per CPU second of each named (run, calls): the runs take turns
    ``repeat`` times and each keeps the median of its turns, so that every
    ratio between them is one of this run, whatever else the machine does."""
    seconds: dict[str, list[float]] = {name: [] for name in runs}
    for _ in range(repeat):
        for name, (run, _calls) in runs.items():
            start = time.thread_time()
            run()
            seconds[name].append(time.thread_time() - start)
    return {name: calls / statistics.median(seconds[name]) for name, (_run, calls) in runs.items()}
