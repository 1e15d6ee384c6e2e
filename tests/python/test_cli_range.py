import subprocess
import sys

import pytest


def run(*args):
    return subprocess.run([sys.executable, "-m", "corvu", *args], capture_output=True, text=True, timeout=120)


def test_counts_and_total_weight():
    out = run("range", "AA:0.5, KK")
    assert out.returncode == 0, out.stderr
    assert out.stdout == "12 combos, total weight 9.0\n"
    assert run("range", "AA**", "--game", "plo").stdout == "6961 combos, total weight 6961.0\n"
    assert run("range", "").stdout == "0 combos, total weight 0.0\n"


def test_list_prints_every_combo_with_its_weight():
    out = run("range", "AA:0.5, AsKs", "--list")
    assert out.returncode == 0, out.stderr
    assert out.stdout.splitlines() == [
        "7 combos, total weight 4.0",
        "AcAd 0.5",
        "AcAh 0.5",
        "AdAh 0.5",
        "AcAs 0.5",
        "AdAs 0.5",
        "AhAs 0.5",
        "KsAs 1.0",
    ]
    plo = run("range", "AsAdKhKc:0.25", "--game", "plo", "--list").stdout.splitlines()
    assert plo == ["1 combos, total weight 0.25", "KcAdKhAs 0.25"]


def test_top_fraction():
    out = run("range", "--top", "0.05")
    assert out.returncode == 0, out.stderr
    assert out.stdout.splitlines() == ["8 classes: AA KK QQ JJ TT 99 88 AKs", "46 combos, total weight 46.0"]
    listed = run("range", "--top", "0.15", "--list").stdout.splitlines()
    assert listed[0].startswith("25 classes: AA KK QQ") and listed[1] == "166 combos, total weight 166.0"
    assert len(listed) == 2 + 166 and all(line.endswith(" 1.0") for line in listed[2:])
    assert run("range", "--top", "0.001").stdout.splitlines() == ["0 classes:", "0 combos, total weight 0.0"]


@pytest.mark.parametrize(
    "args, message",
    [
        (["range", "AA:2"], "corvu range: range weight must be in (0.0, 1.0]"),
        (["range", "AA:0.5\n1"], "corvu range: range weight has trailing characters: 0.5\\x0A1"),
        (
            ["range", "AA", "--game", "plo"],
            'corvu range: PLO range item "AA": "AA" has 2 rank symbol(s); a rank pattern is exactly 4 symbols; '
            "pad the unknown cards with '*' (e.g. \"AA\" -> \"AA**\")",
        ),
        (["range", "AA\t*", "--game", "plo"], "whitespace is allowed around ',' and ':' only"),
        (["range", "--top", "1.5"], "corvu range: rank_starting_hands: top_percent must be in (0.0, 1.0], got 1.500000"),
        (["range", "--top", "0.2", "--game", "plo"], "rank_starting_hands: only Hold'em starting hands are ranked"),
        (["range", "--top", "x"], "invalid fraction 'x'"),
        (["range"], "give either a range TEXT or --top FRACTION"),
        (["range", "AA", "--top", "0.1"], "give either a range TEXT or --top FRACTION"),
        (["range", "AA", "--game", "omaha"], "invalid choice"),
    ],
)
def test_errors_are_one_line_and_status_2(args, message):
    out = run(*args)
    assert out.returncode == 2
    assert out.stdout == ""
    assert len(out.stderr.splitlines()) == 1, out.stderr
    assert message in out.stderr and "Traceback" not in out.stderr
