"""`corvu outs`: the hero's equity after each card that can come next, as corvu.outs gives it."""

from __future__ import annotations

import argparse
from typing import Any

import corvu
from corvu.cli.arguments import Parents, option_mask, print_json

COMMAND = "outs"


def add_parser(commands: Any, parents: Parents) -> None:
    parser = commands.add_parser(
        COMMAND,
        parents=[parents.game, parents.known, parents.output],
        help="the hero's equity after each card that can come next",
        description=(
            "For a board of 3 or 4 cards, every card that can come next with the hero's exact equity once it has "
            "come and the hero's class then, best first; then the outs: against a hand the cards after which the "
            "hero wins while losing or tying now (and the split outs, after which they tie while the hero is "
            "behind), against a range the cards that lift the hero's equity from below one half to at least one "
            'half. HERO or VILLAIN may be "-", read from stdin.'
        ),
    )
    parser.add_argument("hero", metavar="HERO", help="the hero's hole cards, e.g. AhKh")
    parser.add_argument("villain", metavar="VILLAIN", help='the villain\'s hole cards or range, e.g. QsQd or "QQ+,AK"')
    parser.set_defaults(run=run, stdin=("hero", "villain"))


def run(args: argparse.Namespace) -> int:
    result = corvu.outs(
        option_mask(args.hero, "HERO", COMMAND),
        args.villain,
        option_mask(args.board, "--board", COMMAND),
        game=args.game,
        dead=option_mask(args.dead, "--dead", COMMAND),
    )
    if args.json:
        return print_json(result.to_dict())
    print(repr(result))
    return 0
