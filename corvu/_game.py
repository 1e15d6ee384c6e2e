"""Games as the package accepts them: "holdem", "plo" or a ``GameType``."""

from __future__ import annotations

from _corvu.simulation import GameType

GameLike = str | GameType

_BY_NAME = {"holdem": GameType.Holdem, "hold'em": GameType.Holdem, "plo": GameType.Plo, "omaha": GameType.Plo}


def game_type(game: GameLike) -> GameType:
    """The ``GameType`` that ``game`` names.

    >>> game_type("plo")
    <GameType.Plo: 1>
    >>> game_type(GameType.Holdem)
    <GameType.Holdem: 0>
    """
    if isinstance(game, GameType):
        return game
    if isinstance(game, str):
        found = _BY_NAME.get(game.strip().lower())
        if found is None:
            raise ValueError(f"{game!r} is not a game: use 'holdem' or 'plo'")
        return found
    raise TypeError(f"game must be 'holdem', 'plo' or a GameType, not {type(game).__name__}")


def is_plo(game: GameType) -> bool:
    return game == GameType.Plo


def hole_count(game: GameType) -> int:
    """Hole cards per player: 2 in Hold'em, 4 in Omaha."""
    return 4 if is_plo(game) else 2


def game_label(game: GameType) -> str:
    """The name used in messages and tables: "Hold'em" or "PLO"."""
    return "PLO" if is_plo(game) else "Hold'em"


def game_key(game: GameType) -> str:
    """The name the package accepts back: "holdem" or "plo"."""
    return "plo" if is_plo(game) else "holdem"
