"""The layout a table's header implies: the boards of each part, its file name,
key range and row count.

A manifest's part records are compared with this layout, never trusted: they
steer which files are read and what a build reports, so a record that was
edited, copied from another part or damaged must not pass for a part.
"""

from __future__ import annotations

import functools
import itertools
import math
from typing import Any

import numpy as np

import _corvu
from _corvu.simulation import GameType
from corvu import _native
from corvu._game import FULL_DECK, deck_of
from corvu.tables._format import STREETS, part_name

# Every renaming of the four suits, as (new suit of clubs, of diamonds, ...).
SUIT_RENAMINGS = tuple(itertools.permutations(range(4)))
_RANKS = 13
_SUIT_BITS = (1 << _RANKS) - 1


def rename_suits(mask: int, renaming: tuple[int, ...]) -> int:
    """The cards of `mask` with suit s written as suit renaming[s]."""
    return sum(((mask >> (_RANKS * s)) & _SUIT_BITS) << (_RANKS * renaming[s]) for s in range(4))


@functools.cache
def canonical_boards(street: str, game: GameType = GameType.Holdem) -> list[int]:
    """The canonical boards of a street from the game's deck, ascending by mask."""
    boards: list[int] = _native.canonical_boards(STREETS[street], int(game)).tolist()
    return boards


def board_ranges(
    street: str, limit_boards: int | None, parts: int, game: GameType = GameType.Holdem
) -> list[tuple[int, int]]:
    """Board index ranges [start, stop) of the parts, in order."""
    boards = len(canonical_boards(street, game))
    if limit_boards is not None:
        boards = min(boards, limit_boards)
    parts = min(parts, boards)
    return [(i * boards // parts, (i + 1) * boards // parts) for i in range(parts)]


@functools.cache
def _orbit_count(same_as: tuple[int, ...], free: tuple[int, ...]) -> int:
    """Two-card hands of the free cards, counted once per class under the
    renamings that map each suit to one holding the same board ranks.

    same_as[s] is the first suit whose board ranks equal suit s's; free[s]
    the cards of suit s not on the board. Burnside: the classes are the mean,
    over those renamings, of the hands each leaves unchanged (both cards kept,
    or the two cards of one rank in two swapped suits).
    """
    group = [g for g in SUIT_RENAMINGS if all(same_as[g[s]] == same_as[s] for s in range(4))]
    unchanged = 0
    for g in group:
        kept = sum(free[s] for s in range(4) if g[s] == s)
        swapped = sum(free[s] for s in range(4) if s < g[s] and g[g[s]] == s)
        unchanged += math.comb(kept, 2) + swapped
    return unchanged // len(group)


def rows_per_board(boards: list[int], deck: int = FULL_DECK) -> np.ndarray:
    """The strict canonical hero hands of deck cards on each canonical board: its row count in a table."""
    masks = np.asarray(boards, dtype=np.uint64)
    suits = np.stack([(masks >> np.uint64(_RANKS * s)) & np.uint64(_SUIT_BITS) for s in range(4)], axis=1)
    # Every suit holds the same ranks of the deck (13, or 9 in the short deck).
    ranks = ((deck >> (_RANKS * 3)) & _SUIT_BITS).bit_count()
    free = ranks - np.bitwise_count(suits).astype(np.int64)
    # One integer per board for (same_as, free): boards share few of them.
    key = np.zeros(len(masks), dtype=np.int64)
    for s in range(4):
        same_as = np.full(len(masks), s, dtype=np.int64)
        for t in reversed(range(s)):
            same_as = np.where(suits[:, t] == suits[:, s], t, same_as)
        key |= (same_as << (2 * s)) | (free[:, s] << (8 + 4 * s))
    kinds, which = np.unique(key, return_inverse=True)
    counts = [
        _orbit_count(tuple((k >> (2 * s)) & 3 for s in range(4)), tuple((k >> (8 + 4 * s)) & 15 for s in range(4)))
        for k in kinds.tolist()
    ]
    return np.asarray(counts, dtype=np.int64)[which]


def hero_bounds(board: int, deck: int = FULL_DECK) -> tuple[int, int]:
    """The lowest and the highest strict canonical hero mask of deck cards on a canonical board."""
    free = [card for card in range(52) if deck >> card & 1 and not board >> card & 1]
    canonical = _corvu.canonicalize.canonicalize_situation
    # Two-card masks in ascending and in descending order, made as they are tried.
    ascending = (1 << free[low] | 1 << free[high] for high in range(len(free)) for low in range(high))
    descending = (
        1 << free[low] | 1 << free[high] for high in reversed(range(len(free))) for low in reversed(range(high))
    )
    lowest = next(hero for hero in ascending if canonical(hero, board) == (hero, board))
    highest = next(hero for hero in descending if canonical(hero, board) == (hero, board))
    return lowest, highest


def expected_parts(
    street: str, limit_boards: int | None, parts: int, game: GameType = GameType.Holdem
) -> list[dict[str, Any]]:
    """The record of every part, as the build writes it, without its size and checksum."""
    boards = canonical_boards(street, game)
    ranges = board_ranges(street, limit_boards, parts, game)
    deck = deck_of(game)
    before = [0, *np.cumsum(rows_per_board(boards[: ranges[-1][1]], deck)).tolist()]
    records = []
    for index, (start, stop) in enumerate(ranges):
        records.append(
            {
                "index": index,
                "file": part_name(index),
                "boards": [start, stop],
                "first_key": [boards[start], hero_bounds(boards[start], deck)[0]],
                "last_key": [boards[stop - 1], hero_bounds(boards[stop - 1], deck)[1]],
                "rows": before[stop] - before[start],
            }
        )
    return records


def same_json(value: Any, expected: Any) -> bool:
    """Whether a value read from JSON is `expected`, of the same type: 1e30, 1.0 or true is no count."""
    if isinstance(expected, list):
        return isinstance(value, list) and len(value) == len(expected) and all(map(same_json, value, expected))
    return type(value) is type(expected) and value == expected


def short(value: Any) -> str:
    """A value for a message: its repr, cut to 40 characters."""
    text = repr(value)
    return text if len(text) <= 40 else text[:37] + "..."


def record_fault(record: Any, expected: list[dict[str, Any]]) -> str | None:
    """What makes a manifest's part record differ from the layout, or None when it matches.

    Its index, file name, boards, key range and rows must be the derived ones,
    its size a byte count and its checksum a SHA-256 in hex.
    """
    if not isinstance(record, dict):
        return f"a part record is {short(record)}, not an object"
    index = record.get("index")
    if type(index) is not int or not 0 <= index < len(expected):
        return f"a part record has index {short(index)}: the table has parts 0 to {len(expected) - 1}"
    for field, value in expected[index].items():
        if not same_json(record.get(field), value):
            return f"the record of part {index} gives {field} {short(record.get(field))}, not {value!r}"
    size, digest = record.get("bytes"), record.get("sha256")
    if type(size) is not int or size < 0:
        return f"the record of part {index} gives bytes {short(size)}"
    if not isinstance(digest, str) or len(digest) != 64 or digest.strip("0123456789abcdef"):
        return f"the record of part {index} gives sha256 {short(digest)}"
    return None
