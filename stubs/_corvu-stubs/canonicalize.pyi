"""
Suit canonicalization
"""
from __future__ import annotations
import _corvu.card
import _corvu.range
import collections.abc
import typing
__all__: list[str] = ['canonical_boards', 'canonicalize_board', 'canonicalize_board_mask', 'canonicalize_hand', 'canonicalize_hand_mask', 'canonicalize_hero_and_board', 'canonicalize_hero_and_board_masks', 'canonicalize_situation', 'generate_canonical_situations', 'strength_table_rows']
def canonical_boards(board_size: typing.SupportsInt | typing.SupportsIndex) -> list[int]:
    ...
def canonicalize_board(board: collections.abc.Sequence[_corvu.card.Card]) -> list[_corvu.card.Card]:
    ...
def canonicalize_board_mask(board_mask: typing.SupportsInt | typing.SupportsIndex) -> int:
    ...
def canonicalize_hand(hand: collections.abc.Sequence[_corvu.card.Card]) -> str:
    ...
def canonicalize_hand_mask(hero_mask: typing.SupportsInt | typing.SupportsIndex) -> str:
    ...
def canonicalize_hero_and_board(hero_hand: collections.abc.Sequence[_corvu.card.Card], board: collections.abc.Sequence[_corvu.card.Card]) -> tuple[list[_corvu.card.Card], list[_corvu.card.Card]]:
    ...
def canonicalize_hero_and_board_masks(hero_mask: typing.SupportsInt | typing.SupportsIndex, board_mask: typing.SupportsInt | typing.SupportsIndex) -> tuple[int, int]:
    ...
def canonicalize_situation(hero_mask: typing.SupportsInt | typing.SupportsIndex, board_mask: typing.SupportsInt | typing.SupportsIndex) -> tuple[int, int]:
    ...
def generate_canonical_situations(board_size: typing.SupportsInt | typing.SupportsIndex, *, progress: collections.abc.Callable[[int, int], None] | None = None) -> list[tuple[int, int]]:
    """
    Every (hero mask, board mask) Hold'em situation of a board size (3, 4 or 5) in canonical form.
    
    progress: called as progress(done, total) over the 169 hero hand classes; an exception
    it raises stops the generation and is raised here. Ctrl-C stops it too.
    """
def strength_table_rows(boards: collections.abc.Sequence[typing.SupportsInt | typing.SupportsIndex], villain_range: _corvu.range.Range, bins: typing.SupportsInt | typing.SupportsIndex = 10, threads: typing.SupportsInt | typing.SupportsIndex = -1) -> tuple:
    ...
