import re
import subprocess
import sys

import pytest


def run(*args):
    return subprocess.run([sys.executable, "-m", "corvu", "canon", *args], capture_output=True, text=True, timeout=300)


@pytest.mark.parametrize(
    "args, lines",
    [
        (["--board", "Kd5dKc7c"], ["board  Kc 7c Kd 5d  (mask 0x1010820)"]),
        (["--board", "Ah Kd, 2h"], ["board  Ac 2c Kd  (mask 0x1001001)"]),
        (
            ["--hero", "AdAh", "--board", "4c3d2h"],
            ["hero   Ad Ah  (mask 0x4002000000)", "board  4c 3d 2h  (mask 0x4004004)", "hand   AA"],
        ),
        (["--hero", "ksas"], ["hero   Ac Kc  (mask 0x1800)", "hand   AKs"]),
    ],
)
def test_canonical_forms(args, lines):
    out = run(*args)
    assert out.returncode == 0, out.stderr
    assert out.stdout.splitlines() == lines
    assert out.stderr == ""


def test_count_prints_the_number_and_the_time():
    out = run("--count", "3")
    assert out.returncode == 0, out.stderr
    assert re.fullmatch(r"1286792 canonical flop situations \(3 board cards\) in \d+\.\d\d s\n", out.stdout)


@pytest.mark.parametrize(
    "args, message",
    [
        ([], "corvu canon: give --board, --hero (with or without --board) or --count"),
        (["--board", "Xd"], "corvu canon: --board 'Xd': 'Xd' is not a card (Invalid rank char)"),
        (["--board", "KdK"], "corvu canon: --board 'KdK': cards are two characters each, like Kd or 7c"),
        (["--board", "KdKd"], "corvu canon: --board 'KdKd' holds a card twice"),
        (["--board", "2c3c4c5c6c7c"], "corvu canon: --board '2c3c4c5c6c7c' has 6 cards; a board has at most 5"),
        (["--hero", "As"], "corvu canon: --hero 'As' has 1 card; a Hold'em hand has 2"),
        (["--hero", "AsKs", "--board", "Ks2c3d"], "corvu canon: Ks is both in --hero and on --board"),
        (["--count", "6"],
         "corvu canon: argument --count: invalid board size '6': expected 3 (flop), 4 (turn) or 5 (river)"),
        (["--count", "3", "--board", "2c3c4c"], "corvu canon: --count cannot be combined with --hero or --board"),
    ],
)
def test_bad_input_is_one_line_and_exit_2(args, message):
    out = run(*args)
    assert out.returncode == 2
    assert out.stdout == ""
    assert out.stderr == message + "\n"
