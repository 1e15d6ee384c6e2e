"""Suit-canonical forms: one representative for every set of cards equal up to a renaming of suits.

Two boards (or hero hands on boards) that differ only by which suit is which
have the same equities; their canonical forms are the same cards. Canonical
forms fill the suits in order, clubs first, so cards are listed suit by suit
(clubs, diamonds, hearts, spades), high ranks first.
"""

from __future__ import annotations

from collections.abc import Iterable

from _corvu import canonicalize
from _corvu.simulation import GameType
from corvu import _grid, _native
from corvu._cards import Card, CardsLike, cards, mask
from corvu._deal import check_board, check_deal
from corvu._game import GameLike, check_in_deck, game_key, game_type, hole_count

BOARD_SIZES = range(6)


def _suit_by_suit(found: Iterable[Card]) -> list[Card]:
    return sorted(found, key=lambda card: (card.id // 13, -card.rank))


def canonical_board(board: CardsLike, game: GameLike = "holdem") -> list[Card]:
    """The suit-canonical form of a board of up to five cards of the game's deck.

    >>> canonical_board("Kd5dKc7c")
    [<Card Kc>, <Card 7c>, <Card Kd>, <Card 5d>]
    >>> canonical_board("Ah Kd 2h") == canonical_board("As Kc 2s")
    True
    >>> canonical_board("9s 6h 6d", game="shortdeck")
    [<Card 9c>, <Card 6d>, <Card 6h>]
    """
    kind = game_type(game)
    found = cards(board)
    check_board(mask(found), BOARD_SIZES)
    check_in_deck(mask(found), kind)
    return _suit_by_suit(cards(mask(canonicalize.canonicalize_board(found))))


def canonical_hand(hero: CardsLike, board: CardsLike = "", game: GameLike = "holdem") -> tuple[list[Card], list[Card]]:
    """The suit-canonical form of a hero hand of the game and its board, renamed together.

    Suits are ordered by their board cards, then by their hero cards, so
    every renaming of the suits of a situation gives the same pair: the rows
    of :func:`corvu.canonical_situations` and the keys of the hand-strength
    tables.

    >>> canonical_hand("AdAh", "4c3d2h")
    ([<Card Ad>, <Card Ah>], [<Card 4c>, <Card 3d>, <Card 2h>])
    >>> canonical_hand("KsAs")
    ([<Card Ac>, <Card Kc>], [])
    >>> canonical_hand("7c2d", "7h7s2c2h") == canonical_hand("7d2c", "7s7h2d2s")
    True
    >>> canonical_hand("AsKsQh7d", "Ts9s2d", game="plo")
    ([<Card Ac>, <Card Kc>, <Card 7d>, <Card Qh>], [<Card Tc>, <Card 9c>, <Card 2d>])
    """
    hero_mask, board_mask = mask(hero), mask(board)
    check_board(board_mask, BOARD_SIZES)
    check_deal([("the hero", hero_mask)], game_type(game), board=board_mask)
    canonical_hero, canonical_board = canonicalize.canonicalize_situation(hero_mask, board_mask)
    return _suit_by_suit(cards(canonical_hero)), _suit_by_suit(cards(canonical_board))


def hand_class(hand: CardsLike) -> str:
    """The Hold'em starting-hand class of two cards: a pair ("AA"), suited ("AKs") or offsuit ("AKo").

    >>> hand_class("KhAh"), hand_class("Ah Kd"), hand_class("7c7s")
    ('AKs', 'AKo', '77')
    """
    hole = mask(hand)
    check_deal([("the hand", hole)], GameType.Holdem)
    return _grid.class_of(hole)


def canonical_situation_count(board_size: int, game: GameLike = "holdem") -> int:
    """How many canonical (hero, board) situations a board of 3 (flop), 4 (turn) or 5 (river) cards has.

    The situations are those of :func:`corvu.canonical_situations`, counted
    without building the array (the Hold'em river has 123,156,254). Two-card
    games only: Hold'em, and short deck with its 36 cards.

    >>> canonical_situation_count(3)
    1286792
    >>> canonical_situation_count(3, game="shortdeck")
    186696
    """
    kind = two_card_game(game)
    check_board_size(board_size)
    return _native.canonical_situation_count(board_size, int(kind))


def check_board_size(board_size: int) -> None:
    """An int; the engine names the sizes it takes."""
    if not isinstance(board_size, int) or isinstance(board_size, bool):
        raise TypeError(f"board_size must be an int, not {type(board_size).__name__}")


def two_card_game(game: GameLike, what: str = "canonical situations") -> GameType:
    """The game of ``what`` (canonical situations, hand-strength tables), whose hero holds two cards."""
    kind = game_type(game)
    if hole_count(kind) != 2:
        raise ValueError(
            f"{what} have two hero cards: use holdem, shortdeck or shortdeck-straight, not {game_key(kind)}"
        )
    return kind
