"""The web app: the page, its static files and the JSON API (FastAPI).

Each calculation runs the package function on a worker thread of a
:class:`~corvu.web.runs.Runner`. A request that asks for ``text/event-stream``
gets Server-Sent Events: ``progress`` now and then, then one ``result`` or
``error``; otherwise one JSON answer. Closing the connection stops the run.
"""

from __future__ import annotations

import asyncio
import json
import os
from collections.abc import Awaitable, Callable
from contextlib import asynccontextmanager
from dataclasses import dataclass
from importlib.resources import files
from typing import Any
from urllib.parse import urlsplit

from fastapi import FastAPI, Request
from fastapi.exceptions import RequestValidationError
from fastapi.responses import FileResponse, JSONResponse, Response
from fastapi.staticfiles import StaticFiles
from starlette.types import ASGIApp, Message, Receive, Scope, Send

import corvu
from _corvu.simulation import GameType
from corvu import _colors
from corvu._deal import MAX_HOLDEM_PLAYERS
from corvu._game import game_key, game_label, game_type, hole_count
from corvu._progress import Progress
from corvu.web import schemas
from corvu.web.runs import CLIENT_GONE, SHUTTING_DOWN, TIMED_OUT, Busy, Run, Runner, RunStopped

MAX_BODY_BYTES = 64 * 1024
STATIC = files("corvu.web") / "static"
LOOPBACK_HOSTS = ("127.0.0.1", "localhost", "::1")
_EVENT_INTERVAL = 0.2  # seconds between progress events
_PAGE_HEADERS = {
    # The page loads nothing from elsewhere and is framed by nobody.
    "content-security-policy": (
        "default-src 'self'; img-src 'self' data:; object-src 'none'; base-uri 'none'; "
        "form-action 'self'; frame-ancestors 'none'"
    ),
    "x-content-type-options": "nosniff",
    "referrer-policy": "no-referrer",
}


@dataclass(frozen=True)
class Settings:
    """How much work the server takes on and whom it answers."""

    workers: int = max(1, os.cpu_count() or 1)
    queue: int = 64
    max_seconds: float = 30.0
    allowed_hosts: tuple[str, ...] = LOOPBACK_HOSTS
    """Host names the server answers to ("*": any); the loopback names keep other
    sites' pages from reaching a local server by renaming themselves to 127.0.0.1."""


def games() -> list[dict[str, Any]]:
    """Every game of the package: its key, label, hole cards and how many players a page may seat."""
    table: dict[str, dict[str, Any]] = {}
    for member in GameType.__members__.values():
        key = game_key(member)
        hole = hole_count(member)
        table.setdefault(
            key,
            {
                "key": key,
                "label": game_label(member),
                "hole_cards": hole,
                "max_players": min(MAX_HOLDEM_PLAYERS, (52 - 5) // hole),
                "class_grid": hole == 2,
            },
        )
    return list(table.values())


# ---- Guard: body size, hosts, origins, page headers -----------------------


class Guard:
    """Refuses bodies over MAX_BODY_BYTES (413), unknown Host names (400) and
    requests sent by pages of another origin (403); adds the page's headers."""

    def __init__(self, app: ASGIApp, allowed_hosts: tuple[str, ...]) -> None:
        self.app = app
        self.allowed_hosts = allowed_hosts

    async def __call__(self, scope: Scope, receive: Receive, send: Send) -> None:
        if scope["type"] != "http":
            await self.app(scope, receive, send)
            return
        headers = {name.decode("latin-1"): value.decode("latin-1") for name, value in scope["headers"]}
        host = headers.get("host", "")
        if "*" not in self.allowed_hosts and _host_name(host) not in self.allowed_hosts:
            await _plain(send, 400, "unknown Host: this server answers to " + ", ".join(self.allowed_hosts))
            return
        origin = headers.get("origin")
        if origin is not None and origin != "null" and urlsplit(origin).netloc != host:
            await _plain(send, 403, "requests from other sites' pages are refused")
            return
        declared = headers.get("content-length", "0")
        if not declared.isdigit() or int(declared) > MAX_BODY_BYTES:
            await _plain(send, 413, f"the body is larger than {MAX_BODY_BYTES // 1024} KiB")
            return
        body, complete = await _read_body(receive)
        if not complete:
            await _plain(send, 413, f"the body is larger than {MAX_BODY_BYTES // 1024} KiB")
            return
        await self.app(scope, _replay(body, receive), _with_headers(send, scope["path"]))


def _host_name(host: str) -> str:
    if host.startswith("["):  # [::1]:8765
        return host[1:].partition("]")[0]
    return host.rpartition(":")[0] if host.count(":") == 1 else host


async def _read_body(receive: Receive) -> tuple[bytes, bool]:
    """The whole body, and whether it stayed within MAX_BODY_BYTES (chunked bodies declare no length)."""
    chunks, size = [], 0
    while True:
        message = await receive()
        if message["type"] != "http.request":
            return b"", True
        chunk = message.get("body", b"")
        size += len(chunk)
        if size > MAX_BODY_BYTES:
            return b"", False
        chunks.append(chunk)
        if not message.get("more_body", False):
            return b"".join(chunks), True


def _replay(body: bytes, receive: Receive) -> Receive:
    sent = False

    async def replayed() -> Message:
        nonlocal sent
        if not sent:
            sent = True
            return {"type": "http.request", "body": body, "more_body": False}
        return await receive()

    return replayed


def _with_headers(send: Send, path: str) -> Send:
    if path.startswith(("/docs", "/openapi")):
        return send  # FastAPI's own documentation page brings its scripts

    async def sending(message: Message) -> None:
        if message["type"] == "http.response.start":
            extra = [(name.encode(), value.encode()) for name, value in _PAGE_HEADERS.items()]
            message = {**message, "headers": [*message.get("headers", []), *extra]}
        await send(message)

    return sending


async def _plain(send: Send, status: int, detail: str) -> None:
    body = json.dumps({"detail": detail}).encode()
    headers = [(b"content-type", b"application/json"), (b"content-length", str(len(body)).encode())]
    await send({"type": "http.response.start", "status": status, "headers": headers})
    await send({"type": "http.response.body", "body": body})


# ---- Calculations ------------------------------------------------------------

Job = Callable[[Progress], dict[str, Any]]


class Calculations:
    """Runs jobs for requests: JSON or Server-Sent Events, stopped when the client goes."""

    def __init__(self, settings: Settings) -> None:
        self.settings = settings
        self.runner = Runner(settings.workers, settings.queue)

    def outcome(self, future: asyncio.Future[Any]) -> tuple[int, dict[str, Any]]:
        try:
            return 200, future.result()
        except RunStopped as stop:
            if stop.reason == TIMED_OUT:
                return 503, {
                    "detail": f"the calculation ran past this server's limit of {self.settings.max_seconds:g} s and "
                    "was stopped: ask for fewer iterations, a target standard error or narrower ranges"
                }
            if stop.reason == SHUTTING_DOWN:
                return 503, {"detail": "the server is shutting down"}
            return 499, {"detail": "the client went away"}
        except (ValueError, TypeError) as error:  # the package's word on the caller's input
            return 422, {"detail": str(error)}
        except (RuntimeError, MemoryError) as error:  # the engine failed: said, not hidden in a log
            return 500, {"detail": f"the calculation failed: {error}"}

    def _start(self, job: Job) -> tuple[Run, asyncio.Future[Any]] | JSONResponse:
        run = Run(self.settings.max_seconds)
        try:
            return run, self.runner.submit(job, run)
        except Busy as busy:
            detail = f"the server is busy ({busy}); try again in a moment"
            return JSONResponse({"detail": detail}, status_code=503, headers={"retry-after": "1"})

    async def answer(self, request: Request, job: Job) -> Response:
        started = self._start(job)
        if isinstance(started, Response):
            return started
        run, future = started
        if "text/event-stream" in request.headers.get("accept", ""):
            return _EventStream(self, run, future)
        gone = asyncio.ensure_future(_disconnected(request.receive))
        try:
            await asyncio.wait({future, gone}, return_when=asyncio.FIRST_COMPLETED)
            if gone.done():
                run.stop(CLIENT_GONE)
            await asyncio.wait({future})  # a stopped engine returns within one progress interval
        finally:
            gone.cancel()
            if not future.done():  # this request was cancelled (the server is stopping)
                run.stop(CLIENT_GONE)
        status, body = self.outcome(future)
        return JSONResponse(body, status_code=status)


async def _disconnected(receive: Receive) -> None:
    while (await receive())["type"] != "http.disconnect":
        pass


class _EventStream(Response):
    """Server-Sent Events of one run: ``progress`` {done, total, running}, then ``result`` or ``error``."""

    def __init__(self, calculations: Calculations, run: Run, future: asyncio.Future[Any]) -> None:
        # No Response.__init__: it would declare an empty body's length.
        self.status_code = 200
        self.background = None
        self.raw_headers = [(b"content-type", b"text/event-stream; charset=utf-8"), (b"cache-control", b"no-store")]
        self.calculations, self.run, self.future = calculations, run, future

    async def __call__(self, scope: Scope, receive: Receive, send: Send) -> None:
        gone = asyncio.ensure_future(_disconnected(receive))
        run, future = self.run, self.future
        try:
            await send({"type": "http.response.start", "status": 200, "headers": self.raw_headers})
            while not future.done():  # one progress event at once, so even a quick run shows its state
                progress = {"done": run.done, "total": run.total, "running": run.started is not None}
                await send(_event("progress", progress))
                await asyncio.wait({future, gone}, timeout=_EVENT_INTERVAL, return_when=asyncio.FIRST_COMPLETED)
                if gone.done():
                    return
            status, body = self.calculations.outcome(future)
            await send(_event("result", body) if status == 200 else _event("error", {"status": status, **body}))
            await send({"type": "http.response.body", "body": b"", "more_body": False})
        except OSError:  # the client closed the connection while we wrote
            pass
        finally:
            gone.cancel()
            if not future.done():
                run.stop(CLIENT_GONE)


def _event(name: str, data: dict[str, Any]) -> Message:
    text = f"event: {name}\ndata: {json.dumps(data)}\n\n"
    return {"type": "http.response.body", "body": text.encode(), "more_body": True}


# ---- The app -----------------------------------------------------------------


def _validation_error(_request: Request, error: Exception) -> JSONResponse:
    assert isinstance(error, RequestValidationError)
    parts = []
    for item in error.errors():
        where = ".".join(str(part) for part in item["loc"] if part != "body")
        parts.append(f"{where}: {item['msg']}" if where else str(item["msg"]))
    return JSONResponse({"detail": "; ".join(parts)}, status_code=422)


_ERRORS: dict[int | str, dict[str, Any]] = {
    422: {"model": schemas.ErrorAnswer, "description": "bad input; the message names the piece at fault"},
    503: {"model": schemas.ErrorAnswer, "description": "busy, or the run passed the time limit and was stopped"},
}


def create_app(settings: Settings | None = None) -> FastAPI:
    """The app; ``settings`` bound the work it takes on (defaults: one run per core)."""
    settings = settings or Settings()
    calculations = Calculations(settings)

    @asynccontextmanager
    async def lifespan(_app: FastAPI) -> Any:
        yield
        calculations.runner.shutdown()

    app = FastAPI(
        title="corvu",
        version=corvu.__version__,
        description=(
            "Equity of poker hands and ranges. Every calculation takes the arguments of the package "
            "function of its name and answers with its result's `to_dict()`. Ask with "
            "`Accept: text/event-stream` to get Server-Sent Events (`progress`, then `result` or `error`); "
            "closing the connection stops the run."
        ),
        redoc_url=None,
        lifespan=lifespan,
    )
    app.add_exception_handler(RequestValidationError, _validation_error)
    app.state.calculations = calculations

    @app.get("/api/health", summary="the server's games, limits and load")
    def health() -> dict[str, Any]:
        running, waiting = calculations.runner.counts()
        return {
            "status": "ok",
            "version": corvu.__version__,
            "games": games(),
            "features": {"breakdown": True},
            "endpoints": sorted(
                {path for route in app.routes if (path := getattr(route, "path", "")).startswith("/api/")}
            ),
            "limits": {
                "workers": settings.workers,
                "queue": settings.queue,
                "max_seconds": settings.max_seconds,
                "max_body_bytes": MAX_BODY_BYTES,
            },
            "load": {"running": running, "waiting": waiting},
            "scales": {"equity": _colors.EQUITY_SCALE, "weight": _colors.WEIGHT_SCALE, "empty": _colors.EMPTY},
        }

    @app.post(
        "/api/equity",
        summary="corvu.equity: each player's equity",
        responses={200: {"model": schemas.EquityAnswer}, **_ERRORS},
    )
    async def equity(body: schemas.EquityRequest, request: Request) -> Response:
        def job(progress: Progress) -> dict[str, Any]:
            arguments = body.model_dump(exclude={"players"})
            return corvu.equity(*body.players, progress=progress, **arguments).to_dict()

        return await calculations.answer(request, job)

    @app.post(
        "/api/range-equity",
        summary="corvu.range_equity: every combo of two ranges against the other",
        responses={200: {"model": schemas.RangeEquityAnswer}, **_ERRORS},
    )
    async def range_equity(body: schemas.RangeEquityRequest, request: Request) -> Response:
        def job(progress: Progress) -> dict[str, Any]:
            return corvu.range_equity(**body.model_dump(), progress=progress).to_dict()

        return await calculations.answer(request, job)

    @app.post(
        "/api/evaluate",
        summary="corvu.evaluate: the best hand",
        responses={200: {"model": schemas.HandAnswer}, 422: _ERRORS[422]},
    )
    def evaluate(body: schemas.EvaluateRequest) -> Response:
        try:
            hand = corvu.evaluate(body.cards, body.board or None, game=body.game)
        except (ValueError, TypeError) as error:
            return JSONResponse({"detail": str(error)}, status_code=422)
        return JSONResponse(hand.to_dict())

    @app.post(
        "/api/range",
        summary="corvu.Range: the combos that range text names",
        responses={200: {"model": schemas.RangeAnswer}, 422: _ERRORS[422]},
    )
    def parse_range(body: schemas.RangeRequest) -> Response:
        try:
            game = game_type(body.game)
            found = corvu.Range(body.text, game)
        except (ValueError, TypeError) as error:
            return JSONResponse({"detail": str(error)}, status_code=422)
        weights = list(found) if hole_count(game) == 2 else None
        answer = {"game": game_key(game), "combos": len(found), "total_weight": found.total_weight, "weights": weights}
        return JSONResponse(answer)

    @app.post(
        "/api/breakdown",
        summary="corvu.breakdown: a range on a board by made-hand class and draw",
        responses={200: {"model": schemas.BreakdownAnswer}, **_ERRORS},
    )
    async def breakdown(body: schemas.BreakdownRequest, request: Request) -> Response:
        def job(progress: Progress) -> dict[str, Any]:
            arguments = body.model_dump(exclude={"range"})
            return corvu.breakdown(body.range, progress=progress, **arguments).to_dict()

        return await calculations.answer(request, job)

    static = StaticFiles(directory=str(STATIC))
    app.mount("/static", static, name="static")

    @app.get("/", include_in_schema=False)
    def page() -> FileResponse:
        return FileResponse(str(STATIC / "index.html"), headers={"cache-control": "no-cache"})

    @app.get("/favicon.ico", include_in_schema=False)
    def icon() -> FileResponse:
        return FileResponse(str(STATIC / "icon.svg"), media_type="image/svg+xml")

    return app


def asgi(settings: Settings) -> Callable[[Scope, Receive, Send], Awaitable[None]]:
    """The app behind its guard, as the server runs it."""
    return Guard(create_app(settings), settings.allowed_hosts)
