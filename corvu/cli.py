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


def _fraction(text: str) -> float:
    try:
        return float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"invalid fraction {text!r}: expected a number such as 0.15") from None


def _one_line(message: str) -> str:
    """The message with control characters escaped, so it prints on one line."""
    return "".join(ch if ch.isprintable() else f"\\x{ord(ch):02X}" for ch in message)


def _combo_text(mask: int) -> str:
    return "".join(str(card) for card in _corvu.utils.mask_to_cards(mask))


def _print_range(found: _corvu.range.Range, listing: bool) -> None:
    combos = found.combos()
    print(f"{len(combos)} combos, total weight {found.total_weight()!r}")
    if listing:
        for combo in combos:
            print(f"{_combo_text(combo.mask)} {combo.weight!r}")


def _cmd_range(args: argparse.Namespace) -> int:
    game = _corvu.simulation.GameType.Plo if args.game == "plo" else _corvu.simulation.GameType.Holdem
    if (args.text is None) == (args.top is None):
        raise UsageError("corvu range: give either a range TEXT or --top FRACTION")
    try:
        if args.top is not None:
            classes = _corvu.range.rank_starting_hands(args.top, game)
            found = _corvu.range.generate_top_percent_range(args.top, game)
            print(f"{len(classes)} classes: {' '.join(classes)}".rstrip())
        else:
            found = _corvu.range.Range.from_string(args.text, game)
    except ValueError as error:
        raise UsageError(f"corvu range: {_one_line(str(error))}") from None
    _print_range(found, args.list)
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

    ranged = commands.add_parser(
        "range",
        help="parse a range or list the top starting hands",
        description=(
            "Parse a range written in the Hold'em notation (\"AA,KK:0.5,AKs,T9s-65s\") or, with --game plo, "
            "the Omaha notation (\"AA**:0.5, JT98-8765, KKQQds\"), and print its number of combos and total "
            "weight. With --top, print the strongest fraction of the 169 Hold'em starting-hand classes."
        ),
    )
    ranged.add_argument("text", nargs="?", metavar="TEXT", help="the range text")
    ranged.add_argument("--game", choices=["holdem", "plo"], default="holdem", help="notation of TEXT (default holdem)")
    ranged.add_argument(
        "--top", type=_fraction, metavar="FRACTION", help="strongest fraction of the starting-hand classes, e.g. 0.15"
    )
    ranged.add_argument("--list", action="store_true", help="also print every combo with its weight")
    ranged.set_defaults(run=_cmd_range)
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
