"""Engine runs of the server: at most ``workers`` at once, a bounded queue behind
them, and a stop that reaches the engine.

A run stops through the package's ``progress`` callable: the engine calls it
with ``(done, total)`` every 50 ms on the thread that started the run, and an
exception raised there ends the calculation and comes out of the package call.
The runner raises :class:`RunStopped` there once the run has gone past the
time limit or once its client has gone away. A run counts against the limits
until its engine call has really returned, so a client that goes away cannot
make room for more work than the machine does at once.
"""

from __future__ import annotations

import asyncio
import threading
import time
from collections.abc import Callable
from concurrent.futures import ThreadPoolExecutor
from typing import Any

from corvu._progress import Progress

TIMED_OUT = "timed out"
CLIENT_GONE = "client gone"
SHUTTING_DOWN = "shutting down"


class RunStopped(Exception):
    """Raised from the progress callable to stop the engine; ``reason`` says why."""

    def __init__(self, reason: str) -> None:
        super().__init__(reason)
        self.reason = reason


class Busy(Exception):
    """Every worker is running and the queue is full."""


class Run:
    """One calculation: its progress, its time limit and why it was stopped (if it was)."""

    def __init__(self, max_seconds: float) -> None:
        self.max_seconds = max_seconds
        self.done = 0
        self.total = 0
        self.started: float | None = None  # when a worker took it up
        self.reason: str | None = None

    def stop(self, reason: str) -> None:
        if self.reason is None:
            self.reason = reason

    def overdue(self) -> bool:
        return self.started is not None and time.monotonic() - self.started > self.max_seconds

    def report(self, done: int, total: int) -> None:
        """The progress callable given to the package (called on the engine's thread)."""
        self.done, self.total = done, total
        if self.overdue():
            self.stop(TIMED_OUT)
        if self.reason is not None:
            raise RunStopped(self.reason)


class Runner:
    """A pool of ``workers`` threads for engine calls, and a queue of at most ``queue`` more."""

    def __init__(self, workers: int, queue: int) -> None:
        if workers < 1 or queue < 0:
            raise ValueError(f"workers must be at least 1 and queue at least 0, got {workers} and {queue}")
        self.workers = workers
        self.queue = queue
        self._pool = ThreadPoolExecutor(max_workers=workers, thread_name_prefix="corvu-run")
        self._lock = threading.Lock()
        self._admitted: set[Run] = set()
        self._running = 0

    def counts(self) -> tuple[int, int]:
        """(running, waiting) runs, waiting ones not yet taken up by a worker."""
        with self._lock:
            return self._running, len(self._admitted) - self._running

    def submit(self, job: Callable[[Progress], Any], run: Run) -> asyncio.Future[Any]:
        """Starts ``job(progress)`` on a worker (or queues it); :class:`Busy` when full."""
        with self._lock:
            if len(self._admitted) >= self.workers + self.queue:
                raise Busy(f"{self.workers} calculations are running and {self.queue} are waiting")
            self._admitted.add(run)

        def work() -> Any:
            with self._lock:
                self._running += 1
            try:
                if run.reason is not None:  # stopped while it waited
                    raise RunStopped(run.reason)
                run.started = time.monotonic()
                return job(run.report)
            finally:
                with self._lock:
                    self._running -= 1
                    self._admitted.discard(run)

        future = asyncio.wrap_future(self._pool.submit(work))
        # A run whose client went away ends in RunStopped that nobody reads.
        future.add_done_callback(lambda done: done.cancelled() or done.exception())
        return future

    def shutdown(self) -> None:
        """Stops every run and lets the workers go once their engines have stopped."""
        with self._lock:
            for run in self._admitted:
                run.stop(SHUTTING_DOWN)
        self._pool.shutdown(wait=False, cancel_futures=True)
