"""`corvu equity`: the equity of players holding hands or ranges, as corvu.equity gives it."""

from __future__ import annotations

import argparse
from typing import Any

import corvu
from corvu.cli.arguments import Parents, check_plot, option_mask, print_json, progress, write_plot

COMMAND = "equity"


def add_parser(commands: Any, parents: Parents) -> None:
    parser = commands.add_parser(
        COMMAND,
        parents=[parents.game, parents.known, parents.simulation, parents.output, parents.plot],
        help="equity of hands or ranges on a partial board",
        description=(
            "Win, split and equity figures of players holding known hole cards or ranges, by exact "
            "enumeration of every board (default) or by Monte Carlo with --iterations. With a range, each "
            "deal gives every player one combo (weighted, sharing no card), among 2 to 10 players. Win and "
            'split figures of two players with a range are "-" when the range engine does not report them.'
        ),
    )
    parser.add_argument(
        "hands",
        nargs="+",
        metavar="HAND",
        help='hole cards or a range per player, e.g. AhKh QsQd or AhKh "QQ+,AK"; one of them may be "-", '
        "read from stdin",
    )
    parser.set_defaults(run=run, stdin=("hands",))


def _at(values: list[float] | None, index: int) -> float | None:
    return None if values is None else values[index]


def _cell(value: float | None, width: int) -> str:
    return f"{'-':>{width}}" if value is None else f"{100 * value:{width}.3f}"


def run(args: argparse.Namespace) -> int:
    board = option_mask(args.board, "--board", COMMAND)
    dead = option_mask(args.dead, "--dead", COMMAND)
    check_plot(args.plot, COMMAND)
    with progress(COMMAND) as report:
        result = corvu.equity(
            *args.hands,
            board=board,
            dead=dead,
            game=args.game,
            iterations=args.iterations,
            seed=args.seed,
            threads=args.threads,
            target_std_error=args.target_std_error,
            progress=report,
        )
    write_plot(args.plot, COMMAND, result.plot)
    players = list(enumerate(result.players))
    hi_lo = result.scoop is not None
    if args.json:
        rows = [
            {
                "hand": label,
                "win": _at(result.win, i),
                "tie": _at(result.tie, i),
                "equity": result.equity[i],
                "std_error": result.std_error[i],
                **(
                    {
                        "win_high": _at(result.win_high, i),
                        "win_low": _at(result.win_low, i),
                        "scoop": _at(result.scoop, i),
                    }
                    if hi_lo
                    else {}
                ),
            }
            for i, label in players
        ]
        return print_json(
            {"players": rows, "trials": result.trials, "exact": result.exact, "split_pots": result.split_pots}
        )
    width = max(4, *(len(label) for label in result.players))
    if hi_lo:
        # Hi-lo: the high half, the low half and the whole pot won alone.
        print(f"{'hand':<{width}}  {'high %':>8}  {'low %':>8}  {'scoop %':>8}  {'equity %':>9}  {'std err %':>9}")
        for i, label in players:
            print(
                f"{label:<{width}}  {_cell(_at(result.win_high, i), 8)}  {_cell(_at(result.win_low, i), 8)}  "
                f"{_cell(_at(result.scoop, i), 8)}  {_cell(result.equity[i], 9)}  {_cell(result.std_error[i], 9)}"
            )
    else:
        print(f"{'hand':<{width}}  {'win %':>8}  {'tie %':>8}  {'equity %':>9}  {'std err %':>9}")
        for i, label in players:
            print(
                f"{label:<{width}}  {_cell(_at(result.win, i), 8)}  {_cell(_at(result.tie, i), 8)}  "
                f"{_cell(result.equity[i], 9)}  {_cell(result.std_error[i], 9)}"
            )
    kind = "exact enumeration" if result.exact else "Monte Carlo"
    split = "" if result.split_pots is None else f"; split pots: {100 * result.split_pots:.3f} %"
    print(f"trials: {result.trials} ({kind}){split}")
    return 0
