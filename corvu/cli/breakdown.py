"""`corvu breakdown`: a range on a board by made-hand class and draw, as corvu.breakdown gives it."""

from __future__ import annotations

import argparse
from typing import Any

import corvu
from corvu.cli.arguments import Parents, UsageError, check_plot, option_mask, print_json, write_plot

COMMAND = "breakdown"


def add_parser(commands: Any, parents: Parents) -> None:
    parser = commands.add_parser(
        COMMAND,
        parents=[parents.game, parents.known, parents.simulation, parents.output, parents.plot],
        help="a range on a board by made-hand class and draw",
        description=(
            "Sorts the combos of a range on a board of 3 to 5 cards into made-hand classes (set, overpair, top "
            "pair with its kicker ...) and draws (flush draw, gutshot ...): each row's combos and share of the "
            "range. With --villain each row also gets its equity against the villain range, exact by default "
            '(--iterations N: N sampled deals per row, with standard errors). RANGE or VILLAIN may be "-", read '
            "from stdin."
        ),
    )
    parser.add_argument("range", metavar="RANGE", help='the range, e.g. "QQ+,AKs,T9s"')
    parser.add_argument("--villain", help='a villain range or hand to give each row its equity against, e.g. "JJ-88"')
    parser.set_defaults(run=run, stdin=("range", "villain"))


def run(args: argparse.Namespace) -> int:
    if args.target_std_error is not None:
        raise UsageError(f"corvu {COMMAND}: --target-std-error is not taken; --iterations sets the deals per row")
    check_plot(args.plot, COMMAND)
    result = corvu.breakdown(
        args.range,
        option_mask(args.board, "--board", COMMAND),
        game=args.game,
        dead=option_mask(args.dead, "--dead", COMMAND),
        villain=args.villain,
        iterations=args.iterations,
        seed=args.seed,
        threads=args.threads,
    )
    write_plot(args.plot, COMMAND, result.plot)
    if args.json:
        return print_json(result.to_dict())
    print(repr(result))
    return 0
