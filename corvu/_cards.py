"""Reading cards from whatever the caller has: text, a mask, a Card or an iterable."""

from __future__ import annotations

import numbers
from collections.abc import Iterable
from typing import TYPE_CHECKING, Any, cast, overload

import numpy

from _corvu.card import Card as NativeCard
from _corvu.utils import mask_to_cards
from corvu import _native

FULL_DECK = (1 << 52) - 1
_INVALID_ID = 255


class _CardClass(type):
    """Makes ``Card`` build and recognise the engine's cards, so that every card
    the package hands out is a ``Card`` and pickles as it always has."""

    def __call__(cls, rank: int | str, suit: str | None = None) -> NativeCard:
        if suit is None:
            if not isinstance(rank, str):
                raise TypeError(f"Card takes text such as 'Ah', or a rank and a suit; got {type(rank).__name__}")
            found = _text_cards(rank)
            if len(found) != 1:
                raise ValueError(f"{rank!r} is not one card")
            return found[0]
        if not isinstance(rank, int) or isinstance(rank, bool) or not isinstance(suit, str):
            raise TypeError("Card(rank, suit) takes an int rank (2 to 14) and a suit letter, as in Card(14, 'h')")
        if not 2 <= rank <= 14:
            raise ValueError(f"rank {rank} is not a rank: ranks run from 2 to 14 (ace)")
        if not suit.isascii():
            raise ValueError(f"{suit!r} is not a suit: use c, d, h or s")
        return NativeCard(rank, suit)

    def __instancecheck__(cls, instance: Any) -> bool:
        return isinstance(instance, NativeCard)

    def __subclasscheck__(cls, subclass: type) -> bool:
        return issubclass(subclass, NativeCard)


if TYPE_CHECKING:
    # What type checkers see: the engine's card, made from text or a rank and a suit.
    class Card(NativeCard):
        @overload
        def __init__(self, rank: str, suit: None = None) -> None: ...
        @overload
        def __init__(self, rank: int, suit: str) -> None: ...
        def __init__(self, rank: int | str, suit: str | None = None) -> None: ...

else:

    class Card(metaclass=_CardClass):
        """A playing card: ``Card("Ah")``, or ``Card(14, "h")`` from a rank (2 to 14)
        and a suit letter.

        Cards are the engine's ``_corvu.card.Card`` values: ``str(card)`` is "Ah",
        ``card.rank``, ``card.suit`` and ``card.id`` (0 for 2c to 51 for As) describe
        it, equal cards compare equal, and a card pickles as before.

        >>> Card("Ah"), Card(14, "h") == Card("ah"), Card("Ah").id
        (<Card Ah>, True, 38)
        >>> isinstance(cards("Kd")[0], Card)
        True
        """

        from_string = staticmethod(NativeCard.from_string)
        from_id = staticmethod(NativeCard.from_id)


CardsLike = str | int | NativeCard | Iterable[str | int | NativeCard]
"""Anything that means a set of cards: "AhKh", "Ah Kh", "ah,kh", a mask int, a Card,
or an iterable of Cards, card ids (0..51) and card texts."""


class Mask(int):
    """A card mask as :func:`mask` returns it: an ``int`` (bit ``id`` set per card)
    that says it was made as a mask.

    It is an int in every way; ``|``, ``&`` and ``^`` with ints give a Mask
    again, other arithmetic plain ints, and NumPy treats it as a Python int.
    Where a player may hold a hand or a range (:func:`corvu.equity`,
    :func:`corvu.range_equity`), a bare int is refused, so that a number such
    as ``5`` cannot silently stand for the cards 2c and 4c; a Mask is a hand.

    >>> hand = mask("Ah") | mask("Kh")
    >>> hand, type(hand).__name__, hand == 1 << 38 | 1 << 37
    (412316860416, 'Mask', True)
    """

    __slots__ = ()

    def __repr__(self) -> str:
        return int.__repr__(self)

    def __or__(self, other: object) -> Any:
        return Mask(int(self) | other) if isinstance(other, int) else NotImplemented

    def __and__(self, other: object) -> Any:
        return Mask(int(self) & other) if isinstance(other, int) else NotImplemented

    def __xor__(self, other: object) -> Any:
        return Mask(int(self) ^ other) if isinstance(other, int) else NotImplemented

    __ror__, __rand__, __rxor__ = __or__, __and__, __xor__

    def __array_ufunc__(self, ufunc: Any, method: str, *inputs: Any, **kwargs: Any) -> Any:
        # NumPy gives exact Python ints the array's type but not int subclasses;
        # handing it plain ints keeps `array & mask` working as for any int.
        plain = tuple(int(x) if isinstance(x, Mask) else x for x in inputs)
        return getattr(ufunc, method)(*plain, **kwargs)


def check_player(player: object, label: str) -> None:
    """Refuses a number where a player may hold a hand or a range: a bare int
    (a Mask is a hand), a float, a bool or a NumPy scalar. A number there is
    far more often a slip (a count, a percentage) than a mask."""
    if isinstance(player, numbers.Number) and not isinstance(player, Mask):
        raise TypeError(
            f"{label}: give cards as text, Card objects or a mask from corvu.mask(...), "
            f"not the {type(player).__name__} {player!r}"
        )


def _text_cards(text: str) -> list[NativeCard]:
    found = []
    for token in text.replace(",", " ").split():
        for start in range(0, len(token), 2):
            piece = token[start : start + 2]
            if not piece.isascii():
                raise ValueError(f"{piece!r} is not a card")
            try:
                found.append(NativeCard.from_string(piece))
            except ValueError:
                hint = " (a ten is written T, as in Th)" if token[start:].startswith("10") else ""
                raise ValueError(f"{piece!r} is not a card{hint}") from None
    return found


def _one_card(item: object) -> list[NativeCard]:
    if isinstance(item, NativeCard):
        if item.id == _INVALID_ID:
            raise ValueError("'Invalid' is not a card")
        return [item]
    if isinstance(item, str):
        return _text_cards(item)
    if isinstance(item, int) and not isinstance(item, bool):
        if not 0 <= item < 52:
            raise ValueError(f"{item} is not a card id: ids run from 0 (2c) to 51 (As)")
        return [NativeCard.from_id(item)]
    raise TypeError(f"cannot read a {type(item).__name__} as a card: give a Card, a card id or text such as 'Ah'")


def _mask_cards(value: int) -> list[NativeCard]:
    if value < 0:
        raise ValueError(f"{value} is not a card mask: masks are not negative")
    if value & ~FULL_DECK:
        raise ValueError(f"{value:#x} is not a card mask: only bits 0 to 51 are cards")
    return mask_to_cards(value)


def cards(x: CardsLike) -> list[Card]:
    """The cards that ``x`` names, in the order given (a mask gives them by id).

    Text may separate cards by spaces or commas or not at all, in either case.
    A card given twice is an error.

    >>> cards("AhKh")
    [<Card Ah>, <Card Kh>]
    >>> cards("ah, kd 2c") == cards(["Ah", "Kd", 0])
    True
    >>> cards(0b11)
    [<Card 2c>, <Card 3c>]
    >>> cards("AhZs")
    Traceback (most recent call last):
    ...
    ValueError: 'Zs' is not a card
    """
    if isinstance(x, bool):
        raise TypeError("cards must be text such as 'AhKh', a mask int, a Card or an iterable of cards; got bool")
    if isinstance(x, int):
        return cast("list[Card]", _mask_cards(x))
    if isinstance(x, (str, NativeCard)):
        found = _one_card(x)
    elif isinstance(x, Iterable) and not isinstance(x, (bytes, bytearray)):
        found = [card for item in x for card in _one_card(item)]
    else:
        raise TypeError(
            f"cards must be text such as 'AhKh', a mask int, a Card or an iterable of cards; got {type(x).__name__}"
        )
    seen: set[int] = set()
    for card in found:
        if card.id in seen:
            raise ValueError(f"{str(card)!r} is given twice")
        seen.add(card.id)
    return cast("list[Card]", found)  # the engine's cards are Cards (see Card)


def mask(x: CardsLike) -> Mask:
    """The card mask of ``x``: bit ``id`` set for each card (2c is bit 0, As bit 51).

    The result is a :class:`Mask`, an int that every function taking a
    player's hand accepts (a bare int is refused there).

    >>> mask("2c 3c")
    3
    >>> mask("As") == 1 << 51
    True
    """
    if isinstance(x, int) and not isinstance(x, bool):
        _mask_cards(x)
        return x if isinstance(x, Mask) else Mask(x)
    if isinstance(x, str):
        found = _native.text_mask(x)  # None: cards() reads the text and names the fault
        if found is not None:
            return Mask(found)
    result = 0
    for card in cards(x):
        result |= 1 << card.id
    return Mask(result)


def count(card_mask: int) -> int:
    return card_mask.bit_count()


def combo_text(card_mask: int) -> str:
    """The cards of a mask, high ranks first: "AhKh", "AsAhKdQc".

    >>> combo_text(mask("Kh Ah"))
    'AhKh'
    """
    ordered = sorted(mask_to_cards(card_mask), key=lambda card: (-card.rank, -card.id))
    return "".join(str(card) for card in ordered)


def combo_texts(card_masks: list[int]) -> list[str]:
    """combo_text of each mask of a list whose masks hold equally many cards, at once (for long lists).

    >>> combo_texts([mask("Kh Ah"), mask("2c 2d")])
    ['AhKh', '2d2c']
    """
    if not card_masks:
        return []
    held = numpy.array(card_masks, dtype=numpy.uint64)
    # Card ids from the highest rank down, the higher id first within a rank: combo_text's order.
    order = numpy.array(sorted(range(52), key=lambda card: (-(card % 13), -card)), dtype=numpy.uint64)
    present = ((held[:, None] >> order[None, :]) & numpy.uint64(1)).astype(bool)
    per_mask = int(present[0].sum())
    if not (present.sum(axis=1) == per_mask).all():
        raise ValueError("combo_texts: the masks must hold equally many cards")
    names = numpy.array([str(card) for card in mask_to_cards(FULL_DECK)], dtype=object)[order.astype(numpy.intp)]
    columns = numpy.nonzero(present)[1].reshape(len(card_masks), per_mask)
    texts = numpy.full(len(card_masks), "", dtype=object)
    for column in range(per_mask):
        texts = texts + names[columns[:, column]]
    result: list[str] = texts.tolist()
    return result


def spaced_text(card_mask: int) -> str:
    """The cards of a mask separated by spaces, high ranks first: "Ah Kh"."""
    ordered = sorted(mask_to_cards(card_mask), key=lambda card: (-card.rank, -card.id))
    return " ".join(str(card) for card in ordered)
