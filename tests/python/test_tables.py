"""Hand-strength tables: the binding, the Dask build (local cluster of two
workers), resume after a killed worker, a damaged part or a manifest that does
not match the layout, the villain rule, lookups, and failures reported on one
line."""

import contextlib
import errno
import hashlib
import itertools
import json
import os
import random
import re
import signal
import socket
import struct
import subprocess
import sys
import threading
import time

import pytest

import _corvu
import corvu
from _corvu.simulation import GameType
from corvu import _game as corvu_game
from corvu import _native

pytest.importorskip("pyarrow")
pytest.importorskip("distributed")

from corvu import tables
from corvu.tables._format import STREETS
from corvu.tables._villain import villain_range as villain_range_of
from corvu.tables.builder import BuildSpec, build, check_spec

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
    assert len(flops) == 1755
    assert flops == sorted(flops)
    boards = canon.canonical_boards(5)[:3]
    villain = _corvu.range.Range.from_string("QQ+,AKs:0.5,76s")
    heroes, board_column, equities, ehs2, histograms = canon.strength_table_rows(boards, villain, bins=4)
    n = len(heroes) // 8
    assert (len(board_column), len(equities), len(ehs2), len(histograms)) == (8 * n, 8 * n, 8 * n, 16 * n)
    hero_masks = struct.unpack(f"<{n}Q", heroes)
    board_masks = struct.unpack(f"<{n}Q", board_column)
    assert sorted(zip(board_masks, hero_masks, strict=False)) == list(zip(board_masks, hero_masks, strict=False))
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
    assert manifest["complete"]
    assert len(manifest["parts"]) == 6
    flops = canon.canonical_boards(3)[:12]
    table = tables.open(out)
    assert len(table) == manifest["rows"] == sum(len(canon.strength_table_rows([b], ALL)[0]) // 8 for b in flops)
    arrow = table.to_arrow()
    assert arrow.column_names == ["hero", "board", "equity", "ehs2", "histogram"]
    keys = list(zip(arrow["board"].to_pylist(), arrow["hero"].to_pylist(), strict=False))
    assert keys == sorted(keys)
    assert sorted(set(b for b, _ in keys)) == flops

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
            assert len(found["histogram"]) == 10
            assert sum(found["histogram"]) == pytest.approx(1.0, abs=1e-6)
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
    ("args", "message"),
    [
        (["--street", "preflop"], "invalid choice: 'preflop'"),
        (["--street", "flop", "--villain", "AKx"], "corvu table build: "),
        (["--street", "flop", "--bins", "0"], "count 0 must be at least 1"),
        (
            ["--street", "flop", "--scheduler", "tcp://127.0.0.1:9"],
            "cannot reach the Dask scheduler at tcp://127.0.0.1:9",
        ),
        (
            ["--street", "river", "--limit-boards", "200", "--villain", "AsAh,KsKd,QQ"],
            "corvu table build: the villain range must be the same under every renaming of suits "
            "(it holds AsAh but not AdAc)",
        ),
        (["--street", "flop", "--connect-timeout", "0"], "time 0 must be a number of seconds above 0"),
        (
            ["--street", "flop", "--game", "plo5"],
            "corvu table build: hand-strength tables have two hero cards: use holdem, shortdeck or "
            "shortdeck-straight, not plo5",
        ),
        (["--street", "flop", "--game", "shortdeck", "--villain", "55+"], "'5' is not in the short deck"),
        (["--street", "flop", "--connect-timeout", "nan"], "time nan must be a number of seconds above 0"),
    ],
)
def test_bad_build_arguments_exit_2_before_any_work(tmp_path, args, message):
    out = tmp_path / "table"
    result = run_cli("build", "--out", str(out), *args)
    assert result.returncode == 2, result.stderr
    assert message in result.stderr, result.stderr
    assert len(result.stderr.strip().splitlines()) == 1, result.stderr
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
    assert again.stderr.startswith(f"corvu table build: 2/2 parts, {rows:,} rows")
    assert len(again.stderr.splitlines()) == 1


# ---- The layout a manifest is checked against --------------------------------


def test_layout_is_what_the_build_writes(reference):
    from corvu.tables._layout import expected_parts, rows_per_board

    _, manifest = reference
    derived = expected_parts("flop", 12, 6)
    assert derived == [{k: v for k, v in part.items() if k not in ("bytes", "sha256")} for part in manifest["parts"]]
    # Rows per board against a brute force: the heroes that are their own strict canonical form.
    rng = random.Random(3)
    for size, street in ((3, "flop"), (4, "turn"), (5, "river")):
        boards = canon.canonical_boards(size)
        for board in [boards[0], boards[-1], *rng.sample(boards, 3)]:
            free = [c for c in range(52) if not board >> c & 1]
            heroes = [1 << a | 1 << b for a, b in itertools.combinations(free, 2)]
            count = sum(canon.canonicalize_situation(h, board) == (h, board) for h in heroes)
            assert rows_per_board([board])[0] == count, (street, texts(board))
    assert [int(rows_per_board(canon.canonical_boards(n)).sum()) for n in (3, 4, 5)] == [1286792, 13960050, 123156254]


def copy_table(source, target):
    target.mkdir()
    for path in source.iterdir():
        (target / path.name).write_bytes(path.read_bytes())
    return target


def edit_manifest(directory, change):
    """change(manifest) edits the manifest in place, or returns the whole text to write instead."""
    path = directory / "manifest.json"
    manifest = json.loads(path.read_text())
    text = change(manifest)
    path.write_text(text if isinstance(text, str) else json.dumps(manifest))


def part_file(directory, index):
    return directory / f"part-{index:05d}.parquet"


def outside_copy(directory, index):
    """A copy of a part outside the table directory; its path."""
    outside = directory.parent / "outside.parquet"
    outside.write_bytes(part_file(directory, index).read_bytes())
    return outside


def name_part_0(directory, m):
    m["parts"][1].update({k: m["parts"][0][k] for k in ("file", "bytes", "sha256")})


def copied_over(directory, m):
    # Part 0's file under part 1's name, and a record that vouches for it.
    part_file(directory, 1).write_bytes(part_file(directory, 0).read_bytes())
    m["parts"][1].update({k: m["parts"][0][k] for k in ("bytes", "sha256")})


def symlinked(directory, m):
    outside = outside_copy(directory, 3)
    part_file(directory, 3).unlink()
    part_file(directory, 3).symlink_to(outside)


def outside_file(absolute):
    def change(directory, m):
        outside = outside_copy(directory, 0)
        part_file(directory, 0).unlink()
        m["parts"][0]["file"] = str(outside) if absolute else "../outside.parquet"

    return change


TAMPERED = {
    "part 1 names part 0's file": name_part_0,
    "part 0's file copied over part 1": copied_over,
    "rows 1e30": lambda d, m: m["parts"][2].update(rows=1e30),
    "rows as text": lambda d, m: m["parts"][2].update(rows=str(m["parts"][2]["rows"])),
    "a relative path out of the directory": outside_file(absolute=False),
    "an absolute path": outside_file(absolute=True),
    "a symlinked part": symlinked,
    "an index as text": lambda d, m: m["parts"][0].update(index="0"),
    "a record that is no object": lambda d, m: m["parts"].append(5),
}


@pytest.mark.parametrize("tamper", TAMPERED.values(), ids=TAMPERED.keys())
def test_resume_rebuilds_every_part_whose_record_or_file_does_not_match_the_layout(
    reference, cluster, tmp_path, tamper
):
    out, manifest = reference
    copy = copy_table(out, tmp_path / "table")
    edit_manifest(copy, lambda m: tamper(copy, m))
    rebuilt = build(spec(copy), client=cluster)
    assert checksums(rebuilt) == checksums(manifest)
    assert rebuilt["rows"] == manifest["rows"]
    assert rebuilt["complete"]
    assert json.loads((copy / "manifest.json").read_text())["parts"] == manifest["parts"]
    assert not any(path.is_symlink() for path in copy.iterdir())
    assert len(tables.open(copy).to_arrow()) == manifest["rows"]


def test_resume_never_opens_a_path_the_manifest_names(reference, cluster, tmp_path):
    out, manifest = reference
    copy = copy_table(out, tmp_path / "table")
    part_file(copy, 0).unlink()
    empty = hashlib.sha256(b"").hexdigest()
    # Hashing /dev/zero, recorded as empty, would never end.
    edit_manifest(copy, lambda m: m["parts"][0].update(file="/dev/zero", bytes=0, sha256=empty))
    done = threading.Event()
    result = []
    worker = threading.Thread(
        target=lambda: (result.append(build(spec(copy), client=cluster)), done.set()), daemon=True
    )
    worker.start()
    assert done.wait(120), "the build hangs on the path in the manifest"
    assert checksums(result[0]) == checksums(manifest)


def manifest_text(text):
    return lambda directory, m: text


BAD_MANIFESTS = {
    "part 1 names part 0's file": (
        name_part_0,
        "the record of part 1 gives file 'part-00000.parquet', not 'part-00001.parquet'",
    ),
    "/etc/passwd": (lambda d, m: m["parts"][0].update(file="/etc/passwd"), "gives file '/etc/passwd'"),
    "/dev/zero": (lambda d, m: m["parts"][0].update(file="/dev/zero"), "gives file '/dev/zero'"),
    "../": (lambda d, m: m["parts"][0].update(file="../part-00000.parquet"), "gives file '../part-00000.parquet'"),
    "rows 1e30": (lambda d, m: m["parts"][2].update(rows=1e30), "the record of part 2 gives rows 1e+30, not "),
    "string keys": (lambda d, m: m["parts"][1].update(first_key=["a", "b"]), "gives first_key ['a', 'b'], not ["),
    "an index as text": (lambda d, m: m["parts"][0].update(index="0"), "a part record has index '0'"),
    "an index past the layout": (lambda d, m: m["parts"][0].update(index=6), "has index 6: the table has parts 0 to 5"),
    "a part twice": (lambda d, m: m["parts"].append(m["parts"][0]), "part 0 is recorded twice"),
    "no checksum": (lambda d, m: m["parts"][4].pop("sha256") and None, "the record of part 4 gives sha256 None"),
    "more parts than boards": (
        lambda d, m: m.update(part_count=10**6),
        "part_count 1000000 is more than the 12 boards",
    ),
    "bins as text": (lambda d, m: m.update(bins="10"), "bins '10' is not a count"),
    "bins the kernel refuses": (lambda d, m: m.update(bins=0), "bins must be between 1 and 1000"),
    "an unknown street": (lambda d, m: m.update(street="preflop"), "street 'preflop' is not flop, turn or river"),
    "an Omaha game": (
        lambda d, m: m.update(game="plo"),
        "game 'plo' is not holdem, shortdeck or shortdeck-straight",
    ),
    "a game as a number": (lambda d, m: m.update(game=4), "game 4 is not holdem, shortdeck or shortdeck-straight"),
    "the short deck's layout": (lambda d, m: m.update(game="shortdeck"), "the record of part 0 gives first_key"),
    "a villain that suits change": (
        lambda d, m: m.update(villain="AsAh,KsKd,QQ"),
        "the villain range must be the same under every renaming of suits (it holds AsAh but not AdAc)",
    ),
    "a JSON list": (manifest_text("[]"), "is not a corvu strength-table manifest"),
    "no parts": (
        lambda d, m: m.pop("parts") and None,
        "is not a complete strength-table manifest: it has no list of parts",
    ),
    "not JSON": (manifest_text('{"format": '), "is not valid JSON: Expecting value"),
    "nested too deep": (manifest_text("[" * 100000), "is not valid JSON"),
}


@pytest.mark.parametrize(("change", "message"), BAD_MANIFESTS.values(), ids=BAD_MANIFESTS.keys())
def test_open_refuses_a_manifest_that_does_not_match_its_layout(reference, tmp_path, change, message):
    out, _ = reference
    copy = copy_table(out, tmp_path / "table")
    edit_manifest(copy, lambda m: change(copy, m))
    with pytest.raises(ValueError) as refused:
        tables.open(copy)
    assert message in str(refused.value)
    assert "\n" not in str(refused.value)
    assert str(refused.value).startswith(str(copy / "manifest.json"))


@pytest.mark.parametrize("case", ["/etc/passwd", "string keys", "a JSON list", "no parts"])
def test_lookup_command_refuses_a_bad_manifest_on_one_line(reference, tmp_path, cli, case):
    out, _ = reference
    copy = copy_table(out, tmp_path / "table")
    change, message = BAD_MANIFESTS[case]
    edit_manifest(copy, lambda m: change(copy, m))
    board = texts(canon.canonical_boards(3)[5])
    result = cli("table", "lookup", str(copy), "--hero", "AsKd" if "As" not in board else "QsJd", "--board", board)
    assert result.returncode == 2
    assert result.stderr.startswith("corvu table lookup: "), result.stderr
    assert message in result.stderr, result.stderr
    assert len(result.stderr.splitlines()) == 1, result.stderr


def first_row(directory, index):
    import pyarrow.parquet as pq

    row = pq.read_table(part_file(directory, index)).slice(0, 1).to_pylist()[0]
    return row["hero"], row["board"]


def flip_a_byte(directory, m):
    data = bytearray(part_file(directory, 2).read_bytes())
    data[len(data) // 2] ^= 0x01
    part_file(directory, 2).write_bytes(bytes(data))


def symlink_part_2(directory, m):
    outside = outside_copy(directory, 2)
    part_file(directory, 2).unlink()
    part_file(directory, 2).symlink_to(outside)


def copy_part_1_over_2(directory, m):
    part_file(directory, 2).write_bytes(part_file(directory, 1).read_bytes())
    m["parts"][2].update({k: m["parts"][1][k] for k in ("bytes", "sha256")})


@pytest.mark.parametrize(
    ("damage", "message"),
    [
        (flip_a_byte, "part-00002.parquet does not match its size and SHA-256 in manifest.json"),
        (symlink_part_2, "part-00002.parquet is a symbolic link"),
        (copy_part_1_over_2, "part-00002.parquet does not hold the rows its record in manifest.json gives"),
    ],
    ids=["a changed byte", "a symlink", "another part's file and checksum"],
)
def test_a_part_is_checked_when_it_is_read(reference, tmp_path, damage, message):
    out, _ = reference
    copy = copy_table(out, tmp_path / "table")
    in_part_2, in_part_3 = first_row(out, 2), first_row(out, 3)
    edit_manifest(copy, lambda m: damage(copy, m))
    table = tables.open(copy)
    assert table.lookup(*in_part_3)["hero"] == in_part_3[0]
    with pytest.raises(ValueError, match=message):
        table.lookup(*in_part_2)
    with pytest.raises(ValueError, match=message):
        table.to_arrow()


# ---- The villain range must be the same under every renaming of suits ---------


def weights_change_under_some_renaming(text):
    """Brute force: whether renaming the suits changes the range's combo weights."""
    villain = ALL if text == "all" else _corvu.range.Range.from_string(text)
    weights = {combo.mask: combo.weight for combo in villain.combos()}
    for suits in itertools.permutations(range(4)):
        if {renamed(m, suits): w for m, w in weights.items()} != weights:
            return True
    return False


@pytest.mark.parametrize(
    ("villain", "example"),
    [
        ("AsAh,KsKd,QQ", "it holds AsAh but not AdAc"),
        ("QQ+,AhKh", "it holds AhKh but not AcKc"),
        ("AcKc:0.5,AdKd,AhKh,AsKs", "it holds AcKc with weight 0.5 but AdKd with weight 1"),
        ("KK,AKs,AhKd", "it holds AhKd but not AcKd"),
        ("all", None),
        ("QQ+,AKs:0.5,76s", None),
        ("22+,A2s+,KTs+,AJo+", None),
        ("AKo:0.3,JTs", None),
    ],
)
def test_a_villain_that_a_suit_renaming_changes_is_refused_before_any_work(tmp_path, villain, example):
    out = tmp_path / "table"
    assert weights_change_under_some_renaming(villain) == (example is not None)
    if example is None:
        check_spec(spec(out, villain=villain))
        return
    rule = f"the villain range must be the same under every renaming of suits ({example})"
    with pytest.raises(ValueError) as refused:
        build(spec(out, villain=villain))
    assert str(refused.value) == f"table build: {rule}"
    assert not out.exists()


# ---- Failures: one line, exit 2 for arguments and files, 1 for the system ------


def a_file(path):
    path.write_text("not a directory\n")
    return path


BAD_OUT = {
    "--out is a file": (lambda tmp: a_file(tmp / "out"), "out '{out}' is not a directory"),
    "--out under a file": (
        lambda tmp: a_file(tmp / "file") / "out",
        "out '{out}' is not a directory: '{tmp}/file' is not a directory",
    ),
    "a manifest that is a JSON list": (
        lambda tmp: as_manifest(tmp, "[]"),
        "{out}/manifest.json is not a corvu strength-table manifest",
    ),
    "a manifest without parts": (
        lambda tmp: as_manifest(tmp, json.dumps({"format": "corvu-strength-table", "street": "flop"})),
        "{out}/manifest.json is not a complete strength-table manifest: it has no list of parts",
    ),
    "a manifest with string keys": (
        lambda tmp: as_manifest(tmp, json.dumps({"format": "corvu-strength-table", "parts": {"0": {}}})),
        "{out}/manifest.json is not a complete strength-table manifest: it has no list of parts",
    ),
}


def as_manifest(tmp, text):
    out = tmp / "out"
    out.mkdir()
    (out / "manifest.json").write_text(text)
    return out


@pytest.mark.parametrize(("make", "message"), BAD_OUT.values(), ids=BAD_OUT.keys())
def test_build_refuses_an_out_that_is_no_table_directory_on_one_line(tmp_path, cli, make, message):
    out = make(tmp_path)
    result = cli("table", "build", "--street", "flop", "--out", str(out), "--limit-boards", "2")
    assert result.returncode == 2
    assert result.stderr == f"corvu table build: {message.format(out=out, tmp=tmp_path)}\n"


def test_build_on_a_read_only_file_system_fails_on_one_line(tmp_path, monkeypatch, cli):
    read_only = tmp_path / "read-only"
    real_mkdir = os.mkdir

    def mkdir(path, *args, **kwargs):
        if str(path).startswith(str(read_only)):
            raise OSError(errno.EROFS, os.strerror(errno.EROFS), str(path))
        return real_mkdir(path, *args, **kwargs)

    monkeypatch.setattr(os, "mkdir", mkdir)
    out = read_only / "table"
    result = cli("table", "build", "--street", "flop", "--out", str(out), "--limit-boards", "2", "--workers", "1")
    assert result.returncode == 1
    assert result.stderr == f"corvu table build: cannot create {out}: Read-only file system\n"


def test_a_full_disk_stops_the_build_with_one_line(tmp_path):
    # Every process of the build, Dask's workers too, finds the disk full.
    site = tmp_path / "site"
    site.mkdir()
    (site / "sitecustomize.py").write_text(
        "import errno\n"
        "import pyarrow.parquet\n"
        "def write_table(*args, **kwargs):\n"
        "    raise OSError(errno.ENOSPC, 'Error writing bytes to file. Detail: [errno 28] No space left on device')\n"
        "pyarrow.parquet.write_table = write_table\n"
    )
    out = tmp_path / "river"
    env = {**os.environ, "PYTHONPATH": os.pathsep.join(filter(None, [str(site), os.environ.get("PYTHONPATH")]))}
    args = ["--street", "river", "--out", str(out), "--limit-boards", "8", "--parts", "4", "--workers", "1"]
    result = subprocess.run(
        [sys.executable, "-m", "corvu", "table", "build", *args], capture_output=True, text=True, timeout=120, env=env
    )
    assert result.returncode == 1, result.stderr
    *progress, last = result.stderr.splitlines()
    assert len(progress) == 1, result.stderr
    assert re.fullmatch(r"corvu table build: 0/4 parts, 0 rows, \d+ s", progress[0]), result.stderr
    assert re.fullmatch(
        rf"corvu table build: cannot write part-0000[0-3]\.parquet in {re.escape(str(out))}: No space left on device "
        r"\(rerun the same build to complete the table\)",
        last,
    ), last
    manifest = json.loads((out / "manifest.json").read_text())
    assert (manifest["complete"], manifest["parts"], manifest["rows"]) == (False, [], 0)


@pytest.fixture
def listener():
    """Starts a listener on 127.0.0.1 that behaves as asked; yields its address.

    "silent" accepts and never answers; "http" answers as a web server does,
    after a request or half a second of silence.
    """
    server = socket.create_server(("127.0.0.1", 0))
    server.settimeout(0.1)
    stop = threading.Event()
    connections = []

    def serve(kind):
        deadline = time.monotonic() + 120
        while not stop.is_set() and time.monotonic() < deadline:
            try:
                connection, _ = server.accept()
            except TimeoutError:
                continue
            connections.append(connection)
            if kind == "http":
                connection.settimeout(0.5)
                with contextlib.suppress(TimeoutError):
                    connection.recv(4096)
                connection.sendall(b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")

    threads = []

    def start(kind):
        thread = threading.Thread(target=serve, args=(kind,), daemon=True)
        thread.start()
        threads.append(thread)
        return f"tcp://127.0.0.1:{server.getsockname()[1]}"

    yield start
    stop.set()
    for thread in threads:
        thread.join(5)
    for connection in connections:
        connection.close()
    server.close()


@pytest.mark.parametrize("kind", ["silent", "http"])
def test_build_gives_up_on_a_scheduler_that_does_not_answer_as_one(tmp_path, listener, kind):
    address = listener(kind)
    out = tmp_path / "table"
    result = run_cli(
        "build", "--street", "flop", "--out", str(out), "--scheduler", address, "--connect-timeout", "2", timeout=60
    )
    assert result.returncode == 2, result.stderr
    assert result.stderr.startswith(f"corvu table build: cannot reach the Dask scheduler at {address}: ")
    assert len(result.stderr.splitlines()) == 1, result.stderr
    assert not out.exists()


# ---- Short deck ------------------------------------------------------------------

SHORT_DECK_GAMES = ["shortdeck", "shortdeck-straight"]
SD_VILLAIN = "99+,AJs+,KQs,T9s-76s:0.5,A6o:0.25"


def sd_rows(game, board, villain=SD_VILLAIN, bins=10):
    """The rows of one canonical board of a short-deck game, as (heroes, equities)."""
    kind = corvu_game.game_type(game)
    villain_range = villain_range_of(villain, kind)
    heroes, _, equities, _, _ = _native.strength_table_rows(int(kind), [board], villain_range, bins)
    n = len(heroes) // 8
    return struct.unpack(f"<{n}Q", heroes), struct.unpack(f"<{n}d", equities)


def sd_board(text, game="shortdeck"):
    """The canonical board of a text, one of the street's canonical short-deck boards."""
    board = corvu.mask(corvu.canonical_board(text, game=game))
    assert board in corvu.canonical_boards(len(text) // 2, game=game).tolist()
    return board


def per_combo_equity(hero, board, game, villain=SD_VILLAIN):
    """The range engine's exact equity of one hero hand against the villain range."""
    result = corvu.equity(texts(hero), villain, board=texts(board), game=game)
    assert result.exact
    return result.equity[0]


@pytest.mark.parametrize("game", SHORT_DECK_GAMES)
def test_short_deck_rows_are_the_range_engines_per_combo_equity(game):
    boards = [sd_board(text, game) for text in ("Ts9s6d", "AhAd9c6s", "6c6d6h7sTc", "KsQsJs8d7h")]
    for board in boards:
        heroes, equities = sd_rows(game, board)
        assert all(hero & ~corvu_game.SHORT_DECK == 0 for hero in heroes)
        for row in (0, len(heroes) // 3, len(heroes) - 1):
            expected = per_combo_equity(heroes[row], board, game)
            assert equities[row] == pytest.approx(expected, abs=1e-12), (game, texts(board), texts(heroes[row]))


def test_the_short_deck_rulings_differ_where_a_straight_meets_trips():
    # T9 on 6c6d6h7s8c makes a straight: trips play where trips beat it.
    board = sd_board("6c6d6h7s8c")
    hero = canon.canonicalize_situation(mask("Tc9d"), mask("6c6d6h7s8c"))[0]
    assert canon.canonicalize_situation(mask("Tc9d"), mask("6c6d6h7s8c"))[1] == board
    found = {}
    for game in SHORT_DECK_GAMES:
        heroes, equities = sd_rows(game, board, villain="all")
        found[game] = equities[heroes.index(hero)]
        assert found[game] == pytest.approx(per_combo_equity(hero, board, game, "random"), abs=1e-12)
    assert found["shortdeck-straight"] > found["shortdeck"] + 0.3


def test_short_deck_layout_counts_the_game_situations():
    from corvu.tables._layout import canonical_boards, hero_bounds, rows_per_board

    deck = corvu_game.SHORT_DECK
    counts = [int(rows_per_board(canonical_boards(street, GameType.ShortDeck), deck).sum()) for street in STREETS]
    assert counts == [corvu.canonical_situation_count(n, game="shortdeck") for n in (3, 4, 5)]
    assert counts == [186696, 1340856, 7723728]
    rng = random.Random(5)
    for board in rng.sample(canonical_boards("turn", GameType.ShortDeck), 3):
        free = [c for c in range(52) if deck >> c & 1 and not board >> c & 1]
        heroes = sorted(
            h
            for h in (1 << a | 1 << b for a, b in itertools.combinations(free, 2))
            if canon.canonicalize_situation(h, board) == (h, board)
        )
        assert hero_bounds(board, deck) == (heroes[0], heroes[-1])
        assert sd_rows("shortdeck", board)[0] == tuple(heroes)


@pytest.fixture(scope="module")
def sd_reference(cluster, tmp_path_factory):
    out = tmp_path_factory.mktemp("shortdeck")
    manifest = build(spec(out, game="shortdeck", villain=SD_VILLAIN, parts=2, limit_boards=4), client=cluster)
    return out, manifest


def test_short_deck_build_and_lookup_in_any_suit_form(sd_reference):
    out, manifest = sd_reference
    assert (manifest["game"], manifest["complete"]) == ("shortdeck", True)
    table = tables.open(out)
    assert (table.game, table.street, table.villain) == ("shortdeck", "flop", SD_VILLAIN)
    assert repr(table).startswith("<corvu.tables.Table shortdeck flop, ")
    boards = corvu.canonical_boards(3, game="shortdeck")[:4].tolist()
    arrow = table.to_arrow()
    assert sorted(set(arrow["board"].to_pylist())) == boards
    assert len(table) == sum(len(sd_rows("shortdeck", board)[0]) for board in boards)
    rng = random.Random(11)
    for row in rng.sample(range(arrow.num_rows), 3):
        hero, board = arrow["hero"][row].as_py(), arrow["board"][row].as_py()
        suits = list(range(4))
        rng.shuffle(suits)
        found = table.lookup(texts(renamed(hero, suits)), texts(renamed(board, suits)))
        assert (found["hero"], found["board"], found["equity"]) == (hero, board, arrow["equity"][row].as_py())
        assert found["equity"] == pytest.approx(per_combo_equity(hero, board, "shortdeck"), abs=1e-12)
    board = texts(boards[0])
    with pytest.raises(ValueError, match=r"^'5h' is not in the short deck$"):
        table.lookup("Ah5h", board)
    with pytest.raises(ValueError, match="is not in the short deck"):
        table.lookup("AhKh", "2c3c4c")


def test_short_deck_lookup_command_refuses_a_low_card(sd_reference, cli):
    out, _ = sd_reference
    board = texts(corvu.canonical_boards(3, game="shortdeck")[0])
    hero = next(h for h in ("AsKd", "QsJd") if h[:2] not in board and h[2:] not in board)
    row = json.loads(cli("table", "lookup", str(out), "--hero", hero, "--board", board, "--json").stdout)
    assert row["equity"] == pytest.approx(per_combo_equity(mask(hero), mask(board), "shortdeck"), abs=1e-12)
    refused = cli("table", "lookup", str(out), "--hero", "As4d", "--board", board)
    assert refused.returncode == 2
    assert refused.stderr == "corvu table lookup: '4d' is not in the short deck\n"


def test_a_manifest_without_a_game_is_a_holdem_table(reference, cluster, tmp_path):
    out, manifest = reference
    assert manifest["game"] == "holdem"
    copy = copy_table(out, tmp_path / "table")
    edit_manifest(copy, lambda m: m.pop("game") and None)
    table = tables.open(copy)
    assert table.game == "holdem"
    board = canon.canonical_boards(3)[2]
    hero = canon.canonicalize_situation(mask("AsKd"), board)[0]
    assert table.lookup(hero, board)["equity"] == pytest.approx(one_combo_equity(hero, board), abs=1e-12)
    # A Hold'em build completes it without work, and records the game.
    parts = {p.name: p.stat().st_mtime_ns for p in copy.glob("part-*.parquet")}
    rebuilt = build(spec(copy), client=cluster)
    assert checksums(rebuilt) == checksums(manifest)
    assert {p.name: p.stat().st_mtime_ns for p in copy.glob("part-*.parquet")} == parts
    assert json.loads((copy / "manifest.json").read_text())["game"] == "holdem"


@pytest.mark.parametrize(
    ("manifest_game", "other"), [(None, "shortdeck"), ("holdem", "shortdeck-straight"), ("shortdeck", "holdem")]
)
def test_resuming_with_another_game_is_refused(reference, sd_reference, tmp_path, cli, manifest_game, other):
    source, _ = sd_reference if manifest_game == "shortdeck" else reference
    copy = copy_table(source, tmp_path / "table")
    if manifest_game is None:
        edit_manifest(copy, lambda m: m.pop("game") and None)
    built = manifest_game or "holdem"
    villain = SD_VILLAIN if built == "shortdeck" else "all"
    parts, limit = (2, 4) if built == "shortdeck" else (6, 12)
    with pytest.raises(ValueError) as refused:
        build(spec(copy, game=other, villain=villain, parts=parts, limit_boards=limit))
    assert str(refused.value) == (
        f"{copy / 'manifest.json'} was built with game {built!r}, not {other!r} (--game); use another --out directory"
    )
    args = ["--villain", villain, "--parts", str(parts), "--limit-boards", str(limit)]
    result = cli("table", "build", "--street", "flop", "--game", other, "--out", str(copy), *args)
    assert result.returncode == 2
    assert result.stderr.startswith("corvu table build: "), result.stderr
    assert "(--game)" in result.stderr, result.stderr


@pytest.mark.parametrize("game", ["plo", "plo4", "plo5", "plo6", "plo8", "bigo", GameType.Plo])
def test_omaha_games_have_no_tables(tmp_path, game):
    with pytest.raises(ValueError) as refused:
        BuildSpec(street="flop", out=tmp_path / "table", game=game)
    assert str(refused.value) == (
        "hand-strength tables have two hero cards: use holdem, shortdeck or shortdeck-straight, "
        f"not {corvu_game.game_key(corvu_game.game_type(game))}"
    )
    assert not (tmp_path / "table").exists()


def test_build_spec_keeps_the_games_name(tmp_path):
    assert BuildSpec(street="flop", out=tmp_path, game=GameType.ShortDeckStraight).game == "shortdeck-straight"
    assert BuildSpec(street="flop", out=tmp_path, game=" Hold'em ").game == "holdem"
    assert BuildSpec(street="flop", out=tmp_path).game == "holdem"
