"""Games as the package accepts them: a name such as "holdem", "plo5" or "shortdeck", or a ``GameType``."""

from __future__ import annotations

from typing import NamedTuple

from _corvu.simulation import GameType
from corvu._cards import spaced_text

GameLike = str | GameType


class _Facts(NamedTuple):
    key: str  # the name the package accepts back
    label: str  # the name in messages and tables
    hole: int  # hole cards per player


_FACTS = {
    GameType.Holdem: _Facts("holdem", "Hold'em", 2),
    GameType.Plo: _Facts("plo", "PLO", 4),
    GameType.Plo5: _Facts("plo5", "PLO5", 5),
    GameType.Plo6: _Facts("plo6", "PLO6", 6),
    GameType.ShortDeck: _Facts("shortdeck", "short deck", 2),
    GameType.ShortDeckStraight: _Facts("shortdeck-straight", "short deck (straight over trips)", 2),
    GameType.Plo8: _Facts("plo8", "PLO8", 4),
    GameType.BigO: _Facts("bigo", "Big O", 5),
}

_BY_NAME = {facts.key: game for game, facts in _FACTS.items()} | {
    "hold'em": GameType.Holdem,
    "omaha": GameType.Plo,
    "plo4": GameType.Plo,
}

GAME_NAMES = [facts.key for facts in _FACTS.values()]
"""The names of the games, as every ``game`` argument and ``--game`` accept them."""

# The 36 cards of the short deck: ranks six to ace of every suit.
SHORT_DECK = sum(1 << (suit * 13 + rank) for suit in range(4) for rank in range(4, 13))
FULL_DECK = (1 << 52) - 1


def game_type(game: GameLike) -> GameType:
    """The ``GameType`` that ``game`` names.

    >>> game_type("plo")
    <GameType.Plo: 1>
    >>> game_type("plo4") == game_type("omaha") == game_type("plo")
    True
    >>> game_type(GameType.Holdem)
    <GameType.Holdem: 0>
    """
    if isinstance(game, GameType):
        return game
    if isinstance(game, str):
        found = _BY_NAME.get(game.strip().lower())
        if found is None:
            raise ValueError(f"{game!r} is not a game: use one of {', '.join(GAME_NAMES)}")
        return found
    raise TypeError(f"game must be a game name such as 'holdem' or 'plo', or a GameType, not {type(game).__name__}")


def is_plo(game: GameType) -> bool:
    """Four-card Omaha (high only)."""
    return game == GameType.Plo


def is_omaha(game: GameType) -> bool:
    """Exactly two hole cards and three board cards: PLO, PLO5, PLO6, PLO8, Big O."""
    return hole_count(game) >= 4


def is_short_deck(game: GameType) -> bool:
    return game in (GameType.ShortDeck, GameType.ShortDeckStraight)


def is_hi_lo(game: GameType) -> bool:
    """Omaha hi-lo: half the pot to the best high hand, half to the best qualifying low."""
    return game in (GameType.Plo8, GameType.BigO)


def is_classic(game: GameType) -> bool:
    """Hold'em or PLO, the games of the range engines."""
    return game in (GameType.Holdem, GameType.Plo)


def hole_count(game: GameType) -> int:
    """Hole cards per player: 2 in Hold'em and short deck, 4, 5 or 6 in the Omaha games."""
    return _FACTS[game].hole


def game_label(game: GameType) -> str:
    """The name used in messages and tables: "Hold'em", "PLO", "PLO5", "short deck"..."""
    return _FACTS[game].label


def game_key(game: GameType) -> str:
    """The name the package accepts back: "holdem", "plo", "plo5", "shortdeck"..."""
    return _FACTS[game].key


def deck_of(game: GameType) -> int:
    """The mask of the cards the game deals from: 52, or the 36 of the short deck."""
    return SHORT_DECK if is_short_deck(game) else FULL_DECK


def deck_size(game: GameType) -> int:
    return deck_of(game).bit_count()


def check_in_deck(cards: int, game: GameType) -> None:
    """Refuses the lowest card outside the game's deck: "'5h' is not in the short deck"."""
    outside = cards & ~deck_of(game)
    if outside:
        raise ValueError(f"'{spaced_text(outside & -outside)}' is not in the short deck")


# The games whose ranges are served: notation, rankings and range equity.
RANGE_GAMES = (
    GameType.Holdem,
    GameType.Plo,
    GameType.Plo5,
    GameType.Plo6,
    GameType.ShortDeck,
    GameType.ShortDeckStraight,
    GameType.Plo8,
    GameType.BigO,
)

# The Omaha games beyond PLO: their ranges go to their own engines.
OMAHA_VARIANTS = (GameType.Plo5, GameType.Plo6, GameType.Plo8, GameType.BigO)


def is_omaha_variant(game: GameType) -> bool:
    """PLO5, PLO6, PLO8 or Big O: Omaha ranges served by the added games' engines."""
    return game in OMAHA_VARIANTS


def range_games_text() -> str:
    """The games of ``RANGE_GAMES`` for messages: "Hold'em, PLO and short deck"."""
    labels = list(dict.fromkeys(game_label(served).split(" (")[0] for served in RANGE_GAMES))
    return ", ".join(labels[:-1]) + " and " + labels[-1]


def range_game(game: GameLike) -> GameType:
    """The game of a range: one of the games the range engines serve (``RANGE_GAMES``).

    >>> range_game("shortdeck")
    <GameType.ShortDeck: 4>
    """
    kind = game_type(game)
    if kind not in RANGE_GAMES:
        raise ValueError(f"ranges are {range_games_text()} only; {game_label(kind)} takes single hands, such as 'AhKh'")
    return kind
