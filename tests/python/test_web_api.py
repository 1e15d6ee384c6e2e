"""The JSON API of `corvu serve`: answers equal the package's, bad input is refused
with the package's message, and the server bounds, times out and stops its runs."""

import json
import re
import threading
from concurrent.futures import ThreadPoolExecutor
from importlib.resources import files

import pytest

fastapi = pytest.importorskip("fastapi", reason="the web extra (FastAPI) is not installed")
httpx = pytest.importorskip("httpx", reason="httpx is not installed")

from fastapi.testclient import TestClient  # noqa: E402

import corvu  # noqa: E402
from _corvu.simulation import GameType  # noqa: E402
from conftest import running_server, wait_until  # noqa: E402
from corvu._game import game_key, hole_count  # noqa: E402
from corvu.web import is_loopback  # noqa: E402
from corvu.web.app import MAX_BODY_BYTES, Settings, asgi  # noqa: E402

FLOP = "Ts9s2d"
# A run that takes minutes: three wide ranges, two billion sampled deals.
LONG = {"players": ["22+,A2s+,K9o+", "K2s+,QTo+", "Q2o+,J8s+"], "iterations": 2_000_000_000, "seed": 1}


@pytest.fixture(scope="module")
def client():
    with TestClient(asgi(Settings(workers=2, queue=4)), base_url="http://127.0.0.1") as test_client:
        yield test_client


def plain(value):
    """``value`` as it comes back from JSON (tuples become lists)."""
    return json.loads(json.dumps(value))


def test_health_lists_every_game_of_the_package(client):
    health = client.get("/api/health").json()
    keys = {game_key(member) for member in GameType.__members__.values()}
    assert {game["key"] for game in health["games"]} == keys
    for game in health["games"]:
        assert game["hole_cards"] == hole_count(corvu._game.game_type(game["key"]))
        assert game["class_grid"] == (game["hole_cards"] == 2)
        assert 2 <= game["max_players"] <= 10
    assert health["features"] == {"breakdown": hasattr(corvu, "breakdown")}
    assert health["limits"]["max_body_bytes"] == MAX_BODY_BYTES == 64 * 1024
    assert health["load"] == {"running": 0, "waiting": 0}
    assert health["scales"]["equity"][2] == [0.5, corvu._colors.equity_colour(0.5)]


@pytest.mark.parametrize(
    ("path", "body", "expected"),
    [
        ("/api/equity", {"players": ["AhKh", "QsQd"]}, lambda: corvu.equity("AhKh", "QsQd")),
        (
            "/api/equity",
            {"players": ["AhKh", "QQ+,AKs"], "board": FLOP},
            lambda: corvu.equity("AhKh", "QQ+,AKs", board=FLOP),
        ),
        (
            "/api/equity",
            {"players": ["AhKh", "QsQd"], "board": FLOP, "dead": "KdQh"},
            lambda: corvu.equity("AhKh", "QsQd", board=FLOP, dead="KdQh"),
        ),
        (
            "/api/equity",
            {"players": ["AhKh", "QQ+", "JJ-99"], "iterations": 100_000, "seed": 7},
            lambda: corvu.equity("AhKh", "QQ+", "JJ-99", iterations=100_000, seed=7),
        ),
        (
            "/api/equity",
            {"players": ["AsKsQh2d", "JcTc9d8d"], "board": "Ts7c3h", "game": "plo"},
            lambda: corvu.equity("AsKsQh2d", "JcTc9d8d", board="Ts7c3h", game="plo"),
        ),
        (
            "/api/range-equity",
            {"hero": "QQ+,AKs", "villain": "JJ-88,AQs+", "board": FLOP},
            lambda: corvu.range_equity("QQ+,AKs", "JJ-88,AQs+", FLOP),
        ),
        (
            "/api/breakdown",
            {"range": "QQ+,AK,KQs,JTs", "board": "KsTd2c"},
            lambda: corvu.breakdown("QQ+,AK,KQs,JTs", "KsTd2c"),
        ),
        (
            "/api/breakdown",
            {"range": "QQ+,AK,KQs,JTs", "board": "KsTd2c", "dead": "Ah", "villain": "JJ,TT,AQs"},
            lambda: corvu.breakdown("QQ+,AK,KQs,JTs", "KsTd2c", dead="Ah", villain="JJ,TT,AQs"),
        ),
        (
            "/api/breakdown",
            {"range": "QQ+,AK", "board": "Kh9h4c7d", "villain": "JJ-66,AQs+", "iterations": 20_000, "seed": 5},
            lambda: corvu.breakdown("QQ+,AK", "Kh9h4c7d", villain="JJ-66,AQs+", iterations=20_000, seed=5),
        ),
        (
            "/api/breakdown",
            {"range": "AA**,KKQQ", "board": "Ts9h2d", "game": "plo", "villain": "JT98", "seed": 2},
            lambda: corvu.breakdown("AA**,KKQQ", "Ts9h2d", game="plo", villain="JT98", seed=2),
        ),
        (
            "/api/evaluate",
            {"cards": "AhKh", "board": "QhJhTh2c2d"},
            lambda: corvu.evaluate("AhKh", "QhJhTh2c2d"),
        ),
        (
            "/api/evaluate",
            {"cards": "AsKsQsJs", "board": "Ts9s2d", "game": "plo"},
            lambda: corvu.evaluate("AsKsQsJs", "Ts9s2d", game="plo"),
        ),
    ],
    ids=[
        "hands",
        "hand-range",
        "dead",
        "multiway-seeded",
        "plo",
        "range-equity",
        "breakdown",
        "breakdown-villain",
        "breakdown-sampled",
        "breakdown-plo",
        "evaluate",
        "evaluate-plo",
    ],
)
def test_answers_are_the_package_to_dict(client, path, body, expected):
    response = client.post(path, json=body)
    assert response.status_code == 200, response.text
    assert response.json() == plain(expected().to_dict())


def test_range_answers_the_combos_the_package_reads(client):
    answer = client.post("/api/range", json={"text": "QQ+,AKs:0.5"}).json()
    found = corvu.Range("QQ+,AKs:0.5")
    assert answer["weights"] == plain(list(found))
    assert (answer["combos"], answer["total_weight"], answer["game"]) == (22, found.total_weight, "holdem")
    omaha = client.post("/api/range", json={"text": "AA**", "game": "plo"}).json()
    assert omaha["weights"] is None
    assert omaha["combos"] == len(corvu.Range("AA**", "plo"))


def package_message(call):
    with pytest.raises((ValueError, TypeError)) as raised:
        call()
    return str(raised.value)


@pytest.mark.parametrize(
    ("path", "body", "call"),
    [
        ("/api/equity", {"players": ["AhKh", "QQ+ KK"]}, lambda: corvu.equity("AhKh", "QQ+ KK")),
        (
            "/api/equity",
            {"players": ["AhKh", "QsQd"], "board": "Zs9s2d"},
            lambda: corvu.equity("AhKh", "QsQd", board="Zs9s2d"),
        ),
        ("/api/equity", {"players": ["AhKh", "AhQd"]}, lambda: corvu.equity("AhKh", "AhQd")),
        (
            "/api/equity",
            {"players": ["AhKh", "QsQd"], "game": "stud"},
            lambda: corvu.equity("AhKh", "QsQd", game="stud"),
        ),
        ("/api/range-equity", {"hero": "AA", "villain": "ZZ"}, lambda: corvu.range_equity("AA", "ZZ")),
        ("/api/breakdown", {"range": "QQ+ KK", "board": FLOP}, lambda: corvu.breakdown("QQ+ KK", FLOP)),
        ("/api/breakdown", {"range": "QQ+", "board": "Ts9s"}, lambda: corvu.breakdown("QQ+", "Ts9s")),
        (
            "/api/breakdown",
            {"range": "QQ+", "board": FLOP, "villain": "ZZ"},
            lambda: corvu.breakdown("QQ+", FLOP, villain="ZZ"),
        ),
        (
            "/api/breakdown",
            {"range": "KK", "board": "KsKh2d", "dead": "Kd"},
            lambda: corvu.breakdown("KK", "KsKh2d", dead="Kd"),
        ),
        ("/api/evaluate", {"cards": "AhKh"}, lambda: corvu.evaluate("AhKh")),
        ("/api/range", {"text": "QQ+ KK"}, lambda: corvu.Range("QQ+ KK")),
    ],
    ids=[
        "range-text",
        "board-card",
        "shared-card",
        "game",
        "range-equity",
        "breakdown-range",
        "breakdown-board",
        "breakdown-villain",
        "breakdown-no-combo-left",
        "evaluate",
        "range",
    ],
)
def test_bad_input_is_422_with_the_package_message(client, path, body, call):
    response = client.post(path, json=body)
    assert response.status_code == 422
    assert response.json() == {"detail": package_message(call)}


@pytest.mark.parametrize(
    ("body", "piece"),
    [
        ({"players": ["AhKh"]}, "players"),
        ({"players": ["AhKh", "QsQd"], "iterations": -1}, "iterations"),
        ({"players": ["AhKh", "QsQd"], "colour": "red"}, "colour"),
        ({"board": FLOP}, "players"),
        ({"board": FLOP}, "range"),
        ({"range": "QQ+"}, "board"),
        ({"range": "QQ+", "board": FLOP, "iterations": -5}, "iterations"),
        ({"range": "QQ+", "board": FLOP, "hero": "AA"}, "hero"),
    ],
)
def test_malformed_bodies_are_422_naming_the_field(client, body, piece):
    path = "/api/equity" if "players" in body or piece == "players" else "/api/breakdown"
    response = client.post(path, json=body)
    assert response.status_code == 422
    assert piece in response.json()["detail"]


def test_bodies_over_64_kib_are_413(client):
    big = {"players": ["AhKh", "QsQd"], "board": " " * MAX_BODY_BYTES}
    assert client.post("/api/equity", json=big).status_code == 413

    def chunks():  # no Content-Length: the server counts what arrives
        for _ in range(MAX_BODY_BYTES // 1024 + 1):
            yield b" " * 1024

    response = client.post("/api/equity", content=chunks(), headers={"content-type": "application/json"})
    assert response.status_code == 413
    just_fits = json.dumps({"players": ["AhKh", "QsQd"], "board": ""}).ljust(MAX_BODY_BYTES)
    assert (
        client.post("/api/equity", content=just_fits, headers={"content-type": "application/json"}).status_code == 200
    )


def test_other_hosts_and_other_sites_pages_are_refused(client):
    assert client.get("/api/health", headers={"host": "attacker.example"}).status_code == 400
    other_site = {"origin": "http://attacker.example"}
    assert client.post("/api/equity", json={"players": ["AhKh", "QsQd"]}, headers=other_site).status_code == 403
    same_site = {"origin": "http://127.0.0.1"}
    assert client.post("/api/equity", json={"players": ["AhKh", "QsQd"]}, headers=same_site).status_code == 200
    assert client.get("/api/health", headers={"host": "localhost:8765"}).status_code == 200


def test_page_is_served_with_a_strict_policy_and_stays_small(client):
    page = client.get("/")
    assert page.status_code == 200
    assert '<script type="module" src="/static/js/main.js">' in page.text
    policy = page.headers["content-security-policy"]
    assert "default-src 'self'" in policy
    assert "frame-ancestors 'none'" in policy
    static = files("corvu.web") / "static"
    assets = [path for path in _walk(static) if path.name.endswith((".html", ".css", ".js", ".svg"))]
    assert sum(len(path.read_bytes()) for path in assets) < 300 * 1024
    for path in assets:  # everything is served from here: no CDN, no web fonts
        text = path.read_text()
        outside = [url for url in re.findall(r"https?://[^\s\"')]+", text) if "www.w3.org/2000/svg" not in url]
        assert outside == [], f"{path.name} refers to {outside}"
        if path.name.endswith(".js"):
            assert ".innerHTML" not in text, f"{path.name} writes markup from text"
            assert "eval(" not in text, f"{path.name} runs text as code"
        name = path.relative_to(static).as_posix() if hasattr(path, "relative_to") else path.name
        assert client.get(f"/static/{name}").status_code == 200
    assert client.get("/static/../app.py").status_code == 404


def _walk(folder):
    for item in folder.iterdir():
        if item.is_dir():
            yield from _walk(item)
        else:
            yield item


def test_openapi_documents_each_endpoint(client):
    paths = client.get("/openapi.json").json()["paths"]
    endpoints = {"/api/equity", "/api/range-equity", "/api/breakdown", "/api/evaluate", "/api/range", "/api/health"}
    assert endpoints <= set(paths)
    assert set(client.get("/api/health").json()["endpoints"]) == endpoints
    for path, model in (("/api/equity", "EquityAnswer"), ("/api/breakdown", "BreakdownAnswer")):
        answer = paths[path]["post"]["responses"]["200"]["content"]["application/json"]["schema"]
        assert answer["$ref"].endswith(f"/{model}")
    schemas = client.get("/openapi.json").json()["components"]["schemas"]
    documented = corvu.breakdown("QQ+,AK", FLOP, villain="JJ").to_dict()
    assert set(schemas["BreakdownAnswer"]["properties"]) == set(documented)
    assert set(schemas["ClassRowAnswer"]["properties"]) == set(documented["made"][0])
    assert set(schemas["BreakdownRequest"]["properties"]) == {
        "range",
        "board",
        "dead",
        "game",
        "villain",
        "iterations",
        "seed",
    }
    assert client.get("/docs").status_code == 200


def events(response):
    """The (name, data) Server-Sent Events of a streamed response."""
    name = None
    for line in response.iter_lines():
        if line.startswith("event: "):
            name = line.removeprefix("event: ")
        elif line.startswith("data: "):
            yield name, json.loads(line.removeprefix("data: "))


def test_events_report_progress_then_the_package_result():
    body = {"players": ["AhKh", "QQ+", "JJ-99"], "iterations": 4_000_000, "seed": 3}
    with running_server(workers=1) as url, httpx.Client(base_url=url, timeout=60) as http:
        headers = {"accept": "text/event-stream"}
        with http.stream("POST", "/api/equity", json=body, headers=headers) as response:
            assert response.headers["content-type"].startswith("text/event-stream")
            seen = list(events(response))
    progress = [data for name, data in seen if name == "progress"]
    assert progress
    assert all(0 <= item["done"] <= item["total"] == 4_000_000 for item in progress if item["total"])
    assert seen[-1] == ("result", plain(corvu.equity("AhKh", "QQ+", "JJ-99", iterations=4_000_000, seed=3).to_dict()))


def test_events_carry_input_errors():
    with running_server(workers=1) as url, httpx.Client(base_url=url, timeout=30) as http:
        headers = {"accept": "text/event-stream"}
        with http.stream("POST", "/api/equity", json={"players": ["AhKh", "ZZ"]}, headers=headers) as response:
            seen = list(events(response))
    message = package_message(lambda: corvu.equity("AhKh", "ZZ"))
    assert seen[-1] == ("error", {"status": 422, "detail": message})


def load(http):
    return http.get("/api/health").json()["load"]


# A breakdown that samples two billion deals for each of its rows.
LONG_BREAKDOWN = {"range": "22+,A2s+,K9o+", "board": FLOP, "villain": "K2s+,QTo+", "iterations": 2_000_000_000}


@pytest.mark.parametrize(("path", "body"), [("/api/equity", LONG), ("/api/breakdown", LONG_BREAKDOWN)])
def test_a_run_past_the_time_limit_is_stopped_with_503(path, body):
    with running_server(workers=1, max_seconds=0.3) as url, httpx.Client(base_url=url, timeout=30) as http:
        response = http.post(path, json=body)
        assert response.status_code == 503
        assert "limit of 0.3 s" in response.json()["detail"]
        assert wait_until(lambda: load(http) == {"running": 0, "waiting": 0})


def test_a_client_that_goes_away_stops_its_run():
    with running_server(workers=1) as url, httpx.Client(base_url=url, timeout=30) as http:
        with pytest.raises(httpx.ReadTimeout):
            httpx.post(f"{url}/api/equity", json=LONG, timeout=httpx.Timeout(30, read=0.5))
        assert wait_until(lambda: load(http) == {"running": 0, "waiting": 0}), "the run went on"
        headers = {"accept": "text/event-stream"}
        with http.stream("POST", "/api/equity", json=LONG, headers=headers) as response:
            for name, data in events(response):
                if name == "progress" and data["done"] > 0:
                    break  # leave mid-run: closing the stream closes the connection
        assert wait_until(lambda: load(http) == {"running": 0, "waiting": 0}), "the streamed run went on"


def test_a_full_server_answers_503_and_frees_its_places():
    with running_server(workers=1, queue=1) as url, httpx.Client(base_url=url, timeout=30) as http:
        stop = threading.Event()

        def hold():
            with httpx.stream("POST", f"{url}/api/equity", json=LONG, headers={"accept": "text/event-stream"}) as r:
                for _ in events(r):
                    if stop.is_set():
                        return

        holders = [threading.Thread(target=hold) for _ in range(2)]
        for thread in holders:
            thread.start()
        assert wait_until(lambda: load(http) == {"running": 1, "waiting": 1})
        refused = http.post("/api/equity", json={"players": ["AhKh", "QsQd"]})
        assert refused.status_code == 503
        assert "busy" in refused.json()["detail"]
        assert refused.headers["retry-after"] == "1"
        stop.set()
        for thread in holders:
            thread.join(timeout=30)
        assert wait_until(lambda: load(http) == {"running": 0, "waiting": 0})
        assert http.post("/api/equity", json={"players": ["AhKh", "QsQd"]}).status_code == 200


def test_fifty_concurrent_short_requests_all_succeed():
    expected = plain(corvu.equity("AhKh", "QsQd", board=FLOP).to_dict())
    with (
        running_server(workers=2) as url,
        httpx.Client(base_url=url, timeout=60, limits=httpx.Limits(max_connections=60)) as http,
    ):

        def ask(_):
            return http.post("/api/equity", json={"players": ["AhKh", "QsQd"], "board": FLOP})

        with ThreadPoolExecutor(max_workers=50) as pool:
            answers = list(pool.map(ask, range(50)))
    assert [answer.status_code for answer in answers] == [200] * 50
    assert all(answer.json() == expected for answer in answers)


@pytest.mark.parametrize(
    ("host", "local"),
    [
        ("127.0.0.1", True),
        ("127.8.0.1", True),
        ("::1", True),
        ("localhost", True),
        ("0.0.0.0", False),
        ("::", False),
        ("10.0.0.5", False),
        ("example.org", False),
    ],
)
def test_loopback_hosts(host, local):
    assert is_loopback(host) is local


def test_serve_warns_when_bound_beyond_this_machine(monkeypatch, capsys):
    import uvicorn

    from corvu.web import serve

    ran = []
    monkeypatch.setattr(uvicorn.Server, "run", lambda self, sockets=None: ran.append(self.config))
    serve(host="0.0.0.0", port=8765)
    assert "warning: listening on 0.0.0.0" in capsys.readouterr().err
    serve(host="127.0.0.1", port=8765)
    assert "warning" not in capsys.readouterr().err
    assert [config.host for config in ran] == ["0.0.0.0", "127.0.0.1"]


def test_serve_command_checks_its_flags(cli, monkeypatch):
    import corvu.web

    calls = []
    monkeypatch.setattr(corvu.web, "serve", lambda **kwargs: calls.append(kwargs))
    assert cli("serve", "--port", "0").returncode == 2
    assert cli("serve", "--max-seconds", "-1").returncode == 2
    assert cli("serve", "--port", "9000", "--workers", "3", "--max-seconds", "5").returncode == 0
    assert calls == [
        {"host": "127.0.0.1", "port": 9000, "open_browser": False, "workers": 3, "max_seconds": 5.0, "queue": 64}
    ]


def test_an_engine_failure_is_500_with_its_message(client, monkeypatch):
    def failing(*players, **options):
        raise RuntimeError("out of workers")

    monkeypatch.setattr(corvu, "equity", failing)
    response = client.post("/api/equity", json={"players": ["AhKh", "QsQd"]})
    assert response.status_code == 500
    assert response.json() == {"detail": "the calculation failed: out of workers"}
    streamed = client.post("/api/equity", json={"players": ["AhKh", "QsQd"]}, headers={"accept": "text/event-stream"})
    assert streamed.text.endswith(
        'event: error\ndata: {"status": 500, "detail": "the calculation failed: out of workers"}\n\n'
    )


def test_open_waits_for_the_server_then_opens_the_page(monkeypatch):
    import types
    import webbrowser

    import corvu.web

    opened = threading.Event()
    seen = []
    monkeypatch.setattr(webbrowser, "open", lambda url: (seen.append(url), opened.set()))
    server = types.SimpleNamespace(started=False)
    corvu.web._open_when_ready(server, "http://127.0.0.1:8765/")
    assert not opened.wait(0.3)  # not before the server listens
    server.started = True
    assert opened.wait(5)
    assert seen == ["http://127.0.0.1:8765/"]
