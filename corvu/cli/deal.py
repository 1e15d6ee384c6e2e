"""`corvu deal`: shuffle a deck and deal hands, and a board if asked."""

from __future__ import annotations

import argparse
from typing import Any

import corvu
from corvu.cli.arguments import Parents, positive, print_json, seed


def add_parser(commands: Any, parents: Parents) -> None:
    parser = commands.add_parser(
        "deal",
        parents=[parents.game, parents.output],
        help="shuffle a deck and deal cards",
        description="Shuffle a deck (reproducibly with --seed) and print the dealt hands, then the board if asked.",
    )
    parser.add_argument("--seed", type=seed, help="64-bit seed for a reproducible shuffle (default: system entropy)")
    parser.add_argument("--hands", type=positive, default=1, help="number of hands to deal (default 1)")
    parser.add_argument(
        "--cards", type=positive, help="cards per hand (default: the game's hole cards, 2 in Hold'em, 4 in Omaha)"
    )
    parser.add_argument("--board", action="store_true", help="also deal a board of five cards, after the hands")
    parser.set_defaults(run=run)


def run(args: argparse.Namespace) -> int:
    dealt = corvu.deal(args.hands, args.game, seed=args.seed, cards=args.cards, board=5 if args.board else 0)
    hands = [[str(card) for card in hand] for hand in dealt.hands]
    board = [str(card) for card in dealt.board]
    if args.json:
        return print_json({"hands": hands, "board": board} if args.board else {"hands": hands})
    numbered = len(hands) > 1 or args.board
    for number, hand in enumerate(hands, start=1):
        print(f"Hand {number}: {' '.join(hand)}" if numbered else " ".join(hand))
    if args.board:
        print(f"Board: {' '.join(board)}")
    return 0
