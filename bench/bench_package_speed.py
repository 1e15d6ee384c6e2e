"""Speed of the friendly layer: corvu.evaluate per call from text and from an
int mask against the PyPI evaluators' string calls, and corvu.equity on two
hands against the _corvu call it wraps. Every figure is a median of CPU time
over interleaved turns of this run, so the ratios hold on a busy machine.

Run (from the repository root, with corvu installed in the venv; the peers
are optional, each row needs its own):
    .venv/bin/pip install --no-build-isolation . phevaluator eval7 treys
    .venv/bin/python bench/bench_package_speed.py [--hands N] [--repeat R]
"""

from __future__ import annotations

import argparse
import importlib
import random
from collections.abc import Callable

from bench_timing import interleaved_rates

import corvu
from _corvu import simulation

RANKS, SUITS = "23456789TJQKA", "cdhs"
EQUITY_BOARDS = ["", "Ts9s2d", "Ts9s2d4c", "Ts9s2d4c5h"]


def peer(name: str) -> object | None:
    try:
        return importlib.import_module(name)
    except ImportError:
        return None


def over(items: list, call: Callable[[object], object]) -> Callable[[], None]:
    def run() -> None:
        for item in items:
            call(item)

    return run


def evaluate_rows(hands: list[list[str]]) -> dict[str, tuple[Callable[[], object], int]]:
    """Seven-card hands as text, one call each; the peers get the same cards as strings."""
    texts = ["".join(hand) for hand in hands]
    masks = [int(corvu.mask(text)) for text in texts]
    rows: dict[str, tuple[Callable[[], object], int]] = {
        "corvu.evaluate(text)": (over(texts, corvu.evaluate), len(hands)),
        "corvu.evaluate(int mask)": (over(masks, corvu.evaluate), len(hands)),
    }
    phevaluator = peer("phevaluator")
    if phevaluator is not None:
        rows["phevaluator.evaluate_cards(*strings)"] = (
            over(hands, lambda hand: phevaluator.evaluate_cards(*hand)),
            len(hands),
        )
    eval7 = peer("eval7")
    if eval7 is not None:
        card = eval7.Card
        rows["eval7.evaluate(Cards of strings)"] = (
            over(hands, lambda hand: eval7.evaluate([card(text) for text in hand])),
            len(hands),
        )
    treys = peer("treys")
    if treys is not None:
        evaluator, new = treys.Evaluator(), treys.Card.new
        rows["treys Evaluator.evaluate(strings)"] = (
            over(hands, lambda hand: evaluator.evaluate([new(t) for t in hand[2:]], [new(t) for t in hand[:2]])),
            len(hands),
        )
    return rows


def equity_rows(calls: int) -> dict[str, tuple[Callable[[], object], int]]:
    """AhKh against QsQd on each board: the package call and the _corvu call it wraps (exact, default options)."""
    options = simulation.SimulationOptions()
    holes = [int(corvu.mask("AhKh")), int(corvu.mask("QsQd"))]
    rows: dict[str, tuple[Callable[[], object], int]] = {}
    for board in EQUITY_BOARDS:
        board_mask = int(corvu.mask(board))
        rows[f"corvu.equity board '{board}'"] = (
            lambda board=board: [corvu.equity("AhKh", "QsQd", board=board) for _ in range(calls)],
            calls,
        )
        rows[f"_corvu calculate_equity board '{board}'"] = (
            lambda board_mask=board_mask: [
                simulation.calculate_equity(holes, board_mask, options, simulation.GameType.Holdem)
                for _ in range(calls)
            ],
            calls,
        )
    return rows


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--hands", type=int, default=50_000, help="random seven-card hands per turn (default 50000)")
    parser.add_argument("--equity-calls", type=int, default=2_000, help="equity calls per turn (default 2000)")
    parser.add_argument("--repeat", type=int, default=7, help="interleaved turns; medians count (default 7)")
    args = parser.parse_args()

    rng = random.Random(2026)
    hands = [[RANKS[i % 13] + SUITS[i // 13] for i in rng.sample(range(52), 7)] for _ in range(args.hands)]
    rates = interleaved_rates({**evaluate_rows(hands), **equity_rows(args.equity_calls)}, args.repeat)
    for name, rate in rates.items():
        unit = f"{rate / 1e6:8.3f} M calls/s" if rate >= 1e5 else f"{1e6 / rate:8.2f} us per call"
        print(f"{name:42s} {unit}")

    print(f"\nsame-run ratios ({args.repeat} interleaved turns, medians of CPU time):")
    for name in ("corvu.evaluate(text)", "corvu.evaluate(int mask)"):
        for other in [key for key in rates if not key.startswith(("corvu", "_corvu"))]:
            print(f"  {name} / {other:36s} {rates[name] / rates[other]:6.2f}x")
    for board in EQUITY_BOARDS:
        package, wrapped = rates[f"corvu.equity board '{board}'"], rates[f"_corvu calculate_equity board '{board}'"]
        print(f"  corvu.equity cost / _corvu call cost, board '{board}': {wrapped / package:5.2f}")
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
