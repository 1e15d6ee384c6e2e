"""Hand-strength tables: the binding, the Dask build (local cluster of two
workers), resume after a killed worker or a damaged part, and lookups."""

import json
import os
import random
import signal
import struct
import subprocess
import sys
import threading
import time

import pytest

import _corvu

pytest.importorskip("pyarrow")
pytest.importorskip("distributed")

from corvu import tables  # noqa: E402
from corvu.tables.builder import BuildSpec, build  # noqa: E402

canon = _corvu.canonicalize
ALL = _corvu.range.Range.all()


def mask(text):
    return _corvu.utils.cards_to_mask([_corvu.card.Card.from_string(text[i : i + 2]) for i in range(0, len(text), 2)])


def renamed(m, suit_map):
    return sum(((m >> (13 * s)) & 0x1FFF) << (13 * suit_map[s]) for s in range(4))


def texts(m):
    return "".join(str(card) for card in _corvu.utils.mask_to_cards(m))


def one_combo_equity(hero, board, villain=ALL):
    hero_range = _corvu.range.Range([_corvu.range.Combo(hero, 1.0)], _corvu.simulation.GameType.Holdem)
    options = _corvu.simulation.SimulationOptions()
    return _corvu.simulation.calculate_range_equity(hero_range, villain, board, options).hero_aggregate_equity


def test_binding_returns_column_buffers():
    flops = canon.canonical_boards(3)
    assert len(flops) == 1755 and flops == sorted(flops)
    boards = canon.canonical_boards(5)[:3]
    villain = _corvu.range.Range.from_string("QQ+,AKs:0.5,76s")
    heroes, board_column, equities, ehs2, histograms = canon.strength_table_rows(boards, villain, bins=4)
    n = len(heroes) // 8
    assert (len(board_column), len(equities), len(ehs2), len(histograms)) == (8 * n, 8 * n, 8 * n, 16 * n)
    hero_masks = struct.unpack(f"<{n}Q", heroes)
    board_masks = struct.unpack(f"<{n}Q", board_column)
    assert sorted(zip(board_masks, hero_masks)) == list(zip(board_masks, hero_masks))
    assert set(board_masks) == set(boards)
    values = struct.unpack(f"<{n}d", equities)
    for row in (0, n // 2, n - 1):
        expected = one_combo_equity(hero_masks[row], board_masks[row], villain)
        assert values[row] == pytest.approx(expected, abs=1e-12)
    with pytest.raises(ValueError, match="boards\\[0\\] is not a canonical board"):
        canon.strength_table_rows([mask("2c3d4d")], ALL)
    with pytest.raises(ValueError, match="bins must be between 1 and 1000"):
        canon.strength_table_rows(boards, ALL, bins=0)


def test_other_threads_run_while_rows_are_computed():
    from test_simulation import ticks_during

    flops = canon.canonical_boards(3)[:4]
    assert ticks_during(lambda: canon.strength_table_rows(flops, ALL, threads=-1)) > 5


def test_canonicalize_situation_is_strict():
    # Equal board patterns in clubs and diamonds: the hero decides the order.
    assert canon.canonicalize_situation(mask("Ad"), mask("KcKd")) == (mask("Ac"), mask("KcKd"))
    h, b = canon.canonicalize_situation(mask("AhKs"), mask("QhJd2c"))
    assert (h, b) == (mask("AcKs"), mask("QcJd2h"))


@pytest.fixture(scope="module")
def cluster():
    from dask.distributed import Client, LocalCluster

    local = LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=":0")
    client = Client(local)
    yield client
    client.close()
    local.close()


def spec(path, **changes):
    settings = dict(street="flop", out=path, villain="all", bins=10, parts=6, limit_boards=12)
    settings.update(changes)
    return BuildSpec(**settings)


def checksums(manifest):
    return [(part["file"], part["rows"], part["sha256"]) for part in manifest["parts"]]


@pytest.fixture(scope="module")
def reference(cluster, tmp_path_factory):
    out = tmp_path_factory.mktemp("reference")
    manifest = build(spec(out), client=cluster)
    return out, manifest


def test_limited_build_and_lookup_in_any_suit_form(reference):
    out, manifest = reference
    assert manifest["complete"] and len(manifest["parts"]) == 6
    flops = canon.canonical_boards(3)[:12]
    table = tables.open(out)
    assert len(table) == manifest["rows"] == sum(len(canon.strength_table_rows([b], ALL)[0]) // 8 for b in flops)
    arrow = table.to_arrow()
    assert arrow.column_names == ["hero", "board", "equity", "ehs2", "histogram"]
    keys = list(zip(arrow["board"].to_pylist(), arrow["hero"].to_pylist()))
    assert keys == sorted(keys) and sorted(set(b for b, _ in keys)) == flops

    rng = random.Random(7)
    for row in rng.sample(range(arrow.num_rows), 4):
        hero, board = arrow["hero"][row].as_py(), arrow["board"][row].as_py()
        suits = list(range(4))
        rng.shuffle(suits)
        other_hero, other_board = renamed(hero, suits), renamed(board, suits)
        for form in ((other_hero, other_board), (texts(other_hero), texts(other_board))):
            found = table.lookup(*form)
            assert (found["hero"], found["board"]) == (hero, board)
            assert found["equity"] == arrow["equity"][row].as_py()
            assert len(found["histogram"]) == 10 and sum(found["histogram"]) == pytest.approx(1.0, abs=1e-6)
        assert found["equity"] == pytest.approx(one_combo_equity(hero, board), abs=1e-12)
    with pytest.raises(KeyError):
        table.lookup("AsKs", "AhAdAc")  # a flop beyond the limited build
    with pytest.raises(ValueError, match="hero must be two cards"):
        table.lookup("As", "2c3d4h")


def test_resume_rebuilds_only_missing_and_damaged_parts(reference, cluster, tmp_path):
    out, manifest = reference
    copy = tmp_path / "table"
    copy.mkdir()
    for path in out.iterdir():
        (copy / path.name).write_bytes(path.read_bytes())
    parts = sorted(copy.glob("part-*.parquet"))
    truncated = parts[1].read_bytes()
    parts[1].write_bytes(truncated[: len(truncated) // 2])
    parts[4].unlink()
    untouched = {p.name: p.stat().st_mtime_ns for p in parts if p not in (parts[1], parts[4])}
    time.sleep(0.01)
    rebuilt = build(spec(copy), client=cluster)
    assert checksums(rebuilt) == checksums(manifest)
    assert {p.name: p.stat().st_mtime_ns for p in parts if p.name in untouched} == untouched


def test_a_killed_worker_costs_only_its_part(reference, cluster, tmp_path):
    _, manifest = reference
    out = tmp_path / "table"
    pids = list(cluster.run(os.getpid).values())
    parts_written_at_kill = []

    def kill_when_work_starts():
        deadline = time.time() + 60
        while time.time() < deadline and not list(out.glob("part-*.parquet")):
            time.sleep(0.005)
        os.kill(pids[0], signal.SIGKILL)
        parts_written_at_kill.append(len(list(out.glob("part-*.parquet"))))

    killer = threading.Thread(target=kill_when_work_starts)
    killer.start()
    try:
        result = build(spec(out), client=cluster)
    except RuntimeError:  # the part was lost for good: a rerun completes it
        result = build(spec(out), client=cluster)
    killer.join()
    assert 1 <= parts_written_at_kill[0] < 6  # the kill came mid-build
    assert checksums(result) == checksums(manifest)
    cluster.wait_for_workers(2, timeout=60)


def test_a_different_villain_or_bins_is_refused(reference):
    out, _ = reference
    for change in ({"villain": "QQ+"}, {"bins": 5}):
        with pytest.raises(ValueError, match="use another --out directory"):
            build(spec(out, **change))


def run_cli(*args, timeout=120):
    return subprocess.run(
        [sys.executable, "-m", "corvu", "table", *args], capture_output=True, text=True, timeout=timeout
    )


def test_lookup_command(reference):
    out, _ = reference
    board = texts(canon.canonical_boards(3)[5])
    hero = "AsKd" if "As" not in board and "Kd" not in board else "QsJd"
    plain = run_cli("lookup", str(out), "--hero", hero, "--board", board)
    assert plain.returncode == 0, plain.stderr
    assert plain.stdout.splitlines()[2].startswith("equity ")
    row = json.loads(run_cli("lookup", str(out), "--hero", hero, "--board", board, "--json").stdout)
    assert set(row) == {"hero", "board", "equity", "ehs2", "histogram"}
    assert f"{row['equity']:.6f}" in plain.stdout


@pytest.mark.parametrize(
    "args, message",
    [
        (["--street", "preflop"], "invalid choice: 'preflop'"),
        (["--street", "flop", "--villain", "AKx"], "corvu table build: "),
        (["--street", "flop", "--bins", "0"], "count 0 must be at least 1"),
        (
            ["--street", "flop", "--scheduler", "tcp://127.0.0.1:9"],
            "cannot reach the Dask scheduler at tcp://127.0.0.1:9",
        ),
    ],
)
def test_bad_build_arguments_exit_2_before_any_work(tmp_path, args, message):
    out = tmp_path / "table"
    result = run_cli("build", "--out", str(out), *args)
    assert result.returncode == 2, result.stderr
    assert message in result.stderr and len(result.stderr.strip().splitlines()) == 1, result.stderr
    assert not out.exists()


def test_build_command_on_its_own_local_cluster_then_resumes_without_work(tmp_path):
    out = tmp_path / "river"
    args = ["build", "--street", "river", "--out", str(out), "--limit-boards", "40", "--parts", "2", "--workers", "1"]
    first = run_cli(*args)
    assert first.returncode == 0, first.stderr
    rows = len(canon.strength_table_rows(canon.canonical_boards(5)[:40], ALL)[0]) // 8
    assert first.stdout.startswith(f"river table: {rows:,} rows in 2 parts, ")
    assert "2/2 parts" in first.stderr
    manifest = json.loads((out / "manifest.json").read_text())
    assert (manifest["street"], manifest["villain"], manifest["bins"], manifest["library_version"]) == (
        "river",
        "all",
        10,
        _corvu.__version__,
    )
    assert [part["boards"] for part in manifest["parts"]] == [[0, 20], [20, 40]]
    again = run_cli(*args)
    assert again.returncode == 0
    assert (
        again.stderr.startswith(f"corvu table build: 2/2 parts, {rows:,} rows") and len(again.stderr.splitlines()) == 1
    )
