"""Reading a hand-strength table: lookups in any suit form, Arrow and pandas."""

from __future__ import annotations

import bisect
from collections.abc import Sequence
from pathlib import Path
from typing import Any

import pyarrow as pa
import pyarrow.parquet as pq

import _corvu
from corvu.tables._format import MANIFEST, STREETS, read_manifest


def mask_of(cards: Any, what: str = "cards") -> int:
    """A card mask from a mask, a text such as "AhKh" or "Ah Kh", or a sequence of cards or card texts."""
    if isinstance(cards, int):
        return cards
    if isinstance(cards, str):
        compact = "".join(cards.replace(",", " ").split())
        if len(compact) % 2:
            raise ValueError(f"{what} {cards!r}: cards are two characters each, like Kd or 7c")
        cards = [compact[i : i + 2] for i in range(0, len(compact), 2)]
    mask = 0
    for card in cards:
        try:
            parsed = _corvu.card.Card.from_string(card) if isinstance(card, str) else card
            bit = _corvu.utils.card_to_mask(parsed)
        except (ValueError, TypeError) as error:
            raise ValueError(f"{what}: {card!r} is not a card ({error})") from None
        if mask & bit:
            raise ValueError(f"{what}: {card!r} appears twice")
        mask |= bit
    return mask


class _Keys(Sequence[tuple[int, int]]):
    """The (board, hero) keys of a part, read from its Arrow columns on demand."""

    def __init__(self, table: pa.Table) -> None:
        self._board = table["board"].combine_chunks()
        self._hero = table["hero"].combine_chunks()

    def __len__(self) -> int:
        return len(self._board)

    def __getitem__(self, i: Any) -> Any:
        return (self._board[i].as_py(), self._hero[i].as_py())


class Table:
    """A hand-strength table directory written by the table build.

    Rows are keyed by the strict canonical (hero, board) masks and ordered by
    board, then hero; `lookup` accepts any suit form.
    """

    def __init__(self, directory: str | Path) -> None:
        self.directory = Path(directory)
        manifest = read_manifest(self.directory)
        if manifest is None:
            raise FileNotFoundError(f"{self.directory / MANIFEST} not found: not a strength-table directory")
        self.manifest = manifest
        self.parts = sorted(manifest["parts"], key=lambda part: part["index"])
        self._first_keys = [tuple(part["first_key"]) for part in self.parts]
        self._open_part: tuple[int, pa.Table, _Keys] | None = None

    street = property(lambda self: self.manifest["street"])
    villain = property(lambda self: self.manifest["villain"])
    bins = property(lambda self: self.manifest["bins"])
    complete = property(lambda self: bool(self.manifest.get("complete")))

    def __len__(self) -> int:
        return sum(part["rows"] for part in self.parts)

    def __repr__(self) -> str:
        state = "" if self.complete else ", incomplete"
        return f"<corvu.tables.Table {self.street}, {len(self)} rows, {len(self.parts)} parts{state}>"

    def _part(self, index: int) -> tuple[pa.Table, _Keys]:
        # The last part read stays open: lookups tend to stay on a few boards.
        if self._open_part is None or self._open_part[0] != index:
            table = pq.read_table(self.directory / self.parts[index]["file"])
            self._open_part = (index, table, _Keys(table))
        return self._open_part[1], self._open_part[2]

    def lookup(self, hero: Any, board: Any) -> dict[str, Any]:
        """The row of a hero hand on a board, in any suit form, as a dict of its columns.

        hero and board are masks, texts ("AhKh", "Ts 9s 2d") or card lists.
        Raises ValueError for wrong card counts and KeyError when the table
        does not hold the situation (a build limited to some boards).
        """
        hero_mask, board_mask = mask_of(hero, "hero"), mask_of(board, "board")
        if bin(hero_mask).count("1") != 2:
            raise ValueError("hero must be two cards")
        if bin(board_mask).count("1") != STREETS[self.street]:
            raise ValueError(f"a {self.street} board has {STREETS[self.street]} cards")
        if hero_mask & board_mask:
            raise ValueError("hero and board share a card")
        canonical_hero, canonical_board = _corvu.canonicalize.canonicalize_situation(hero_mask, board_mask)
        key = (canonical_board, canonical_hero)
        part = bisect.bisect_right(self._first_keys, key) - 1
        if part >= 0 and key <= tuple(self.parts[part]["last_key"]):
            table, keys = self._part(part)
            row = bisect.bisect_left(keys, key)
            if row < len(keys) and keys[row] == key:
                found: dict[str, Any] = table.slice(row, 1).to_pylist()[0]
                return found
        raise KeyError(f"the table holds no row for hero {hero_mask:#x} on board {board_mask:#x}")

    def to_arrow(self) -> pa.Table:
        """All rows, in key order, as one Arrow table."""
        return pa.concat_tables(pq.read_table(self.directory / part["file"]) for part in self.parts)

    def to_pandas(self) -> Any:
        """All rows as a pandas DataFrame (needs pandas)."""
        try:
            import pandas  # noqa: F401
        except ImportError:
            raise ImportError("Table.to_pandas needs pandas: pip install pandas") from None
        return self.to_arrow().to_pandas()  # pandas is optional: its frame is typed Any


def open(directory: str | Path) -> Table:  # noqa: A001 - the package's reader, corvu.tables.open
    """Opens the table in a directory written by the table build."""
    return Table(directory)
