"""Progress of a long calculation: a bar on stderr, or the caller's own callable."""

from __future__ import annotations

import importlib
import sys
from collections.abc import Callable, Iterator
from contextlib import contextmanager

Progress = Callable[[int, int], None]


@contextmanager
def progress_bar(description: str, *, delay: float = 0.0) -> Iterator[Progress]:
    """A callable taking ``(done, total)`` that draws a bar on stderr, shown once
    ``delay`` seconds have passed (so quick work shows none) and cleared at the end."""
    # Imported when a bar is drawn: tqdm ships no type information, and most runs need no bar.
    tqdm = importlib.import_module("tqdm").tqdm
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
def reporter(progress: bool | Progress, description: str) -> Iterator[Progress | None]:
    """What the engine calls with ``(done, total)``: nothing when ``progress`` is
    False, a bar on stderr when True, else the caller's callable."""
    if progress is True:
        with progress_bar(description) as report:
            yield report
    elif not progress:
        yield None
    elif callable(progress):
        yield progress
    else:
        kind = type(progress).__name__
        raise TypeError(f"progress must be True, False or a callable taking (done, total), not {kind}")
