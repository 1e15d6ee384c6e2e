"""Helpers shared by the Python tests: cards and masks from text, and the
command line run in-process."""

import contextlib
import io
from dataclasses import dataclass

import pytest

from _corvu.card import Card
from _corvu.utils import cards_to_mask
from corvu import cli as corvu_cli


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


@contextlib.contextmanager
def running_server(**settings):
    """The web app served by uvicorn on a free port of 127.0.0.1 in a thread; yields its base URL."""
    import socket
    import threading
    import time

    import uvicorn

    from corvu.web.app import Settings, asgi

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    port = listener.getsockname()[1]
    config = uvicorn.Config(asgi(Settings(**settings)), log_level="warning", access_log=False)
    server = uvicorn.Server(config)
    thread = threading.Thread(target=server.run, kwargs={"sockets": [listener]}, daemon=True)
    thread.start()
    for _ in range(200):  # up to 10 s
        if server.started:
            break
        time.sleep(0.05)
    else:
        raise RuntimeError("the test server did not start")
    try:
        yield f"http://127.0.0.1:{port}"
    finally:
        server.should_exit = True
        thread.join(timeout=15)
        listener.close()


def wait_until(check, seconds=10.0, step=0.05):
    """Polls ``check()`` until it is true, for at most ``seconds``; returns its last value."""
    import time

    deadline = time.monotonic() + seconds
    while True:
        value = check()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)
