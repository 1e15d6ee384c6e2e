"""`corvu eval`: evaluate a hand, or judge a showdown."""

from __future__ import annotations

import argparse
import re
from typing import Any

import corvu
from corvu._cards import spaced_text
from corvu._game import game_type, is_hi_lo
from corvu.cli.arguments import Parents, UsageError, option_cards, option_mask, print_json

COMMAND = "eval"


def add_parser(commands: Any, parents: Parents) -> None:
    parser = commands.add_parser(
        COMMAND,
        parents=[parents.game, parents.output],
        help="evaluate a hand or judge a showdown",
        description=(
            "Evaluate 5 to 7 cards (as one string such as AsKsQsJsTs or as several arguments), a board with "
            "--hole cards, or judge a showdown of several --judge hands on a board. Prints the "
            "category, the hand in words, the five cards played and the packed strength in hex (larger is stronger), "
            "and for hole cards on a board their class and draws (top pair, flush draw ...)."
            ' Any one hand may be "-", read from stdin.'
        ),
    )
    parser.add_argument("cards", nargs="*", help="5 to 7 cards, e.g. AsKsQsJsTs or As Ks Qs Js Ts")
    parser.add_argument("--board", help="3 to 5 board cards, e.g. Ts9s2d")
    parser.add_argument("--hole", help="hole cards: 2 for Hold'em, 4 for Omaha")
    parser.add_argument("--judge", nargs="+", metavar="HAND", help="hole cards of each player in a showdown")
    parser.set_defaults(run=run, stdin=("cards", "hole", "judge"))


def category_name(hand: corvu.Hand) -> str:
    """The category in words: "Straight flush", "Three of a kind"."""
    return re.sub(r"(?<!^)([A-Z])", r" \1", hand.category.name).capitalize()


def _document(hand: corvu.Hand, found: corvu.HandClass | None = None) -> dict[str, Any]:
    document = {
        "category": category_name(hand),
        "name": hand.name,
        "strength": hand.strength,
        "best": [str(card) for card in hand.best],
    }
    return document if found is None else {**document, "class": found.to_dict()}


def _class_of(hole: int, board: int, game: str) -> corvu.HandClass:
    """The class and draws of hole cards on a board (in hi-lo games, of the high hand)."""
    return corvu.classify(hole, board, game=game)


def _hi_lo_document(hand: corvu.HiLoHand, found: corvu.HandClass | None = None) -> dict[str, Any]:
    return {**_document(hand.high, found), "low": None if hand.low is None else hand.low.name}


def _judge_hi_lo(args: argparse.Namespace, board: int) -> int:
    holes = [option_mask(text, "--judge", COMMAND) for text in args.judge]
    result = corvu.showdown(holes, board, game=args.game)
    assert isinstance(result, tuple)
    high, low = result
    hands = [corvu.evaluate(hole, board, game=args.game) for hole in holes]
    if args.json:
        documents = [
            {"cards": spaced_text(hole), **_hi_lo_document(hand)}
            for hole, hand in zip(holes, hands, strict=False)
            if isinstance(hand, corvu.HiLoHand)
        ]
        return print_json(
            {"hands": documents, "high_winners": [i + 1 for i in high], "low_winners": [i + 1 for i in low]}
        )
    for number, (text, hand) in enumerate(zip(args.judge, hands, strict=False), start=1):
        assert isinstance(hand, corvu.HiLoHand)
        shown = " ".join(str(card) for card in option_cards(text, "--judge", COMMAND))
        low_name = "no low" if hand.low is None else hand.low.name
        print(f"hand {number}: {shown:<14} {hand.high.name:<44} {low_name}")
    print(f"high: {', '.join(f'hand {i + 1}' for i in high)}")
    print(f"low:  {', '.join(f'hand {i + 1}' for i in low) if low else 'none qualifies'}")
    return 0


def _judge(args: argparse.Namespace, board: int) -> int:
    if is_hi_lo(game_type(args.game)):
        return _judge_hi_lo(args, board)
    holes = [option_mask(text, "--judge", COMMAND) for text in args.judge]
    winners = corvu.showdown(holes, board, game=args.game)
    assert isinstance(winners, list)
    hands = [
        hand for hand in (corvu.evaluate(hole, board, game=args.game) for hole in holes) if isinstance(hand, corvu.Hand)
    ]
    classes = [_class_of(hole, board, args.game) for hole in holes]
    if args.json:
        documents = [
            {"cards": spaced_text(hole), **_document(hand, found)}
            for hole, hand, found in zip(holes, hands, classes, strict=False)
        ]
        return print_json({"hands": documents, "winners": [index + 1 for index in winners]})
    for number, (text, hand, found) in enumerate(zip(args.judge, hands, classes, strict=False), start=1):
        shown = " ".join(str(card) for card in option_cards(text, "--judge", COMMAND))
        print(f"hand {number}: {shown:<12} {hand.name:<44} 0x{hand.strength:06X}  {found or ''}".rstrip())
    names = ", ".join(f"hand {index + 1}" for index in winners)
    print(f"{'winners (tie)' if len(winners) > 1 else 'winner'}: {names}")
    return 0


def run(args: argparse.Namespace) -> int:
    found: corvu.HandClass | None = None  # for hole cards on a board
    if args.cards:
        if args.board is not None or args.hole is not None or args.judge is not None or args.game != "holdem":
            raise UsageError("corvu eval: give either cards, or --board with --hole or --judge")
        hand = corvu.evaluate(option_cards(" ".join(args.cards), "cards", COMMAND))
    elif args.board is None:
        raise UsageError("corvu eval: give 5 to 7 cards, or --board with --hole or --judge")
    elif (args.hole is None) == (args.judge is None):
        raise UsageError("corvu eval: --board needs exactly one of --hole and --judge")
    elif args.judge is not None:
        return _judge(args, option_mask(args.board, "--board", COMMAND))
    else:
        board, hole = option_mask(args.board, "--board", COMMAND), option_mask(args.hole, "--hole", COMMAND)
        hand = corvu.evaluate(hole, board, game=args.game)
        found = _class_of(hole, board, args.game)
    low: str | None = None
    if isinstance(hand, corvu.HiLoHand):
        if args.json:
            return print_json(_hi_lo_document(hand, found))
        low = "none (no low of eight or better)" if hand.low is None else hand.low.name
        hand = hand.high
    if args.json:
        return print_json(_document(hand, found))
    print(f"category:    {category_name(hand)}")
    print(f"description: {hand.name}")
    if found is not None:
        print(f"class:       {found}")
    print(f"best:        {' '.join(str(card) for card in hand.best)}")
    print(f"strength:    0x{hand.strength:06X}")
    if low is not None:
        print(f"low:         {low}")
    return 0
