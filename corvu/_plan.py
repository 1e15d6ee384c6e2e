"""How an equity question is run: exactly, or by sampling, and with which options.

Whether an engine enumerates a request or samples it, and how large the
request is, the engines say themselves (``corvu._native.plan_equity``: the
core's rules, which the engines follow). The package's own policy is to
enumerate whenever that costs less than the default of 10**6 samples. Measured
costs behind the limits below: an enumerated board costs between a half and a
tenth of a sampled one (the enumeration reuses the partial board), so player
equity is exact up to 2 * 10**6 boards; the range engine evaluates each
distinct combo once per board and then compares cached strengths at a fraction
of a nanosecond each, so range equity is exact up to 2 * 10**6 evaluations
(distinct combos x boards, what 10**6 sampled deals of two hands cost) and
5 * 10**8 comparisons (hero combos x villain combos x boards; combos x
boards where the engine sweeps a flop, turn or river, meeting a whole range
at once). What the
engines read from their table of every preflop pair of Hold'em hands is
always exact and cheap. The memory limit of the range engine lives in the
engine: its refusal becomes a ValueError here.
"""

from __future__ import annotations

import math
import re
from collections.abc import Callable, Iterator, Sequence
from contextlib import contextmanager
from typing import Any

import numpy
import numpy.typing as npt

from _corvu.simulation import GameType, SimulationOptions
from corvu import _native
from corvu._range import Range

SAMPLES = 1_000_000
EXACT_BOARDS = 2_000_000
EXACT_EVALUATIONS = 2_000_000
EXACT_COMPARISONS = 500_000_000
EXACT_WHEN_REFUSED = 100_000_000

# The engines of corvu._native.plan_equity (CORVU_ENGINE_* of the C interface).
PLAYERS, RANGE_PER_COMBO, RANGE_AGGREGATE, MULTIWAY = 0, 1, 2, 3

_INT32 = 2**31
_REFUSAL = re.compile(r"would allocate (~\d+ MB of evaluation cache \(limit \d+ MB\))")

Combos = tuple[npt.NDArray[numpy.uint64], npt.NDArray[numpy.float64]]
"""A range as the compiled helpers take it: its masks and their weights."""


def options(iterations: int | None, seed: int | None, threads: int) -> SimulationOptions:
    """Engine options; ``iterations`` None here means 0 (the caller chose exact)."""
    for name, value in (("iterations", iterations), ("seed", seed), ("threads", threads)):
        if value is not None and (not isinstance(value, int) or isinstance(value, bool)):
            raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    if iterations is not None and not 0 <= iterations < _INT32:
        raise ValueError(f"iterations must be from 0 to {_INT32 - 1}, got {iterations}")
    check_seed(seed)
    if not -_INT32 <= threads < _INT32:
        raise ValueError(f"threads must fit 32 bits, got {threads}")
    result = SimulationOptions()
    result.iterations = iterations or 0
    if seed is not None:
        result.seed = seed
        result.deterministic = True
    result.threads = threads
    return result


def check_seed(seed: int | None) -> None:
    """A seed is None (fresh entropy) or an int from 0 to 2**64 - 1."""
    if seed is None:
        return
    if not isinstance(seed, int) or isinstance(seed, bool):
        raise TypeError(f"seed must be an int, not {type(seed).__name__}")
    if not 0 <= seed < 2**64:
        raise ValueError(f"seed must be from 0 to 2**64 - 1, got {seed}")


def target(value: float | None) -> float:
    """The engine's target standard error: 0 (off) for None, else a positive number."""
    if value is None:
        return 0.0
    if not isinstance(value, (int, float)) or isinstance(value, bool):
        raise TypeError(f"target_std_error must be a number, not {type(value).__name__}")
    if not 0 < value < float("inf"):
        raise ValueError(f"target_std_error must be a positive number, got {value}")
    try:
        return float(value)
    except OverflowError:
        raise ValueError(f"target_std_error must fit a float, got an int of {int(value).bit_length()} bits") from None


def combos(player: Range) -> Combos:
    """The range's combos as arrays of masks and weights."""
    weights = player.weights()
    return (
        numpy.fromiter(weights.keys(), dtype=numpy.uint64, count=len(weights)),
        numpy.fromiter(weights.values(), dtype=numpy.float64, count=len(weights)),
    )


def plan(
    engine: int,
    game: GameType,
    board: int,
    dead: int,
    *,
    players: int = 0,
    ranges: Sequence[Combos] = (),
    iterations: int = 0,
    threads: int = 0,
) -> dict[str, Any]:
    """What the engine will do with a request: exact or sampled, from the preflop table or not, and its size
    (``boards``, distinct ``hands``, ``deals``, ``evaluations``, ``showdowns``; see corvu_plan_equity)."""
    plan: dict[str, Any] = _native.plan_equity(
        engine, int(game), players, list(ranges), board, dead, iterations, threads
    )
    return plan


def player_iterations(players: int, game: GameType, board: int, dead: int) -> int:
    """0 (enumerate) when the boards of player equity are few enough, else the sample count."""
    return 0 if plan(PLAYERS, game, board, dead, players=players)["boards"] <= EXACT_BOARDS else SAMPLES


def is_cheap(exact: dict[str, Any]) -> bool:
    """Whether the exact range or multiway run planned costs less than the default sampling (always, from the
    preflop table): the range rule, with the joint assignments of combos in place of the hero-villain pairs."""
    if exact["preflop_table"]:
        return True
    evaluations: int = exact["evaluations"]
    showdowns: int = exact["showdowns"]
    return evaluations <= EXACT_EVALUATIONS and showdowns <= EXACT_COMPARISONS


def variant_is_cheap(live: Sequence[int], board: int, dead: int) -> bool:
    """The range rule for PLO5, PLO6, PLO8 and Big O ranges, whose engines the plan does not describe: exact
    when the distinct combos x boards (at most the combos' sum) and the joint assignments x boards are within
    the limits. ``live`` holds each range's count of combos left beside the board and the dead cards."""
    left = 52 - board.bit_count() - (dead & ~board).bit_count()
    boards = math.comb(left, 5 - board.bit_count())
    return sum(live) * boards <= EXACT_EVALUATIONS and math.prod(live) * boards <= EXACT_COMPARISONS


def rather_exact(exact: dict[str, Any]) -> bool:
    """Whether an exact range run that fits is still worth its time where sampling is refused: up to
    EXACT_WHEN_REFUSED evaluations (every Omaha hand against every Omaha hand on the turn takes about 10**7)."""
    evaluations: int = exact["evaluations"]
    return bool(exact["fits"]) and evaluations <= EXACT_WHEN_REFUSED


def sampled_boards(hands: int, pairs: int) -> int:
    """Boards to sample for per-combo results at about the cost of the default sampling, for ``hands``
    distinct combos in ``pairs`` hero-villain pairs."""
    return max(1, min(EXACT_EVALUATIONS // max(hands, 1), EXACT_COMPARISONS // max(pairs, 1)))


# Said to per-combo questions the range engine refuses: the aggregates alone take far less memory.
AGGREGATE_HINT = "; or ask for the two aggregate equities only, with corvu.equity (--aggregate on the command line)"

# Refusals of the engines that the caller's request causes, and how the
# package words them; any other RuntimeError is a fault and passes unchanged.
# The memory refusal ends with a hint of what else helps (see engine_limits).
_REFUSALS: list[tuple[re.Pattern[str], Callable[[re.Match[str]], str]]] = [
    (
        _REFUSAL,
        lambda found: (
            f"this request would allocate {found.group(1)}: sample fewer boards (iterations=N), "
            "narrow the ranges or give more board cards"
        ),
    ),
    (
        re.compile(r"too large to enumerate exactly \((.*)\);"),
        lambda found: f"this request is too large to enumerate exactly ({found.group(1)}): give iterations=N to sample",
    ),
    (
        re.compile(r"no deal gives every range a hand"),
        lambda found: "no deal gives every player a hand: the players' hands always share a card",
    ),
    (re.compile(r"\w+: (no card-compatible .* block each other)"), lambda found: found.group(1)),
]


@contextmanager
def engine_limits(hint: str = "") -> Iterator[None]:
    """Turns an engine's refusal of the request (too much memory, too large to
    enumerate, ranges that leave no deal) into a ValueError; ``hint`` ends the
    memory refusal with what else helps."""
    try:
        yield
    except RuntimeError as error:
        for pattern, words in _REFUSALS:
            found = pattern.search(str(error))
            if found is not None:
                message = words(found) + (hint if pattern is _REFUSAL else "")
                raise ValueError(message) from None
        raise
