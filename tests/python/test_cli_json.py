"""--json on every command, the range grid, fractions written as percentages, and the bare `corvu`."""

import json

import pytest

from corvu import Range


@pytest.mark.parametrize(
    ("args", "check"),
    [
        (["deal", "--seed", "7", "--hands", "3"], lambda d: [len(hand) for hand in d["hands"]] == [2, 2, 2]),
        (["eval", "AsKsQsJsTs"], lambda d: d["name"] == "Royal flush" and d["strength"] == 0x9E0000),
        (["eval", "--board", "Ts9s2d", "--judge", "AhKh", "Tc9c"], lambda d: d["winners"] == [2]),
        (["range", "AA:0.5,KK"], lambda d: d == {"combos": 12, "total_weight": 9.0}),
        (["range", "--top", "5%", "--list"], lambda d: d["classes"][:2] == ["AA", "KK"] and len(d["list"]) == 46),
        (
            ["equity", "AhKh", "QsQd", "--board", "Ts9s2d"],
            lambda d: d["exact"] and sum(p["equity"] for p in d["players"]) == pytest.approx(1),
        ),
        (
            ["range-equity", "AA", "KK", "--board", "Ks7d2c", "--top", "1"],
            lambda d: d["hero"]["equity"] == pytest.approx(0.0859, abs=1e-4) and len(d["best"]) == 1,
        ),
        (["canon", "--count", "3"], lambda d: d["count"] == 1_286_792 and d["street"] == "flop"),
        (["canon", "--hero", "AhKh", "--board", "Ts9s2d"], lambda d: {"hero", "board", "hand"} <= d.keys()),
        (["canon", "--board", "Kd5dKc7c"], lambda d: d["board_mask"] > 0),
    ],
)
def test_every_command_prints_one_json_document(cli, args, check):
    out = cli(*args, "--json")
    assert out.returncode == 0, out.stderr
    assert check(json.loads(out.stdout))


def test_range_grid_is_the_packages(cli):
    out = cli("range", "AA,AKs:0.5,72o", "--grid")
    assert out.returncode == 0, out.stderr
    lines = out.stdout.splitlines()
    assert lines[0] == "22 combos, total weight 20.0"
    assert "\n".join(lines[1:]) == Range("AA,AKs:0.5,72o").grid()
    assert lines[1].startswith("AA  1.00 AKs 0.50 AQs    -")
    assert cli("range", "AA**", "--game", "plo", "--grid").returncode == 2


def test_fractions_as_percentages(cli):
    assert cli("range", "--top", "15%").stdout == cli("range", "--top", "0.15").stdout
    assert "invalid fraction '15%%'" in cli("range", "--top", "15%%").stderr


def test_no_command_prints_the_usage(cli):
    out = cli()
    assert out.returncode == 2
    assert out.stdout == ""
    assert out.stderr.startswith("usage: corvu")
    assert "range-equity" in out.stderr
