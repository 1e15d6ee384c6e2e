"""`corvu range-equity`: a hero range against a villain range, per combo (corvu.range_equity)
or only the two aggregates (corvu.equity)."""

from __future__ import annotations

import argparse
from typing import Any

import corvu
from corvu._game import game_type, is_omaha_variant
from corvu.cli.arguments import (
    Parents,
    UsageError,
    check_plot,
    option_mask,
    percent,
    positive,
    print_json,
    progress,
    write_plot,
)

COMMAND = "range-equity"


def add_parser(commands: Any, parents: Parents) -> None:
    parser = commands.add_parser(
        COMMAND,
        parents=[parents.game, parents.known, parents.simulation, parents.output, parents.plot],
        help="equity of a hero range against a villain range",
        description=(
            "Equity of a hero range against a villain range on a partial board: exact over every board "
            "(default; with --iterations N, over N sampled boards when that is fewer), or with --aggregate "
            "only the two aggregate figures, exact or from N sampled deals with --iterations. Prints both "
            "equities, the standard error when deals were sampled, the trials and whether the figures are exact. "
            'HERO or VILLAIN may be "-", read from stdin.'
        ),
    )
    parser.add_argument("hero", metavar="HERO", help='hero range, e.g. "QQ+,AKs"')
    parser.add_argument("villain", metavar="VILLAIN", help='villain range, e.g. "JJ-88,AQs+"')
    parser.add_argument(
        "--aggregate", action="store_true", help="only the aggregate equities (sampled deals with --iterations)"
    )
    parser.add_argument(
        "--top", type=positive, metavar="K", help="also list the K best and K worst hero combos with their equities"
    )
    parser.set_defaults(run=run, stdin=("hero", "villain"))


def run(args: argparse.Namespace) -> int:
    if args.top is not None and args.aggregate:
        raise UsageError(f"corvu {COMMAND}: --top lists per-combo equities; it cannot be combined with --aggregate")
    if args.target_std_error is not None and not args.aggregate:
        raise UsageError(f"corvu {COMMAND}: --target-std-error stops sampled deals; it needs --aggregate")
    board = option_mask(args.board, "--board", COMMAND)
    dead = option_mask(args.dead, "--dead", COMMAND)
    check_plot(args.plot, COMMAND)
    common: dict[str, Any] = {
        "board": board,
        "dead": dead,
        "game": args.game,
        "iterations": args.iterations,
        "seed": args.seed,
        "threads": args.threads,
    }
    ranked: list[tuple[str, float, float]] = []
    spread: float | None
    hi_lo: list[tuple[float, float, float]] | None = None  # (high, low, scoop) per player
    deals = args.aggregate
    with progress(COMMAND) as report:
        if args.aggregate:
            both = corvu.equity(
                args.hero, args.villain, target_std_error=args.target_std_error, progress=report, **common
            )
            labels, equities, spread = both.players, both.equity, both.std_error[0]
            trials, exact = both.trials, both.exact
            if both.win_high is not None and both.win_low is not None and both.scoop is not None:
                hi_lo = list(zip(both.win_high, both.win_low, both.scoop, strict=True))
            write_plot(args.plot, COMMAND, both.plot)
        else:
            combos = corvu.range_equity(args.hero, args.villain, progress=report, **common)
            labels, equities = [combos.hero_label, combos.villain_label], [combos.hero_equity, combos.villain_equity]
            spread, trials, exact = combos.std_error, combos.trials, combos.exact
            # The Omaha variants sample whole deals when pairs are too many to enumerate.
            deals = is_omaha_variant(game_type(args.game)) and not exact
            ranked = sorted(combos.hero, key=lambda entry: entry[1], reverse=True)
            # The class grid is for two-card hands; other games get the distribution alone.
            kind = "both" if args.game == "holdem" else "distribution"
            write_plot(args.plot, COMMAND, lambda: combos.plot(kind=kind))
    tops = {"best": ranked[: args.top], "worst": ranked[::-1][: args.top]} if args.top is not None else {}
    if args.json:
        document: dict[str, Any] = {
            "hero": {"range": labels[0], "equity": equities[0]},
            "villain": {"range": labels[1], "equity": equities[1]},
            "std_error": spread,
            "trials": trials,
            "exact": exact,
        }
        if hi_lo is not None:
            for role, (high, low, scoop) in zip(("hero", "villain"), hi_lo, strict=True):
                document[role].update({"win_high": high, "win_low": low, "scoop": scoop})
        for title, entries in tops.items():
            document[title] = [{"combo": combo, "equity": value} for combo, value, _ in entries]
        return print_json(document)
    sampled_spread = f"  (std err {percent(spread)})" if spread is not None and not exact else ""
    width = max(len(label) for label in labels)
    if hi_lo is not None:
        print(f"{'':7}  {'':<{width}}  {'equity':>9}  {'high':>9}  {'low':>9}  {'scoop':>9}")
        for role, label, value, (high, low, scoop) in zip(("hero", "villain"), labels, equities, hi_lo, strict=True):
            columns = "  ".join(f"{percent(x):>9}" for x in (value, high, low, scoop))
            print(f"{role:<7}  {label:<{width}}  {columns}{sampled_spread if role == 'hero' else ''}")
    else:
        print(f"hero     {labels[0]:<{width}}  {percent(equities[0]):>9}{sampled_spread}")
        print(f"villain  {labels[1]:<{width}}  {percent(equities[1]):>9}")
    if exact:
        kind = "exact: every board"
    elif deals:
        kind = "Monte Carlo: sampled deals"
    else:
        kind = "sampled boards"
    print(f"trials: {trials} ({kind})")
    for title, entries in tops.items():
        print(f"{title} hero combos:")
        for combo, value, _ in entries:
            print(f"  {combo:<8}  {percent(value):>9}")
    return 0
