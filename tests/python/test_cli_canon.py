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
