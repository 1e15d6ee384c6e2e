"""Checks of who holds which cards, with messages that name the piece at fault.

Players are numbered from 1 in messages ("player 2 and the board share Ah"),
as they are counted aloud at a table.
"""

from __future__ import annotations

from collections.abc import Sequence

from _corvu.simulation import GameType
from corvu._cards import spaced_text
from corvu._game import check_in_deck, deck_size, game_label, hole_count, is_plo

MAX_HOLDEM_PLAYERS = 10


def check_board(board: int, sizes: Sequence[int]) -> None:
    n = board.bit_count()
    if n not in sizes:
        allowed = ", ".join(str(size) for size in sizes[:-1]) + f" or {sizes[-1]}"
        raise ValueError(f"the board has {n} cards; give {allowed}")


def check_deal(hands: Sequence[tuple[str, int]], game: GameType, *, board: int = 0, dead: int = 0) -> None:
    """Each labelled hand holds the game's hole count; no card is held twice."""
    need = hole_count(game)
    if not is_plo(game) and len(hands) > MAX_HOLDEM_PLAYERS:
        raise ValueError(f"{game_label(game)} takes at most {MAX_HOLDEM_PLAYERS} players, got {len(hands)}")
    for label, cards in hands:
        held = cards.bit_count()
        if held != need:
            noun = "card" if held == 1 else "cards"
            raise ValueError(f"{label} has {held} {noun}; a {game_label(game)} hand has {need}")
    everything = [*hands, ("the board", board), ("the dead cards", dead)]
    for _, cards in everything:
        check_in_deck(cards, game)
    for later, (label, cards) in enumerate(everything):
        for earlier_label, earlier in everything[:later]:
            shared = cards & earlier
            if shared:
                raise ValueError(f"{earlier_label} and {label} share {spaced_text(shared)}")


def check_card_count(players: int, game: GameType, *, dead: int = 0) -> None:
    """The players' hands, a full board and the dead cards fit in one deck."""
    need = players * hole_count(game) + 5 + dead.bit_count()
    if need > deck_size(game):
        hands = f"{players} {game_label(game)} hands"
        parts = f"{hands}, a full board and {dead.bit_count()} dead cards" if dead else f"{hands} and a full board"
        raise ValueError(f"{parts} need {need} cards; a deck has {deck_size(game)}")


def player_labels(count: int) -> list[str]:
    return [f"player {number}" for number in range(1, count + 1)]
