"""The Hold'em starting-hand classes ranked by strength."""

from __future__ import annotations

from _corvu import range as native_range
from _corvu.simulation import GameType
from corvu._game import GameLike, game_type


def starting_hands(top: float = 1.0, game: GameLike = "holdem") -> list[str]:
    """The strongest fraction ``top`` (in (0, 1]) of the 169 Hold'em starting-hand classes, strongest first.

    The count is truncated: ``top=0.05`` gives 8 of the 169 classes (8.45).
    ``corvu.Range(",".join(starting_hands(top)))`` is the range of those
    classes. Omaha hands have no ranking here; write an Omaha range as text.

    >>> starting_hands(0.05)
    ['AA', 'KK', 'QQ', 'JJ', 'TT', '99', '88', 'AKs']
    >>> len(starting_hands())
    169
    """
    if game_type(game) != GameType.Holdem:
        raise ValueError("only Hold'em starting hands are ranked; write an Omaha range as text, such as 'AA**,KKQQds'")
    if not isinstance(top, (int, float)) or isinstance(top, bool):
        raise TypeError(f"top must be a number, not {type(top).__name__}")
    return native_range.rank_starting_hands(top, game_type(game))
