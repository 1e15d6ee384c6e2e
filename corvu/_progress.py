"""Progress of a long calculation: a bar (a widget in notebooks), a plain line,
or the caller's own callable."""

from __future__ import annotations

import importlib
import sys
import time
from collections.abc import Callable, Iterator
from contextlib import contextmanager
from typing import TextIO

Progress = Callable[[int, int], None]


def _in_notebook() -> bool:
    """Whether tqdm draws notebook widgets here (an IPython kernel with widgets)."""
    # tqdm ships no type information; imported only when progress is asked for.
    chosen = importlib.import_module("tqdm.autonotebook").tqdm
    return chosen is not importlib.import_module("tqdm.std").tqdm


@contextmanager
def progress_bar(description: str, *, delay: float = 0.0) -> Iterator[Progress]:
    """A callable taking ``(done, total)`` that draws a bar (``tqdm.auto``: a widget
    in notebooks, else on stderr), shown once ``delay`` seconds have passed (so
    quick work shows none) and cleared at the end."""
    tqdm = importlib.import_module("tqdm.auto").tqdm
    bar = tqdm(
        total=0, desc=description, delay=delay, leave=False, file=sys.stderr, dynamic_ncols=True, unit_scale=True
    )
    try:

        def report(done: int, total: int) -> None:
            if bar.total != total:
                bar.total = total
            bar.update(done - bar.n)

        yield report
    finally:
        bar.close()


@contextmanager
def final_line(description: str, stream: TextIO) -> Iterator[Progress]:
    """A callable taking ``(done, total)`` that draws nothing; one plain line on
    ``stream`` at the end says how far the work got and how long it took."""
    seen = [0, 0]
    start = time.perf_counter()

    def report(done: int, total: int) -> None:
        seen[:] = [done, total]

    try:
        yield report
    finally:
        done, total = seen
        figures = f"{done:,} of {total:,}" if total else "done"
        print(f"{description}: {figures} in {time.perf_counter() - start:.2f} s", file=stream, flush=True)


@contextmanager
def reporter(progress: bool | Progress, description: str) -> Iterator[Progress | None]:
    """What the engine calls with ``(done, total)``: nothing when ``progress`` is
    False; when True, a bar on a terminal or in a notebook, else one plain line
    on stderr at the end (logs get no bar drawings); else the caller's callable."""
    if progress is True:
        stream = sys.stderr
        if stream is None:  # no stderr at all (a windowed program)
            yield None
        elif stream.isatty() or _in_notebook():
            with progress_bar(description) as report:
                yield report
        else:
            with final_line(description, stream) as report:
                yield report
    elif not progress:
        yield None
    elif callable(progress):
        yield progress
    else:
        kind = type(progress).__name__
        raise TypeError(f"progress must be True, False or a callable taking (done, total), not {kind}")
