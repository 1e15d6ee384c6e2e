"""Hands as values: evaluate, name, compare, and judge a showdown."""

from __future__ import annotations

from collections.abc import Iterator, Sequence
from dataclasses import dataclass
from itertools import combinations
from typing import Any, Literal, overload

import numpy

import _corvu.eval
from _corvu.card import Card
from _corvu.eval import HandCategory
from _corvu.simulation import GameType
from _corvu.utils import mask_to_cards
from corvu import _native
from corvu._cards import CardsLike, mask
from corvu._deal import check_board, check_deal, player_labels
from corvu._game import GameLike, check_in_deck, game_key, game_type, is_classic, is_hi_lo, is_omaha, is_short_deck

_SINGULAR = {
    2: "two",
    3: "three",
    4: "four",
    5: "five",
    6: "six",
    7: "seven",
    8: "eight",
    9: "nine",
    10: "ten",
    11: "jack",
    12: "queen",
    13: "king",
    14: "ace",
}
_PLURAL = {rank: "sixes" if rank == 6 else f"{word}s" for rank, word in _SINGULAR.items()}


def strength_of(value: _corvu.eval.HandValue) -> int:
    """The packed strength: the category in bits 20..23, then a 4-bit rank per kicker.

    >>> hex(strength_of(_corvu.eval.evaluate_mask(mask("AsAhAdKcKs"))))
    '0x7ed000'
    """
    strength = int(value.category) << 20
    for i, kicker in enumerate(value.kickers):
        strength |= kicker << (16 - 4 * i)
    return strength


def kickers_of(strength: int) -> tuple[int, ...]:
    """The ranks packed below the category, most significant first (zeros dropped)."""
    nibbles = ((strength >> shift) & 0xF for shift in (16, 12, 8, 4, 0))
    return tuple(rank for rank in nibbles if rank)


def _list(ranks: Sequence[int]) -> str:
    return ", ".join(_SINGULAR[rank] for rank in ranks)


def _kickers(ranks: Sequence[int]) -> str:
    return f"{_list(ranks)} kicker" + ("s" if len(ranks) > 1 else "")


def hand_name(strength: int) -> str:
    """The hand in words, from its packed strength.

    Every category reads "<Category>, <what decides it>", ranks in words:
    "High card, ace, king, ten, nine, two"; "One pair, aces, king, ten, nine kickers";
    "Two pair, tens and nines, eight kicker"; "Three of a kind, sevens, ace, king kickers";
    "Straight, ace high" (the wheel is "Straight, five high"); "Flush, ace, king, ten, nine, two";
    "Full house, aces full of kings"; "Four of a kind, nines, king kicker";
    "Straight flush, king high"; the ace-high straight flush is "Royal flush".

    >>> hand_name(0x5E0000)
    'Straight, ace high'
    >>> hand_name(0x3A9800)
    'Two pair, tens and nines, eight kicker'
    """
    category = HandCategory(strength >> 20 & 0xF)
    ranks = kickers_of(strength)
    if category == HandCategory.HighCard:
        return f"High card, {_list(ranks)}"
    if category == HandCategory.OnePair:
        return f"One pair, {_PLURAL[ranks[0]]}, {_kickers(ranks[1:])}"
    if category == HandCategory.TwoPair:
        return f"Two pair, {_PLURAL[ranks[0]]} and {_PLURAL[ranks[1]]}, {_kickers(ranks[2:])}"
    if category == HandCategory.ThreeOfAKind:
        return f"Three of a kind, {_PLURAL[ranks[0]]}, {_kickers(ranks[1:])}"
    if category == HandCategory.Straight:
        return f"Straight, {_SINGULAR[ranks[0]]} high"
    if category == HandCategory.Flush:
        return f"Flush, {_list(ranks)}"
    if category == HandCategory.FullHouse:
        return f"Full house, {_PLURAL[ranks[0]]} full of {_PLURAL[ranks[1]]}"
    if category == HandCategory.FourOfAKind:
        return f"Four of a kind, {_PLURAL[ranks[0]]}, {_kickers(ranks[1:])}"
    if ranks[0] == 14:
        return "Royal flush"
    return f"Straight flush, {_SINGULAR[ranks[0]]} high"


def _strength_of_mask(cards: int) -> int:
    return strength_of(_corvu.eval.evaluate_mask(cards))


def _short_deck_strengths(game: GameType, masks: Sequence[int]) -> list[int]:
    """Packed short-deck strengths of 5- to 7-card masks: the category's place in
    the game's order in bits 24..27 above the usual packing, so larger wins."""
    high, _ = _native.game_strengths(int(game), numpy.array(masks, dtype=numpy.uint64))
    return [int(strength) for strength in high]


def _high_first(cards: int) -> list[Card]:
    return sorted(mask_to_cards(cards), key=lambda card: (-card.rank, -card.id))


def _in_playing_order(best: list[Card], strength: int) -> list[Card]:
    """Groups first (the pair before its kickers), high ranks first; a wheel ends with its ace."""
    counts = {rank: sum(card.rank == rank for card in best) for rank in {card.rank for card in best}}
    # A-2-3-4-5, or A-6-7-8-9 in short deck: the ace plays low.
    is_wheel = (
        kickers_of(strength)[0] != 14
        and any(card.rank == 14 for card in best)
        and HandCategory(strength >> 20 & 0xF) in (HandCategory.Straight, HandCategory.StraightFlush)
    )

    def order(card: Card) -> tuple[int, int, int]:
        rank = 1 if is_wheel and card.rank == 14 else card.rank
        return (-counts[card.rank], -rank, -card.id)

    return sorted(best, key=order)


_new_object = object.__new__
_HOLDEM = GameType.Holdem


def _hand_of(strength: int, hole: int, board: int) -> Hand:
    """A Hold'em Hand made without ``Hand.__init__``'s argument reading: the quick path of evaluate."""
    hand: Hand = _new_object(Hand)
    hand._strength = strength
    hand._hole = hole
    hand._board = board
    hand._game = _HOLDEM
    return hand


class Hand:
    """The value of a poker hand: compares, hashes and sorts by its strength.

    Made by :func:`evaluate`. ``strength`` is the packed strength (category in
    bits 20..23, one 4-bit rank per kicker below; larger wins), so equal hands
    compare equal whatever their suits. ``best`` are the five cards played. In
    short deck the category's place in the game's order sits in bits 24..27
    (a flush beats a full house), so ``strength`` still orders the hands.

    >>> hand = evaluate("AhKh", "QhJhTh 2c 2d")
    >>> hand
    <Hand Royal flush: Ah Kh Qh Jh Th>
    >>> hand > evaluate("2c2d", "QhJhTh 2h 2s")
    True
    >>> sorted([evaluate("AsAd7c6h2d"), evaluate("KsKd7c6h2d")])[0].name
    'One pair, kings, seven, six, two kickers'
    """

    __slots__ = ("_board", "_game", "_hole", "_strength")

    def __init__(self, strength: int, hole: int, board: int = 0, game: GameLike = "holdem") -> None:
        # The cards are kept as masks so that a Hand stays small and pickles cheaply;
        # ``best`` is found from them only when asked for.
        self._strength = strength
        self._hole = hole
        self._board = board
        self._game = game_type(game)

    @property
    def strength(self) -> int:
        """The packed strength: larger wins, equal is a tie."""
        return self._strength

    @property
    def category(self) -> HandCategory:
        """The ``HandCategory`` (``HighCard`` .. ``StraightFlush``)."""
        return HandCategory(self._strength >> 20 & 0xF)

    @property
    def kickers(self) -> tuple[int, ...]:
        """The ranks that decide between hands of one category, most significant first."""
        return kickers_of(self._strength)

    @property
    def name(self) -> str:
        """The hand in words, such as "Full house, aces full of kings"."""
        return hand_name(self._strength)

    @property
    def best(self) -> list[Card]:
        """The five cards played, groups and high ranks first.

        In Omaha these are two hole cards and three board cards.
        """
        candidates: Iterator[tuple[Card, ...]]
        if is_omaha(self._game):
            candidates = (
                holes + board
                for holes in combinations(_high_first(self._hole), 2)
                for board in combinations(_high_first(self._board), 3)
            )
        else:
            candidates = combinations(_high_first(self._hole | self._board), 5)
        fives = [list(five) for five in candidates]
        masks = [sum(1 << card.id for card in five) for five in fives]
        if is_short_deck(self._game):
            strengths = _short_deck_strengths(self._game, masks)
        else:
            strengths = [_strength_of_mask(five) for five in masks]
        for five, strength in zip(fives, strengths, strict=False):
            if strength == self._strength:
                return _in_playing_order(five, self._strength)
        raise ValueError("this Hand's cards do not make its strength")

    def to_dict(self) -> dict[str, Any]:
        """The hand as plain data, ready for ``json.dumps``.

        >>> evaluate("AhKh", "QhJhTh 2c 2d").to_dict()["best"]
        ['Ah', 'Kh', 'Qh', 'Jh', 'Th']
        """
        return {
            "name": self.name,
            "category": self.category.name,
            "strength": self._strength,
            "best": [str(card) for card in self.best],
        }

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Hand):
            return NotImplemented
        return self._strength == other._strength

    def __lt__(self, other: Hand) -> bool:
        if not isinstance(other, Hand):
            return NotImplemented
        return self._strength < other._strength

    def __le__(self, other: Hand) -> bool:
        if not isinstance(other, Hand):
            return NotImplemented
        return self._strength <= other._strength

    def __gt__(self, other: Hand) -> bool:
        if not isinstance(other, Hand):
            return NotImplemented
        return self._strength > other._strength

    def __ge__(self, other: Hand) -> bool:
        if not isinstance(other, Hand):
            return NotImplemented
        return self._strength >= other._strength

    def __hash__(self) -> int:
        return hash(self._strength)

    def __reduce__(self) -> tuple[Any, ...]:
        return (Hand, (self._strength, self._hole, self._board, game_key(self._game)))

    def __str__(self) -> str:
        return self.name

    def __repr__(self) -> str:
        return f"<Hand {self.name}: {' '.join(str(card) for card in self.best)}>"


_LOW_NAMES = {1: "A", 2: "2", 3: "3", 4: "4", 5: "5", 6: "6", 7: "7", 8: "8"}


@dataclass(frozen=True)
class LowHand:
    """The low hand of Omaha hi-lo (eight or better): five ranks, highest first, the ace 1.

    Lows compare highest card first; the lower low wins (``better_than``).

    >>> low = LowHand((8, 6, 4, 2, 1))
    >>> low.name, low.better_than(LowHand((8, 7, 3, 2, 1)))
    ('8-6-4-2-A low', True)
    """

    ranks: tuple[int, ...]

    @property
    def name(self) -> str:
        """The low in words, such as "8-6-4-2-A low"."""
        return "-".join(_LOW_NAMES[rank] for rank in self.ranks) + " low"

    def better_than(self, other: LowHand) -> bool:
        return self.ranks < other.ranks

    def to_dict(self) -> dict[str, Any]:
        return {"name": self.name, "ranks": list(self.ranks)}

    def __str__(self) -> str:
        return self.name


@dataclass(frozen=True)
class HiLoHand:
    """A hand of Omaha hi-lo: the ``high`` :class:`Hand` and the ``low`` (a
    :class:`LowHand`, or None when no low of eight or better qualifies).

    >>> hand = evaluate("As2d5c9h", "3h 4d Kc 8s Qd", game="plo8")
    >>> hand.high.name, hand.low.name
    ('High card, ace, king, queen, nine, eight', '8-4-3-2-A low')
    """

    high: Hand
    low: LowHand | None

    @property
    def name(self) -> str:
        return f"{self.high.name}; {self.low.name if self.low else 'no low'}"

    def to_dict(self) -> dict[str, Any]:
        return {"high": self.high.to_dict(), "low": None if self.low is None else self.low.to_dict()}

    def __str__(self) -> str:
        return self.name


def _game_strength(kind: GameType, hole: int, board: int) -> int:
    """The packed strength of hole cards on a board (both checked) in the game."""
    if is_short_deck(kind):
        return _short_deck_strengths(kind, [hole | board])[0]
    return strength_of(_corvu.eval.evaluate_hand(board, hole, game=kind))


# The hi-lo games named as text give a HiLoHand (and a pair of winner lists);
# typed that way, a program's `hand: corvu.Hand = corvu.evaluate(...)` keeps
# checking for the other games.
@overload
def evaluate(  # type: ignore[overload-overlap]
    cards: CardsLike, board: CardsLike | None = None, *, game: Literal["plo8", "bigo"]
) -> HiLoHand: ...
@overload
def evaluate(cards: CardsLike, board: CardsLike | None = None, *, game: GameLike = "holdem") -> Hand: ...
def evaluate(cards: CardsLike, board: CardsLike | None = None, *, game: GameLike = "holdem") -> Hand | HiLoHand:
    """The best hand of ``cards`` (5 to 7 of them), or of hole ``cards`` on a ``board``.

    An empty ``board`` is the same as none.

    Hold'em plays the best five of hole and board cards; the Omaha games
    (``game="plo"``, ``"plo5"``, ``"plo6"``) need a board of 3 to 5 cards and
    use exactly two of the hole cards. Short deck (``"shortdeck"``,
    ``"shortdeck-straight"``) plays as Hold'em with the cards six to ace (A-6-7-8-9
    is a straight; a flush beats a full house). The hi-lo games (``"plo8"``,
    ``"bigo"``) give a :class:`HiLoHand`.

    >>> evaluate("Ah Kh Qh Jh Th").name
    'Royal flush'
    >>> evaluate("AhKh", "Ad Kd 2c").name
    'Two pair, aces and kings, two kicker'
    >>> evaluate("AsKsQsJs", "Ts 9s 2d", game="plo").name
    'High card, ace, king, ten, nine, two'
    >>> evaluate("AsKsQhJd9c", "Ts 9s 2d", game="plo5").name
    'One pair, nines, ace, ten, two kickers'
    >>> evaluate("Ah6c", "7d 8s 9h Kc Kd", game="shortdeck").name
    'Straight, nine high'
    """
    if (type(game) is str and game == "holdem") or game is _HOLDEM:
        quick = _native.quick_holdem(cards, board)  # None: the checks below have something to say
        if quick is not None:
            return _hand_of(*quick)
    kind = game_type(game)
    hole = mask(cards)
    board_mask = 0 if board is None else mask(board)
    if not board_mask:
        if is_omaha(kind):
            raise ValueError(f"an Omaha hand needs a board: evaluate(hole, board, game={game_key(kind)!r})")
        if not 5 <= hole.bit_count() <= 7:
            raise ValueError(f"a hand is made of 5 to 7 cards, got {hole.bit_count()}")
        check_in_deck(hole, kind)
        strength = _short_deck_strengths(kind, [hole])[0] if is_short_deck(kind) else _strength_of_mask(hole)
        return Hand(strength, hole, 0, kind)
    check_board(board_mask, (3, 4, 5))
    check_deal([("the hand", hole)], kind, board=board_mask)
    if is_classic(kind):
        value = _corvu.eval.evaluate_hand(board_mask, hole, game=kind)
        return Hand(strength_of(value), hole, board_mask, kind)
    high = Hand(_game_strength(kind, hole, board_mask), hole, board_mask, kind)
    if not is_hi_lo(kind):
        return high
    ranks = _native.low_hand(board_mask, hole, int(kind))
    return HiLoHand(high, None if ranks is None else LowHand(tuple(ranks)))


@overload
def showdown(  # type: ignore[overload-overlap]
    hands: Sequence[CardsLike], board: CardsLike, *, game: Literal["plo8", "bigo"]
) -> tuple[list[int], list[int]]: ...
@overload
def showdown(hands: Sequence[CardsLike], board: CardsLike, *, game: GameLike = "holdem") -> list[int]: ...
def showdown(
    hands: Sequence[CardsLike], board: CardsLike, *, game: GameLike = "holdem"
) -> list[int] | tuple[list[int], list[int]]:
    """The indices (from 0) of the hands that win on ``board``; several on a tie.

    In the hi-lo games (``"plo8"``, ``"bigo"``) the answer is ``(high winners,
    low winners)``, the low winners empty when no low qualifies.

    >>> showdown(["AhKh", "QsQd", "Tc9c"], "Ts 9s 2d")
    [2]
    >>> showdown(["AhKd", "AcKh"], "Qs Js Ts 2d 3c")
    [0, 1]
    >>> showdown(["As2dKcKh", "Ac2cQd4h"], "5h 6d 8s Kd 9c", game="plo8")  # the low quartered
    ([0], [0, 1])
    """
    if isinstance(hands, (str, int)):
        raise TypeError("hands must be a list of hands, such as ['AhKh', 'QsQd']")
    kind = game_type(game)
    holes = [mask(hand) for hand in hands]
    if not holes:
        raise ValueError("a showdown needs at least one hand")
    board_mask = mask(board)
    check_board(board_mask, (3, 4, 5))
    check_deal(list(zip(player_labels(len(holes)), holes, strict=False)), kind, board=board_mask)
    high = _corvu.eval.judge(holes, board_mask, game=kind)
    if is_hi_lo(kind):
        return high, _native.judge_low(holes, board_mask, int(kind))
    return high
