"""The on-disk form of a hand-strength table: streets, the Arrow schema of a
part, part file names, checksums and the manifest."""

from __future__ import annotations

import errno
import hashlib
import json
import os
import stat
import uuid
from pathlib import Path
from typing import Any, BinaryIO

import pyarrow as pa
import pyarrow.parquet as pq

from _corvu.simulation import GameType
from corvu._canon import two_card_game
from corvu._game import GameLike

STREETS = {"flop": 3, "turn": 4, "river": 5}
# Parts per street by default: enough to keep every worker busy and to make a
# lost part cheap, few enough that each part is a sizeable Parquet file.
DEFAULT_PARTS = {"flop": 32, "turn": 128, "river": 512}
DEFAULT_BINS = 10
DEFAULT_VILLAIN = "all"  # every two-card hand, weight 1
DEFAULT_GAME = "holdem"  # also the game of a manifest that names none (written before tables had games)
MANIFEST = "manifest.json"
FORMAT = "corvu-strength-table"
FORMAT_VERSION = 1


def schema(bins: int) -> pa.Schema:
    return pa.schema(
        [
            ("hero", pa.uint64()),
            ("board", pa.uint64()),
            ("equity", pa.float64()),
            ("ehs2", pa.float64()),
            ("histogram", pa.list_(pa.float32(), bins)),
        ]
    )


def table_game(game: GameLike) -> GameType:
    """The game of a table: Hold'em or short deck under either ruling, whose heroes hold two cards.

    >>> table_game("shortdeck")
    <GameType.ShortDeck: 4>
    """
    return two_card_game(game, "hand-strength tables")


def part_name(index: int) -> str:
    return f"part-{index:05d}.parquet"


def temporary_name(final: Path) -> Path:
    """A unique name next to `final`; a rename makes the file appear whole."""
    return final.with_name(f".{final.name}.{uuid.uuid4().hex}.tmp")


def _sha256_of_file(f: BinaryIO) -> str:
    digest = hashlib.sha256()
    for block in iter(lambda: f.read(1 << 20), b""):
        digest.update(block)
    return digest.hexdigest()


def sha256_of(path: Path) -> str:
    with open(path, "rb") as f:
        return _sha256_of_file(f)


def write_json_atomically(path: Path, data: dict[str, Any]) -> None:
    tmp = temporary_name(path)
    try:
        with open(tmp, "w", encoding="utf-8") as f:
            json.dump(data, f, indent=1)
            f.write("\n")
            f.flush()
            os.fsync(f.fileno())
        os.replace(tmp, path)
    finally:
        tmp.unlink(missing_ok=True)


def _open_regular(path: Path, *, follow_links: bool = True) -> int:
    """A descriptor of the regular file at `path`; ValueError for anything else
    (a device, a pipe, a directory, or a symlink unless follow_links), OSError
    when it cannot be opened. Opened without blocking, so that a pipe never
    waits for a writer.
    """
    flags = os.O_RDONLY | os.O_NONBLOCK | getattr(os, "O_CLOEXEC", 0)
    try:
        fd = os.open(path, flags if follow_links else flags | os.O_NOFOLLOW)
    except OSError as error:
        if not follow_links and error.errno == errno.ELOOP:
            raise ValueError(f"{path} is a symbolic link, not a regular file") from None
        raise
    if not stat.S_ISREG(os.fstat(fd).st_mode):
        os.close(fd)
        raise ValueError(f"{path} is not a regular file")
    return fd


def read_manifest(directory: Path) -> dict[str, Any] | None:
    """The manifest in `directory`, or None when there is none.

    Raises ValueError when it is not a JSON object of this format with a list
    of parts; what the parts say is checked against the layout elsewhere.
    """
    path = directory / MANIFEST
    try:
        fd = _open_regular(path)
    except (FileNotFoundError, NotADirectoryError):
        return None
    with os.fdopen(fd, "rb") as f:
        text = f.read()
    try:
        manifest = json.loads(text)
    except (ValueError, RecursionError) as error:  # bad JSON or UTF-8, or nesting too deep
        raise ValueError(f"{path} is not valid JSON: {str(error).splitlines()[0]}") from None
    if not isinstance(manifest, dict) or manifest.get("format") != FORMAT:
        raise ValueError(f"{path} is not a corvu strength-table manifest")
    if not isinstance(manifest.get("parts"), list):
        raise ValueError(f"{path} is not a complete strength-table manifest: it has no list of parts")
    return manifest


def read_part(directory: Path, record: dict[str, Any], columns: list[str] | None = None) -> pa.Table:
    """The rows of the part of a record (one that matches the layout), or the given columns.

    The file is the part's own name in the directory, a regular file and no
    symlink, with the size and SHA-256 the record gives, holding its rows from
    its first key to its last. Raises ValueError when it is not, OSError when
    it cannot be read.
    """
    path = directory / part_name(record["index"])
    with os.fdopen(_open_regular(path, follow_links=False), "rb") as f:
        # The size first: a record's byte count is no reason to read more.
        data = f.read() if os.fstat(f.fileno()).st_size == record["bytes"] else None
    if data is None or hashlib.sha256(data).hexdigest() != record["sha256"]:
        raise ValueError(f"{path} does not match its size and SHA-256 in {MANIFEST}: rerun the build to repair it")
    # Parsed from the bytes just checked, so the file cannot change in between.
    table = pq.read_table(pa.BufferReader(data), columns=columns)

    def key(row: int) -> list[int]:
        return [table["board"][row].as_py(), table["hero"][row].as_py()]

    if table.num_rows != record["rows"] or key(0) != record["first_key"] or key(-1) != record["last_key"]:
        raise ValueError(f"{path} does not hold the rows its record in {MANIFEST} gives: rerun the build to repair it")
    return table
