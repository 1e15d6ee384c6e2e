"""Compiled helpers of the corvu package."""

import typing

import numpy
import numpy.typing

def canonical_situation_count(board_size: typing.SupportsInt | typing.SupportsIndex) -> int:
    """Number of canonical (hero, board) situations for a board of 3, 4 or 5 cards, counted without building them."""

def canonical_situations(
    board_size: typing.SupportsInt | typing.SupportsIndex,
) -> numpy.typing.NDArray[numpy.uint64]:
    """Every canonical (hero, board) situation of a board of 3, 4 or 5 cards as rows of an (N, 2) uint64 array."""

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
