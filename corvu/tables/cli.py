"""The `table` command: build a hand-strength table on Dask, or look a row up.

Kept apart from corvu.cli so that Dask and pyarrow are imported only when a
table command runs.
"""

from __future__ import annotations

import argparse
import json
import math
import sys
import time
from pathlib import Path
from typing import Any

from corvu.cli.arguments import GAMES, one_line, positive

STREET_CHOICES = ["flop", "turn", "river"]
EXIT_ENVIRONMENT = 1  # the disk or the system failed, not the arguments


def _seconds(text: str) -> float:
    """A time in seconds above 0, for argparse."""
    try:
        value = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"invalid time {text!r}: expected seconds, such as 10 or 2.5") from None
    if not (math.isfinite(value) and value > 0):
        raise argparse.ArgumentTypeError(f"time {text} must be a number of seconds above 0")
    return value


def add_table_parser(commands: Any, output: argparse.ArgumentParser) -> None:
    """Adds `table build` and `table lookup` to the subcommands of the corvu parser; ``output`` holds --json."""
    table = commands.add_parser(
        "table",
        help="build or read hand-strength tables over every canonical situation",
        description=(
            "Hand-strength tables: one row per canonical (hero, board) situation of a street with the hero's "
            "equity against a villain range, its EHS2 and a histogram of river equities. Hold'em and short "
            "deck (either ruling) have tables (build --game). Needs the tables extra (Dask and pyarrow)."
        ),
    )
    actions = table.add_subparsers(dest="table_command", metavar="ACTION", parser_class=type(table))
    actions.required = True

    build = actions.add_parser(
        "build",
        parents=[output],
        help="build a table on a local Dask cluster or an existing one",
        description=(
            "Build the table of a street into DIR (Parquet parts and manifest.json). Without --scheduler a "
            "local Dask cluster of --workers processes (default: one per core) runs the build and is shut "
            "down at the end. Rerunning the same command completes a build that was interrupted, computing "
            "only missing or damaged parts. With --scheduler, DIR must be reachable by every worker."
        ),
    )
    build.add_argument("--street", required=True, choices=STREET_CHOICES, help="flop, turn or river")
    build.add_argument(
        "--game",
        choices=GAMES,
        default="holdem",
        metavar="GAME",
        help="holdem (default), shortdeck (36 cards, trips beat a straight) or shortdeck-straight (a straight "
        "beats trips); tables have two hero cards, so the Omaha games have none",
    )
    build.add_argument("--out", required=True, metavar="DIR", help="output directory")
    build.add_argument(
        "--villain",
        default="all",
        metavar="RANGE",
        help='villain range in the game\'s notation, such as "66+,A6s+" in short deck (default "all": every hand)',
    )
    build.add_argument("--bins", type=positive, default=10, help="histogram bins over [0, 1] (default 10)")
    build.add_argument("--parts", type=positive, help="number of Parquet parts (default 32 / 128 / 512 by street)")
    build.add_argument("--scheduler", metavar="ADDRESS", help="address of an existing Dask scheduler")
    build.add_argument(
        "--connect-timeout",
        type=_seconds,
        metavar="SECONDS",
        help="give up on a --scheduler that has not answered after this long (default 10)",
    )
    build.add_argument("--workers", type=positive, help="worker processes of the local cluster (default: cores)")
    build.add_argument("--limit-boards", type=positive, metavar="N", help="build only the first N canonical boards")
    build.set_defaults(run=_cmd_build)

    lookup = actions.add_parser(
        "lookup",
        parents=[output],
        help="print the row of a hero hand on a board",
        description=(
            "Print the row of a hero hand on a board, in any suit form, from the table in DIR (of the game its "
            "manifest names: a card below six is refused in a short-deck table)."
        ),
    )
    lookup.add_argument("directory", metavar="DIR", help="table directory")
    lookup.add_argument("--hero", required=True, help="two hero cards, e.g. AhKh")
    lookup.add_argument("--board", required=True, help="the board, e.g. Ts9s2d")
    lookup.set_defaults(run=_cmd_lookup)


def _usage_error(command: str, message: object) -> Exception:
    from corvu.cli import UsageError

    # Some package messages already name the command ("table build: ...").
    text = str(message).removeprefix(f"table {command}: ")
    return UsageError(f"corvu table {command}: {one_line(text)}")


def _environment_error(command: str, error: OSError) -> int:
    """Reports a failure of the disk or the system on one line; the exit status."""
    text = error.strerror or str(error)
    text = f"{error.filename}: {text}" if error.filename else text
    print(f"corvu table {command}: {one_line(text)}", file=sys.stderr)
    return EXIT_ENVIRONMENT


def _needs_extra(command: str) -> Exception:
    return _usage_error(command, "needs Dask and pyarrow: pip install 'corvu[tables]'")


def _cmd_build(args: argparse.Namespace) -> int:
    try:
        import distributed  # noqa: F401

        from corvu.tables.builder import DEFAULT_CONNECT_TIMEOUT, BuildSpec, build, check_spec, existing_manifest
    except ImportError:
        raise _needs_extra("build") from None

    if args.scheduler is not None and args.workers is not None:
        raise _usage_error("build", "--workers sizes the local cluster; it cannot be combined with --scheduler")
    try:
        spec = BuildSpec(
            street=args.street,
            out=Path(args.out),
            villain=args.villain,
            bins=args.bins,
            parts=args.parts,
            limit_boards=args.limit_boards,
            game=args.game,
        )
        check_spec(spec)
        existing_manifest(spec)
    except ValueError as error:
        raise _usage_error("build", error) from None
    except OSError as error:
        return _environment_error("build", error)

    start = time.perf_counter()
    interactive = sys.stderr.isatty()

    def progress(done: int, total: int, rows: int) -> None:
        line = f"corvu table build: {done}/{total} parts, {rows:,} rows, {time.perf_counter() - start:.0f} s"
        print(f"\r{line}" if interactive else line, end="" if interactive else "\n", file=sys.stderr, flush=True)

    try:
        manifest = build(
            spec,
            scheduler=args.scheduler,
            workers=args.workers,
            progress=progress,
            connect_timeout=args.connect_timeout or DEFAULT_CONNECT_TIMEOUT,
        )
    except (ValueError, ConnectionError) as error:
        raise _usage_error("build", error) from None
    except OSError as error:
        return _environment_error("build", error)
    finally:
        if interactive:
            print(file=sys.stderr)
    size = sum(part["bytes"] for part in manifest["parts"])
    seconds = time.perf_counter() - start
    if args.json:
        summary = {
            "game": manifest["game"],
            "street": manifest["street"],
            "rows": manifest["rows"],
            "parts": len(manifest["parts"]),
        }
        print(json.dumps({**summary, "bytes": size, "seconds": seconds, "out": args.out}))
        return 0
    shown = f"{size / 2**20:.1f} MiB" if size >= 2**20 else f"{size / 2**10:.1f} KiB"
    game = "" if manifest["game"] == "holdem" else f"{manifest['game']} "
    print(
        f"{game}{manifest['street']} table: {manifest['rows']:,} rows in {len(manifest['parts'])} parts, "
        f"{shown}, {seconds:.1f} s -> {args.out}"
    )
    return 0


def _cmd_lookup(args: argparse.Namespace) -> int:
    try:
        from corvu.tables.reader import Table
    except ImportError:
        raise _needs_extra("lookup") from None

    try:
        table = Table(args.directory)
        row = table.lookup(args.hero, args.board)
    except (FileNotFoundError, ValueError) as error:
        raise _usage_error("lookup", error) from None
    except KeyError as error:
        raise _usage_error("lookup", error.args[0]) from None
    except OSError as error:
        return _environment_error("lookup", error)
    if args.json:
        print(json.dumps(row))
        return 0
    import _corvu

    def cards(mask: int) -> str:  # high ranks first: "AhKh", "Tc9c2d"
        ordered = sorted(_corvu.utils.mask_to_cards(mask), key=lambda card: (-card.rank, card.id))
        return "".join(str(card) for card in ordered)

    print(f"hero       {cards(row['hero'])}  (mask {row['hero']:#x})")
    print(f"board      {cards(row['board'])}  (mask {row['board']:#x})")
    print(f"equity     {row['equity']:.6f}")
    print(f"ehs2       {row['ehs2']:.6f}")
    print(f"histogram  {' '.join(f'{value:.4f}' for value in row['histogram'])}")
    return 0
