import json
import re
import subprocess
import sys
from pathlib import Path

import pytest

import corvu

# The version as project(VERSION) in CMakeLists.txt states it, the one place it is written.
PROJECT_VERSION = re.search(
    r"project\(corvu VERSION ([0-9.]+)", (Path(__file__).resolve().parents[2] / "CMakeLists.txt").read_text()
).group(1)


def test_python_dash_m_corvu_runs_the_command_line():
    out = subprocess.run([sys.executable, "-m", "corvu", "--version"], capture_output=True, text=True, timeout=120)
    assert out.returncode == 0
    assert out.stdout.strip() == f"corvu {corvu.__version__}" == f"corvu {PROJECT_VERSION}"


def test_version_and_help(cli):
    out = cli("--version")
    assert out.returncode == 0
    assert out.stdout.strip() == f"corvu {corvu.__version__}" == f"corvu {PROJECT_VERSION}"
    out = cli("--help")
    assert out.returncode == 0
    assert "deal" in out.stdout


def test_seeded_deal_is_reproducible(cli):
    out = cli("deal", "--seed", "42", "--hands", "3", "--cards", "2")
    assert out.returncode == 0, out.stderr
    assert out.stdout.splitlines() == ["Hand 1: 8d 8h", "Hand 2: 2d Qs", "Hand 3: Ad 3h"]
    assert cli("deal", "--seed", "42", "--cards", "5").stdout == "8d 8h 2d Qs Ad\n"
    assert cli("deal", "--seed", "0x2a", "--cards", "1").stdout == "8d\n"


def test_unseeded_deal_gives_distinct_cards(cli):
    out = cli("deal", "--hands", "4", "--cards", "13")
    assert out.returncode == 0, out.stderr
    cards = [card for line in out.stdout.splitlines() for card in line.split(": ")[1].split()]
    assert len(cards) == len(set(cards)) == 52


BAD_INPUT = [
    # deal
    (["deal", "--hands", "x"], "invalid count 'x'"),
    (["deal", "--cards", "0"], "count 0 must be at least 1"),
    (["deal", "--seed", "-1"], "out of range"),
    (["deal", "--seed", "abc"], "invalid seed 'abc'"),
    (["deal", "--seed", str(2**64)], "seed 18446744073709551616 out of range: expected 0 to 2**64 - 1"),
    (["deal", "--hands", "9", "--cards", "6"], "a deck has 52"),
    (["deal", "--hands", "1", "--cards", str(2**70)], "a deck has 52"),
    (["deal", "--hands", "24", "--board"], "corvu deal: 24 hands of 2 cards and a board of 5 need 53 cards"),
    (["deal", "--hands", "14", "--game", "plo"], "corvu deal: 14 hands of 4 cards need 56 cards; a deck has 52"),
    (["shuffle"], "invalid choice"),
    (["deal", "--bogus"], "unrecognized arguments"),
    # eval
    (["eval", "AsKs"], "corvu eval: a hand is made of 5 to 7 cards, got 2"),
    (["eval", "AsKsQsJsTs9s8s7s"], "a hand is made of 5 to 7 cards, got 8"),
    (["eval", "AsAsKsQsJs"], "corvu eval: cards 'AsAsKsQsJs': 'As' is given twice"),
    (["eval", "AsXsKsQsJs"], "corvu eval: cards 'AsXsKsQsJs': 'Xs' is not a card"),
    (["eval", "AsK"], "corvu eval: cards 'AsK': 'K' is not a card"),
    (["eval"], "give 5 to 7 cards"),
    (["eval", "--board", "Ts9s2d"], "exactly one of --hole and --judge"),
    (["eval", "--board", "Ts9s2d", "--hole", "AsKs", "--judge", "2c3c"], "exactly one of --hole and --judge"),
    (["eval", "AsKsQsJsTs", "--board", "2c3c4c"], "give either cards"),
    (["eval", "--board", "Ts9s", "--hole", "AsKs"], "the board has 2 cards; give 3, 4 or 5"),
    (["eval", "--board", "Ts9s2d", "--hole", "AsKs", "--game", "plo"], "the hand has 2 cards; a PLO hand has 4"),
    (["eval", "--board", "Ts9sTs", "--hole", "AsKs"], "corvu eval: --board 'Ts9sTs': 'Ts' is given twice"),
    (["eval", "--board", "Ts9s2d", "--judge", "AsKs", "AsQd"], "player 1 and player 2 share As"),
    (["eval", "--game", "omaha", "AsKsQsJsTs"], "invalid choice"),
    # range
    (["range", "AA:2"], "corvu range: 'AA:2': range weight must be in (0.0, 1.0]"),
    (["range", "AA:0.5\n1"], "corvu range: 'AA:0.5\\x0A1': range weight has trailing characters"),
    (["range", "QQ+ KK"], "corvu range: 'QQ+ KK': unexpected characters"),
    (
        ["range", "AA", "--game", "plo"],
        'corvu range: PLO range item "AA": "AA" has 2 rank symbol(s); a rank pattern is exactly 4 symbols; '
        'pad the unknown cards with \'*\' (e.g. "AA" -> "AA**")',
    ),
    (["range", "AA\t*", "--game", "plo"], "whitespace is allowed around ',' and ':' only"),
    (["range", "--top", "1.5"], "corvu range: rank_starting_hands: top_percent must be in (0.0, 1.0], got 1.500000"),
    (["range", "--top", "nan"], "corvu range: rank_starting_hands: top_percent must be in (0.0, 1.0]"),
    (["range", "--top", "0.6", "--game", "plo6"], "more than a PLO6 range may hold (4194304)"),
    (["range", "--top", "x"], "invalid fraction 'x'"),
    (["range"], "give either a range TEXT or --top FRACTION"),
    (["range", "AA", "--top", "0.1"], "give either a range TEXT or --top FRACTION"),
    (["range", "AA", "--game", "omaha"], "invalid choice"),
    # equity
    (["equity", "AhKh"], "corvu equity: equity needs at least two players, got 1"),
    (["equity", "AhKh", "AhQd"], "corvu equity: player 1 and player 2 share Ah"),
    (["equity", "AhKh", "QsQ"], "corvu equity: player 2: 'QsQ': "),
    (["equity", "AhKh", "QsQx"], "corvu equity: player 2: 'QsQx': "),
    (["equity", "AhKh", "QsQd", "--board", "2c3c"], "corvu equity: the board has 2 cards; give 0, 3, 4 or 5"),
    (["equity", "AhKh", "QsQd", "--iterations", "-1"], "must not be negative"),
    (["equity", "AhKh", "QsQd", "--iterations", str(2**31)], "out of range for a 32-bit integer"),
    (["equity", "AhKh", "QsQd", "--threads", str(-(2**31) - 1)], "out of range for a 32-bit integer"),
    (["equity", "AhKh", "QsQd", "--seed", str(2**64)], "out of range: expected 0 to 2**64 - 1"),
    (["equity", "AhKh", "QsQd", "--game", "stud"], "invalid choice"),
    (["equity", *["AhKh"] * 11], "corvu equity: Hold'em takes at most 10 players, got 11"),
    (["equity", "AhKhQh", "QsQd"], "corvu equity: player 1 has 3 cards; a Hold'em hand has 2"),
    (["equity", "AsKsQh2d", "JcTc9d8d"], "corvu equity: player 1 has 4 cards; a Hold'em hand has 2"),
    (["equity", "AhKh", "QQ+ KK"], "corvu equity: player 2: 'QQ+ KK': unexpected characters"),
    (["equity", "AhKh", "QsQd", "--dead", "Ah"], "corvu equity: player 1 and the dead cards share Ah"),
    (["equity", "AhKh", "QQ+", "--dead", "Ah"], "corvu equity: player 1 and the dead cards share Ah"),
    (["equity", "AhKh", "AA", "AA"], "corvu equity: no deal gives every player a hand"),
    (["equity", "AhKh", "QsQd", "--dead", "Ah2"], "corvu equity: --dead 'Ah2': '2' is not a card"),
    (["equity", "AhKh", "QsQd", "--target-std-error", "0"], "standard error 0 must be a positive number"),
    (["equity", "AhKh", "QsQd", "--target-std-error", "x"], "invalid standard error 'x'"),
    (["equity", "-", "-"], "corvu equity: '-' (read from stdin) may stand for one hand or range only"),
    # range-equity
    (["range-equity", "AA", "AQx"], "corvu range-equity: player 2: 'AQx': non-pair starting hand must end with 's'"),
    (["range-equity", "AA", "KK", "--board", "2c3c"], "corvu range-equity: the board has 2 cards; give 0, 3, 4 or 5"),
    (["range-equity", "AA", "KK", "--board", "2c3"], "--board '2c3': '3' is not a card"),
    (["range-equity", "AA", "KK", "--aggregate", "--top", "3"], "cannot be combined with --aggregate"),
    (["range-equity", "AA", "KK", "--top", "0"], "must be at least 1"),
    (["range-equity", "AA", "KK", "--iterations", "-5"], "must not be negative"),
    (["range-equity", "AA", "KK", "--seed", "-1"], "out of range: expected 0 to 2**64 - 1"),
    (["range-equity", "AhKh", "AhKd", "--aggregate", "--iterations", "10"], "player 1 and player 2 share Ah"),
    (
        ["range-equity", "AA", "KK", "--board", "Ts9s2d", "--dead", "Ts"],
        "corvu range-equity: the board and the dead cards share Ts",
    ),
    (["range-equity", "AA", "KK", "--target-std-error", "0.01"], "--target-std-error stops sampled deals"),
    (["range-equity", "22+,A2s+,K2s+,Q2s+", "AKo", "--iterations", "2000000"], "would allocate ~"),
    # canon
    (["canon"], "corvu canon: give --board, --hero (with or without --board) or --count"),
    (["canon", "--board", "Xd"], "corvu canon: --board 'Xd': 'Xd' is not a card"),
    (["canon", "--board", "KdK"], "corvu canon: --board 'KdK': 'K' is not a card"),
    (["canon", "--board", "KdKd"], "corvu canon: --board 'KdKd': 'Kd' is given twice"),
    (["canon", "--board", "2c3c4c5c6c7c"], "corvu canon: the board has 6 cards; give 0, 1, 2, 3, 4 or 5"),
    (["canon", "--hero", "As"], "corvu canon: the hero has 1 card; a Hold'em hand has 2"),
    (["canon", "--hero", "AsKs", "--board", "Ks2c3d"], "corvu canon: the hero and the board share Ks"),
    (
        ["canon", "--count", "6"],
        "corvu canon: argument --count: invalid board size '6': expected 3 (flop), 4 (turn) or 5 (river)",
    ),
    (["canon", "--count", "3", "--board", "2c3c4c"], "corvu canon: --count cannot be combined with --hero or --board"),
]


@pytest.mark.parametrize(("args", "fragment"), BAD_INPUT)
def test_bad_input_is_one_line_and_status_2(cli, args, fragment):
    out = cli(*args)
    assert out.returncode == 2
    assert out.stdout == ""
    assert len(out.stderr.splitlines()) == 1, out.stderr
    assert fragment in out.stderr
    assert "Traceback" not in out.stderr


def test_output_cut_short_by_the_reader_is_no_error():
    # Like `python -m corvu range "****" --game plo --list | head -1`.
    with subprocess.Popen(
        [sys.executable, "-m", "corvu", "range", "****", "--game", "plo", "--list"],  # megabytes of output
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
    ) as process:
        process.stdout.readline()
        process.stdout.close()
        stderr = process.stderr.read().decode()
        process.wait(timeout=60)
    assert "Traceback" not in stderr


# Runs the command line in a child of its own and reports the child's peak
# resident size, so that no earlier child of the test process counts. The
# command may use at most 4 GiB of address space and 60 s, so that a
# regression fails the test instead of exhausting the machine.
MEASURE = """
import json, resource, subprocess, sys, time
def cap():
    resource.setrlimit(resource.RLIMIT_AS, (4 << 30, 4 << 30))
start = time.monotonic()
command = [sys.executable, "-m", "corvu", *sys.argv[1:]]
out = subprocess.run(command, capture_output=True, text=True, timeout=60, preexec_fn=cap)
print(json.dumps({"status": out.returncode, "stderr": out.stderr, "seconds": time.monotonic() - start,
                  "peak_kib": resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss}))
"""


@pytest.mark.parametrize("board", ["2c7d9hTsJs", "2c7d9hTs"])
def test_wide_omaha_range_equity_answers_on_the_river_and_turn(board):
    # Every combo against every combo, exactly: the strength sweep keeps memory per combo.
    args = ["range-equity", "****", "****", "--game", "plo", "--board", board, "--iterations", "0"]
    report = json.loads(subprocess.check_output([sys.executable, "-c", MEASURE, *args], timeout=120))
    assert report["status"] == 0, report["stderr"]
    assert report["peak_kib"] < 2 << 20  # under 2 GiB


@pytest.mark.parametrize(("board", "iterations"), [("2c7d9h", "100"), ("", "100"), ("", "0")])
def test_wide_omaha_range_equity_is_refused_up_front(board, iterations):
    # Every combo against every combo on sampled boards or preflop, scanned pair
    # by pair: the pair counters alone would take many GiB.
    args = ["range-equity", "****", "****", "--game", "plo", "--board", board, "--iterations", iterations]
    report = json.loads(subprocess.check_output([sys.executable, "-c", MEASURE, *args], timeout=120))
    assert report["status"] == 2
    assert report["stderr"].startswith("corvu range-equity: this request would allocate ~")
    assert "--aggregate on the command line" in report["stderr"]
    assert "RangeEquityMode" not in report["stderr"]
    assert report["peak_kib"] < 1 << 20  # under 1 GiB
    assert report["seconds"] < 30
