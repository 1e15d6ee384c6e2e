import subprocess
import sys

import pytest


def run(*args):
    return subprocess.run(
        [sys.executable, "-m", "corvu", "range-equity", *args], capture_output=True, text=True, timeout=120
    )


def test_exact_flop_with_top_combos():
    out = run("QQ+,AKs", "JJ-88,AQs+", "--board", "Ts9s2d", "--top", "2")
    assert out.returncode == 0, out.stderr
    lines = out.stdout.splitlines()
    assert lines[0].split() == ["hero", "QQ+,AKs", "59.857", "%"]
    assert lines[1].split() == ["villain", "JJ-88,AQs+", "40.143", "%"]
    assert lines[2] == "trials: 1176 (exact: every board)"
    assert lines[3] == "best hero combos:"
    assert lines[4].split() == ["AsAd", "68.719", "%"]
    assert lines[6] == "worst hero combos:"
    assert lines[7].split()[0] in ("AhKh", "AcKc")
    assert len(lines) == 9


def test_sampled_omaha_aggregate_repeats():
    args = ["AA**,KK**", "****ds", "--game", "plo", "--aggregate", "--iterations", "20000", "--seed", "7"]
    first, second = run(*args), run(*args, "--threads", "2")
    assert first.returncode == 0, first.stderr
    assert first.stdout == second.stdout
    lines = first.stdout.splitlines()
    assert "std err" in lines[0]
    assert lines[2] == "trials: 20000 (Monte Carlo: sampled deals)"


def test_sampled_boards_per_combo():
    out = run("QQ+,AKs", "JJ-88,AQs+", "--iterations", "1000", "--seed", "1")
    assert out.returncode == 0, out.stderr
    assert out.stdout.splitlines()[2] == "trials: 1000 (sampled boards)"
    assert "std err" not in out.stdout


@pytest.mark.parametrize(
    "args, fragment",
    [
        (["AA", "AQx"], "corvu range-equity: non-pair starting hand must end with 's' or 'o': AQx"),
        (["AA", "KK", "--board", "2c3c"], "board must have 0 (preflop) or 3-5"),
        (["AA", "KK", "--board", "2c3"], "cards are two characters each"),
        (["AA", "KK", "--aggregate", "--top", "3"], "cannot be combined with --aggregate"),
        (["AA", "KK", "--top", "0"], "must be at least 1"),
        (["AA", "KK", "--iterations", "-5"], "must not be negative"),
        (["AhKh", "AhKd", "--aggregate", "--iterations", "10"], "appear to block each other"),
        (["22+,A2s+,K2s+,Q2s+", "AKo", "--iterations", "2000000"], "would allocate ~"),
    ],
)
def test_bad_input_is_one_line_and_status_2(args, fragment):
    out = run(*args)
    assert out.returncode == 2
    assert len(out.stderr.splitlines()) == 1 and fragment in out.stderr, out.stderr
