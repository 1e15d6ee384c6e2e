"""Hand-strength tables over every canonical situation of a street.

One row per strict canonical (hero, board) situation: the hero's exact equity
against a villain range over every completion of the board, its mean squared
river equity (``ehs2``) and a histogram of river equities, in Hold'em or in
short deck under either ruling (``BuildSpec(game="shortdeck")`` or
``"shortdeck-straight"``; the Omaha games have none). Tables are built on
Dask into a directory of Parquet parts plus ``manifest.json``, and read back
with :func:`open`, which reads the game from the manifest::

    table = corvu.tables.open("flop-table")
    table.lookup("AhKh", "Ts9s2d")["equity"]

Needs the ``tables`` extra (Dask and pyarrow): ``pip install corvu[tables]``.
"""

from __future__ import annotations

from typing import Any

__all__ = ["BuildSpec", "Table", "build", "open"]


def __getattr__(name: str) -> Any:
    # Imported on first use, so that the command line (which registers the
    # table command from corvu.tables.cli) works without Dask and pyarrow.
    if name in ("BuildSpec", "build"):
        from corvu.tables import builder

        return getattr(builder, name)
    if name in ("Table", "open"):
        from corvu.tables import reader

        return getattr(reader, name)
    raise AttributeError(f"module 'corvu.tables' has no attribute {name!r}")
