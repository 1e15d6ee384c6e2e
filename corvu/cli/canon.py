"""`corvu canon`: suit-canonical forms of boards and hands, and the count of canonical situations."""

from __future__ import annotations

import argparse
import time
from typing import Any

import corvu
from corvu._game import game_key, game_type
from corvu.cli.arguments import Parents, UsageError, option_cards, print_json

COMMAND = "canon"
STREETS = {3: "flop", 4: "turn", 5: "river"}


def board_size(text: str) -> int:
    if text not in ("3", "4", "5"):
        raise argparse.ArgumentTypeError(f"invalid board size {text!r}: expected 3 (flop), 4 (turn) or 5 (river)")
    return int(text)


def add_parser(commands: Any, parents: Parents) -> None:
    parser = commands.add_parser(
        COMMAND,
        parents=[parents.game, parents.output],
        help="suit-canonical forms of boards and hands; count canonical situations",
        description=(
            "Print the suit-canonical form of a board (--board), of a hero hand with its board (--hero, "
            "--board), or generate every canonical situation of a board size and print how many there are "
            'and how long it took (--count). --hero "-" is read from stdin.'
        ),
    )
    parser.add_argument("--board", metavar="CARDS", help="board cards, e.g. Kd5dKc7c (up to 5)")
    parser.add_argument("--hero", metavar="CARDS", help="the hero's hole cards, e.g. AdAh")
    parser.add_argument(
        "--count",
        type=board_size,
        metavar="N",
        help=(
            "board size 3, 4 or 5: generate all canonical situations "
            "(5, the river, needs several GiB of memory and a minute or more)"
        ),
    )
    parser.set_defaults(run=run, stdin=("hero",))


def _count(args: argparse.Namespace) -> int:
    start = time.perf_counter()
    count = corvu.canonical_situation_count(args.count, game=args.game)
    seconds = time.perf_counter() - start
    street = STREETS[args.count]
    game = game_key(game_type(args.game))
    if args.json:
        document = {"game": game, "board_size": args.count, "street": street, "count": count, "seconds": seconds}
        return print_json(document)
    deck = "" if game == "holdem" else f" {game}"
    print(f"{count} canonical{deck} {street} situations ({args.count} board cards) in {seconds:.2f} s")
    return 0


def _shown(role: str, cards: list[corvu.Card]) -> str:
    return f"{role:<5}  {' '.join(map(str, cards))}  (mask {corvu.mask(cards):#x})"


def _document(role: str, cards: list[corvu.Card]) -> dict[str, Any]:
    return {role: " ".join(map(str, cards)), f"{role}_mask": corvu.mask(cards)}


def run(args: argparse.Namespace) -> int:
    if args.count is not None:
        if args.hero is not None or args.board is not None:
            raise UsageError("corvu canon: --count cannot be combined with --hero or --board")
        return _count(args)
    if args.hero is None and args.board is None:
        raise UsageError("corvu canon: give --board, --hero (with or without --board) or --count")
    board = option_cards(args.board, "--board", COMMAND) if args.board is not None else []
    if args.hero is None:
        canonical_board = corvu.canonical_board(board, game=args.game)
        if args.json:
            return print_json(_document("board", canonical_board))
        print(_shown("board", canonical_board))
        return 0
    hero = option_cards(args.hero, "--hero", COMMAND)
    canonical_hero, canonical_board = corvu.canonical_hand(hero, board, game=args.game)
    # A starting-hand class ("AKs") names two-card hands only.
    hand = corvu.hand_class(hero) if len(hero) == 2 else None
    if args.json:
        document = _document("hero", canonical_hero)
        if board:
            document.update(_document("board", canonical_board))
        return print_json({**document, "hand": hand} if hand else document)
    print(_shown("hero", canonical_hero))
    if board:
        print(_shown("board", canonical_board))
    if hand:
        print(f"hand   {hand}")
    return 0
