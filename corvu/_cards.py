"""Reading cards from whatever the caller has: text, a mask, a Card or an iterable."""

from __future__ import annotations

from collections.abc import Iterable

from _corvu.card import Card
from _corvu.utils import mask_to_cards

CardsLike = str | int | Card | Iterable[str | int | Card]
"""Anything that means a set of cards: "AhKh", "Ah Kh", "ah,kh", a mask int, a Card,
or an iterable of Cards, card ids (0..51) and card texts."""

FULL_DECK = (1 << 52) - 1
_INVALID_ID = 255


def _text_cards(text: str) -> list[Card]:
    found = []
    for token in text.replace(",", " ").split():
        for start in range(0, len(token), 2):
            piece = token[start : start + 2]
            try:
                found.append(Card.from_string(piece))
            except ValueError:
                hint = " (a ten is written T, as in Th)" if token[start:].startswith("10") else ""
                raise ValueError(f"{piece!r} is not a card{hint}") from None
    return found


def _one_card(item: object) -> list[Card]:
    if isinstance(item, Card):
        if item.id == _INVALID_ID:
            raise ValueError("'Invalid' is not a card")
        return [item]
    if isinstance(item, str):
        return _text_cards(item)
    if isinstance(item, int) and not isinstance(item, bool):
        if not 0 <= item < 52:
            raise ValueError(f"{item} is not a card id: ids run from 0 (2c) to 51 (As)")
        return [Card.from_id(item)]
    raise TypeError(f"cannot read a {type(item).__name__} as a card: give a Card, a card id or text such as 'Ah'")


def _mask_cards(value: int) -> list[Card]:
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
        return _mask_cards(x)
    if isinstance(x, (str, Card)):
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
    return found


def mask(x: CardsLike) -> int:
    """The card mask of ``x``: bit ``id`` set for each card (2c is bit 0, As bit 51).

    >>> mask("2c 3c")
    3
    >>> mask("As") == 1 << 51
    True
    """
    if isinstance(x, int) and not isinstance(x, bool):
        _mask_cards(x)
        return x
    result = 0
    for card in cards(x):
        result |= 1 << card.id
    return result


def count(card_mask: int) -> int:
    return card_mask.bit_count()


def combo_text(card_mask: int) -> str:
    """The cards of a mask, high ranks first: "AhKh", "AsAhKdQc".

    >>> combo_text(mask("Kh Ah"))
    'AhKh'
    """
    ordered = sorted(mask_to_cards(card_mask), key=lambda card: (-card.rank, -card.id))
    return "".join(str(card) for card in ordered)


def spaced_text(card_mask: int) -> str:
    """The cards of a mask separated by spaces, high ranks first: "Ah Kh"."""
    ordered = sorted(mask_to_cards(card_mask), key=lambda card: (-card.rank, -card.id))
    return " ".join(str(card) for card in ordered)
