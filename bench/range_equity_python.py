"""Range-versus-range equity from Python, next to eval7 measured in the same run.

    .venv/bin/pip install eval7               # the peer (optional; skipped when missing)
    .venv/bin/python bench/range_equity_python.py

eval7 has no range-versus-range aggregate, no Omaha and no working exact
hand-versus-range function (it returns figures far from the true equities),
so it is measured where its sampled per-hand function does comparable work:
every hero hand against the villain range, in trials per second, and on the
flop as the time to give every hero hand an equity (sampled, not exact).
"""

from __future__ import annotations

from bench_timing import best_seconds

from _corvu.card import Card
from _corvu.range import Range, generate_top_percent_range, rank_starting_hands
from _corvu.simulation import GameType, RangeEquityMode, SimulationOptions, calculate_range_equity
from _corvu.utils import cards_to_mask


def mask(text: str) -> int:
    return cards_to_mask([Card.from_string(text[i : i + 2]) for i in range(0, len(text), 2)])


def report(
    name: str,
    ours: float,
    unit: str,
    peer: str | None = None,
    theirs: float | None = None,
    higher_is_better: bool = True,
) -> None:
    line = f"{name:<52} corvu {ours:>12,.2f} {unit}"
    if theirs is not None:
        ratio = ours / theirs if higher_is_better else theirs / ours
        line += f"   {peer} {theirs:>12,.2f} {unit}   corvu is {ratio:,.1f}x faster"
    print(line)


def options(iterations: int = 0, threads: int = 0, seed: int = 1) -> SimulationOptions:
    o = SimulationOptions.mc_seeded(iterations, seed) if iterations else SimulationOptions()
    o.threads = threads
    return o


def main() -> None:
    try:
        import eval7
    except ImportError:
        eval7 = None

    def eval7_range(fraction: float):
        return eval7.HandRange(",".join(rank_starting_hands(fraction)))

    # Per-combo exact on a flop: top 15 % against top 30 %.
    top15, top30 = generate_top_percent_range(0.15), generate_top_percent_range(0.30)
    flop = mask("Ts9s2d")
    for threads in (1, 2):
        ms = best_seconds(lambda: calculate_range_equity(top15, top30, flop, options(threads=threads)), 5) * 1000  # noqa: B023 - timed at once, in this pass
        theirs = None
        if eval7 and threads == 1:
            hero, villain = eval7_range(0.15), eval7_range(0.30)
            board = [eval7.Card(c) for c in ("Ts", "9s", "2d")]
            # 10,000 sampled boards per hero hand: a standard error near 0.5 %.
            theirs = best_seconds(lambda: eval7.py_all_hands_vs_range(hero, villain, board, 10000), 1) * 1000  # noqa: B023 - timed at once, in this pass
        report(f"flop per-combo top 15% vs 30%, {threads} thread(s)", ms, "ms", "eval7 (sampled)", theirs, False)

    # Preflop exact, 50 distinct masks.
    qq, jj = Range.from_string("QQ+,AKs"), Range.from_string("JJ-88,AQs+")
    for threads in (1, 2):
        ms = best_seconds(lambda: calculate_range_equity(qq, jj, 0, options(threads=threads)), 3) * 1000  # noqa: B023 - timed at once, in this pass
        report(f"preflop exact QQ+,AKs vs JJ-88,AQs+, {threads} thread(s)", ms, "ms")

    # Omaha aggregate sampling.
    aakk, ds = Range.from_string("AA**,KK**", GameType.Plo), Range.from_string("****ds", GameType.Plo)
    n = 1_000_000
    for threads in (1, 2):
        rate = n / best_seconds(
            lambda: calculate_range_equity(aakk, ds, 0, options(n, threads), RangeEquityMode.AggregateOnly),  # noqa: B023 - timed at once
            2,
        )
        report(f"Omaha AA**,KK** vs ****ds sampled, {threads} thread(s)", rate, "trials/s")

    # Hold'em aggregate sampling: top 20 % against top 50 % preflop.
    top20, top50 = generate_top_percent_range(0.20), generate_top_percent_range(0.50)
    n = 10_000_000
    theirs = None
    if eval7:
        hero, villain = eval7_range(0.20), eval7_range(0.50)
        per_hand = 5000
        theirs = (
            len(hero.hands)
            * per_hand
            / best_seconds(lambda: eval7.py_all_hands_vs_range(hero, villain, [], per_hand), 1)
        )
    for threads in (1, 2):
        rate = n / best_seconds(
            lambda: calculate_range_equity(top20, top50, 0, options(n, threads), RangeEquityMode.AggregateOnly),  # noqa: B023 - timed at once
            2,
        )
        report(
            f"Hold'em top 20% vs 50% sampled, {threads} thread(s)",
            rate,
            "trials/s",
            "eval7",
            theirs if threads == 1 else None,
        )


if __name__ == "__main__":
    main()
