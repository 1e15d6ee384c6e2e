"""Random deals: hands for every player and a board, from one shuffled deck."""

from __future__ import annotations

from typing import NamedTuple

from _corvu.card import Card
from _corvu.deck import Deck
from corvu import _plan
from corvu._game import GameLike, deck_of, deck_size, game_type, hole_count


class Deal(NamedTuple):
    """The cards of one deal: each player's hand, then the board, in the order dealt.

    >>> hands, board = deal(2, seed=42)
    >>> hands, len(board)
    ([[<Card 8d>, <Card 8h>], [<Card 2d>, <Card Qs>]], 5)
    """

    hands: list[list[Card]]
    board: list[Card]


def _count(name: str, value: int, least: int) -> int:
    if not isinstance(value, int) or isinstance(value, bool):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    if value < least:
        raise ValueError(f"{name} must be at least {least}, got {value}")
    return value


def deal(
    players: int,
    game: GameLike = "holdem",
    *,
    seed: int | None = None,
    cards: int | None = None,
    board: int = 5,
) -> Deal:
    """Shuffles a deck and deals each of ``players`` a hand, then ``board`` cards.

    A hand holds the game's hole cards (2 in Hold'em, 4 in Omaha) unless
    ``cards`` says how many; ``board`` may be 0 to 5. ``seed`` (0 to
    2**64 - 1) makes the deal reproducible, the same on every machine;
    without one the deck is shuffled from system entropy. The cards come off
    the top of a :class:`corvu.Deck` shuffled by that seed, hands first; a
    short-deck game (36 cards, six to ace) deals the cards of that order that
    are in its deck.

    >>> hands, board = deal(3, seed=42)
    >>> [" ".join(map(str, hand)) for hand in hands]
    ['8d 8h', '2d Qs', 'Ad 3h']
    >>> len(deal(2, "plo", seed=1).hands[0]), deal(1, cards=5, board=0, seed=42).board
    (4, [])
    >>> deal(8, cards=6)
    Traceback (most recent call last):
    ...
    ValueError: 8 hands of 6 cards and a board of 5 need 53 cards; a deck has 52
    """
    _count("players", players, 1)
    kind = game_type(game)
    per_hand = hole_count(kind) if cards is None else _count("cards", cards, 1)
    if _count("board", board, 0) > 5:
        raise ValueError(f"board must be 0 to 5 cards, got {board}")
    _plan.check_seed(seed)
    needed = players * per_hand + board
    size = deck_size(kind)
    if needed > size:
        with_board = f" and a board of {board}" if board else ""
        raise ValueError(f"{players} hands of {per_hand} cards{with_board} need {needed} cards; a deck has {size}")
    deck = Deck()
    if seed is None:
        deck.shuffle()
    else:
        deck.shuffle(seed)
    in_game = deck_of(kind)
    order = iter([card for card in deck.deal(52) if in_game >> card.id & 1])
    hands = [[next(order) for _ in range(per_hand)] for _ in range(players)]
    return Deal(hands, [next(order) for _ in range(board)])
