"""The command line gives the package's answers and messages: it reads arguments, calls corvu and prints."""

import ast
import io
import json
import subprocess
import sys
from importlib.metadata import entry_points
from pathlib import Path

import pytest

import corvu
import corvu.cli

CLI_SOURCE = Path(corvu.cli.__file__).parent


def refusal(call):
    with pytest.raises(ValueError) as raised:
        call()
    return str(raised.value)


SAME_MESSAGE = [
    (["equity", "AhKh"], lambda: corvu.equity("AhKh", iterations=0)),
    (["equity", "AsKsQh2d", "JcTc9d8d"], lambda: corvu.equity("AsKsQh2d", "JcTc9d8d", iterations=0)),
    (["equity", "AhKh", "AhQd"], lambda: corvu.equity("AhKh", "AhQd", iterations=0)),
    (["equity", "AhKh", "QQ+", "--board", "KhTs9s"], lambda: corvu.equity("AhKh", "QQ+", board="KhTs9s", iterations=0)),
    (["equity", "AhKh", "QQ+ KK"], lambda: corvu.equity("AhKh", "QQ+ KK", iterations=0)),
    (["equity", "AhKh", "QsQd", "--dead", "Qd"], lambda: corvu.equity("AhKh", "QsQd", dead="Qd", iterations=0)),
    (["equity", *["AhKh"] * 11], lambda: corvu.equity(*["AhKh"] * 11, iterations=0)),
    (["range-equity", "AA", "AQx"], lambda: corvu.range_equity("AA", "AQx", iterations=0)),
    (
        ["range-equity", "****", "****", "--game", "plo", "--board", "2c7d9h", "--iterations", "100"],
        lambda: corvu.range_equity("****", "****", "2c7d9h", game="plo", iterations=100),
    ),
    (["range-equity", "AhKh", "AhKd", "--aggregate"], lambda: corvu.equity("AhKh", "AhKd", iterations=0)),
    (["range", "AA:2"], lambda: corvu.Range("AA:2")),
    (["range", "AA", "--game", "plo"], lambda: corvu.Range("AA", "plo")),
    (["range", "--top", "0.6", "--game", "plo6"], lambda: corvu.Range("60.000000%", "plo6")),
    (
        ["eval", "--board", "Ts9s2d", "--hole", "AsKs", "--game", "plo"],
        lambda: corvu.evaluate("AsKs", "Ts9s2d", game="plo"),
    ),
    (["eval", "--board", "Ts9s2d", "--judge", "AsKs", "AsQd"], lambda: corvu.showdown(["AsKs", "AsQd"], "Ts9s2d")),
    (["canon", "--hero", "AsKs", "--board", "Ks2c3d"], lambda: corvu.canonical_hand("AsKs", "Ks2c3d")),
    (["canon", "--hero", "AsKsQs"], lambda: corvu.canonical_hand("AsKsQs")),
    (["deal", "--hands", "9", "--cards", "6"], lambda: corvu.deal(9, cards=6, board=0)),
]


@pytest.mark.parametrize(("args", "call"), SAME_MESSAGE)
def test_every_command_gives_the_packages_message(cli, args, call):
    message = refusal(call)
    out = cli(*args)
    assert (out.returncode, out.stdout) == (2, "")
    assert out.stderr == f"corvu {args[0]}: {message}\n"


def test_the_omaha_guard_points_command_line_users_to_aggregate(cli):
    # Sampled boards (and the preflop deck) are scanned pair by pair: every
    # Omaha combo against every other takes too much memory.
    out = cli("range-equity", "****", "****", "--game", "plo", "--board", "2c7d9h", "--iterations", "100")
    assert out.returncode == 2
    assert "--aggregate on the command line" in out.stderr
    assert "RangeEquityMode" not in out.stderr
    deals = ["range-equity", "****", "****", "--game", "plo", "--aggregate"]
    assert cli(*deals).returncode == 2  # exact preflop aggregates of every pair are refused too; sampled deals are not
    out = cli(*deals, "--iterations", "2000", "--seed", "3", "--json")
    assert out.returncode == 0, out.stderr
    assert json.loads(out.stdout)["trials"] == 2000


def equity_rows(result):
    return [
        {
            "hand": label,
            "win": None if result.win is None else result.win[i],
            "tie": None if result.tie is None else result.tie[i],
            "equity": result.equity[i],
            "std_error": result.std_error[i],
        }
        for i, label in enumerate(result.players)
    ]


@pytest.mark.parametrize(
    ("players", "flags", "options"),
    [
        (["AhKh", "QsQd"], ["--board", "Ts9s2d"], {"board": "Ts9s2d"}),
        (["AhKh", "QQ+,AKs"], ["--board", "Ts9s2d", "--dead", "8s"], {"board": "Ts9s2d", "dead": "8s"}),
        (["AhKh", "QQ+", "JJ-99"], ["--board", "Ts9s2d"], {"board": "Ts9s2d"}),
        (
            ["AsKsQh2d", "JcTc9d8d"],
            ["--game", "plo", "--iterations", "3000", "--seed", "5"],
            {"game": "plo", "iterations": 3000, "seed": 5},
        ),
    ],
)
def test_equity_json_holds_the_packages_figures(cli, players, flags, options):
    out = cli("equity", *players, *flags, "--json")
    assert out.returncode == 0, out.stderr
    result = corvu.equity(*players, **{"iterations": 0, **options})
    assert json.loads(out.stdout) == {
        "players": equity_rows(result),
        "trials": result.trials,
        "exact": result.exact,
        "split_pots": result.split_pots,
    }


def test_split_pots_are_the_packages(cli):
    out = cli("equity", "AhKh", "QsQd")
    result = corvu.equity("AhKh", "QsQd")
    assert (
        out.stdout.splitlines()[-1]
        == f"trials: 1712304 (exact enumeration); split pots: {100 * result.split_pots:.3f} %"
    )


@pytest.mark.parametrize(
    ("flags", "std_error"),
    [
        (["--board", "Ts9s2d"], 0.0),  # exact per combo: no spread at all
        (["--board", "Ts9s2d", "--aggregate"], 0.0),  # exact aggregates
        (["--iterations", "500", "--seed", "2"], None),  # sampled boards: not estimated
    ],
)
def test_range_equity_json_std_error_is_zero_when_exact(cli, flags, std_error):
    document = json.loads(cli("range-equity", "QQ+,AKs", "JJ-88,AQs+", *flags, "--json").stdout)
    assert document["std_error"] == std_error
    assert document["exact"] == (std_error == 0.0)


def test_range_equity_gives_the_packages_figures(cli):
    args = ["QQ+,AKs", "JJ-88,AQs+", "--board", "Ts9s2d", "--dead", "Ks8d"]
    document = json.loads(cli("range-equity", *args, "--top", "3", "--json").stdout)
    per_combo = corvu.range_equity("QQ+,AKs", "JJ-88,AQs+", "Ts9s2d", dead="Ks8d", iterations=0)
    ranked = sorted(per_combo.hero, key=lambda entry: entry[1], reverse=True)
    assert document["hero"] == {"range": "QQ+,AKs", "equity": per_combo.hero_equity}
    assert document["villain"] == {"range": "JJ-88,AQs+", "equity": per_combo.villain_equity}
    assert document["best"] == [{"combo": combo, "equity": value} for combo, value, _ in ranked[:3]]
    assert document["worst"] == [{"combo": combo, "equity": value} for combo, value, _ in ranked[::-1][:3]]
    sampled = ["--aggregate", "--iterations", "1000000", "--seed", "9", "--target-std-error", "0.01"]
    document = json.loads(cli("range-equity", *args, *sampled, "--json").stdout)
    both = corvu.equity(
        "QQ+,AKs", "JJ-88,AQs+", board="Ts9s2d", dead="Ks8d", iterations=1_000_000, seed=9, target_std_error=0.01
    )
    assert (document["hero"]["equity"], document["std_error"], document["trials"]) == (
        both.equity[0],
        both.std_error[0],
        both.trials,
    )
    assert both.trials < 1_000_000  # the target stopped it


def test_range_deal_and_canon_print_the_packages_values(cli):
    listed = cli("range", "--top", "5%", "--list").stdout.splitlines()
    top = corvu.Range(",".join(corvu.starting_hands(0.05)))
    assert listed[2:] == [f"{combo} {weight!r}" for combo, weight in top]
    document = json.loads(cli("deal", "--seed", "42", "--hands", "3", "--board", "--json").stdout)
    hands, board = corvu.deal(3, seed=42)
    assert document == {"hands": [[str(card) for card in hand] for hand in hands], "board": [str(c) for c in board]}
    shown = cli("deal", "--seed", "42", "--hands", "2", "--game", "plo", "--board").stdout.splitlines()
    hands, board = corvu.deal(2, "plo", seed=42)
    assert shown == [
        f"Hand 1: {' '.join(map(str, hands[0]))}",
        f"Hand 2: {' '.join(map(str, hands[1]))}",
        f"Board: {' '.join(map(str, board))}",
    ]
    hero, canonical_board = corvu.canonical_hand("9h8h", "Th7h2c")
    document = json.loads(cli("canon", "--hero", "9h8h", "--board", "Th7h2c", "--json").stdout)
    assert document == {
        "hero": " ".join(map(str, hero)),
        "hero_mask": corvu.mask(hero),
        "board": " ".join(map(str, canonical_board)),
        "board_mask": corvu.mask(canonical_board),
        "hand": "98s",
    }


@pytest.fixture
def stdin(monkeypatch):
    """Feeds text to the command line's stdin and tells how much of it was read."""

    def feed(text):
        stream = io.StringIO(text)
        monkeypatch.setattr("sys.stdin", stream)
        return stream

    return feed


@pytest.mark.parametrize(
    ("args", "text", "same"),
    [
        (
            ["equity", "AhKh", "-", "--board", "Ts9s2d"],
            "QQ+,\nAKs\n",
            ["equity", "AhKh", "QQ+, AKs", "--board", "Ts9s2d"],
        ),
        (["equity", "-", "QsQd"], " Ah Kh\n", ["equity", "Ah Kh", "QsQd"]),
        (
            ["range-equity", "QQ+", "-", "--board", "Ts9s2d"],
            "JJ-88\n",
            ["range-equity", "QQ+", "JJ-88", "--board", "Ts9s2d"],
        ),
        (["range", "-", "--list"], "AA:0.5,AKs\n", ["range", "AA:0.5,AKs", "--list"]),
        (["range", "-", "--game", "plo"], "AA**\n", ["range", "AA**", "--game", "plo"]),
        (["eval", "-"], "As Ks Qs Js Ts\n", ["eval", "AsKsQsJsTs"]),
        (
            ["eval", "--board", "Ts9s2d", "--judge", "AhKh", "-"],
            "Tc9c",
            ["eval", "--board", "Ts9s2d", "--judge", "AhKh", "Tc9c"],
        ),
        (["canon", "--hero", "-", "--board", "4c3d2h"], "AdAh\n", ["canon", "--hero", "AdAh", "--board", "4c3d2h"]),
    ],
)
def test_a_dash_reads_one_hand_or_range_from_stdin(cli, stdin, args, text, same):
    stdin(text)
    out = cli(*args)
    assert out.returncode == 0, out.stderr
    assert out.stdout == cli(*same).stdout


def test_stdin_is_read_once_so_a_second_dash_is_refused(cli, stdin):
    stream = stdin("AhKh\nQsQd\n")
    for args in (["equity", "-", "-"], ["range-equity", "-", "-"], ["eval", "--board", "Ts9s2d", "--judge", "-", "-"]):
        out = cli(*args)
        assert out.returncode == 2
        assert out.stdout == ""
        assert out.stderr == f"corvu {args[0]}: '-' (read from stdin) may stand for one hand or range only\n"
    assert stream.tell() == 0  # refused before anything was read


def test_the_command_line_reaches_the_engines_only_through_the_package():
    for path in CLI_SOURCE.glob("*.py"):
        tree = ast.parse(path.read_text())
        modules = {alias.name for node in ast.walk(tree) if isinstance(node, ast.Import) for alias in node.names}
        modules |= {node.module for node in ast.walk(tree) if isinstance(node, ast.ImportFrom) and node.module}
        assert not [name for name in modules if name.split(".")[0] == "_corvu" or name == "corvu._native"], path


def test_the_console_script_runs_the_command_line():
    (script,) = entry_points(group="console_scripts", name="corvu")
    assert script.load() is corvu.cli.main


@pytest.mark.parametrize(
    "module", ["corvu.tables.cli", *sorted(f"corvu.cli.{path.stem}" for path in CLI_SOURCE.glob("[!_]*.py"))]
)
def test_each_module_of_the_command_line_imports_first(module):
    # The table command and the shared arguments import each other's packages.
    out = subprocess.run([sys.executable, "-c", f"import {module}"], capture_output=True, text=True, timeout=120)
    assert out.returncode == 0, out.stderr
