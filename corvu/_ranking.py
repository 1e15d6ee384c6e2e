"""The Hold'em and short-deck starting-hand classes ranked by strength."""

from __future__ import annotations

from _corvu import range as native_range
from corvu._game import GameLike, game_type, hole_count, range_game


def starting_hands(top: float = 1.0, game: GameLike = "holdem") -> list[str]:
    """The strongest fraction ``top`` (in (0, 1]) of the game's starting-hand classes, strongest first.

    The classes are Hold'em's 169, or the short deck's 81 (ranks six to ace),
    ranked by their exact all-in equity against one random hand of the game.
    The count is truncated: ``top=0.05`` gives 8 of the 169 classes (8.45).
    ``corvu.Range(",".join(starting_hands(top)))`` is the range of those
    classes. Omaha hands have no class list here; write an Omaha range as text.

    >>> starting_hands(0.05)
    ['AA', 'KK', 'QQ', 'JJ', 'TT', '99', '88', 'AKs']
    >>> len(starting_hands()), len(starting_hands(game="shortdeck"))
    (169, 81)
    >>> starting_hands(0.1, "shortdeck")
    ['AA', 'KK', 'QQ', 'JJ', 'TT', 'AKs', 'AQs', '99']
    """
    kind = game_type(game)
    if hole_count(kind) != 2:
        raise ValueError(
            "only Hold'em and short-deck starting hands are ranked; write an Omaha range as text, such as 'AA**,KKQQds'"
        )
    range_game(kind)
    if not isinstance(top, (int, float)) or isinstance(top, bool):
        raise TypeError(f"top must be a number, not {type(top).__name__}")
    return native_range.rank_starting_hands(top, kind)
