"""The on-disk form of a hand-strength table: streets, the Arrow schema of a
part, part file names, checksums and the manifest."""

from __future__ import annotations

import hashlib
import json
import os
import uuid
from pathlib import Path
from typing import Any

import pyarrow as pa

STREETS = {"flop": 3, "turn": 4, "river": 5}
# Parts per street by default: enough to keep every worker busy and to make a
# lost part cheap, few enough that each part is a sizeable Parquet file.
DEFAULT_PARTS = {"flop": 32, "turn": 128, "river": 512}
DEFAULT_BINS = 10
DEFAULT_VILLAIN = "all"  # every two-card hand, weight 1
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


def part_name(index: int) -> str:
    return f"part-{index:05d}.parquet"


def temporary_name(final: Path) -> Path:
    """A unique name next to `final`; a rename makes the file appear whole."""
    return final.with_name(f".{final.name}.{uuid.uuid4().hex}.tmp")


def sha256_of(path: Path) -> str:
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def write_json_atomically(path: Path, data: dict[str, Any]) -> None:
    tmp = temporary_name(path)
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
        f.flush()
        os.fsync(f.fileno())
    os.replace(tmp, path)


def read_manifest(directory: Path) -> dict[str, Any] | None:
    path = directory / MANIFEST
    if not path.exists():
        return None
    with open(path, encoding="utf-8") as f:
        manifest: dict[str, Any] = json.load(f)
    if manifest.get("format") != FORMAT:
        raise ValueError(f"{path} is not a corvu strength-table manifest")
    return manifest


def part_is_intact(directory: Path, part: dict[str, Any]) -> bool:
    """Whether the part file is there with the size and checksum recorded."""
    path = directory / part["file"]
    try:
        if path.stat().st_size != part["bytes"]:
            return False
    except OSError:
        return False
    return bool(sha256_of(path) == part["sha256"])
