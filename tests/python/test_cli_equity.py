import contextlib
import io

import pytest

import corvu
from _corvu.range import Range
from _corvu.simulation import GameType, SimulationOptions, calculate_equity, calculate_multiway_range_equity
from conftest import mask
from corvu import cli as corvu_cli


@pytest.fixture
def run(cli):
    return lambda *args: cli("equity", *args)


def test_exact_preflop_table(run):
    out = run("AhKh", "QsQd")
    assert out.returncode == 0, out.stderr
    lines = out.stdout.splitlines()
    assert lines[0].split() == ["hand", "win", "%", "tie", "%", "equity", "%", "std", "err", "%"]
    assert lines[1].split()[0] == "AhKh"
    assert lines[1].split()[3] == "46.214"
    assert lines[2].split()[0] == "QsQd"
    assert lines[2].split()[3] == "53.786"
    assert lines[3] == "trials: 1712304 (exact enumeration); split pots: 0.393 %"


def test_seeded_monte_carlo_omaha_with_board_repeats(run):
    args = ["AsKsQh2d", "JcTc9d8d", "--game", "plo", "--board", "Js9s2c", "--iterations", "500", "--seed", "7"]
    first, second = run(*args), run(*args, "--threads", "2")
    assert first.returncode == 0, first.stderr
    assert first.stdout == second.stdout
    assert "trials: 500 (Monte Carlo)" in first.stdout


def figures(out):
    """(hand, win, tie, equity, std err) of each player line, and the trials line."""
    lines = out.stdout.splitlines()
    return [tuple(line.split()) for line in lines[1:-1]], lines[-1]


def engine_figures(result, labels):
    return [
        (label, *(f"{100 * value:.3f}" for value in (p.winrate, p.equity - p.winrate, p.equity, p.std_error)))
        for label, p in zip(labels, result.players, strict=False)
    ]


@pytest.mark.parametrize(
    ("players", "flags", "dead"),
    [
        (["AhKh", "QQ+", "JJ-99"], ["--board", "Ts9s2d", "--dead", "Kd"], "Kd"),
        (
            ["AA**", "KK**", "JcTc9d8d"],
            ["--game", "plo", "--board", "Js9s2c", "--iterations", "3000", "--seed", "4"],
            "",
        ),
    ],
)
def test_ranges_run_the_multiway_engine(run, players, flags, dead):
    out = run(*players, *flags)
    assert out.returncode == 0, out.stderr
    game = GameType.Plo if "plo" in flags else GameType.Holdem
    board = mask(flags[flags.index("--board") + 1])
    options = SimulationOptions()
    if "--seed" in flags:
        options = SimulationOptions.mc_seeded(int(flags[flags.index("--iterations") + 1]), 4)
    ranges = [Range.from_string(text, game) for text in players]
    result = calculate_multiway_range_equity(ranges, board, options, dead_mask=mask(dead) if dead else 0)
    rows, trials = figures(out)
    assert rows == engine_figures(result, players)
    kind = "exact enumeration" if result.exact else "Monte Carlo"
    assert trials.startswith(f"trials: {result.trials} ({kind})")


def test_heads_up_with_a_range_prints_the_packages_figures(run):
    # Two players with a range take the range engine, as corvu.equity does; its equity is
    # the multiway engine's, and win and tie are what the package reports ("-" when None).
    out = run("AhKh", "QQ+,AK", "--board", "Ts9s2d")
    assert out.returncode == 0, out.stderr
    package = corvu.equity("AhKh", "QQ+,AK", board="Ts9s2d", iterations=0)
    rows, trials = figures(out)
    assert rows == [
        (label, *("-" if v is None else f"{100 * v:.3f}" for v in (win, tie, equity, std_error)))
        for label, win, tie, equity, std_error in zip(
            package.players,
            package.win or [None, None],
            package.tie or [None, None],
            package.equity,
            package.std_error,
            strict=False,
        )
    ]
    ranges = [Range.from_string(text, GameType.Holdem) for text in ("AhKh", "QQ+,AK")]
    multiway = calculate_multiway_range_equity(ranges, mask("Ts9s2d"), SimulationOptions())
    assert [row[3] for row in rows] == [f"{100 * p.equity:.3f}" for p in multiway.players]
    assert trials.startswith(f"trials: {package.trials} (exact enumeration)")  # boards, not the multiway deals


def test_dead_cards_and_target_std_error_reach_the_player_engine(run):
    out = run("AhKh", "QsQd", "--board", "Ts9s2d", "--dead", "Kd Qh")
    holes = [mask("AhKh"), mask("QsQd")]
    expected = calculate_equity(holes, mask("Ts9s2d"), SimulationOptions(), dead_mask=mask("KdQh"))
    assert figures(out)[0] == engine_figures(expected, ["AhKh", "QsQd"])
    out = run("AhKh", "QsQd", "JcTc", "--iterations", "1000000", "--seed", "2", "--target-std-error", "0.001")
    holes.append(mask("JcTc"))
    expected = calculate_equity(holes, 0, SimulationOptions.mc_seeded(1_000_000, 2), target_std_error=0.001)
    assert expected.trials < 1_000_000
    assert figures(out) == (
        engine_figures(expected, ["AhKh", "QsQd", "JcTc"]),
        f"trials: {expected.trials} (Monte Carlo); split pots: {100 * expected.chop_rate:.3f} %",
    )


class Terminal(io.StringIO):
    def isatty(self):
        return True


@pytest.mark.parametrize(("iterations", "shown"), [("30000000", True), ("10000", False)])
def test_a_progress_bar_shows_on_a_terminal_for_long_work_only(iterations, shown):
    err = Terminal()
    args = ["equity", "AhKh", "22+", "A2s+", "--iterations", iterations, "--seed", "1", "--threads", "1"]
    with contextlib.redirect_stdout(io.StringIO()) as out, contextlib.redirect_stderr(err):
        assert corvu_cli.main(args) == 0
    assert "trials:" in out.getvalue()
    assert ("equity:" in err.getvalue()) == shown, err.getvalue()
