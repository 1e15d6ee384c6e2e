"""Helpers shared by the Python tests: cards and masks from text, and the
command line run in-process.

The tests check the installed package, which holds the compiled helpers
(corvu._native), never the sources of the checkout they are run from: the
checkout leaves this process's import path, and Python's safe-path mode keeps
it out of the processes the tests start (``python -m corvu ...``)."""

import contextlib
import io
import os
import sys
from dataclasses import dataclass
from pathlib import Path

_CHECKOUT = Path(__file__).resolve().parents[2]
sys.path[:] = [entry for entry in sys.path if Path(entry or ".").resolve() != _CHECKOUT]
os.environ["PYTHONSAFEPATH"] = "1"

import pytest  # noqa: E402

from _corvu.card import Card  # noqa: E402
from _corvu.utils import cards_to_mask  # noqa: E402
from corvu import cli as corvu_cli  # noqa: E402


def cards(text):
    """Cards written back to back: "AsKd" -> [As, Kd]."""
    return [Card.from_string(text[i : i + 2]) for i in range(0, len(text), 2)]


def mask(text):
    """The card mask of cards written back to back."""
    return cards_to_mask(cards(text))


@dataclass
class CliRun:
    returncode: int
    stdout: str
    stderr: str


@pytest.fixture
def cli():
    """Runs `corvu ARGS...` in this process and returns its exit status and output."""

    def run(*args):
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            try:
                code = corvu_cli.main(list(args))
            except SystemExit as stop:  # --help and --version
                code = stop.code
        return CliRun(code, out.getvalue(), err.getvalue())

    return run


def running_server(**settings):
    """The web app served on a free port of 127.0.0.1 in a thread; yields its base URL."""
    from corvu.web import running

    return running(**settings)


def wait_until(check, seconds=10.0, step=0.05):
    """Polls ``check()`` until it is true, for at most ``seconds``; returns its last value."""
    import time

    deadline = time.monotonic() + seconds
    while True:
        value = check()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)
