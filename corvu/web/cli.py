"""The `serve` command: the local page and its JSON API.

Kept apart from corvu.cli so that FastAPI and uvicorn are imported only when
the server starts.
"""

from __future__ import annotations

import argparse
from typing import Any

from corvu.cli.arguments import positive


def _seconds(text: str) -> float:
    try:
        value = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"invalid number of seconds {text!r}") from None
    if not 0 < value < float("inf"):
        raise argparse.ArgumentTypeError(f"seconds {text} must be a positive number")
    return value


def _port(text: str) -> int:
    if not text.isdigit() or not 0 < int(text) < 65536:
        raise argparse.ArgumentTypeError(f"invalid port {text!r}: expected 1 to 65535")
    return int(text)


def add_serve_parser(commands: Any) -> None:
    """Adds `serve` to the subcommands of the corvu parser."""
    from corvu.web import DEFAULT_HOST, DEFAULT_PORT

    serve = commands.add_parser(
        "serve",
        help="serve the equity and range page on this machine",
        description=(
            "Serve a page for equities and ranges (13 x 13 grids, boards, results, shareable links) and its "
            "JSON API (documented at /docs). Listens on this machine only unless --host says otherwise. "
            "Needs the web extra: pip install 'corvu[web]'."
        ),
    )
    serve.add_argument("--host", default=DEFAULT_HOST, help=f"address to listen on (default {DEFAULT_HOST})")
    serve.add_argument("--port", type=_port, default=DEFAULT_PORT, help=f"port (default {DEFAULT_PORT})")
    serve.add_argument("--open", action="store_true", help="open the page in a browser")
    serve.add_argument("--workers", type=positive, help="calculations run at once (default: one per core)")
    serve.add_argument("--queue", type=int, default=64, help="calculations that may wait for a worker (default 64)")
    serve.add_argument(
        "--max-seconds", type=_seconds, default=30.0, help="stop a calculation after this long (default 30)"
    )
    serve.set_defaults(run=run_serve)


def run_serve(args: argparse.Namespace) -> int:
    from corvu.cli import UsageError

    if args.queue < 0:
        raise UsageError(f"corvu serve: --queue {args.queue} must not be negative")
    try:
        import fastapi  # noqa: F401
        import uvicorn  # noqa: F401

        from corvu.web import serve
    except ImportError:
        raise UsageError("corvu serve: needs FastAPI and uvicorn: pip install 'corvu[web]'") from None
    serve(
        host=args.host,
        port=args.port,
        open_browser=args.open,
        workers=args.workers,
        max_seconds=args.max_seconds,
        queue=args.queue,
    )
    return 0
