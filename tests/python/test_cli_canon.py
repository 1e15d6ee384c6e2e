import re

import pytest


@pytest.fixture
def run(cli):
    return lambda *args: cli("canon", *args)


@pytest.mark.parametrize(
    ("args", "lines"),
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
def test_canonical_forms(run, args, lines):
    out = run(*args)
    assert out.returncode == 0, out.stderr
    assert out.stdout.splitlines() == lines
    assert out.stderr == ""


def test_count_prints_the_number_and_the_time(run):
    out = run("--count", "3")
    assert out.returncode == 0, out.stderr
    assert re.fullmatch(r"1286792 canonical flop situations \(3 board cards\) in \d+\.\d\d s\n", out.stdout)


def test_every_renaming_of_a_situation_prints_one_form(run):
    renamings = [("7c2d", "7h7s2c2h"), ("7d2c", "7s7h2d2s"), ("7s2h", "7c7d2s2c")]
    outputs = {run("--hero", hero, "--board", board).stdout for hero, board in renamings}
    assert outputs == {"hero   7h 2s  (mask 0x8080000000)\nboard  7c 2c 7d 2h  (mask 0x4040021)\nhand   72o\n"}


@pytest.mark.parametrize(
    ("args", "lines"),
    [
        (["--board", "9s6h6d", "--game", "shortdeck"], ["board  9c 6d 6h  (mask 0x40020080)"]),
        (
            ["--hero", "AsKsQh7d", "--board", "Ts9s2d", "--game", "plo"],
            ["hero   Ac Kc 7d Qh  (mask 0x1000041800)", "board  Tc 9c 2d  (mask 0x2180)"],
        ),
    ],
)
def test_canonical_forms_of_other_games(run, args, lines):
    out = run(*args)
    assert out.returncode == 0, out.stderr
    assert out.stdout.splitlines() == lines


def test_count_in_the_short_deck_and_refusals(run):
    out = run("--count", "3", "--game", "shortdeck")
    assert out.returncode == 0, out.stderr
    assert re.fullmatch(r"186696 canonical shortdeck flop situations \(3 board cards\) in \d+\.\d\d s\n", out.stdout)
    refused = run("--count", "3", "--game", "plo")
    assert refused.returncode == 2
    assert refused.stderr == (
        "corvu canon: canonical situations have two hero cards: use holdem, shortdeck or shortdeck-straight, not plo\n"
    )
    low = run("--board", "5h6h7h", "--game", "shortdeck")
    assert (low.returncode, low.stderr) == (2, "corvu canon: '5h' is not in the short deck\n")
