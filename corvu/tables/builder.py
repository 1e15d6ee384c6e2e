"""Building a hand-strength table on Dask.

The canonical boards of a street (ascending by mask) are cut into contiguous
ranges, one task and one Parquet part each. A worker computes its rows with
the compiled kernel, writes the part under a temporary name and renames it,
so a part file is either whole or absent; the client records every finished
part (key range, rows, size, SHA-256) in manifest.json as it arrives. A rerun
of the same build reads the manifest and computes only the parts that are
missing or whose record or file differs from the layout the build's
arguments give: the manifest is checked, never trusted.
"""

from __future__ import annotations

import functools
import logging
import os
import socket
import stat
import sys
import time
from collections.abc import Callable
from dataclasses import dataclass
from pathlib import Path
from typing import Any

import pyarrow as pa
import pyarrow.parquet as pq

import _corvu
from corvu import __version__, _native
from corvu._game import GameLike, game_key, game_type
from corvu.tables._format import (
    DEFAULT_BINS,
    DEFAULT_GAME,
    DEFAULT_PARTS,
    DEFAULT_VILLAIN,
    FORMAT,
    FORMAT_VERSION,
    MANIFEST,
    STREETS,
    part_name,
    read_manifest,
    read_part,
    schema,
    sha256_of,
    table_game,
    temporary_name,
    write_json_atomically,
)
from corvu.tables._layout import board_ranges, canonical_boards, expected_parts, record_fault, same_json, short
from corvu.tables._villain import suit_rule_error, villain_range

DEFAULT_CONNECT_TIMEOUT = 10.0  # seconds to reach a scheduler given by address


@dataclass(frozen=True)
class BuildSpec:
    """What to build: a street's table of a game against one villain range.

    ``game`` is "holdem", "shortdeck" (trips beat a straight) or
    "shortdeck-straight" (a straight beats trips), or their ``GameType``; it is
    kept as its name. Short-deck boards, heroes and villain hands come from
    the 36 cards, and the villain range is read in the game ("66+,A6s+").
    Raises ValueError for another game: tables have two hero cards.
    """

    street: str
    out: Path
    villain: str = DEFAULT_VILLAIN
    bins: int = DEFAULT_BINS
    parts: int | None = None  # default: DEFAULT_PARTS[street]
    limit_boards: int | None = None  # only the first N canonical boards
    game: GameLike = DEFAULT_GAME

    def __post_init__(self) -> None:
        object.__setattr__(self, "game", game_key(table_game(self.game)))


def check_out(out: Path) -> None:
    """Raises ValueError when `out`, or a folder above it, is there but is no directory."""
    for path in (out, *out.parents):
        try:
            mode = path.stat().st_mode
        except (FileNotFoundError, NotADirectoryError):
            continue  # not there yet; a file further up shows as NotADirectoryError
        if stat.S_ISDIR(mode):
            return
        where = "" if path == out else f": {str(path)!r} is not a directory"
        raise ValueError(f"out {str(out)!r} is not a directory{where}")


def check_spec(spec: BuildSpec) -> None:
    """Raises ValueError for a street, bins, parts, limit, range text or output directory that cannot be built.

    A villain range must be the same under every renaming of suits: the rows
    are stored once for all the suit forms of a situation.
    """
    if spec.street not in STREETS:
        raise ValueError(f"unknown street {spec.street!r}: expected flop, turn or river")
    if spec.parts is not None and spec.parts < 1:
        raise ValueError(f"parts must be at least 1, not {spec.parts}")
    if spec.limit_boards is not None and spec.limit_boards < 1:
        raise ValueError(f"limit-boards must be at least 1, not {spec.limit_boards}")
    game = game_type(spec.game)
    villain = villain_range(spec.villain, game)
    # The kernel checks bins and the range's game before it looks at boards.
    _native.strength_table_rows(int(game), [], villain, spec.bins)
    rule = suit_rule_error(villain)
    if rule is not None:
        raise ValueError(f"table build: {rule}")
    check_out(spec.out)


def plan(spec: BuildSpec) -> list[tuple[int, int]]:
    """Board index ranges [start, stop) of the parts, in order."""
    return board_ranges(spec.street, spec.limit_boards, spec.parts or DEFAULT_PARTS[spec.street], game_type(spec.game))


def expected_records(spec: BuildSpec) -> list[dict[str, Any]]:
    """The record of every part as the layout gives it, without size and checksum."""
    return expected_parts(spec.street, spec.limit_boards, len(plan(spec)), game_type(spec.game))


@functools.lru_cache(maxsize=4)
def _cached_villain(text: str, game: str) -> _corvu.range.Range:
    return villain_range(text, game_type(game))


def rows_to_arrow(columns: tuple[bytes, bytes, bytes, bytes, bytes], bins: int) -> pa.Table:
    """The kernel's column buffers as an Arrow table, without copying."""
    heroes, boards, equities, ehs2, histograms = columns
    n = len(heroes) // 8

    def column(kind: pa.DataType, data: bytes, length: int) -> pa.Array:
        return pa.Array.from_buffers(kind, length, [None, pa.py_buffer(data)])

    histogram = pa.FixedSizeListArray.from_arrays(column(pa.float32(), histograms, n * bins), bins)
    arrays = [
        column(pa.uint64(), heroes, n),
        column(pa.uint64(), boards, n),
        column(pa.float64(), equities, n),
        column(pa.float64(), ehs2, n),
        histogram,
    ]
    return pa.Table.from_arrays(arrays, schema=schema(bins))


def compute_part(
    out: str, street: str, game: str, villain: str, bins: int, index: int, start: int, stop: int
) -> dict[str, Any]:
    """One task: the rows of boards [start, stop) of a game's street into part `index`; returns its manifest record.

    When the part cannot be written (a full or read-only disk, a directory the
    worker cannot see), the record holds "errno" and "error" instead. It is
    returned, not raised: Dask would log a traceback for the task and try it
    again, though it fails the same way every time.
    """
    kind = game_type(game)
    boards = canonical_boards(street, kind)[start:stop]
    columns = _native.strength_table_rows(int(kind), boards, _cached_villain(villain, game), bins, -1)
    table = rows_to_arrow(columns, bins)
    final = Path(out) / part_name(index)
    tmp = temporary_name(final)
    try:
        pq.write_table(table, tmp, compression="zstd")
        os.replace(tmp, final)
    except OSError as error:
        return {"index": index, "errno": error.errno, "error": _reason(error)}
    finally:
        tmp.unlink(missing_ok=True)
    first = (table["board"][0].as_py(), table["hero"][0].as_py())
    last = (table["board"][-1].as_py(), table["hero"][-1].as_py())
    return {
        "index": index,
        "file": final.name,
        "boards": [start, stop],
        "first_key": list(first),
        "last_key": list(last),
        "rows": table.num_rows,
        "bytes": final.stat().st_size,
        "sha256": sha256_of(final),
    }


def _header(spec: BuildSpec, layout: list[tuple[int, int]]) -> dict[str, Any]:
    return {
        "format": FORMAT,
        "format_version": FORMAT_VERSION,
        "game": spec.game,
        "street": spec.street,
        "board_size": STREETS[spec.street],
        "villain": spec.villain,
        "bins": spec.bins,
        "canonicalization": "strict",
        "order": ["board", "hero"],
        "library_version": __version__,
        "limit_boards": spec.limit_boards,
        "part_count": len(layout),
        "boards": layout[-1][1],
    }


def _check_compatible(existing: dict[str, Any], header: dict[str, Any], directory: Path) -> None:
    # A manifest written before tables had games is a Hold'em table.
    existing = {"game": DEFAULT_GAME, **existing}
    for field, option in (
        ("game", "--game"),
        ("street", "--street"),
        ("villain", "--villain"),
        ("bins", "--bins"),
        ("limit_boards", "--limit-boards"),
        ("part_count", "--parts"),
    ):
        if not same_json(existing.get(field), header[field]):
            raise ValueError(
                f"{directory / MANIFEST} was built with {field} {short(existing.get(field))}, not {header[field]!r} "
                f"({option}); use another --out directory"
            )


def existing_manifest(spec: BuildSpec) -> dict[str, Any] | None:
    """The manifest already in spec.out, if any.

    Raises ValueError when it is no manifest (not JSON, not an object, no
    list of parts) or describes a table of another game, street, villain
    range, bins or layout.
    """
    existing = read_manifest(spec.out)
    if existing is not None:
        _check_compatible(existing, _header(spec, plan(spec)), spec.out)
    return existing


def pending_parts(
    spec: BuildSpec, existing: dict[str, Any] | None, expected: list[dict[str, Any]]
) -> tuple[dict[str, Any], list[int]]:
    """The manifest to continue and the parts to compute.

    An old record is kept only when it matches the layout derived here
    (`expected`, from expected_records: index, file name, boards, key range,
    rows) and its file, found by the part's own name, still has the recorded
    size and checksum and holds those rows; every other part is computed
    again. Kept records are rebuilt from the layout, so nothing but the
    verified size and checksum comes from the old manifest.
    """
    done: dict[int, dict[str, Any]] = {}
    for record in (existing or {}).get("parts", []):
        if record_fault(record, expected) is None and record["index"] not in done and _part_is_intact(spec, record):
            done[record["index"]] = {**expected[record["index"]], **_checked(record)}
    manifest = dict(_header(spec, plan(spec)), parts=[done[i] for i in sorted(done)])
    return manifest, [i for i in range(len(expected)) if i not in done]


def _part_is_intact(spec: BuildSpec, record: dict[str, Any]) -> bool:
    try:
        read_part(spec.out, record, columns=["board", "hero"])
    except (OSError, ValueError, pa.ArrowException):
        return False
    return True


def _checked(record: dict[str, Any]) -> dict[str, Any]:
    return {"bytes": record["bytes"], "sha256": record["sha256"]}


def check_scheduler(address: str, timeout: float) -> None:
    """Raises ConnectionError unless a Dask server answers at a tcp:// address within `timeout` seconds.

    Dask's own connect waits forever on a listener that accepts and never
    answers, reads an HTTP reply as a frame length ("Unable to allocate 3 EiB")
    and retries a refused connection until its timeout. A Dask server speaks
    first: the length of its handshake, in 8 bytes. Reading those, with a
    deadline, tells these cases apart. Over tls only the connection is tried;
    other protocols are left to Dask.
    """
    from distributed.comm.addressing import parse_address, parse_host_port

    scheme, location = parse_address(address)
    if scheme not in ("tcp", "tls"):
        return
    host, port = parse_host_port(location)
    deadline = time.monotonic() + timeout
    try:
        sock = socket.create_connection((host, port), timeout=timeout)
    except TimeoutError:
        raise ConnectionError(f"no connection within {timeout:g} s") from None
    except OSError as error:
        raise ConnectionError(error.strerror or str(error)) from None
    head = b""
    with sock:
        try:
            while scheme == "tcp" and len(head) < 8:
                sock.settimeout(max(deadline - time.monotonic(), 1e-3))
                chunk = sock.recv(8 - len(head))
                if not chunk:
                    break
                head += chunk
        except TimeoutError:
            raise ConnectionError(f"it said nothing within {timeout:g} s; is it a Dask scheduler?") from None
        except OSError as error:
            raise ConnectionError(error.strerror or str(error)) from None
    if scheme == "tcp" and len(head) < 8:
        raise ConnectionError("it closed the connection without a word; is it a Dask scheduler?")
    if scheme == "tcp" and not 0 < int.from_bytes(head, sys.byteorder) <= 1 << 20:
        raise ConnectionError(f"it does not speak the Dask protocol (it began {short(head)}; is it a web server?)")


def connect(scheduler: str | None, workers: int | None, timeout: float = DEFAULT_CONNECT_TIMEOUT) -> tuple[Any, Any]:
    """(client, local cluster or None). Raises ConnectionError when the scheduler cannot be reached in `timeout` s."""
    from dask.distributed import Client, LocalCluster

    if scheduler is not None:
        start = time.monotonic()
        try:
            check_scheduler(scheduler, timeout)
            return Client(scheduler, timeout=max(timeout - (time.monotonic() - start), 1.0)), None
        except Exception as error:  # Dask raises OSError, TimeoutError, ValueError, MemoryError...
            reason = " ".join(str(error).split()) or type(error).__name__
            raise ConnectionError(f"cannot reach the Dask scheduler at {scheduler}: {reason}") from None
    cluster = LocalCluster(
        n_workers=workers or os.cpu_count() or 1,
        threads_per_worker=1,
        processes=True,
        dashboard_address=":0",
        silence_logs=logging.ERROR,
    )
    return Client(cluster), cluster


Progress = Callable[[int, int, int], None]  # (parts done, parts planned, rows written)


def build(
    spec: BuildSpec,
    scheduler: str | None = None,
    workers: int | None = None,
    progress: Progress | None = None,
    client: Any = None,
    connect_timeout: float = DEFAULT_CONNECT_TIMEOUT,
) -> dict[str, Any]:
    """Builds (or completes) the table in spec.out and returns its manifest.

    Without `client`, connects to `scheduler` (giving up after
    `connect_timeout` seconds) or starts a local cluster of `workers`
    processes (one per core by default) and shuts it down at the end. Raises
    ValueError for bad arguments or a directory holding another table or a
    damaged manifest, ConnectionError for an unreachable scheduler (both
    before any work), OSError when the directory or a part cannot be written
    (a full or read-only disk; a rerun completes the table once that is
    mended) and RuntimeError when some parts failed otherwise (a rerun
    completes them).
    """
    check_spec(spec)
    existing = existing_manifest(spec)
    if client is not None:
        return _run(spec, existing, client, progress)
    # An existing scheduler is reached first, so that a bad address fails
    # before any work; the local cluster starts only when there is work.
    client = connect(scheduler, workers, connect_timeout)[0] if scheduler is not None else None
    try:
        return _run(spec, existing, client, progress, lambda: connect(None, workers))
    finally:
        if client is not None:
            client.close()


def _write_manifest(spec: BuildSpec, manifest: dict[str, Any], records: dict[int, dict[str, Any]]) -> None:
    manifest["parts"] = [records[i] for i in sorted(records)]
    manifest["complete"] = len(records) == manifest["part_count"]
    manifest["rows"] = sum(record["rows"] for record in records.values())
    path = spec.out / MANIFEST
    try:
        write_json_atomically(path, manifest)
    except OSError as error:
        raise OSError(error.errno, f"cannot write {path}: {_reason(error)}") from None


def _reason(error: OSError) -> str:
    """An OSError in words, without "[Errno 28]" or a library's wrapping."""
    return os.strerror(error.errno) if error.errno else str(error)


def _run(
    spec: BuildSpec,
    existing: dict[str, Any] | None,
    client: Any,
    progress: Progress | None,
    start_cluster: Callable[[], tuple[Any, Any]] | None = None,
) -> dict[str, Any]:
    try:
        spec.out.mkdir(parents=True, exist_ok=True)
    except OSError as error:
        raise OSError(error.errno, f"cannot create {spec.out}: {_reason(error)}") from None
    expected = expected_records(spec)
    manifest, todo = pending_parts(spec, existing, expected)
    for stale in spec.out.glob(".part-*.tmp"):
        stale.unlink(missing_ok=True)
    layout = plan(spec)
    records = {record["index"]: record for record in manifest["parts"]}
    # Written before any work: the checked records, and a test that the directory takes files.
    _write_manifest(spec, manifest, records)
    if progress:
        progress(len(records), len(layout), manifest["rows"])
    failures: list[str] = []
    cannot_write: dict[str, Any] | None = None
    cluster = None
    if todo and client is None and start_cluster is not None:
        client, cluster = start_cluster()
    try:
        if todo:
            from dask.distributed import as_completed

            run = time.time_ns()
            futures = [
                client.submit(
                    compute_part,
                    str(spec.out.resolve()),
                    spec.street,
                    spec.game,
                    spec.villain,
                    spec.bins,
                    index,
                    *layout[index],
                    key=f"corvu-table-{spec.street}-part-{index:05d}-{run}",
                    pure=False,
                    retries=2,
                )
                for index in todo
            ]
            for future in as_completed(futures):
                try:
                    record = future.result()
                except Exception as error:  # a part that failed stays pending for a rerun
                    failures.append(f"{future.key}: {error}")
                    continue
                if "error" in record:  # the disk will not take it: the other parts fare no better
                    cannot_write = record
                    client.cancel(futures)
                    break
                fault = record_fault(record, expected)
                if fault is not None:
                    failures.append(f"{future.key}: {fault}")
                    continue
                records[record["index"]] = {**expected[record["index"]], **_checked(record)}
                _write_manifest(spec, manifest, records)
                if progress:
                    progress(len(records), len(layout), manifest["rows"])
        _write_manifest(spec, manifest, records)
    finally:
        if cluster is not None:
            client.close()
            cluster.close()
    if cannot_write is not None:
        raise OSError(
            cannot_write["errno"],
            f"cannot write {part_name(cannot_write['index'])} in {spec.out}: {cannot_write['error']} "
            f"(rerun the same build to complete the table)",
        )
    if failures:
        raise RuntimeError(f"{len(failures)} part(s) failed; rerun the same build to complete them: {failures[0]}")
    return manifest
