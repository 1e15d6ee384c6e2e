import subprocess
import sys

import pytest


def run(*args):
    return subprocess.run([sys.executable, "-m", "corvu", "equity", *args], capture_output=True, text=True, timeout=120)


def test_exact_preflop_table():
    out = run("AhKh", "QsQd")
    assert out.returncode == 0, out.stderr
    lines = out.stdout.splitlines()
    assert lines[0].split() == ["hand", "win", "%", "tie", "%", "equity", "%", "std", "err", "%"]
    assert lines[1].split()[0] == "AhKh" and lines[1].split()[3] == "46.214"
    assert lines[2].split()[0] == "QsQd" and lines[2].split()[3] == "53.786"
    assert lines[3] == "trials: 1712304 (exact enumeration); split pots: 0.393 %"


def test_seeded_monte_carlo_omaha_with_board_repeats():
    args = ["AsKsQh2d", "JcTc9d8d", "--game", "plo", "--board", "Js9s2c", "--iterations", "500", "--seed", "7"]
    first, second = run(*args), run(*args, "--threads", "2")
    assert first.returncode == 0, first.stderr
    assert first.stdout == second.stdout
    assert "trials: 500 (Monte Carlo)" in first.stdout


@pytest.mark.parametrize(
    "args, fragment",
    [
        (["AhKh", "AhQd"], "overlapping cards between players or board"),
        (["AhKh", "QsQ"], "cards are two characters each"),
        (["AhKh", "QsQx"], "'Qx' is not a card (Invalid suit char)"),
        (["AhKh", "QsQd", "--board", "2c3c"], "board must have 0 (preflop) or 3-5"),
        (["AhKh", "QsQd", "--iterations", "-1"], "must not be negative"),
        (["AhKh", "QsQd", "--game", "stud"], "invalid choice"),
        (["AhKh"] * 11, "at most 10 players supported for Hold'em (got 11)"),
        (["AhKhQh", "QsQd"], "invalid hole mask card count"),
    ],
)
def test_bad_input_is_one_line_and_status_2(args, fragment):
    out = run(*args)
    assert out.returncode == 2
    assert len(out.stderr.splitlines()) == 1 and fragment in out.stderr, out.stderr
