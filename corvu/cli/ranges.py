"""`corvu range`: parse a range, or list the strongest starting hands."""

from __future__ import annotations

import argparse
from typing import Any

import corvu
from corvu._game import game_type, is_omaha
from corvu.cli.arguments import Parents, UsageError, print_json


def fraction(text: str) -> float:
    """A fraction written as 0.15 or as 15%."""
    number, is_percent = (text[:-1], True) if text.rstrip().endswith("%") else (text, False)
    try:
        value = float(number.rstrip())
    except ValueError:
        raise argparse.ArgumentTypeError(f"invalid fraction {text!r}: expected a number such as 0.15 or 15%") from None
    return value / 100 if is_percent else value


def add_parser(commands: Any, parents: Parents) -> None:
    parser = commands.add_parser(
        "range",
        parents=[parents.game, parents.output],
        help="parse a range or list the top starting hands",
        description=(
            'Parse a range written in the Hold\'em notation ("AA,KK:0.5,AKs,T9s-65s"; with --game shortdeck '
            'ranks six to ace, "66+,A6s+") or, with --game plo, the Omaha notation ("AA**:0.5, JT98-8765, '
            'KKQQds"; one symbol per hole card in plo5, plo6, plo8 and bigo: "AA***", "AAKK**ds"), and print '
            'its number of combos and total weight; TEXT "-" is read from stdin. With --top, print the strongest '
            "fraction of the game's starting-hand classes (169 Hold'em, 81 short deck) and their range, or for "
            'the Omaha games the strongest share of hands (as the range text "15%%" reads it).'
        ),
    )
    parser.add_argument("text", nargs="?", metavar="TEXT", help="the range text")
    parser.add_argument(
        "--top",
        type=fraction,
        metavar="FRACTION",
        help="strongest fraction of the starting-hand classes (Omaha: of the hands), e.g. 0.15 or 15%%",
    )
    parser.add_argument("--list", action="store_true", help="also print every combo with its weight")
    parser.add_argument(
        "--grid", action="store_true", help="also print the 13 x 13 grid of Hold'em classes with their weights"
    )
    parser.set_defaults(run=run, stdin=("text",))


def run(args: argparse.Namespace) -> int:
    if (args.text is None) == (args.top is None):
        raise UsageError("corvu range: give either a range TEXT or --top FRACTION")
    if args.grid and args.game != "holdem":
        raise UsageError("corvu range: --grid shows the 169 Hold'em classes; it is for Hold'em ranges")
    classes: list[str] | None = None
    if args.top is not None and is_omaha(game_type(args.game)):
        # The strongest share of hands, in whole classes of the game's ranking.
        found = corvu.Range(f"{100 * args.top:.6f}%", args.game)
    elif args.top is not None:
        classes = corvu.starting_hands(args.top, args.game)
        found = corvu.Range(",".join(classes), args.game)
    else:
        found = corvu.Range(args.text, args.game)
    grid = found.grid() if args.grid else None
    if args.json:
        document: dict[str, Any] = {"combos": len(found), "total_weight": found.total_weight}
        if classes is not None:
            document["classes"] = classes
        if args.list:
            document["list"] = [{"combo": combo, "weight": weight} for combo, weight in found]
        if grid is not None:
            document["grid"] = grid
        return print_json(document)
    if classes is not None:
        print(f"{len(classes)} classes: {' '.join(classes)}".rstrip())
    print(f"{len(found)} combos, total weight {found.total_weight!r}")
    if args.list:
        for combo, weight in found:
            print(f"{combo} {weight!r}")
    if grid is not None:
        print(grid)
    return 0
