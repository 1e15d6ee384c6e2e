import json

import pytest

from _corvu.range import Range
from _corvu.simulation import GameType, RangeEquityMode, SimulationOptions, calculate_range_equity
from conftest import mask


@pytest.fixture
def run(cli):
    return lambda *args: cli("range-equity", *args)


def test_exact_flop_with_top_combos(run):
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


def test_sampled_omaha_aggregate_repeats(run):
    args = ["AA**,KK**", "****ds", "--game", "plo", "--aggregate", "--iterations", "20000", "--seed", "7"]
    first, second = run(*args), run(*args, "--threads", "2")
    assert first.returncode == 0, first.stderr
    assert first.stdout == second.stdout
    lines = first.stdout.splitlines()
    assert "std err" in lines[0]
    assert lines[2] == "trials: 20000 (Monte Carlo: sampled deals)"


def test_sampled_boards_per_combo(run):
    out = run("QQ+,AKs", "JJ-88,AQs+", "--iterations", "1000", "--seed", "1")
    assert out.returncode == 0, out.stderr
    assert out.stdout.splitlines()[2] == "trials: 1000 (sampled boards)"
    assert "std err" not in out.stdout


def test_dead_cards_leave_combos_and_boards_out(run):
    out = run("QQ+,AKs", "JJ-88,AQs+", "--board", "Ts9s2d", "--dead", "Ks8d", "--aggregate")
    assert out.returncode == 0, out.stderr
    hero, villain = (Range.from_string(text, GameType.Holdem) for text in ("QQ+,AKs", "JJ-88,AQs+"))
    expected = calculate_range_equity(
        hero, villain, mask("Ts9s2d"), SimulationOptions(), RangeEquityMode.AggregateOnly, dead_mask=mask("Ks8d")
    )
    assert out.stdout.splitlines()[0].split()[2] == f"{100 * expected.hero_aggregate_equity:.3f}"
    assert out.stdout.splitlines()[2] == "trials: 1081 (exact: every board)"  # C(47, 2): two cards fewer


def test_every_omaha_hand_against_every_omaha_hand_on_the_river(run):
    # The strength sweep keeps memory per combo, not per pair: exact, and even by symmetry.
    out = run("****", "****", "--game", "plo", "--board", "2c7d9hTsJs", "--json")
    assert out.returncode == 0, out.stderr
    document = json.loads(out.stdout)
    assert (document["trials"], document["exact"]) == (1, True)
    assert document["hero"]["equity"] == pytest.approx(0.5, abs=1e-12)
