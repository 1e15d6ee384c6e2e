"""The corvu command line: python -m corvu SUBCOMMAND ..."""

from __future__ import annotations

import argparse
import sys
from typing import NoReturn, Sequence

import _corvu

from corvu import __version__

EXIT_USAGE = 2


class UsageError(Exception):
    """Bad input: reported on one line, exit status 2."""


class _Parser(argparse.ArgumentParser):
    # argparse prints the usage and the message on two lines; one clear line
    # is easier to read and to grep.
    def error(self, message: str) -> NoReturn:
        raise UsageError(f"{self.prog}: {message}")


def _seed(text: str) -> int:
    try:
        value = int(text, 0)
    except ValueError:
        raise argparse.ArgumentTypeError(f"invalid seed {text!r}: expected an integer") from None
    if not 0 <= value < 2**64:
        raise argparse.ArgumentTypeError(f"seed {text} out of range: expected 0 to 2**64 - 1")
    return value


def _positive(text: str) -> int:
    try:
        value = int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"invalid count {text!r}: expected a whole number") from None
    if value < 1:
        raise argparse.ArgumentTypeError(f"count {text} must be at least 1")
    return value


def _cmd_deal(args: argparse.Namespace) -> int:
    if args.hands * args.cards > 52:
        raise UsageError(
            f"corvu deal: {args.hands} hands of {args.cards} cards need {args.hands * args.cards} cards; a deck has 52"
        )
    deck = _corvu.deck.Deck()
    if args.seed is None:
        deck.shuffle()
    else:
        deck.shuffle(args.seed)
    for number in range(1, args.hands + 1):
        cards = " ".join(str(card) for card in deck.deal(args.cards))
        print(f"Hand {number}: {cards}" if args.hands > 1 else cards)
    return 0


def build_parser() -> argparse.ArgumentParser:
    parser = _Parser(
        prog="corvu",
        description="Poker computations: deal, evaluate, parse ranges, compute equity.",
    )
    parser.add_argument("--version", action="version", version=f"corvu {__version__}")
    commands = parser.add_subparsers(dest="command", metavar="COMMAND", parser_class=_Parser)
    commands.required = True

    deal = commands.add_parser(
        "deal",
        help="shuffle a deck and deal cards",
        description="Shuffle a deck (reproducibly with --seed) and print the dealt cards.",
    )
    deal.add_argument("--seed", type=_seed, help="64-bit seed for a reproducible shuffle (default: system entropy)")
    deal.add_argument("--hands", type=_positive, default=1, help="number of hands to deal (default 1)")
    deal.add_argument("--cards", type=_positive, default=2, help="cards per hand (default 2)")
    deal.set_defaults(run=_cmd_deal)
    return parser


def main(argv: Sequence[str] | None = None) -> int:
    parser = build_parser()
    try:
        args = parser.parse_args(argv)
        return args.run(args)
    except UsageError as error:
        print(error, file=sys.stderr)
        return EXIT_USAGE
    except (ValueError, IndexError, RuntimeError, MemoryError) as error:
        print(f"corvu: {error}", file=sys.stderr)
        return EXIT_USAGE


if __name__ == "__main__":
    sys.exit(main())
