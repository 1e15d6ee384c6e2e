"""
Hand evaluation
"""
from __future__ import annotations
import _corvu.card
import _corvu.simulation
import collections.abc
import typing
__all__: list[str] = ['HandCategory', 'HandValue', 'describe_hand', 'evaluate_cards', 'evaluate_hand', 'evaluate_mask', 'judge']
class HandCategory:
    """
    Members:
    
      HighCard
    
      OnePair
    
      TwoPair
    
      ThreeOfAKind
    
      Straight
    
      Flush
    
      FullHouse
    
      FourOfAKind
    
      StraightFlush
    """
    Flush: typing.ClassVar[HandCategory]
    FourOfAKind: typing.ClassVar[HandCategory]
    FullHouse: typing.ClassVar[HandCategory]
    HighCard: typing.ClassVar[HandCategory]
    OnePair: typing.ClassVar[HandCategory]
    Straight: typing.ClassVar[HandCategory]
    StraightFlush: typing.ClassVar[HandCategory]
    ThreeOfAKind: typing.ClassVar[HandCategory]
    TwoPair: typing.ClassVar[HandCategory]
    __members__: typing.ClassVar[dict[str, HandCategory]]
    @typing.overload
    def __eq__(self, other: HandCategory) -> bool:
        ...
    @typing.overload
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: typing.SupportsInt | typing.SupportsIndex) -> None:
        ...
    def __int__(self) -> int:
        ...
    @typing.overload
    def __ne__(self, other: HandCategory) -> bool:
        ...
    @typing.overload
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: typing.SupportsInt | typing.SupportsIndex) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
class HandValue:
    def __repr__(self) -> str:
        ...
    @property
    def category(self) -> HandCategory:
        ...
    @property
    def kickers(self) -> list[int]:
        ...
def describe_hand(value: HandValue) -> str:
    ...
def evaluate_cards(cards: collections.abc.Sequence[_corvu.card.Card]) -> HandValue:
    ...
def evaluate_hand(board_mask: typing.SupportsInt | typing.SupportsIndex, hole_mask: typing.SupportsInt | typing.SupportsIndex, *, game: _corvu.simulation.GameType = ...) -> HandValue:
    ...
def evaluate_mask(card_mask: typing.SupportsInt | typing.SupportsIndex) -> HandValue:
    ...
def judge(player_hole_masks: collections.abc.Sequence[typing.SupportsInt | typing.SupportsIndex], board_mask: typing.SupportsInt | typing.SupportsIndex, *, game: _corvu.simulation.GameType = ...) -> list[int]:
    ...
