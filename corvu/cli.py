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


def _cards(text: str, where: str) -> list[_corvu.card.Card]:
    """Cards written back to back ("AsKd"); spaces and commas may separate them."""
    compact = text.replace(",", "").replace(" ", "")
    if not compact or len(compact) % 2:
        raise UsageError(f"corvu eval: {where} {text!r} is not a list of two-character cards such as AsKd")
    cards = []
    for i in range(0, len(compact), 2):
        try:
            cards.append(_corvu.card.Card.from_string(compact[i : i + 2]))
        except ValueError as error:
            raise UsageError(f"corvu eval: bad card {compact[i : i + 2]!r} in {where} {text!r}: {error}") from None
    return cards


def _mask(text: str, where: str) -> int:
    cards = _cards(text, where)
    mask = _corvu.utils.cards_to_mask(cards)
    if bin(mask).count("1") != len(cards):
        raise UsageError(f"corvu eval: {where} {text!r} repeats a card")
    return mask


def _strength(value: _corvu.eval.HandValue) -> int:
    """The packed strength: the category in bits 20..23, then a 4-bit rank per kicker."""
    strength = int(value.category) << 20
    for i, kicker in enumerate(value.kickers):
        strength |= kicker << (16 - 4 * i)
    return strength


def _hand_line(value: _corvu.eval.HandValue) -> str:
    return f"{_corvu.eval.describe_hand(value):<28} 0x{_strength(value):06X}"


def _cmd_eval(args: argparse.Namespace) -> int:
    game = _corvu.simulation.GameType.Plo if args.game == "plo" else _corvu.simulation.GameType.Holdem
    if args.cards:
        if args.board is not None or args.hole is not None or args.judge is not None or args.game != "holdem":
            raise UsageError("corvu eval: give either cards, or --board with --hole or --judge")
        value = _corvu.eval.evaluate_cards(_cards(" ".join(args.cards), "cards"))
    elif args.board is None:
        raise UsageError("corvu eval: give 5 to 7 cards, or --board with --hole or --judge")
    elif (args.hole is None) == (args.judge is None):
        raise UsageError("corvu eval: --board needs exactly one of --hole and --judge")
    elif args.judge is not None:
        board = _mask(args.board, "--board")
        holes = [_mask(text, "hand") for text in args.judge]
        winners = _corvu.eval.judge(holes, board, game=game)
        for number, (text, hole) in enumerate(zip(args.judge, holes), start=1):
            hand = " ".join(str(card) for card in _cards(text, "hand"))
            print(f"hand {number}: {hand:<12} {_hand_line(_corvu.eval.evaluate_hand(board, hole, game=game))}")
        names = ", ".join(f"hand {index + 1}" for index in winners)
        print(f"{'winners (tie)' if len(winners) > 1 else 'winner'}: {names}")
        return 0
    else:
        value = _corvu.eval.evaluate_hand(_mask(args.board, "--board"), _mask(args.hole, "--hole"), game=game)
    description = _corvu.eval.describe_hand(value)
    print(f"category:    {description.partition(' [')[0]}")
    print(f"description: {description}")
    print(f"strength:    0x{_strength(value):06X}")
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

    evaluate = commands.add_parser(
        "eval",
        help="evaluate a hand or judge a showdown",
        description=(
            "Evaluate 5 to 7 cards (as one string such as AsKsQsJsTs or as several arguments), a board with "
            "--hole cards, or judge a showdown of several --judge hands on a board. Prints the category, the "
            "description (kicker ranks as numbers, ace 14) and the packed strength in hex (larger is stronger)."
        ),
    )
    evaluate.add_argument("cards", nargs="*", help="5 to 7 cards, e.g. AsKsQsJsTs or As Ks Qs Js Ts")
    evaluate.add_argument("--board", help="3 to 5 board cards, e.g. Ts9s2d")
    evaluate.add_argument("--hole", help="hole cards: 2 for Hold'em, 4 for Omaha")
    evaluate.add_argument("--judge", nargs="+", metavar="HAND", help="hole cards of each player in a showdown")
    evaluate.add_argument(
        "--game", choices=["holdem", "plo"], default="holdem", help="Hold'em or Pot-Limit Omaha (default holdem)"
    )
    evaluate.set_defaults(run=_cmd_eval)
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
