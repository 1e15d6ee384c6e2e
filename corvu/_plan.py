"""How an equity question is run: exactly, or by sampling, and with which options.

The package enumerates whenever that costs less than the default of 10**6
samples. Measured costs behind the limits below: an enumerated board costs
between a half and a tenth of a sampled one (the enumeration reuses the partial
board), so player equity is exact up to 2 * 10**6 boards; the range engine
evaluates each distinct combo once per board and then compares cached
strengths at a fraction of a nanosecond each, so range equity is exact up to
2 * 10**6 evaluations (distinct combos x boards, what 10**6 sampled deals of
two hands cost) and 5 * 10**8 comparisons (hero combos x villain combos x
boards).
"""

from __future__ import annotations

from collections.abc import Sequence
from math import comb, prod

from _corvu.simulation import SimulationOptions

SAMPLES = 1_000_000
EXACT_BOARDS = 2_000_000
EXACT_EVALUATIONS = 2_000_000
EXACT_COMPARISONS = 500_000_000

_INT32 = 2**31
CACHE_LIMIT = 512 * 2**20  # bytes the range engine may hold: one 32-bit strength per combo and board


def options(iterations: int | None, seed: int | None, threads: int) -> SimulationOptions:
    """Engine options; ``iterations`` None here means 0 (the caller chose exact)."""
    for name, value in (("iterations", iterations), ("seed", seed), ("threads", threads)):
        if value is not None and (not isinstance(value, int) or isinstance(value, bool)):
            raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    if iterations is not None and not 0 <= iterations < _INT32:
        raise ValueError(f"iterations must be from 0 to {_INT32 - 1}, got {iterations}")
    if seed is not None and not 0 <= seed < 2**64:
        raise ValueError(f"seed must be from 0 to 2**64 - 1, got {seed}")
    if not -_INT32 <= threads < _INT32:
        raise ValueError(f"threads must fit 32 bits, got {threads}")
    result = SimulationOptions()
    result.iterations = iterations or 0
    if seed is not None:
        result.seed = seed
        result.deterministic = True
    result.threads = threads
    return result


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


def range_is_cheap(hero: Sequence[int], villain: Sequence[int], boards: int) -> bool:
    """Whether the exact range engine costs less than the default sampling."""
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


def check_cache(hero: Sequence[int], villain: Sequence[int], boards: int, iterations: int) -> None:
    """Refuse, before any work, a per-combo request whose cache the range engine would refuse."""
    scored = boards if iterations == 0 or iterations >= boards else iterations
    distinct = len(set(hero) | set(villain))
    needed = scored * distinct * 4
    if needed > CACHE_LIMIT:
        raise ValueError(
            f"scoring {distinct} distinct combos on {scored:,} boards needs ~{needed >> 20} MB of evaluation "
            f"cache (limit {CACHE_LIMIT >> 20} MB): sample fewer boards (iterations=N), narrow the ranges "
            "or give more board cards"
        )
