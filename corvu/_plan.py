"""How an equity question is run: exactly, or by sampling, and with which options.

The package enumerates whenever that costs less than the default of 10**6
samples. Measured costs behind the limits below: an enumerated board costs
between a half and a tenth of a sampled one (the enumeration reuses the partial
board), so player equity is exact up to 2 * 10**6 boards; the range engine
evaluates each distinct combo once per board and then compares cached
strengths at a fraction of a nanosecond each, so range equity is exact up to
2 * 10**6 evaluations (distinct combos x boards, what 10**6 sampled deals of
two hands cost) and 5 * 10**8 comparisons (hero combos x villain combos x
boards). Hold'em range equity on an empty board is read from a precomputed
table of every pair of hands, so it is always exact and cheap. The memory
limit of the range engine lives in the engine: its refusal becomes a
ValueError here.
"""

from __future__ import annotations

import re
from collections.abc import Iterator, Sequence
from contextlib import contextmanager
from math import comb, prod

from _corvu.simulation import GameType, SimulationOptions

SAMPLES = 1_000_000
EXACT_BOARDS = 2_000_000
EXACT_EVALUATIONS = 2_000_000
EXACT_COMPARISONS = 500_000_000

_INT32 = 2**31
_REFUSAL = re.compile(r"would allocate (~\d+ MB of evaluation cache \(limit \d+ MB\))")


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
    return float(value)


def board_count(known: int, board_cards: int) -> int:
    """Boards that complete ``board_cards`` to five when ``known`` cards are out of the deck."""
    return comb(52 - known, 5 - board_cards)


def player_iterations(boards: int) -> int:
    """0 (enumerate) when the boards are few enough, else the sample count."""
    return 0 if boards <= EXACT_BOARDS else SAMPLES


def preflop_table(board: int, game: GameType, dead: int = 0) -> bool:
    """Whether the range engine answers exactly from its table of every preflop pair of Hold'em hands."""
    return game == GameType.Holdem and board == 0 and dead == 0


def range_is_cheap(hero: Sequence[int], villain: Sequence[int], boards: int, *, precomputed: bool = False) -> bool:
    """Whether the exact range engine costs less than the default sampling (always, from the preflop table)."""
    if precomputed:
        return True
    evaluations = len(set(hero) | set(villain)) * boards
    # Every hero-villain pair is looked at on every board, even the pairs that share a card.
    comparisons = len(hero) * len(villain) * boards
    return evaluations <= EXACT_EVALUATIONS and comparisons <= EXACT_COMPARISONS


def multiway_is_cheap(players: Sequence[Sequence[int]], boards: int) -> bool:
    """Whether exact multiway range equity costs less than the default sampling: the
    range rule with every joint assignment of combos in place of the hero-villain pairs."""
    distinct = {combo for combos in players for combo in combos}
    assignments = prod(len(combos) for combos in players)
    return len(distinct) * boards <= EXACT_EVALUATIONS and assignments * boards <= EXACT_COMPARISONS


def sampled_boards(hero: Sequence[int], villain: Sequence[int]) -> int:
    """Boards to sample for per-combo results at about the cost of the default sampling."""
    distinct = len(set(hero) | set(villain))
    return max(1, min(EXACT_EVALUATIONS // max(distinct, 1), EXACT_COMPARISONS // max(len(hero) * len(villain), 1)))


# Said to per-combo questions the range engine refuses: the aggregates alone take far less memory.
AGGREGATE_HINT = "; or ask for the two aggregate equities only, with corvu.equity (--aggregate on the command line)"


@contextmanager
def engine_limits(hint: str = "") -> Iterator[None]:
    """Turns the range engine's refusal of a request too large for its memory into a ValueError
    that says what helps, ``hint`` last."""
    try:
        yield
    except RuntimeError as error:
        found = _REFUSAL.search(str(error))
        if found is None:
            raise
        raise ValueError(
            f"this request would allocate {found.group(1)}: sample fewer boards (iterations=N), "
            f"narrow the ranges or give more board cards{hint}"
        ) from None
