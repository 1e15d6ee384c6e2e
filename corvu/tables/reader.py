"""Reading a hand-strength table: lookups in any suit form, Arrow and pandas."""

from __future__ import annotations

import bisect
from collections.abc import Sequence
from pathlib import Path
from typing import Any

import pyarrow as pa

import _corvu
from corvu import _native
from corvu._cards import mask
from corvu._game import check_in_deck, game_key, game_type
from corvu.tables._format import DEFAULT_GAME, MANIFEST, STREETS, read_manifest, read_part, table_game
from corvu.tables._layout import expected_parts, record_fault, short
from corvu.tables._villain import suit_rule_error, villain_range


def mask_of(cards: Any, what: str = "cards") -> int:
    """The card mask of `cards` (anything corvu.mask reads); errors name `what`."""
    try:
        return mask(cards)
    except ValueError as error:
        raise ValueError(f"{what}: {error}") from None
    except TypeError as error:
        raise TypeError(f"{what}: {error}") from None


def _checked_game(manifest: dict[str, Any], path: Path) -> str:
    """The name of a manifest's game; a manifest that names none is a Hold'em table.

    Raises ValueError when the game is not one that has tables.
    """
    game = manifest.get("game", DEFAULT_GAME)
    try:
        if not isinstance(game, str):
            raise ValueError("not a game name")
        return game_key(table_game(game))
    except ValueError:
        raise ValueError(
            f"{path}: game {short(game)} is not holdem, shortdeck or shortdeck-straight; rerun the build to repair it"
        ) from None


def _checked_parts(manifest: dict[str, Any], path: Path) -> list[dict[str, Any]]:
    """The part records of a manifest, sorted, after checking the header and
    every record against the layout the header implies.

    Raises ValueError naming the first thing that does not match.
    """

    def refuse(problem: str) -> ValueError:
        return ValueError(f"{path}: {problem}; rerun the build to repair it")

    game = game_type(_checked_game(manifest, path))
    street, bins, limit, parts = (manifest.get(k) for k in ("street", "bins", "limit_boards", "part_count"))
    if not isinstance(street, str) or street not in STREETS:
        raise refuse(f"street {short(street)} is not flop, turn or river")
    if type(bins) is not int:
        raise refuse(f"bins {short(bins)} is not a count")
    if limit is not None and (type(limit) is not int or limit < 1):
        raise refuse(f"limit_boards {short(limit)} is not a count")
    if type(parts) is not int or parts < 1:
        raise refuse(f"part_count {short(parts)} is not a count")
    text = manifest.get("villain")
    if not isinstance(text, str):
        raise refuse(f"villain {short(text)} is not a range")
    try:
        villain = villain_range(text, game)
        # The kernel checks bins and the range's game, as for a build.
        _native.strength_table_rows(int(game), [], villain, bins)
    except ValueError as error:
        raise refuse(f"villain {short(text)}, bins {bins}: {error}") from None
    rule = suit_rule_error(villain)
    if rule is not None:
        raise ValueError(f"{path}: {rule}")
    expected = expected_parts(street, limit, parts, game)
    if len(expected) != parts:
        raise refuse(f"part_count {parts} is more than the {len(expected)} boards")
    records: dict[int, dict[str, Any]] = {}
    for record in manifest["parts"]:
        fault = record_fault(record, expected)
        if fault is not None:
            raise refuse(fault)
        if record["index"] in records:
            raise refuse(f"part {record['index']} is recorded twice")
        records[record["index"]] = record
    return [records[i] for i in sorted(records)]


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
    board, then hero; `lookup` accepts any suit form. ``game`` is the
    manifest's ("holdem" for a manifest that names none).
    """

    def __init__(self, directory: str | Path) -> None:
        self.directory = Path(directory)
        manifest = read_manifest(self.directory)
        if manifest is None:
            raise FileNotFoundError(f"{self.directory / MANIFEST} not found: not a strength-table directory")
        self.parts = _checked_parts(manifest, self.directory / MANIFEST)
        # Rows and completeness follow from the checked records, whatever the file claims.
        self._rows: int = sum(part["rows"] for part in self.parts)
        self.manifest = {
            **manifest,
            "game": _checked_game(manifest, self.directory / MANIFEST),
            "parts": self.parts,
            "rows": self._rows,
            "complete": len(self.parts) == manifest["part_count"],
        }
        self._first_keys = [tuple(part["first_key"]) for part in self.parts]
        self._open_part: tuple[int, pa.Table, _Keys] | None = None

    game = property(lambda self: self.manifest["game"])
    street = property(lambda self: self.manifest["street"])
    villain = property(lambda self: self.manifest["villain"])
    bins = property(lambda self: self.manifest["bins"])
    complete = property(lambda self: self.manifest["complete"])

    def __len__(self) -> int:
        return self._rows

    def __repr__(self) -> str:
        state = "" if self.complete else ", incomplete"
        street = self.street if self.game == DEFAULT_GAME else f"{self.game} {self.street}"
        return f"<corvu.tables.Table {street}, {len(self)} rows, {len(self.parts)} parts{state}>"

    def _part(self, index: int) -> tuple[pa.Table, _Keys]:
        # The last part read stays open: lookups tend to stay on a few boards.
        if self._open_part is None or self._open_part[0] != index:
            table = read_part(self.directory, self.parts[index])
            self._open_part = (index, table, _Keys(table))
        return self._open_part[1], self._open_part[2]

    def lookup(self, hero: Any, board: Any) -> dict[str, Any]:
        """The row of a hero hand on a board, in any suit form, as a dict of its columns.

        hero and board are masks, texts ("AhKh", "Ts 9s 2d") or card lists.
        Raises ValueError for wrong card counts, a card outside the game's
        deck ("'5h' is not in the short deck") or a part file that does not
        match its size and SHA-256, and KeyError when the table does not hold
        the situation (a build limited to some boards).
        """
        hero_mask, board_mask = mask_of(hero, "hero"), mask_of(board, "board")
        if bin(hero_mask).count("1") != 2:
            raise ValueError("hero must be two cards")
        if bin(board_mask).count("1") != STREETS[self.street]:
            raise ValueError(f"a {self.street} board has {STREETS[self.street]} cards")
        if hero_mask & board_mask:
            raise ValueError("hero and board share a card")
        check_in_deck(hero_mask | board_mask, game_type(self.game))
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
        return pa.concat_tables(read_part(self.directory, part) for part in self.parts)

    def to_pandas(self) -> Any:
        """All rows as a pandas DataFrame (needs pandas)."""
        try:
            import pandas  # noqa: F401
        except ImportError:
            raise ImportError("Table.to_pandas needs pandas: pip install pandas") from None
        return self.to_arrow().to_pandas()  # pandas is optional: its frame is typed Any


def open(directory: str | Path) -> Table:  # shadows open() on purpose: the package's reader, corvu.tables.open
    """Opens the table in a directory written by the table build.

    Raises FileNotFoundError when the directory has no manifest.json, and
    ValueError when the manifest is damaged, its part records do not match the
    layout its header implies, or its villain range is not the same under
    every renaming of suits. Each part's size and SHA-256 are checked when the
    part is read.
    """
    return Table(directory)
