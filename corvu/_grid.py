"""The 13 x 13 grid of Hold'em starting-hand classes: pairs on the diagonal,
suited hands above it, offsuit hands below, aces in the top row and left column."""

from __future__ import annotations

from collections.abc import Mapping

RANKS = "AKQJT98765432"
HOLDEM_COMBOS = 1326
_RANK_CHAR = {14 - i: char for i, char in enumerate(RANKS)}


def label(row: int, column: int) -> str:
    """The class in a cell: "AA", "AKs" (above the diagonal), "AKo" (below)."""
    if row == column:
        return RANKS[row] * 2
    high, low = min(row, column), max(row, column)
    return RANKS[high] + RANKS[low] + ("s" if row < column else "o")


LABELS = [[label(row, column) for column in range(13)] for row in range(13)]


def class_of(mask: int) -> str:
    """The class of a two-card mask: "AA", "AKs" or "AKo"."""
    first = (mask & -mask).bit_length() - 1
    second = mask.bit_length() - 1
    high, low = sorted((first % 13 + 2, second % 13 + 2), reverse=True)
    if high == low:
        return _RANK_CHAR[high] * 2
    suited = first // 13 == second // 13
    return _RANK_CHAR[high] + _RANK_CHAR[low] + ("s" if suited else "o")


def class_size(name: str) -> int:
    """Combos in a class: 6 for a pair, 4 suited, 12 offsuit."""
    return 6 if len(name) == 2 else 4 if name.endswith("s") else 12


def text(cells: Mapping[str, str], width: int) -> str:
    """The grid as text, each cell the class and its value right-aligned in ``width``."""
    return "\n".join(" ".join(f"{name:<3} {cells.get(name, '-'):>{width}}" for name in row) for row in LABELS)
