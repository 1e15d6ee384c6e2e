"""Building a hand-strength table on Dask.

The canonical boards of a street (ascending by mask) are cut into contiguous
ranges, one task and one Parquet part each. A worker computes its rows with
the compiled kernel, writes the part under a temporary name and renames it,
so a part file is either whole or absent; the client records every finished
part (key range, rows, size, SHA-256) in manifest.json as it arrives. A rerun
of the same build reads the manifest and computes only the parts that are
missing or no longer match their record.
"""

from __future__ import annotations

import functools
import logging
import os
import time
from collections.abc import Callable
from dataclasses import dataclass
from pathlib import Path
from typing import Any

import pyarrow as pa
import pyarrow.parquet as pq

import _corvu
from corvu import __version__
from corvu.tables._format import (
    DEFAULT_BINS,
    DEFAULT_PARTS,
    DEFAULT_VILLAIN,
    FORMAT,
    FORMAT_VERSION,
    MANIFEST,
    STREETS,
    part_is_intact,
    part_name,
    read_manifest,
    schema,
    sha256_of,
    temporary_name,
    write_json_atomically,
)


@dataclass(frozen=True)
class BuildSpec:
    """What to build: a street's table against one villain range."""

    street: str
    out: Path
    villain: str = DEFAULT_VILLAIN
    bins: int = DEFAULT_BINS
    parts: int | None = None  # default: DEFAULT_PARTS[street]
    limit_boards: int | None = None  # only the first N canonical boards


def villain_range(text: str) -> _corvu.range.Range:
    """The villain range of a text: "all" for every hand, else Hold'em notation."""
    if text.strip().lower() == DEFAULT_VILLAIN:
        return _corvu.range.Range.all()
    villain = _corvu.range.Range.from_string(text)
    if villain.empty():
        raise ValueError(f"villain range {text!r} holds no hand")
    return villain


def check_spec(spec: BuildSpec) -> None:
    """Raises ValueError for a street, bins, parts, limit or range text that cannot be built."""
    if spec.street not in STREETS:
        raise ValueError(f"unknown street {spec.street!r}: expected flop, turn or river")
    if spec.parts is not None and spec.parts < 1:
        raise ValueError(f"parts must be at least 1, not {spec.parts}")
    if spec.limit_boards is not None and spec.limit_boards < 1:
        raise ValueError(f"limit-boards must be at least 1, not {spec.limit_boards}")
    # The kernel checks bins and the range's game before it looks at boards.
    _corvu.canonicalize.strength_table_rows([], villain_range(spec.villain), spec.bins)


@functools.cache
def canonical_boards(street: str) -> list[int]:
    return _corvu.canonicalize.canonical_boards(STREETS[street])


def plan(spec: BuildSpec) -> list[tuple[int, int]]:
    """Board index ranges [start, stop) of the parts, in order."""
    boards = len(canonical_boards(spec.street))
    if spec.limit_boards is not None:
        boards = min(boards, spec.limit_boards)
    parts = min(spec.parts or DEFAULT_PARTS[spec.street], boards)
    return [(i * boards // parts, (i + 1) * boards // parts) for i in range(parts)]


@functools.lru_cache(maxsize=4)
def _cached_villain(text: str) -> _corvu.range.Range:
    return villain_range(text)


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


def compute_part(out: str, street: str, villain: str, bins: int, index: int, start: int, stop: int) -> dict[str, Any]:
    """One task: the rows of boards [start, stop) into part `index`; returns its manifest record."""
    boards = canonical_boards(street)[start:stop]
    columns = _corvu.canonicalize.strength_table_rows(boards, _cached_villain(villain), bins, -1)
    table = rows_to_arrow(columns, bins)
    final = Path(out) / part_name(index)
    tmp = temporary_name(final)
    try:
        pq.write_table(table, tmp, compression="zstd")
        os.replace(tmp, final)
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
    for field, option in (
        ("street", "--street"),
        ("villain", "--villain"),
        ("bins", "--bins"),
        ("limit_boards", "--limit-boards"),
        ("part_count", "--parts"),
    ):
        if existing.get(field) != header[field]:
            raise ValueError(
                f"{directory / MANIFEST} was built with {field} {existing.get(field)!r}, not {header[field]!r} "
                f"({option}); use another --out directory"
            )


def existing_manifest(spec: BuildSpec) -> dict[str, Any] | None:
    """The manifest already in spec.out, if any.

    Raises ValueError when it describes a table of another street, villain
    range, bins or layout.
    """
    existing = read_manifest(spec.out)
    if existing is not None:
        _check_compatible(existing, _header(spec, plan(spec)), spec.out)
    return existing


def pending_parts(spec: BuildSpec, existing: dict[str, Any] | None) -> tuple[dict[str, Any], list[int]]:
    """The manifest to continue (the old records whose files still match) and the parts to compute."""
    layout = plan(spec)
    done: dict[int, dict[str, Any]] = {}
    for record in (existing or {}).get("parts", []):
        if part_is_intact(spec.out, record):
            done[record["index"]] = record
    manifest = dict(_header(spec, layout), parts=[done[i] for i in sorted(done)], complete=len(done) == len(layout))
    return manifest, [i for i in range(len(layout)) if i not in done]


def connect(scheduler: str | None, workers: int | None) -> tuple[Any, Any]:
    """(client, local cluster or None). Raises ConnectionError when the scheduler cannot be reached."""
    from dask.distributed import Client, LocalCluster

    if scheduler is not None:
        try:
            return Client(scheduler, timeout="5s"), None
        except (OSError, TimeoutError, ValueError) as error:
            raise ConnectionError(f"cannot reach the Dask scheduler at {scheduler}: {error}") from None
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
) -> dict[str, Any]:
    """Builds (or completes) the table in spec.out and returns its manifest.

    Without `client`, connects to `scheduler` or starts a local cluster of
    `workers` processes (one per core by default) and shuts it down at the
    end. Raises ValueError for bad arguments or a directory holding another
    table, ConnectionError for an unreachable scheduler (both before any work),
    and RuntimeError when some parts failed (a rerun completes them).
    """
    check_spec(spec)
    existing = existing_manifest(spec)
    if client is not None:
        return _run(spec, existing, client, progress)
    # An existing scheduler is reached first, so that a bad address fails
    # before any work; the local cluster starts only when there is work.
    client = connect(scheduler, workers)[0] if scheduler is not None else None
    try:
        return _run(spec, existing, client, progress, lambda: connect(None, workers))
    finally:
        if client is not None:
            client.close()


def _run(
    spec: BuildSpec,
    existing: dict[str, Any] | None,
    client: Any,
    progress: Progress | None,
    start_cluster: Callable[[], tuple[Any, Any]] | None = None,
) -> dict[str, Any]:
    spec.out.mkdir(parents=True, exist_ok=True)
    manifest, todo = pending_parts(spec, existing)
    for stale in spec.out.glob(".part-*.tmp"):
        stale.unlink(missing_ok=True)
    layout = plan(spec)
    records = {record["index"]: record for record in manifest["parts"]}
    rows = sum(record["rows"] for record in records.values())
    if progress:
        progress(len(records), len(layout), rows)
    failures: list[str] = []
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
                records[record["index"]] = record
                rows += record["rows"]
                manifest["parts"] = [records[i] for i in sorted(records)]
                manifest["complete"] = len(records) == len(layout)
                manifest["rows"] = rows
                write_json_atomically(spec.out / MANIFEST, manifest)
                if progress:
                    progress(len(records), len(layout), rows)
        manifest["rows"] = rows
        manifest["complete"] = len(records) == len(layout)
        write_json_atomically(spec.out / MANIFEST, manifest)
    finally:
        if cluster is not None:
            client.close()
            cluster.close()
    if failures:
        raise RuntimeError(f"{len(failures)} part(s) failed; rerun the same build to complete them: {failures[0]}")
    return manifest
