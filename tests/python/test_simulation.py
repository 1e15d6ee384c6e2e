import threading
import time

import pytest

from _corvu.simulation import EquityResult, GameType, PlayerEquity, SimulationMode, SimulationOptions, calculate_equity
from _corvu.utils import cards_to_mask
from _corvu.card import Card


def mask(text):
    return cards_to_mask([Card.from_string(text[i : i + 2]) for i in range(0, len(text), 2)])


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
    with pytest.raises(TypeError):
        o.seed = -1
    with pytest.raises(TypeError):
        o.iterations = 2**31


def test_known_preflop_answer():
    result = calculate_equity([mask("AhKh"), mask("QsQd")], 0, SimulationOptions())
    assert result.exact and result.trials == 1712304
    assert result.players[0].equity == pytest.approx(0.462144572, abs=5e-10)
    assert result.players[1].equity == pytest.approx(0.537855428, abs=5e-10)
    assert round(result.chop_rate * result.trials) == 6732


def test_results_are_read_only_values():
    result = calculate_equity([], 0, SimulationOptions())
    assert isinstance(result, EquityResult)
    assert (result.players, result.trials, result.exact, result.chop_rate) == ([], 0, False, 0.0)
    river = calculate_equity([mask("AhAd"), mask("KhKd")], mask("2c7d9hJcQs"), SimulationOptions())
    assert river.trials == 1 and river.exact
    assert isinstance(river.players[0], PlayerEquity) and river.players[0].equity == 1.0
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
    assert result.exact and result.trials == 40
    with pytest.raises(RuntimeError, match="invalid hole mask card count"):
        calculate_equity(holes, mask("Js9s2c3h"), SimulationOptions())
    with pytest.raises(TypeError):
        calculate_equity(holes, 0, SimulationOptions(), game=1)


@pytest.mark.parametrize(
    "holes, board, error, message",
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
    with pytest.raises(TypeError):
        calculate_equity([-1], 0, SimulationOptions())
    with pytest.raises(TypeError):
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


def test_other_threads_run_during_a_calculation():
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
        options = SimulationOptions.mc_seeded(1_300_000, 1)  # below the 1,370,754 boards: sampled
        options.threads = 1
        calculate_equity([mask("AsAd"), mask("KhKd"), mask("QcQs")], 0, options)
        during = ticks - before
    finally:
        done.set()
        counter.join()
    assert during > 5
