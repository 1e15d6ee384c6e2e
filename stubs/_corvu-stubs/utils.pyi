"""
Mask utilities
"""
from __future__ import annotations
import _corvu.card
import collections.abc
import typing
__all__: list[str] = ['card_to_mask', 'cards_to_mask', 'mask_to_cards', 'mask_to_ids']
def card_to_mask(card: _corvu.card.Card) -> int:
    ...
def cards_to_mask(cards: collections.abc.Sequence[_corvu.card.Card]) -> int:
    ...
def mask_to_cards(mask: typing.SupportsInt | typing.SupportsIndex) -> list[_corvu.card.Card]:
    ...
def mask_to_ids(mask: typing.SupportsInt | typing.SupportsIndex) -> list[int]:
    ...
