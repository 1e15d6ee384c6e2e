"""The web server end to end: API latency, 50 concurrent requests, first-load size.

    .venv/bin/python bench/web_python.py                       # starts `corvu serve` on a free local port
    .venv/bin/python bench/web_python.py --url http://127.0.0.1:8765   # a server already running

Prints the median and 90th-percentile wall time of POST /api/equity (two hands,
exact, preflop and on a flop) and of POST /api/breakdown (a range on a flop
against a villain, exact) over one kept-alive connection, and the same call
done in-process for comparison; then 50 requests at once (each must
answer 200); then the bytes of the page's first load. Every request goes to
127.0.0.1 (or the given URL) and the loops are bounded.
"""

from __future__ import annotations

import argparse
import re
import socket
import statistics
import subprocess
import sys
import time
from collections.abc import Iterator
from concurrent.futures import ThreadPoolExecutor
from contextlib import contextmanager

import httpx

import corvu

CALLS = 300
CONCURRENT = 50
QUESTIONS = {
    "two hands, preflop": {"players": ["AhKh", "QsQd"]},
    "two hands, flop": {"players": ["AhKh", "QsQd"], "board": "Ts9s2d"},
}
BREAKDOWN = {"range": "QQ+,AK,KQs,JTs", "board": "KsTd2c", "villain": "JJ,TT,AQs"}


@contextmanager
def served() -> Iterator[str]:
    """`python -m corvu serve` in its own process on a free port of 127.0.0.1."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    process = subprocess.Popen(
        [sys.executable, "-m", "corvu", "serve", "--port", str(port), "--queue", str(CONCURRENT)],
        stderr=subprocess.DEVNULL,
    )
    url = f"http://127.0.0.1:{port}"
    try:
        for _ in range(100):  # up to 10 s
            try:
                if httpx.get(f"{url}/api/health", timeout=1).status_code == 200:
                    break
            except httpx.TransportError:
                time.sleep(0.1)
        else:
            raise RuntimeError("the server did not start")
        yield url
    finally:
        process.terminate()
        process.wait(timeout=10)


def latencies(client: httpx.Client, body: dict[str, object], path: str = "/api/equity") -> list[float]:
    """Milliseconds of CALLS requests, after a few to warm up."""
    for _ in range(10):
        client.post(path, json=body).raise_for_status()
    found = []
    for _ in range(CALLS):
        start = time.perf_counter()
        client.post(path, json=body).raise_for_status()
        found.append(1000 * (time.perf_counter() - start))
    return found


def in_process(body: dict[str, object]) -> float:
    """Median milliseconds of the same call without the server."""
    players = body["players"]
    assert isinstance(players, list)
    board = str(body.get("board", ""))
    times = []
    for _ in range(CALLS):
        start = time.perf_counter()
        corvu.equity(*players, board=board).to_dict()
        times.append(1000 * (time.perf_counter() - start))
    return statistics.median(times)


def breakdown_in_process() -> float:
    """Median milliseconds of corvu.breakdown(...).to_dict() for BREAKDOWN without the server."""
    times = []
    for _ in range(CALLS):
        start = time.perf_counter()
        corvu.breakdown(BREAKDOWN["range"], BREAKDOWN["board"], villain=BREAKDOWN["villain"]).to_dict()
        times.append(1000 * (time.perf_counter() - start))
    return statistics.median(times)


def concurrent(url: str) -> tuple[int, float]:
    """How many of CONCURRENT simultaneous short requests answered 200, and the seconds they took."""
    body = QUESTIONS["two hands, flop"]
    with httpx.Client(base_url=url, timeout=60, limits=httpx.Limits(max_connections=CONCURRENT + 5)) as client:
        start = time.perf_counter()
        with ThreadPoolExecutor(max_workers=CONCURRENT) as pool:
            codes = list(pool.map(lambda _: client.post("/api/equity", json=body).status_code, range(CONCURRENT)))
        return codes.count(200), time.perf_counter() - start


def first_load(url: str) -> tuple[int, int]:
    """Bytes and files of the page and everything it loads (the modules it imports, recursively)."""
    with httpx.Client(base_url=url, timeout=30) as client:
        page = client.get("/").text
        pending = re.findall(r'(?:href|src)="(/static/[^"]+)"', page)
        seen, total = set(), len(page.encode())
        while pending:
            path = pending.pop()
            if path in seen:
                continue
            seen.add(path)
            body = client.get(path).content
            total += len(body)
            if path.endswith(".js"):
                folder = path.rsplit("/", 1)[0]
                pending += [f"{folder}/{name}" for name in re.findall(r'from "\./([^"]+)"', body.decode())]
        return total, len(seen) + 1


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--url", help="a running server (default: start one)")
    args = parser.parse_args()
    with served() if args.url is None else _given(args.url) as url:
        with httpx.Client(base_url=url, timeout=30) as client:
            for name, body in QUESTIONS.items():
                found = latencies(client, body)
                median, p90 = statistics.median(found), statistics.quantiles(found, n=10)[-1]
                print(
                    f"POST /api/equity, {name}, exact: median {median:.2f} ms, p90 {p90:.2f} ms "
                    f"(in-process {in_process(body):.3f} ms; target < 20 ms end to end)"
                )
            found = latencies(client, BREAKDOWN, "/api/breakdown")
            median, p90 = statistics.median(found), statistics.quantiles(found, n=10)[-1]
            print(
                f"POST /api/breakdown, a range on a flop against a range, exact: median {median:.2f} ms, "
                f"p90 {p90:.2f} ms (in-process {breakdown_in_process():.3f} ms)"
            )
        ok, seconds = concurrent(url)
        print(f"{CONCURRENT} concurrent short requests: {ok} answered 200 in {seconds:.2f} s")
        size, count = first_load(url)
        print(f"first load: {size:,} bytes in {count} files (target < 300 KB)")


@contextmanager
def _given(url: str) -> Iterator[str]:
    yield url.rstrip("/")


if __name__ == "__main__":
    main()
