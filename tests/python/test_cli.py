import subprocess
import sys

import pytest

import corvu


def run(*args):
    return subprocess.run([sys.executable, "-m", "corvu", *args], capture_output=True, text=True, timeout=120)


def test_version_and_help():
    out = run("--version")
    assert out.returncode == 0 and out.stdout.strip() == f"corvu {corvu.__version__}" == "corvu 0.1.0"
    out = run("--help")
    assert out.returncode == 0 and "deal" in out.stdout


def test_seeded_deal_is_reproducible():
    out = run("deal", "--seed", "42", "--hands", "3", "--cards", "2")
    assert out.returncode == 0, out.stderr
    assert out.stdout.splitlines() == ["Hand 1: 8d 8h", "Hand 2: 2d Qs", "Hand 3: Ad 3h"]
    assert run("deal", "--seed", "42", "--cards", "5").stdout == "8d 8h 2d Qs Ad\n"
    assert run("deal", "--seed", "0x2a", "--cards", "1").stdout == "8d\n"


def test_unseeded_deal_gives_distinct_cards():
    out = run("deal", "--hands", "4", "--cards", "13")
    assert out.returncode == 0, out.stderr
    cards = [card for line in out.stdout.splitlines() for card in line.split(": ")[1].split()]
    assert len(cards) == len(set(cards)) == 52


@pytest.mark.parametrize(
    "args, fragment",
    [
        (["deal", "--hands", "x"], "invalid count 'x'"),
        (["deal", "--cards", "0"], "count 0 must be at least 1"),
        (["deal", "--seed", "-1"], "out of range"),
        (["deal", "--seed", "abc"], "invalid seed 'abc'"),
        (["deal", "--hands", "9", "--cards", "6"], "a deck has 52"),
        (["shuffle"], "invalid choice"),
        ([], "required"),
        (["deal", "--bogus"], "unrecognized arguments"),
    ],
)
def test_bad_input_is_one_line_and_status_2(args, fragment):
    out = run(*args)
    assert out.returncode == 2
    assert out.stdout == ""
    assert len(out.stderr.splitlines()) == 1, out.stderr
    assert fragment in out.stderr and "Traceback" not in out.stderr


def test_output_cut_short_by_the_reader_is_no_error():
    # Like `python -m corvu range "****" --game plo --list | head -1`.
    process = subprocess.Popen(
        [sys.executable, "-m", "corvu", "range", "****", "--game", "plo", "--list"],  # megabytes of output
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
    )
    process.stdout.readline()
    process.stdout.close()
    stderr = process.stderr.read().decode()
    process.wait(timeout=60)
    assert "Traceback" not in stderr
