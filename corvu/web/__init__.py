"""``corvu serve``: a local page for equities and ranges, and its JSON API.

Needs the web extra (FastAPI and uvicorn): ``pip install 'corvu[web]'``.

>>> from corvu.web import serve
>>> serve(port=8765, open_browser=True)  # doctest: +SKIP
"""

from __future__ import annotations

import ipaddress
import os
import socket
import sys
import threading
import webbrowser
from collections.abc import Iterator
from contextlib import contextmanager
from typing import Any

DEFAULT_HOST = "127.0.0.1"
DEFAULT_PORT = 8765


def is_loopback(host: str) -> bool:
    """Whether ``host`` is reachable from this machine only."""
    if host == "localhost":
        return True
    try:
        return ipaddress.ip_address(host).is_loopback
    except ValueError:
        return False


def serve(
    host: str = DEFAULT_HOST,
    port: int = DEFAULT_PORT,
    open_browser: bool = False,
    workers: int | None = None,
    max_seconds: float = 30.0,
    queue: int = 64,
    log_level: str = "warning",
) -> None:
    """Serves the page and the API on ``host``:``port`` until Ctrl-C.

    At most ``workers`` calculations run at once (default: one per core) and
    ``queue`` more wait; a calculation running longer than ``max_seconds`` is
    stopped. The server listens on this machine only unless ``host`` says
    otherwise, and then warns: anyone who reaches the port can use it.
    """
    import uvicorn

    from corvu.web.app import LOOPBACK_HOSTS, Settings, asgi

    local = is_loopback(host)
    if not local:
        print(
            f"corvu serve: warning: listening on {host}, not on this machine only: "
            "anyone who can reach this port can run calculations",
            file=sys.stderr,
        )
    settings = Settings(
        workers=workers or max(1, os.cpu_count() or 1),
        queue=queue,
        max_seconds=max_seconds,
        allowed_hosts=LOOPBACK_HOSTS if local else ("*",),
    )
    shown = f"[{host}]" if ":" in host else host
    url = f"http://{shown}:{port}/"
    config = uvicorn.Config(asgi(settings), host=host, port=port, log_level=log_level, access_log=False)
    server = uvicorn.Server(config)
    print(f"corvu serve: {url} (Ctrl-C stops)", file=sys.stderr, flush=True)
    if open_browser:
        _open_when_ready(server, url)
    server.run()


def _open_when_ready(server: Any, url: str) -> None:
    def opener() -> None:
        for _ in range(100):  # up to 10 s for the socket to be listening
            if server.started:
                webbrowser.open(url)
                return
            threading.Event().wait(0.1)

    threading.Thread(target=opener, daemon=True).start()


@contextmanager
def running(workers: int = 2, max_seconds: float = 30.0, queue: int = 64) -> Iterator[str]:
    """Serves on a free port of 127.0.0.1 in a background thread while the block
    runs (for tests, benchmarks and scripts); yields the base URL.

    >>> with running() as url:  # doctest: +SKIP
    ...     httpx.get(url + "/api/health").json()["status"]
    'ok'
    """
    import uvicorn

    from corvu.web.app import Settings, asgi

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    port = listener.getsockname()[1]
    settings = Settings(workers=workers, queue=queue, max_seconds=max_seconds)
    server = uvicorn.Server(uvicorn.Config(asgi(settings), log_level="warning", access_log=False))
    thread = threading.Thread(target=server.run, kwargs={"sockets": [listener]}, daemon=True)
    thread.start()
    try:
        for _ in range(200):  # up to 10 s
            if server.started:
                break
            if not thread.is_alive():
                raise RuntimeError("the server stopped while starting")
            threading.Event().wait(0.05)
        else:
            raise RuntimeError("the server did not start within 10 s")
        yield f"http://127.0.0.1:{port}"
    finally:
        server.should_exit = True
        thread.join(timeout=15)
        listener.close()
