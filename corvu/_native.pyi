"""Compiled helpers of the corvu package."""

import collections.abc
import typing

import numpy
import numpy.typing

import _corvu.range
import _corvu.simulation

def canonical_boards(
    board_size: typing.SupportsInt | typing.SupportsIndex,
    game: typing.SupportsInt | typing.SupportsIndex = 0,
) -> numpy.typing.NDArray[numpy.uint64]:
    """The canonical boards of 3, 4 or 5 cards of a game's deck as a 1-D uint64 array, ascending."""

def canonical_situation_count(
    board_size: typing.SupportsInt | typing.SupportsIndex,
    game: typing.SupportsInt | typing.SupportsIndex = 0,
) -> int:
    """Number of canonical (hero, board) situations of a 3-, 4- or 5-card board, counted without building them."""

def canonical_situations(
    board_size: typing.SupportsInt | typing.SupportsIndex,
    game: typing.SupportsInt | typing.SupportsIndex = 0,
) -> numpy.typing.NDArray[numpy.uint64]:
    """Every canonical (hero, board) situation of a 3-, 4- or 5-card board as rows of an (N, 2) uint64 array."""

def evaluate_many(
    masks: numpy.typing.NDArray[numpy.uint64],
    threads: typing.SupportsInt | typing.SupportsIndex = 0,
    out: numpy.typing.NDArray[numpy.uint32] | None = None,
) -> numpy.typing.NDArray[numpy.uint32]:
    """Packed strengths of a contiguous 1-D uint64 array of 5- to 7-card masks, into out when given."""

def evaluate_plo_many(
    holes: numpy.typing.NDArray[numpy.uint64],
    boards: numpy.typing.NDArray[numpy.uint64],
    threads: typing.SupportsInt | typing.SupportsIndex = 0,
    out: numpy.typing.NDArray[numpy.uint32] | None = None,
) -> numpy.typing.NDArray[numpy.uint32]:
    """Packed Omaha strengths of contiguous 1-D uint64 arrays of 4-card holes and 5-card boards."""

def plan_equity(
    engine: typing.SupportsInt | typing.SupportsIndex,
    game: typing.SupportsInt | typing.SupportsIndex,
    players: typing.SupportsInt | typing.SupportsIndex,
    ranges: collections.abc.Sequence[tuple[numpy.typing.NDArray[numpy.uint64], numpy.typing.NDArray[numpy.float64]]],
    board: typing.SupportsInt | typing.SupportsIndex,
    dead: typing.SupportsInt | typing.SupportsIndex,
    iterations: typing.SupportsInt | typing.SupportsIndex,
    threads: typing.SupportsInt | typing.SupportsIndex = 0,
) -> dict[str, typing.Any]:
    """What an equity request will do (corvu_plan_equity): engine 0 players (`players` hands), 1 range per combo,
    2 range aggregate, 3 multiway (`ranges`: (masks, weights) array pairs). A dict of exact, preflop_table,
    fits, boards, hands, deals, evaluations, showdowns and memory_bytes."""

def range_equity(
    hero: tuple[numpy.typing.NDArray[numpy.uint64], numpy.typing.NDArray[numpy.float64]],
    villain: tuple[numpy.typing.NDArray[numpy.uint64], numpy.typing.NDArray[numpy.float64]],
    game: typing.SupportsInt | typing.SupportsIndex,
    board: typing.SupportsInt | typing.SupportsIndex,
    dead: typing.SupportsInt | typing.SupportsIndex,
    iterations: typing.SupportsInt | typing.SupportsIndex,
    seed: typing.SupportsInt | typing.SupportsIndex | None,
    threads: typing.SupportsInt | typing.SupportsIndex,
    aggregate: bool,
    progress: collections.abc.Callable[[int, int], None] | None = None,
    target_std_error: float = 0.0,
) -> dict[str, typing.Any]:
    """Range against range (corvu_calculate_range_equity_ex) with the outcome figures: a dict of hero_equity,
    villain_equity, std_error, trials, exact, hero_win, villain_win, tie, and per side (hero, villain) the
    masks, equities and weights of the scored combos (none when aggregate)."""

def multiway_game_equity(
    ranges: collections.abc.Sequence[tuple[numpy.typing.NDArray[numpy.uint64], numpy.typing.NDArray[numpy.float64]]],
    game: typing.SupportsInt | typing.SupportsIndex,
    board: typing.SupportsInt | typing.SupportsIndex,
    dead: typing.SupportsInt | typing.SupportsIndex,
    iterations: typing.SupportsInt | typing.SupportsIndex,
    seed: typing.SupportsInt | typing.SupportsIndex | None,
    threads: typing.SupportsInt | typing.SupportsIndex,
    progress: collections.abc.Callable[[int, int], None] | None = None,
    target_std_error: float = 0.0,
) -> dict[str, typing.Any]:
    """Equity among 2 to 10 ranges ((masks, weights) array pairs) with the hi-lo figures
    (corvu_calculate_multiway_game_equity): a dict of win, equity, std_error, win_high, win_low,
    split_pots, trials and exact."""

def text_mask(text: object) -> int | None:
    """The mask of plain card text ("AhKh", "ah, kd 2c"); None when the text holds anything else or a card
    twice."""

def quick_holdem(cards: object, board: object) -> tuple[int, int, int] | None:
    """(strength, hole mask, board mask) of a Hold'em hand given as text or a mask: 5 to 7 cards alone, or 2 on
    a board of 3 to 5; None for anything else."""

def quick_hands_equity[T](players: tuple[object, ...], board: object, result_type: type[T]) -> T | None:
    """The exact equity of two or more Hold'em hands given as text on a board of 0 or 3 to 5 cards (text or a mask):
    a result_type (corvu.Equity) holding it, made without its __init__, or None for anything else."""

def parse_range(text: str, game: _corvu.simulation.GameType = ...) -> _corvu.range.Range:
    """The range of a text in the game's notation or with random/any, top shares ("15%"), weights in percent."""

def strongest_hands(
    fraction: typing.SupportsFloat | typing.SupportsIndex, game: _corvu.simulation.GameType = ...
) -> _corvu.range.Range:
    """The strongest whole suit classes of the game coming nearest to the fraction of all its hands."""

def random_masks(
    n: typing.SupportsInt | typing.SupportsIndex,
    cards: typing.SupportsInt | typing.SupportsIndex,
    seed: typing.SupportsInt | typing.SupportsIndex,
    dead: typing.SupportsInt | typing.SupportsIndex = 0,
    threads: typing.SupportsInt | typing.SupportsIndex = 0,
) -> numpy.typing.NDArray[numpy.uint64]:
    """n random hands of `cards` cards outside `dead` from the seed's stream, as a uint64 array."""

def low_hand(
    board: typing.SupportsInt | typing.SupportsIndex,
    hole: typing.SupportsInt | typing.SupportsIndex,
    game: typing.SupportsInt | typing.SupportsIndex,
) -> list[int] | None:
    """The five ranks of a hi-lo game's low (highest first, ace 1), or None when no low qualifies."""

def judge_low(
    holes: collections.abc.Sequence[typing.SupportsInt | typing.SupportsIndex],
    board: typing.SupportsInt | typing.SupportsIndex,
    game: typing.SupportsInt | typing.SupportsIndex,
) -> list[int]:
    """Indices of the best qualifying lows of a hi-lo game (empty when none qualifies)."""

def game_strengths(
    game: typing.SupportsInt | typing.SupportsIndex,
    holes: numpy.typing.NDArray[numpy.uint64],
    boards: numpy.typing.NDArray[numpy.uint64] | None = None,
) -> tuple[numpy.typing.NDArray[numpy.uint32], numpy.typing.NDArray[numpy.uint32] | None]:
    """(high, low) strength arrays of any game (corvu_evaluate_game_strengths); low is None but in hi-lo games."""

def game_deck(game: typing.SupportsInt | typing.SupportsIndex) -> int:
    """The mask of the cards a game deals from."""

def game_equity(
    holes: collections.abc.Sequence[typing.SupportsInt | typing.SupportsIndex],
    board: typing.SupportsInt | typing.SupportsIndex,
    dead: typing.SupportsInt | typing.SupportsIndex,
    game: typing.SupportsInt | typing.SupportsIndex,
    iterations: typing.SupportsInt | typing.SupportsIndex,
    seed: typing.SupportsInt | typing.SupportsIndex | None,
    threads: typing.SupportsInt | typing.SupportsIndex,
    progress: collections.abc.Callable[[int, int], typing.Any] | None = None,
    target_std_error: typing.SupportsFloat = 0.0,
) -> dict[str, typing.Any]:
    """Player equity (corvu_calculate_game_equity): a dict of win, equity, std_error, win_high, win_low (lists),
    split_pots, trials and exact."""

# ---- Hand classes

def classify_hand(
    hole: typing.SupportsInt | typing.SupportsIndex,
    board: typing.SupportsInt | typing.SupportsIndex,
    game: typing.SupportsInt | typing.SupportsIndex,
) -> int:
    """The class code of a hand (mask) on a board of 3 to 5 cards; game 0 Hold'em, 1 Omaha."""

def classify_many(
    holes: numpy.typing.NDArray[numpy.uint64],
    boards: numpy.typing.NDArray[numpy.uint64],
    game: typing.SupportsInt | typing.SupportsIndex,
    threads: typing.SupportsInt | typing.SupportsIndex = 0,
    out: numpy.typing.NDArray[numpy.uint32] | None = None,
) -> numpy.typing.NDArray[numpy.uint32]:
    """Class codes of contiguous 1-D uint64 arrays of hands and boards, into out when given."""

def hand_class_names() -> list[str]:
    """The class names, by class number."""

def draw_flag_names() -> list[str]:
    """The draw flag names, by flag bit."""

def hand_class_order(game: typing.SupportsInt | typing.SupportsIndex) -> list[int]:
    """The class numbers a game's hands can get, strongest first."""

def draw_flag_order(game: typing.SupportsInt | typing.SupportsIndex) -> list[int]:
    """A game's draw flag bits in the order tables list them."""

def next_card_equities(
    hero: typing.SupportsInt | typing.SupportsIndex,
    villains: numpy.typing.NDArray[numpy.uint64],
    weights: numpy.typing.NDArray[numpy.float64],
    board: typing.SupportsInt | typing.SupportsIndex,
    dead: typing.SupportsInt | typing.SupportsIndex,
    game: typing.SupportsInt | typing.SupportsIndex,
) -> tuple[numpy.typing.NDArray[numpy.float64], float]:
    """The hero's exact equity after each next card (52 values by card id, NaN where none) and now."""

def strength_table_rows(
    game: typing.SupportsInt | typing.SupportsIndex,
    boards: collections.abc.Sequence[typing.SupportsInt | typing.SupportsIndex],
    villain_range: _corvu.range.Range,
    bins: typing.SupportsInt | typing.SupportsIndex = 10,
    threads: typing.SupportsInt | typing.SupportsIndex = -1,
) -> tuple[bytes, bytes, bytes, bytes, bytes]:
    """Hand-strength table rows of canonical boards of a two-card game (corvu_strength_table_game_fill) as
    (heroes, boards, equities, ehs2, histograms) little-endian column buffers."""
