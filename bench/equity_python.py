"""Player equity from Python, next to the peers from PyPI measured in the same run.

    .venv/bin/pip install eval7 pokerkit      # peers (optional; skipped when missing)
    .venv/bin/python bench/equity_python.py

Prints, per workload, corvu's figure, the peer's figure and their ratio.
"""

from __future__ import annotations

from bench_timing import best_seconds, cpu_seconds

from _corvu.card import Card
from _corvu.range import Range
from _corvu.simulation import GameType, SimulationOptions, calculate_equity, calculate_multiway_range_equity
from _corvu.utils import cards_to_mask


def mask(text: str) -> int:
    return cards_to_mask([Card.from_string(text[i : i + 2]) for i in range(0, len(text), 2)])


def report(
    name: str,
    ours: float,
    unit: str,
    peer_name: str | None = None,
    theirs: float | None = None,
    higher_is_better: bool = True,
) -> None:
    line = f"{name:<48} corvu {ours:>14,.2f} {unit}"
    if theirs is not None:
        ratio = ours / theirs if higher_is_better else theirs / ours
        line += f"   {peer_name} {theirs:>14,.2f} {unit}   corvu is {ratio:,.1f}x faster"
    print(line)


def single_thread(iterations: int, seed: int = 1) -> SimulationOptions:
    options = SimulationOptions.mc_seeded(iterations, seed)
    options.threads = 1
    return options


def main() -> None:
    try:
        import eval7
    except ImportError:
        eval7 = None
    try:
        import pokerkit
    except ImportError:
        pokerkit = None

    # Heads-up preflop, exact. (eval7's exact hand-versus-range function
    # answered 0.0 for these hands, preflop and on a flop, so it is no peer here.)
    holes = [mask("AhKh"), mask("QsQd")]
    report(
        "heads-up AhKh vs QsQd preflop, exact",
        best_seconds(lambda: calculate_equity(holes, 0, SimulationOptions()), 5) * 1000,
        "ms",
    )

    # Three-way preflop, exact.
    three = [mask("AsAd"), mask("KhKd"), mask("QcQs")]
    report(
        "3-way AsAd KhKd QcQs preflop, exact",
        best_seconds(lambda: calculate_equity(three, 0, SimulationOptions()), 5) * 1000,
        "ms",
    )

    # Heads-up Monte Carlo, one thread.
    n = 1_000_000
    ours = n / best_seconds(lambda: calculate_equity(holes, 0, single_thread(n)))
    theirs = None
    if eval7:
        hero = [eval7.Card(c) for c in ("Ah", "Kh")]
        villain = eval7.HandRange("QsQd")
        m = 200_000
        theirs = m / best_seconds(lambda: eval7.py_hand_vs_range_monte_carlo(hero, villain, [], m), 1)
    report("heads-up Monte Carlo, 1 thread", ours, "trials/s", "eval7", theirs)

    # Three-way Monte Carlo, one and two threads.
    ours = n / best_seconds(lambda: calculate_equity(three, 0, single_thread(n)))
    theirs = None
    if pokerkit:
        m = 2_000
        ranges = [pokerkit.parse_range(h) for h in ("AsAd", "KhKd", "QcQs")]
        theirs = m / best_seconds(
            lambda: pokerkit.calculate_equities(
                ranges, (), 2, 5, pokerkit.Deck.STANDARD, (pokerkit.StandardHighHand,), sample_count=m
            ),
            1,
        )
    report("3-way Hold'em Monte Carlo, 1 thread", ours, "trials/s", "pokerkit", theirs)
    two = SimulationOptions.mc_seeded(n, 1)
    two.threads = 2
    report(
        "3-way Hold'em Monte Carlo, 2 threads", n / best_seconds(lambda: calculate_equity(three, 0, two)), "trials/s"
    )

    # Omaha four-way Monte Carlo, one thread.
    omaha = [mask(h) for h in ("AsAdKhQc", "KsKd7h8h", "QhJhTc9c", "2c3d4s5s")]
    m = 300_000
    ours = m / best_seconds(lambda: calculate_equity(omaha, 0, single_thread(m), GameType.Plo))
    theirs = None
    if pokerkit:
        k = 500
        ranges = [[pokerkit.Card.parse(h)] for h in ("AsAdKhQc", "KsKd7h8h", "QhJhTc9c", "2c3d4s5s")]
        ranges = [[tuple(cards) for cards in r] for r in ranges]
        theirs = k / best_seconds(
            lambda: pokerkit.calculate_equities(
                ranges, (), 4, 5, pokerkit.Deck.STANDARD, (pokerkit.OmahaHoldemHand,), sample_count=k
            ),
            1,
        )
    report("4-way Omaha Monte Carlo, 1 thread", ours, "trials/s", "pokerkit", theirs)

    # Three ranges, Monte Carlo, one and two threads; then the cost of a Python progress callable
    # (called about every 50 ms) on the same run.
    ranges = [Range.from_string(text, GameType.Holdem) for text in ("QQ+,AKs", "JJ-88,AQs+", "22+,A2s+,K9s+")]
    m = 10_000_000
    one = single_thread(m)
    plain = best_seconds(lambda: calculate_multiway_range_equity(ranges, 0, one))
    report("3-range Hold'em multiway Monte Carlo, 1 thread", m / plain, "trials/s")
    two = SimulationOptions.mc_seeded(m, 1)
    two.threads = 2
    report(
        "3-range Hold'em multiway Monte Carlo, 2 threads",
        m / best_seconds(lambda: calculate_multiway_range_equity(ranges, 0, two)),
        "trials/s",
    )
    # CPU time, best of runs taken in turns: on a shared machine wall time varies by more than the cost.
    quiet, watched = float("inf"), float("inf")
    for _ in range(5):
        quiet = min(quiet, cpu_seconds(lambda: calculate_multiway_range_equity(ranges, 0, one)))
        watched = min(
            watched,
            cpu_seconds(lambda: calculate_multiway_range_equity(ranges, 0, one, progress=lambda done, total: None)),
        )
    report("  a Python progress callable: extra CPU time", 100 * (watched - quiet) / quiet, "%")

    # Call overhead: one river board, two hands.
    river = mask("2c7d9hJcTs")
    calls = 100_000
    options = SimulationOptions()
    report(
        "river calculate_equity call",
        calls / best_seconds(lambda: [calculate_equity(holes, river, options) for _ in range(calls)], 1),
        "calls/s",
    )


if __name__ == "__main__":
    main()
