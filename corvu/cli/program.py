"""The corvu command line: the parser of every command, and the one place that
turns failures into a line on stderr and an exit status."""

from __future__ import annotations

import argparse
import os
import sys
from collections.abc import Callable, Sequence

from corvu import __version__
from corvu.cli import breakdown, canon, deal, equity, evaluate, outs, range_equity, ranges
from corvu.cli.arguments import EXIT_INTERRUPTED, EXIT_USAGE, Parser, UsageError, one_line, parents, read_stdin
from corvu.tables import cli as table
from corvu.web import cli as web

# In the order `corvu --help` lists them.
COMMANDS = (deal, evaluate, ranges, equity, range_equity, breakdown, outs, canon)


def build_parser() -> argparse.ArgumentParser:
    parser = Parser(
        prog="corvu",
        description="Poker computations: deal, evaluate, parse ranges, compute equity.",
    )
    parser.add_argument("--version", action="version", version=f"corvu {__version__}")
    commands = parser.add_subparsers(dest="command", metavar="COMMAND", parser_class=Parser)
    shared = parents()
    for command in COMMANDS:
        command.add_parser(commands, shared)
    table.add_table_parser(commands, shared.output)
    web.add_serve_parser(commands)
    return parser


def main(argv: Sequence[str] | None = None) -> int:
    parser = build_parser()
    name = "corvu"
    try:
        args = parser.parse_args(argv)
        if args.command is None:
            # No command: the usage and the commands, on stderr as for any usage error.
            parser.print_help(sys.stderr)
            return EXIT_USAGE
        name = f"corvu {args.command}"
        read_stdin(args, getattr(args, "stdin", ()))
        run: Callable[[argparse.Namespace], int] = args.run
        return run(args)
    except UsageError as error:
        print(one_line(str(error)), file=sys.stderr)
        return EXIT_USAGE
    except (ValueError, OverflowError, IndexError, RuntimeError, MemoryError) as error:
        # The package's own message, naming the piece at fault.
        print(f"{name}: {one_line(str(error))}", file=sys.stderr)
        return EXIT_USAGE
    except KeyboardInterrupt:
        print("corvu: interrupted", file=sys.stderr)
        return EXIT_INTERRUPTED
    except BrokenPipeError:
        # The reader went away (`| head`): stop quietly, as command-line tools do.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        return 0
