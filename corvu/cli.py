"""The corvu command line: python -m corvu SUBCOMMAND ..."""

from __future__ import annotations

import argparse
import json
import os
import re
import sys
import time
from collections.abc import Callable, Iterator, Sequence
from contextlib import contextmanager
from typing import Any, NoReturn

import _corvu
from corvu import __version__, _native
from corvu._cards import cards as package_cards
from corvu._cards import combo_text, spaced_text
from corvu._cli_types import positive
from corvu._game import game_type as _game
from corvu._hand import Hand, evaluate, showdown
from corvu._progress import progress_bar
from corvu._range import Range
from corvu.tables.cli import add_table_parser
from corvu.web.cli import add_serve_parser

EXIT_USAGE = 2
EXIT_INTERRUPTED = 130  # 128 + SIGINT, as shells report it


class UsageError(Exception):
    """Bad input: reported on one line, exit status 2."""


class _Parser(argparse.ArgumentParser):
    # argparse prints the usage and the message on two lines; one clear line
    # is easier to read and to grep.
    def error(self, message: str) -> NoReturn:
        raise UsageError(f"{self.prog}: {message}")


# ---- Argument types -------------------------------------------------------


def _seed(text: str) -> int:
    try:
        value = int(text, 0)
    except ValueError:
        raise argparse.ArgumentTypeError(f"invalid seed {text!r}: expected an integer") from None
    if not 0 <= value < 2**64:
        raise argparse.ArgumentTypeError(f"seed {text} out of range: expected 0 to 2**64 - 1")
    return value


def _int32(text: str) -> int:
    try:
        value = int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"invalid number {text!r}: expected a whole number") from None
    if not -(2**31) <= value < 2**31:
        raise argparse.ArgumentTypeError(f"number {text} is out of range for a 32-bit integer")
    return value


def _non_negative(text: str) -> int:
    value = _int32(text)
    if value < 0:
        raise argparse.ArgumentTypeError(f"count {text} must not be negative")
    return value


def _fraction(text: str) -> float:
    """A fraction written as 0.15 or as 15%."""
    number, percent = (text[:-1], True) if text.rstrip().endswith("%") else (text, False)
    try:
        value = float(number.rstrip())
    except ValueError:
        raise argparse.ArgumentTypeError(f"invalid fraction {text!r}: expected a number such as 0.15 or 15%") from None
    return value / 100 if percent else value


def _std_error(text: str) -> float:
    try:
        value = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"invalid standard error {text!r}: expected a number such as 0.001") from None
    if not 0 < value < float("inf"):
        raise argparse.ArgumentTypeError(f"standard error {text} must be a positive number")
    return value


def _board_size(text: str) -> int:
    if text not in ("3", "4", "5"):
        raise argparse.ArgumentTypeError(f"invalid board size {text!r}: expected 3 (flop), 4 (turn) or 5 (river)")
    return int(text)


# ---- Helpers --------------------------------------------------------------

_STREETS = {3: "flop", 4: "turn", 5: "river"}


def _options(args: argparse.Namespace) -> _corvu.simulation.SimulationOptions:
    """The simulation options of --iterations, --seed and --threads."""
    options = _corvu.simulation.SimulationOptions()
    options.iterations = args.iterations
    if args.seed is not None:
        options.seed = args.seed
        options.deterministic = True
    options.threads = args.threads
    return options


@contextmanager
def _steering(args: argparse.Namespace, command: str) -> Iterator[dict[str, Any]]:
    """The keyword arguments of a long calculation: --dead, --target-std-error and a
    progress bar on stderr (only on a terminal, and only once the work lasts
    half a second)."""
    steering: dict[str, Any] = {
        "dead_mask": _mask(args.dead, "--dead", command) if args.dead else 0,
        "target_std_error": args.target_std_error or 0.0,
    }
    if not sys.stderr.isatty():
        yield steering
        return
    with progress_bar(command, delay=0.5) as report:
        yield {**steering, "progress": report}


def _one_line(message: str) -> str:
    """The message with control characters escaped, so it prints on one line."""
    return "".join(ch if ch.isprintable() else f"\\x{ord(ch):02X}" for ch in message)


def _cards(text: str, option: str, command: str) -> list[_corvu.card.Card]:
    """Cards written back to back ("Kd5dKc7c"), optionally separated by spaces or commas."""
    try:
        return package_cards(text)
    except ValueError as error:
        raise UsageError(f"corvu {command}: {option} {text!r}: {error}") from None


def _mask(text: str, option: str, command: str) -> int:
    return _corvu.utils.cards_to_mask(_cards(text, option, command))


def _print_json(document: dict[str, Any]) -> int:
    """The one JSON document of --json."""
    print(json.dumps(document))
    return 0


def _category_name(hand: Hand) -> str:
    """The category in words: "Straight flush", "Three of a kind"."""
    return re.sub(r"(?<!^)([A-Z])", r" \1", hand.category.name).capitalize()


def _hand_document(hand: Hand) -> dict[str, Any]:
    return {
        "category": _category_name(hand),
        "name": hand.name,
        "strength": hand.strength,
        "best": [str(card) for card in hand.best],
    }


def _percent(value: float) -> str:
    return f"{100 * value:.3f} %"


def _show(cards: list[_corvu.card.Card]) -> str:
    # Suit by suit (clubs first, as canonical forms fill them), high ranks first.
    return " ".join(str(card) for card in sorted(cards, key=lambda card: (card.id // 13, -card.rank)))


def _hand_line(hand: Hand) -> str:
    return f"{hand.name:<44} 0x{hand.strength:06X}"


# ---- Commands -------------------------------------------------------------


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
    hands = [[str(card) for card in deck.deal(args.cards)] for _ in range(args.hands)]
    if args.json:
        return _print_json({"hands": hands})
    for number, hand in enumerate(hands, start=1):
        cards = " ".join(hand)
        print(f"Hand {number}: {cards}" if args.hands > 1 else cards)
    return 0


def _cmd_eval(args: argparse.Namespace) -> int:
    game = _game(args.game)
    if args.cards:
        if args.board is not None or args.hole is not None or args.judge is not None or args.game != "holdem":
            raise UsageError("corvu eval: give either cards, or --board with --hole or --judge")
        hand = evaluate(_cards(" ".join(args.cards), "cards", "eval"))
    elif args.board is None:
        raise UsageError("corvu eval: give 5 to 7 cards, or --board with --hole or --judge")
    elif (args.hole is None) == (args.judge is None):
        raise UsageError("corvu eval: --board needs exactly one of --hole and --judge")
    elif args.judge is not None:
        board = _mask(args.board, "--board", "eval")
        holes = [_mask(text, "--judge", "eval") for text in args.judge]
        winners = showdown(holes, board, game=game)
        hands = [evaluate(hole, board, game=game) for hole in holes]
        if args.json:
            documents = [{"cards": spaced_text(hole), **_hand_document(hand)} for hole, hand in zip(holes, hands)]
            return _print_json({"hands": documents, "winners": [index + 1 for index in winners]})
        for number, (text, hand) in enumerate(zip(args.judge, hands), start=1):
            shown = " ".join(str(card) for card in _cards(text, "--judge", "eval"))
            print(f"hand {number}: {shown:<12} {_hand_line(hand)}")
        names = ", ".join(f"hand {index + 1}" for index in winners)
        print(f"{'winners (tie)' if len(winners) > 1 else 'winner'}: {names}")
        return 0
    else:
        board, hole = _mask(args.board, "--board", "eval"), _mask(args.hole, "--hole", "eval")
        hand = evaluate(hole, board, game=game)
    if args.json:
        return _print_json(_hand_document(hand))
    print(f"category:    {_category_name(hand)}")
    print(f"description: {hand.name}")
    print(f"best:        {' '.join(str(card) for card in hand.best)}")
    print(f"strength:    0x{hand.strength:06X}")
    return 0


def _cmd_range(args: argparse.Namespace) -> int:
    game = _game(args.game)
    if (args.text is None) == (args.top is None):
        raise UsageError("corvu range: give either a range TEXT or --top FRACTION")
    if args.grid and args.game != "holdem":
        raise UsageError("corvu range: --grid shows the 169 Hold'em classes; it is for Hold'em ranges")
    classes: list[str] | None = None
    try:
        if args.top is not None:
            classes = _corvu.range.rank_starting_hands(args.top, game)
            found = _corvu.range.generate_top_percent_range(args.top, game)
        else:
            found = _corvu.range.Range.from_string(args.text, game)
    except ValueError as error:
        raise UsageError(f"corvu range: {_one_line(str(error))}") from None
    combos = found.combos()
    grid = Range(found, game).grid() if args.grid else None
    if args.json:
        document: dict[str, Any] = {"combos": len(combos), "total_weight": found.total_weight()}
        if classes is not None:
            document["classes"] = classes
        if args.list:
            document["list"] = [{"combo": combo_text(combo.mask), "weight": combo.weight} for combo in combos]
        if grid is not None:
            document["grid"] = grid
        return _print_json(document)
    if classes is not None:
        print(f"{len(classes)} classes: {' '.join(classes)}".rstrip())
    print(f"{len(combos)} combos, total weight {found.total_weight()!r}")
    if args.list:
        for combo in combos:
            print(f"{combo_text(combo.mask)} {combo.weight!r}")
    if grid is not None:
        print(grid)
    return 0


def _player(text: str, game: _corvu.simulation.GameType) -> int | _corvu.range.Range:
    """A player of the equity command: cards (a hand) or else range text."""
    try:
        return _mask(text, "hand", "equity")
    except UsageError as as_cards:
        try:
            return _corvu.range.Range.from_string(text, game)
        except ValueError as as_range:
            raise UsageError(f"{as_cards}; as a range: {_one_line(str(as_range))}") from None


def _cmd_equity(args: argparse.Namespace) -> int:
    game = _game(args.game)
    players = [_player(text, game) for text in args.hands]
    board = _mask(args.board, "--board", "equity") if args.board else 0
    with _steering(args, "equity") as steering:
        if all(isinstance(player, int) for player in players):
            holes = [player for player in players if isinstance(player, int)]
            result = _corvu.simulation.calculate_equity(holes, board, _options(args), game, **steering)
        else:
            # The engine would quietly leave out a one-combo range that meets a known card.
            known = board | steering["dead_mask"]
            for text, player in zip(args.hands, players):
                if isinstance(player, int):
                    if player & known:
                        raise UsageError(f"corvu equity: hand {text!r} shares a card with the board, --dead or a hand")
                    known |= player
            ranges = [
                _corvu.range.Range([_corvu.range.Combo(player, 1.0)], game) if isinstance(player, int) else player
                for player in players
            ]
            try:
                result = _corvu.simulation.calculate_multiway_range_equity(ranges, board, _options(args), **steering)
            except RuntimeError as error:
                if "no deal gives every range a hand" not in str(error):
                    raise
                raise UsageError(
                    "corvu equity: no deal gives every player a hand: the hands and ranges always collide"
                ) from None
            if result.trials == 0:  # a range that the board and --dead leave empty
                raise UsageError("corvu equity: no deal gives every player a hand: the hands and ranges always collide")
    if args.json:
        rows = [
            {
                "hand": hand,
                "win": figures.winrate,
                "tie": figures.equity - figures.winrate,
                "equity": figures.equity,
                "std_error": figures.std_error,
            }
            for hand, figures in zip(args.hands, result.players)
        ]
        return _print_json(
            {"players": rows, "trials": result.trials, "exact": result.exact, "split_pots": result.chop_rate}
        )
    width = max(4, *(len(hand) for hand in args.hands))
    print(f"{'hand':<{width}}  {'win %':>8}  {'tie %':>8}  {'equity %':>9}  {'std err %':>9}")
    for hand, figures in zip(args.hands, result.players):
        tie_share = figures.equity - figures.winrate
        print(
            f"{hand:<{width}}  {100 * figures.winrate:8.3f}  {100 * tie_share:8.3f}  "
            f"{100 * figures.equity:9.3f}  {100 * figures.std_error:9.3f}"
        )
    kind = "exact enumeration" if result.exact else "Monte Carlo"
    print(f"trials: {result.trials} ({kind}); split pots: {100 * result.chop_rate:.3f} %")
    return 0


def _cmd_range_equity(args: argparse.Namespace) -> int:
    command = "range-equity"
    game = _game(args.game)
    if args.top is not None and args.aggregate:
        raise UsageError(f"corvu {command}: --top lists per-combo equities; it cannot be combined with --aggregate")
    ranges = []
    for text in (args.hero, args.villain):
        try:
            ranges.append(_corvu.range.Range.from_string(text, game))
        except ValueError as error:
            raise UsageError(f"corvu {command}: {_one_line(str(error))}") from None
    board = _mask(args.board, "--board", command) if args.board else 0
    modes = _corvu.simulation.RangeEquityMode
    mode = modes.AggregateOnly if args.aggregate else modes.PerCombo
    with _steering(args, command) as steering:
        result = _corvu.simulation.calculate_range_equity(ranges[0], ranges[1], board, _options(args), mode, **steering)

    sampled_deals = args.aggregate and args.iterations > 0
    ranked = sorted(result.hero, key=lambda entry: entry.equity, reverse=True)
    if args.json:
        document: dict[str, Any] = {
            "hero": {"range": args.hero, "equity": result.hero_aggregate_equity},
            "villain": {"range": args.villain, "equity": result.villain_aggregate_equity},
            "std_error": result.aggregate_std_error if sampled_deals else None,
            "trials": result.trials,
            "exact": result.exact,
        }
        if args.top is not None:
            for title, entries in (("best", ranked[: args.top]), ("worst", ranked[::-1][: args.top])):
                document[title] = [{"combo": combo_text(entry.combo_mask), "equity": entry.equity} for entry in entries]
        return _print_json(document)
    spread = f"  (std err {_percent(result.aggregate_std_error)})" if sampled_deals else ""
    width = max(len(args.hero), len(args.villain))
    print(f"hero     {args.hero:<{width}}  {_percent(result.hero_aggregate_equity):>9}{spread}")
    print(f"villain  {args.villain:<{width}}  {_percent(result.villain_aggregate_equity):>9}")
    if result.exact:
        kind = "exact: every board"
    elif sampled_deals:
        kind = "Monte Carlo: sampled deals"
    else:
        kind = "sampled boards"
    print(f"trials: {result.trials} ({kind})")
    if args.top is not None:
        for title, entries in (("best", ranked[: args.top]), ("worst", ranked[::-1][: args.top])):
            print(f"{title} hero combos:")
            for entry in entries:
                print(f"  {combo_text(entry.combo_mask):<8}  {_percent(entry.equity):>9}")
    return 0


def _canon_document(cards: list[_corvu.card.Card], role: str) -> dict[str, Any]:
    return {role: _show(cards), f"{role}_mask": _corvu.utils.cards_to_mask(cards)}


def _cmd_canon(args: argparse.Namespace) -> int:
    canon = _corvu.canonicalize
    if args.count is not None:
        if args.hero is not None or args.board is not None:
            raise UsageError("corvu canon: --count cannot be combined with --hero or --board")
        start = time.perf_counter()
        # Counted in C: a Python tuple per river situation would need about 11 GiB more.
        count = _native.canonical_situation_count(args.count)
        seconds = time.perf_counter() - start
        street = _STREETS[args.count]
        if args.json:
            return _print_json({"board_size": args.count, "street": street, "count": count, "seconds": seconds})
        print(f"{count} canonical {street} situations ({args.count} board cards) in {seconds:.2f} s")
        return 0
    if args.hero is None and args.board is None:
        raise UsageError("corvu canon: give --board, --hero (with or without --board) or --count")
    board = _cards(args.board, "--board", "canon") if args.board is not None else []
    if len(board) > 5:
        raise UsageError(f"corvu canon: --board {args.board!r} has {len(board)} cards; a board has at most 5")
    if args.hero is None:
        canonical_board = canon.canonicalize_board(board)
        if args.json:
            return _print_json(_canon_document(canonical_board, "board"))
        print(f"board  {_show(canonical_board)}  (mask {_corvu.utils.cards_to_mask(canonical_board):#x})")
        return 0
    hero = _cards(args.hero, "--hero", "canon")
    if len(hero) != 2:
        held = f"{len(hero)} card" + ("" if len(hero) == 1 else "s")
        raise UsageError(f"corvu canon: --hero {args.hero!r} has {held}; a Hold'em hand has 2")
    shared = sorted(set(hero) & set(board))
    if shared:
        verb = "is" if len(shared) == 1 else "are"
        raise UsageError(f"corvu canon: {' '.join(map(str, shared))} {verb} both in --hero and on --board")
    canonical_hero, canonical_board = canon.canonicalize_hero_and_board(hero, board)
    if args.json:
        document = _canon_document(canonical_hero, "hero")
        if board:
            document.update(_canon_document(canonical_board, "board"))
        return _print_json({**document, "hand": canon.canonicalize_hand(hero)})
    print(f"hero   {_show(canonical_hero)}  (mask {_corvu.utils.cards_to_mask(canonical_hero):#x})")
    if board:
        print(f"board  {_show(canonical_board)}  (mask {_corvu.utils.cards_to_mask(canonical_board):#x})")
    print(f"hand   {canon.canonicalize_hand(hero)}")
    return 0


# ---- The parser -----------------------------------------------------------


def _simulation_flags() -> _Parser:
    """The flags shared by the equity commands: --iterations, --seed, --threads, --target-std-error."""
    flags = _Parser(add_help=False)
    flags.add_argument(
        "--iterations",
        type=_non_negative,
        default=0,
        help="Monte Carlo trials, or sampled deals or boards (default 0: exact enumeration)",
    )
    flags.add_argument("--seed", type=_seed, help="seed for a reproducible sampled run")
    flags.add_argument(
        "--threads", type=_int32, default=0, help="worker threads (default 0: automatic; negative: this thread)"
    )
    flags.add_argument(
        "--target-std-error",
        type=_std_error,
        metavar="X",
        help="stop sampling once every standard error is at most X (a fraction, e.g. 0.001); "
        "--iterations stays the upper bound",
    )
    return flags


def _json_flag() -> _Parser:
    """--json, taken by every command."""
    flags = _Parser(add_help=False)
    flags.add_argument(
        "--json", action="store_true", help="print one JSON document on stdout instead of text (fractions, not %%)"
    )
    return flags


def build_parser() -> argparse.ArgumentParser:
    parser = _Parser(
        prog="corvu",
        description="Poker computations: deal, evaluate, parse ranges, compute equity.",
    )
    parser.add_argument("--version", action="version", version=f"corvu {__version__}")
    commands = parser.add_subparsers(dest="command", metavar="COMMAND", parser_class=_Parser)
    output = _json_flag()
    simulation = _simulation_flags()

    deal = commands.add_parser(
        "deal",
        parents=[output],
        help="shuffle a deck and deal cards",
        description="Shuffle a deck (reproducibly with --seed) and print the dealt cards.",
    )
    deal.add_argument("--seed", type=_seed, help="64-bit seed for a reproducible shuffle (default: system entropy)")
    deal.add_argument("--hands", type=positive, default=1, help="number of hands to deal (default 1)")
    deal.add_argument("--cards", type=positive, default=2, help="cards per hand (default 2)")
    deal.set_defaults(run=_cmd_deal)

    evaluate = commands.add_parser(
        "eval",
        parents=[output],
        help="evaluate a hand or judge a showdown",
        description=(
            "Evaluate 5 to 7 cards (as one string such as AsKsQsJsTs or as several arguments), a board with "
            "--hole cards, or judge a showdown of several --judge hands on a board. Prints the "
            "category, the hand in words, the five cards played and the packed strength in hex (larger is stronger)."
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

    ranged = commands.add_parser(
        "range",
        parents=[output],
        help="parse a range or list the top starting hands",
        description=(
            'Parse a range written in the Hold\'em notation ("AA,KK:0.5,AKs,T9s-65s") or, with --game plo, '
            'the Omaha notation ("AA**:0.5, JT98-8765, KKQQds"), and print its number of combos and total '
            "weight. With --top, print the strongest fraction of the 169 Hold'em starting-hand classes."
        ),
    )
    ranged.add_argument("text", nargs="?", metavar="TEXT", help="the range text")
    ranged.add_argument("--game", choices=["holdem", "plo"], default="holdem", help="notation of TEXT (default holdem)")
    ranged.add_argument(
        "--top",
        type=_fraction,
        metavar="FRACTION",
        help="strongest fraction of the starting-hand classes, e.g. 0.15 or 15%%",
    )
    ranged.add_argument("--list", action="store_true", help="also print every combo with its weight")
    ranged.add_argument(
        "--grid", action="store_true", help="also print the 13 x 13 grid of Hold'em classes with their weights"
    )
    ranged.set_defaults(run=_cmd_range)

    equity = commands.add_parser(
        "equity",
        parents=[simulation, output],
        help="equity of hands or ranges on a partial board",
        description=(
            "Win, split and equity figures of players holding known hole cards or ranges, by exact "
            "enumeration of every board (default) or by Monte Carlo with --iterations. With a range, each "
            "deal gives every player one combo (weighted, sharing no card), among 2 to 10 players."
        ),
    )
    equity.add_argument(
        "hands", nargs="+", metavar="HAND", help='hole cards or a range per player, e.g. AhKh QsQd or AhKh "QQ+,AK"'
    )
    equity.add_argument("--board", default="", help="known board cards, e.g. 2c7d9h (0, 3, 4 or 5 cards)")
    equity.add_argument("--dead", default="", metavar="CARDS", help="cards out of play (folded, burned), e.g. 8c2d")
    equity.add_argument("--game", choices=["holdem", "plo"], default="holdem", help="game (default holdem)")
    equity.set_defaults(run=_cmd_equity)

    range_equity = commands.add_parser(
        "range-equity",
        parents=[simulation, output],
        help="equity of a hero range against a villain range",
        description=(
            "Equity of a hero range against a villain range on a partial board: exact over every board "
            "(default; with --iterations N, over N sampled boards when that is fewer), or with --aggregate "
            "only the two aggregate figures, exact or from N sampled deals with --iterations. Prints both "
            "equities, the standard error when deals were sampled, the trials and whether the figures are exact."
        ),
    )
    range_equity.add_argument("hero", metavar="HERO", help='hero range, e.g. "QQ+,AKs"')
    range_equity.add_argument("villain", metavar="VILLAIN", help='villain range, e.g. "JJ-88,AQs+"')
    range_equity.add_argument("--board", default="", help="known board cards, e.g. Ts9s2d (0, 3, 4 or 5 cards)")
    range_equity.add_argument(
        "--dead", default="", metavar="CARDS", help="cards out of play; combos holding one are left out"
    )
    range_equity.add_argument(
        "--game", choices=["holdem", "plo"], default="holdem", help="notation of the ranges and game (default holdem)"
    )
    range_equity.add_argument(
        "--aggregate", action="store_true", help="only the aggregate equities (sampled deals with --iterations)"
    )
    range_equity.add_argument(
        "--top", type=positive, metavar="K", help="also list the K best and K worst hero combos with their equities"
    )
    range_equity.set_defaults(run=_cmd_range_equity)

    canon = commands.add_parser(
        "canon",
        parents=[output],
        help="suit-canonical forms of boards and hands; count canonical situations",
        description=(
            "Print the suit-canonical form of a board (--board), of a hero hand with its board (--hero, "
            "--board), or generate every canonical situation of a board size and print how many there are "
            "and how long it took (--count)."
        ),
    )
    canon.add_argument("--board", metavar="CARDS", help="board cards, e.g. Kd5dKc7c (up to 5)")
    canon.add_argument("--hero", metavar="CARDS", help="two hero cards, e.g. AdAh")
    canon.add_argument(
        "--count",
        type=_board_size,
        metavar="N",
        help=(
            "board size 3, 4 or 5: generate all canonical situations "
            "(5, the river, needs several GiB of memory and a minute or more)"
        ),
    )
    canon.set_defaults(run=_cmd_canon)
    add_table_parser(commands, output)
    add_serve_parser(commands)
    return parser


def main(argv: Sequence[str] | None = None) -> int:
    parser = build_parser()
    try:
        args = parser.parse_args(argv)
        if args.command is None:
            # No command: the usage and the commands, on stderr as for any usage error.
            parser.print_help(sys.stderr)
            return EXIT_USAGE
        run: Callable[[argparse.Namespace], int] = args.run
        return run(args)
    except UsageError as error:
        print(error, file=sys.stderr)
        return EXIT_USAGE
    except (ValueError, OverflowError, IndexError, RuntimeError, MemoryError) as error:
        print(f"corvu: {error}", file=sys.stderr)
        return EXIT_USAGE
    except KeyboardInterrupt:
        print("corvu: interrupted", file=sys.stderr)
        return EXIT_INTERRUPTED
    except BrokenPipeError:
        # The reader went away (`| head`): stop quietly, as command-line tools do.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        return 0


if __name__ == "__main__":
    sys.exit(main())
