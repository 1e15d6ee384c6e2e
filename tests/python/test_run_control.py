"""Dead cards, multiway ranges, progress, cancellation and the target standard error
of the long calculations, through the compiled module."""

import itertools
import signal
import subprocess
import sys
import textwrap
import time

import pytest

from _corvu.canonicalize import generate_canonical_situations
from _corvu.eval import judge
from _corvu.range import Combo, Range
from _corvu.simulation import (
    GameType,
    RangeEquityMode,
    SimulationOptions,
    calculate_equity,
    calculate_multiway_range_equity,
    calculate_range_equity,
)
from conftest import mask

FLOP = mask("Ts9s2d")


def holdem(text):
    return Range.from_string(text, GameType.Holdem)


def brute_force_equity(holes, board, dead):
    """Each player's equity over every completion of the board that avoids the dead cards."""
    used = board | dead
    for hole in holes:
        used |= hole
    deck = [1 << card for card in range(52) if not (used >> card) & 1]
    shares = [0.0] * len(holes)
    boards = 0
    for extra in itertools.combinations(deck, 5 - board.bit_count()):
        full = board | sum(extra)
        winners = judge(holes, full)
        for winner in winners:
            shares[winner] += 1 / len(winners)
        boards += 1
    return [share / boards for share in shares], boards


def test_dead_cards_match_the_deal_with_them_removed_by_hand():
    holes = [mask("AhKh"), mask("QsQd"), mask("8s7s")]
    dead = mask("Kd6s")
    result = calculate_equity(holes, FLOP, SimulationOptions(), dead_mask=dead)
    expected, boards = brute_force_equity(holes, FLOP, dead)
    assert result.exact
    assert result.trials == boards == 820
    assert [p.equity for p in result.players] == pytest.approx(expected, abs=1e-12)
    assert result.players[2].equity != pytest.approx(
        calculate_equity(holes, FLOP, SimulationOptions()).players[2].equity
    )


def test_ranges_with_dead_cards_are_the_weighted_mean_of_their_deals():
    hero, villain, dead = holdem("QQ+,AKs"), holdem("JJ-88,AQs+"), mask("Ks8d")
    aggregate = calculate_range_equity(
        hero, villain, FLOP, SimulationOptions(), RangeEquityMode.AggregateOnly, dead_mask=dead
    ).hero_aggregate_equity
    multiway = calculate_multiway_range_equity([hero, villain], FLOP, SimulationOptions(), dead_mask=dead)
    total = weights = 0.0
    for h, v in itertools.product(hero.combos(), villain.combos()):
        if h.mask & (v.mask | FLOP | dead) or v.mask & (FLOP | dead):
            continue
        equity = calculate_equity([h.mask, v.mask], FLOP, SimulationOptions(), dead_mask=dead).players[0].equity
        total += h.weight * v.weight * equity
        weights += h.weight * v.weight
    assert aggregate == pytest.approx(total / weights, abs=1e-12)
    assert multiway.players[0].equity == pytest.approx(aggregate, abs=1e-12)


@pytest.mark.parametrize("board", [FLOP, mask("Ts9s2dQh"), mask("Ts9s2dQh3c")])
def test_multiway_of_two_ranges_equals_the_range_aggregate(board):
    hero, villain = holdem("QQ+,AKs:0.5"), holdem("JJ-99,AQs+,KsQs:0.25")
    options = SimulationOptions()
    aggregate = calculate_range_equity(hero, villain, board, options, RangeEquityMode.AggregateOnly)
    multiway = calculate_multiway_range_equity([hero, villain], board, options)
    assert multiway.exact
    assert len(multiway.players) == 2
    assert multiway.players[0].equity == pytest.approx(aggregate.hero_aggregate_equity, abs=1e-12)
    assert multiway.players[1].equity == pytest.approx(aggregate.villain_aggregate_equity, abs=1e-12)


def test_multiway_one_combo_ranges_equal_player_equity():
    hands = ["AhKh", "QsQd", "8s7s"]
    ranges = [Range([Combo(mask(hand), 1.0)], GameType.Holdem) for hand in hands]
    multiway = calculate_multiway_range_equity(ranges, FLOP, SimulationOptions())
    players = calculate_equity([mask(hand) for hand in hands], FLOP, SimulationOptions()).players
    for got, want in zip(multiway.players, players, strict=False):
        assert (got.equity, got.winrate) == pytest.approx((want.equity, want.winrate), abs=1e-12)


def test_multiway_arguments_are_checked():
    with pytest.raises(ValueError, match="a range is None"):
        calculate_multiway_range_equity([holdem("AA"), None], 0, SimulationOptions())
    with pytest.raises(TypeError):
        calculate_multiway_range_equity([holdem("AA"), holdem("KK")], 0, SimulationOptions(), 0)  # keyword-only
    with pytest.raises(OverflowError, match=r"^calculate_multiway_range_equity: dead_mask must be in"):
        calculate_multiway_range_equity([holdem("AA"), holdem("KK")], 0, SimulationOptions(), dead_mask=-1)
    with pytest.raises(ValueError, match=r"target_std_error must be >= 0$"):
        calculate_equity([mask("AhKh"), mask("QsQd")], 0, SimulationOptions(), target_std_error=-1.0)


class Stop(Exception):
    pass


def sampled(iterations=2_000_000_000, threads=0):
    options = SimulationOptions.mc_seeded(iterations, 3)
    options.threads = threads
    return options


OMAHA = [mask("AsKsQh2d"), mask("JcTc9d8d"), mask("7h7c6h5c")]

LONG_RUNS = [
    # Player equity enumerates when there are no more boards than iterations, and quickly: the run is
    # sampled (fewer iterations than the 658,008 boards) and stopped at its first report.
    pytest.param(
        lambda **kw: calculate_equity(OMAHA, 0, sampled(650_000, threads=1), GameType.Plo, **kw), id="players"
    ),
    pytest.param(
        lambda **kw: calculate_range_equity(
            holdem("22+,A2s+"), holdem("K2s+,Q2s+"), 0, sampled(), RangeEquityMode.AggregateOnly, **kw
        ),
        id="ranges",
    ),
    pytest.param(
        lambda **kw: calculate_multiway_range_equity(
            [holdem("22+"), holdem("A2s+,A2o+"), holdem("K2s+")], 0, sampled(), **kw
        ),
        id="multiway",
    ),
    pytest.param(lambda **kw: generate_canonical_situations(5, **kw), id="canonical"),
]


@pytest.mark.parametrize("run", LONG_RUNS)
def test_an_exception_in_progress_stops_the_run_and_comes_out(run):
    reports = []

    def progress(done, total):
        reports.append((done, total))
        raise Stop("enough")

    start = time.monotonic()
    with pytest.raises(Stop, match=r"^enough$"):
        run(progress=progress)
    assert time.monotonic() - start < 30  # each would run for minutes
    [(done, total)] = reports
    assert 0 <= done < total


@pytest.mark.parametrize(
    "run",
    [
        lambda options, **kw: calculate_equity(OMAHA, 0, options, GameType.Plo, **kw),
        lambda options, **kw: calculate_multiway_range_equity(
            [holdem("QQ+"), holdem("AK"), holdem("99-77")], 0, options, **kw
        ),
    ],
    ids=["players", "multiway"],
)
def test_target_std_error_stops_at_the_same_trials_for_any_thread_count(run):
    results = []
    for threads in (1, 2):
        options = SimulationOptions.mc_seeded(600_000, 5)  # fewer than the 658,008 boards: sampled
        options.threads = threads
        results.append(run(options, target_std_error=0.001))
    first, second = results
    assert first.trials == second.trials < 600_000
    assert first.trials % 65536 == 0
    assert [(p.equity, p.std_error) for p in first.players] == [(p.equity, p.std_error) for p in second.players]
    assert max(p.std_error for p in first.players) <= 0.001


CHILD = textwrap.dedent(
    """
    import sys
    from _corvu.range import Range
    from _corvu.simulation import (
        GameType, RangeEquityMode, SimulationOptions, calculate_multiway_range_equity, calculate_range_equity
    )

    options = SimulationOptions.mc_seeded(2_000_000_000, 1)
    ranges = [Range.from_string(text, GameType.Plo) for text in ("AA**", "KK**", "****ds")]
    if sys.argv[1] == "ranges":
        run = lambda: calculate_range_equity(*ranges[:2], 0, options, RangeEquityMode.AggregateOnly)
    else:
        run = lambda: calculate_multiway_range_equity(ranges, 0, options)
    print("ready", flush=True)
    try:
        run()
    except KeyboardInterrupt:
        print("KeyboardInterrupt", flush=True)
    """
)


def interrupted(argv, cwd, settle):
    """Starts argv, sends SIGINT ``settle`` seconds after it is under way and returns
    (seconds to exit, the finished process with its ``out`` and ``err`` text)."""
    with subprocess.Popen(argv, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True) as child:
        try:
            if argv[1] == "-c":
                assert child.stdout.readline().strip() == "ready"
            time.sleep(settle)
            assert child.poll() is None, child.communicate()
            child.send_signal(signal.SIGINT)
            start = time.monotonic()
            child.wait(timeout=60)
            seconds = time.monotonic() - start
            child.out, child.err = child.communicate()
            return seconds, child
        finally:
            child.kill()


@pytest.mark.parametrize("engine", ["ranges", "multiway"])
def test_ctrl_c_stops_a_long_sampled_omaha_run(engine, request):
    seconds, child = interrupted([sys.executable, "-c", CHILD, engine], request.path.parent, 1.0)
    assert child.out.strip() == "KeyboardInterrupt", child.err
    assert seconds < 5


def test_ctrl_c_stops_the_command_line_with_one_line(request):
    argv = [sys.executable, "-m", "corvu", "equity", "AA**", "KK**", "****ds", "--game", "plo"]
    seconds, child = interrupted([*argv, "--iterations", "2000000000"], request.path.parent, 3.0)
    assert child.returncode == 130
    assert child.err == "corvu: interrupted\n"
    assert seconds < 5


CANON_CHILD = textwrap.dedent(
    """
    import corvu

    print("ready", flush=True)
    try:
        corvu.canonical_situations(5)
    except KeyboardInterrupt:
        print("KeyboardInterrupt", flush=True)
    """
)


def test_ctrl_c_stops_canonical_generation_in_the_package(request):
    # The river takes minutes: only a generation that heeds Ctrl-C ends in time.
    seconds, child = interrupted([sys.executable, "-c", CANON_CHILD], request.path.parent, 0.5)
    assert child.out.strip() == "KeyboardInterrupt", child.err
    assert seconds < 5


def test_ctrl_c_stops_canonical_counting_on_the_command_line(request):
    argv = [sys.executable, "-m", "corvu", "canon", "--count", "5"]
    seconds, child = interrupted(argv, request.path.parent, 2.0)
    assert child.returncode == 130
    assert child.err == "corvu: interrupted\n"
    assert seconds < 5
