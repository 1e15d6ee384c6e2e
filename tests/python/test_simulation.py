import threading
import time

import pytest

from _corvu.range import Combo, Range
from _corvu.simulation import (
    EquityResult,
    GameType,
    PlayerEquity,
    RangeEquityEntry,
    RangeEquityMode,
    RangeEquityResult,
    SimulationMode,
    SimulationOptions,
    calculate_equity,
    calculate_multiway_range_equity,
    calculate_range_equity,
)
from conftest import mask


def test_options():
    o = SimulationOptions()
    assert (o.iterations, o.seed, o.deterministic, o.threads) == (0, 0, False, 0)
    assert o.effective_mode() == SimulationMode.Exact
    seeded = SimulationOptions.mc_seeded(iterations=100000, seed=7)
    assert (seeded.iterations, seeded.seed, seeded.deterministic) == (100000, 7, True)
    assert seeded.effective_mode() == SimulationMode.MonteCarloSeeded
    assert SimulationOptions.mc_random(100000).effective_mode() == SimulationMode.MonteCarloRandom
    assert SimulationOptions.exact().iterations == 0
    assert int(SimulationMode.MonteCarloSeeded) == 2
    o.iterations = -1
    with pytest.raises(RuntimeError, match=r"^calculate_equity: iterations must be >= 0$"):
        calculate_equity([mask("AhKh"), mask("QsQd")], 0, o)
    with pytest.raises(OverflowError, match=r"^SimulationOptions: seed must be in \[0, 18446744073709551615\]$"):
        o.seed = -1
    with pytest.raises(OverflowError, match=r"^SimulationOptions: iterations must be in \[-2147483648, 2147483647\]$"):
        o.iterations = 2**31


def test_known_preflop_answer():
    result = calculate_equity([mask("AhKh"), mask("QsQd")], 0, SimulationOptions())
    assert result.exact
    assert result.trials == 1712304
    assert result.players[0].equity == pytest.approx(0.462144572, abs=5e-10)
    assert result.players[1].equity == pytest.approx(0.537855428, abs=5e-10)
    assert round(result.chop_rate * result.trials) == 6732


def test_results_are_read_only_values():
    result = calculate_equity([], 0, SimulationOptions())
    assert isinstance(result, EquityResult)
    assert (result.players, result.trials, result.exact, result.chop_rate) == ([], 0, False, 0.0)
    river = calculate_equity([mask("AhAd"), mask("KhKd")], mask("2c7d9hJcQs"), SimulationOptions())
    assert river.trials == 1
    assert river.exact
    assert isinstance(river.players[0], PlayerEquity)
    assert river.players[0].equity == 1.0
    with pytest.raises(AttributeError):
        river.trials = 5
    with pytest.raises(AttributeError):
        river.players[0].equity = 0.5
    for cls in (EquityResult, PlayerEquity):
        with pytest.raises(TypeError):
            cls()


def test_omaha_and_game_argument():
    holes = [mask("AsKsQh2d"), mask("JcTc9d8d")]
    result = calculate_equity(holes, mask("Js9s2c3h"), SimulationOptions(), game=GameType.Plo)
    assert result.exact
    assert result.trials == 40
    with pytest.raises(RuntimeError, match="invalid hole mask card count"):
        calculate_equity(holes, mask("Js9s2c3h"), SimulationOptions())
    with pytest.raises(TypeError):
        calculate_equity(holes, 0, SimulationOptions(), game=1)


@pytest.mark.parametrize(
    ("holes", "board", "error", "message"),
    [
        (["AhKh", "AhQd"], "", RuntimeError, "calculate_equity: overlapping cards between players or board"),
        (["AhKh"] * 11, "", ValueError, "calculate_equity: at most 10 players supported for Hold'em (got 11)"),
        (["AhKh", "QsQd"], "2c3c", RuntimeError, "calculate_equity: board must have 0 (preflop) or 3-5"),
    ],
)
def test_errors(holes, board, error, message):
    with pytest.raises(error) as raised:
        calculate_equity([mask(h) for h in holes], mask(board), SimulationOptions())
    assert str(raised.value).startswith(message)


def test_masks_are_unsigned_64_bit():
    with pytest.raises(
        OverflowError, match=r"^calculate_equity: hole_masks entries must be in \[0, 18446744073709551615\]$"
    ):
        calculate_equity([-1], 0, SimulationOptions())
    with pytest.raises(OverflowError, match=r"^calculate_equity: board_mask must be in \[0, 18446744073709551615\]$"):
        calculate_equity([mask("AhKh")], 2**64, SimulationOptions())


def test_seeded_monte_carlo_repeats_for_any_thread_count():
    holes = [mask("AsAd"), mask("KhKd"), mask("QcQs")]
    runs = []
    for threads in (1, 2, 8):
        options = SimulationOptions.mc_seeded(200000, 11)
        options.threads = threads
        result = calculate_equity(holes, 0, options)
        runs.append([(p.winrate, p.equity, p.std_error) for p in result.players] + [result.chop_rate, result.trials])
    assert runs[0] == runs[1] == runs[2]
    assert not calculate_equity(holes, 0, SimulationOptions.mc_seeded(200000, 11)).exact


def ticks_during(calculation):
    """How often another Python thread woke up (every millisecond) while calculation ran."""
    ticks = 0
    done = threading.Event()

    def count():
        nonlocal ticks
        while not done.is_set():
            ticks += 1
            time.sleep(0.001)

    counter = threading.Thread(target=count)
    counter.start()
    try:
        before = ticks
        calculation()
        return ticks - before
    finally:
        done.set()
        counter.join()


def single_thread_seeded(iterations):
    options = SimulationOptions.mc_seeded(iterations, 1)
    options.threads = 1
    return options


def test_other_threads_run_during_a_calculation():
    options = single_thread_seeded(1_300_000)  # below the 1,370,754 boards: sampled
    assert ticks_during(lambda: calculate_equity([mask("AsAd"), mask("KhKd"), mask("QcQs")], 0, options)) > 5


# ---- Range equity ----


def holdem(*hands, weights=None):
    weights = weights or [1.0] * len(hands)
    return Range([Combo(mask(h), w) for h, w in zip(hands, weights, strict=False)], GameType.Holdem)


def test_range_equity_mode_aliases():
    assert RangeEquityMode.PerCombo == RangeEquityMode.PER_COMBO
    assert int(RangeEquityMode.AGGREGATE_ONLY) == 1
    assert int(RangeEquityMode.PerCombo) == 0


def test_river_range_equity_values_and_types():
    result = calculate_range_equity(holdem("AhAd"), holdem("KhKd"), mask("2c7d9hJcQs"), SimulationOptions())
    assert isinstance(result, RangeEquityResult)
    assert (result.trials, result.exact, result.aggregate_std_error) == (1, True, 0.0)
    assert (result.hero_aggregate_equity, result.villain_aggregate_equity) == (1.0, 0.0)
    [hero], [villain] = result.hero, result.villain
    assert isinstance(hero, RangeEquityEntry)
    assert (hero.combo_mask, hero.equity, hero.weight) == (mask("AhAd"), 1.0, 1.0)
    assert (villain.combo_mask, villain.equity) == (mask("KhKd"), 0.0)
    assert type(hero.combo_mask) is int
    assert type(result.trials) is int
    assert type(result.exact) is bool
    with pytest.raises(AttributeError):
        result.trials = 3
    with pytest.raises(AttributeError):
        hero.equity = 0.5
    for cls in (RangeEquityResult, RangeEquityEntry):
        with pytest.raises(TypeError):
            cls()


def test_range_equity_entries_follow_the_ranges():
    hero = Range.from_string("QQ+,AKs:0.5")
    villain = Range.from_string("JJ-88,AQs+")
    result = calculate_range_equity(hero, villain, mask("Ts9s2d"), SimulationOptions())
    assert (result.trials, result.exact) == (1176, True)
    assert [e.combo_mask for e in result.hero] == [c.mask for c in hero.combos()]
    assert {e.weight for e in result.hero} == {0.5, 1.0}
    assert len(result.villain) == 26  # TT and 99 lose the combos holding Ts or 9s
    assert result.villain_aggregate_equity == 1.0 - result.hero_aggregate_equity
    default = calculate_range_equity(hero, villain, mask("Ts9s2d"), SimulationOptions(), RangeEquityMode.PerCombo)
    assert default.hero_aggregate_equity == result.hero_aggregate_equity
    aggregate = calculate_range_equity(
        hero_range=hero,
        villain_range=villain,
        board_mask=mask("Ts9s2d"),
        options=SimulationOptions(),
        mode=RangeEquityMode.AggregateOnly,
    )
    assert (aggregate.hero, aggregate.villain) == ([], [])
    assert aggregate.hero_aggregate_equity == result.hero_aggregate_equity
    assert aggregate.exact


def test_sampled_range_equity_repeats_and_agrees_with_exact():
    hero, villain = Range.from_string("QQ+,AKs"), Range.from_string("JJ-88,AQs+")
    exact = calculate_range_equity(hero, villain, mask("Ts9s2d"), SimulationOptions(), RangeEquityMode.AggregateOnly)
    runs = []
    for threads in (1, 2, 8):
        options = SimulationOptions.mc_seeded(200000, 3)
        options.threads = threads
        runs.append(calculate_range_equity(hero, villain, mask("Ts9s2d"), options, RangeEquityMode.AggregateOnly))
    assert len({(r.hero_aggregate_equity, r.aggregate_std_error) for r in runs}) == 1
    sampled = runs[0]
    assert (sampled.trials, sampled.exact, sampled.hero, sampled.villain) == (200000, False, [], [])
    assert abs(sampled.hero_aggregate_equity - exact.hero_aggregate_equity) < 4 * sampled.aggregate_std_error
    omaha = calculate_range_equity(
        Range.from_string("AA**", GameType.Plo),
        Range.from_string("KKQQds", GameType.Plo),
        0,
        SimulationOptions.mc_seeded(20000, 1),
        RangeEquityMode.AggregateOnly,
    )
    assert 0.5 < omaha.hero_aggregate_equity < 0.8
    assert omaha.aggregate_std_error > 0


@pytest.mark.parametrize(
    ("hero", "villain", "board", "iterations", "mode", "error", "message"),
    [
        ("AA", "KK", "", -1, 0, RuntimeError, "calculate_range_equity: iterations must be >= 0"),
        (
            "AA",
            "KK",
            "2c3c",
            0,
            0,
            RuntimeError,
            "calculate_range_equity: board must have 0 (preflop) or 3-5 (flop/turn/river) cards",
        ),
        ("22+,A2s+,K2s+,Q2s+", "AKo", "", 2000000, 0, RuntimeError, "calculate_range_equity: would allocate ~"),
        (
            "AhKh",
            "AhKd",
            "",
            10,
            1,
            RuntimeError,
            "calculate_range_equity: no card-compatible hero/villain combo pair found after 10000 draws",
        ),
    ],
)
def test_range_equity_errors(hero, villain, board, iterations, mode, error, message):
    options = SimulationOptions.mc_seeded(10, 1)
    options.iterations = iterations
    with pytest.raises(error) as raised:
        calculate_range_equity(
            Range.from_string(hero), Range.from_string(villain), mask(board), options, RangeEquityMode(mode)
        )
    assert str(raised.value).startswith(message)


def test_range_equity_game_and_argument_checks():
    with pytest.raises(ValueError) as raised:
        calculate_range_equity(Range.from_string("AA"), Range.from_string("AA**", GameType.Plo), 0, SimulationOptions())
    assert str(raised.value) == (
        "calculate_range_equity: hero range is Hold'em but villain range is PLO; both ranges must be the same game"
    )
    with pytest.raises(
        OverflowError, match=r"^calculate_range_equity: board_mask must be in \[0, 18446744073709551615\]$"
    ):
        calculate_range_equity(Range.from_string("AA"), Range.from_string("KK"), -1, SimulationOptions())
    with pytest.raises(TypeError):
        calculate_range_equity("AA", Range.from_string("KK"), 0, SimulationOptions())
    with pytest.raises(TypeError):
        calculate_range_equity(Range.from_string("AA"), Range.from_string("KK"), 0, SimulationOptions(), mode=1)


def test_other_threads_run_during_a_range_calculation():
    hero, villain = Range.from_string("QQ+,AKs"), Range.from_string("JJ-88,AQs+")
    options = single_thread_seeded(3_000_000)
    assert ticks_during(lambda: calculate_range_equity(hero, villain, 0, options, RangeEquityMode.AggregateOnly)) > 5


@pytest.mark.parametrize("players", [7, 10])
def test_multiway_omaha_deals_any_number_of_random_hands(players):
    anything = Range.from_string("****", GameType.Plo)
    result = calculate_multiway_range_equity([anything] * players, 0, SimulationOptions.mc_seeded(20_000, 1))
    assert result.trials == 20_000
    assert not result.exact
    assert sum(p.equity for p in result.players) == pytest.approx(1)
    assert all(abs(p.equity - 1 / players) < 5 * p.std_error for p in result.players)
