"""Hand classes from Python: classify_many throughput, breakdowns and outs.

Run (from the repository root, with corvu installed in the venv):
    .venv/bin/pip install --no-build-isolation .
    .venv/bin/python bench/class_python.py [--hands N] [--repeat R]

Times are CPU seconds of this process (the machine may be shared). The
breakdown against a villain is measured against the per-combo range equity it
is built on, interleaved run by run, as the median of the ratios.
"""

from __future__ import annotations

import argparse
import statistics
import time
from collections.abc import Callable

import numpy

import corvu

EVERY_HAND = corvu.Range(
    "22+,A2s+,K2s+,Q2s+,J2s+,T2s+,92s+,82s+,72s+,62s+,52s+,42s+,32s,"
    "A2o+,K2o+,Q2o+,J2o+,T2o+,92o+,82o+,72o+,62o+,52o+,42o+,32o"
)
FLOP = "Ks Td 2c"


def cpu(run: Callable[[], object]) -> float:
    start = time.process_time()
    run()
    return time.process_time() - start


def best(run: Callable[[], object], repeat: int) -> float:
    return min(cpu(run) for _ in range(repeat))


def random_deals(count: int, hole_cards: int, seed: int) -> tuple[numpy.ndarray, numpy.ndarray]:
    """Random holes and boards of 3, 4 and 5 cards in turn."""
    rng = numpy.random.default_rng(seed)
    picks = numpy.argsort(rng.random((count, 52)), axis=1)[:, : hole_cards + 5].astype(numpy.uint64)
    holes = numpy.bitwise_or.reduce(numpy.uint64(1) << picks[:, :hole_cards], axis=1)
    sizes = 3 + numpy.arange(count) % 3
    boards = numpy.zeros(count, dtype=numpy.uint64)
    for k in range(5):
        boards |= numpy.where(k < sizes, numpy.uint64(1) << picks[:, hole_cards + k], numpy.uint64(0))
    return holes, boards


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--hands", type=int, default=4_000_000, help="random Hold'em hands for classify_many")
    parser.add_argument("--repeat", type=int, default=5, help="timed runs; the fastest counts (default 5)")
    args = parser.parse_args()

    holes, boards = random_deals(args.hands, 2, 7)
    out = numpy.empty(args.hands, dtype=numpy.uint32)
    seconds = best(lambda: corvu.classify_many(holes, boards, threads=1, out=out), args.repeat)
    print(f"classify_many, Hold'em, 1 thread:     {args.hands / seconds / 1e6:8.1f} M hands/s (flops, turns, rivers)")
    plo = corvu.Range("AA**,KK**,QQ**,JT98,T987ds", "plo")
    plo_holes = numpy.array([hand for hand in plo.weights() if not hand & corvu.mask(FLOP)], dtype=numpy.uint64)
    plo_boards = numpy.full(len(plo_holes), corvu.mask(FLOP), dtype=numpy.uint64)
    seconds = best(lambda: corvu.classify_many(plo_holes, plo_boards, game="plo", threads=1), args.repeat)
    print(f"classify_many, Omaha, one flop:       {len(plo_holes) / seconds / 1e6:8.2f} M hands/s")

    ms = 1000 * best(lambda: corvu.breakdown(EVERY_HAND, FLOP), args.repeat)
    print(f"breakdown, every hand on a flop:      {ms:8.2f} ms")
    ms = 1000 * best(lambda: corvu.outs("AhQh", EVERY_HAND, FLOP), args.repeat)
    print(f"outs, AhQh against every hand, flop:  {ms:8.2f} ms")
    ms = 1000 * best(lambda: corvu.outs("AhQh", "KcKd", FLOP), args.repeat)
    print(f"outs, AhQh against KcKd, flop:        {ms:8.2f} ms")

    ratios, equity_times = [], []
    for _ in range(3):
        plain = cpu(lambda: corvu.range_equity(EVERY_HAND, EVERY_HAND, FLOP, iterations=0))
        rows = cpu(lambda: corvu.breakdown(EVERY_HAND, FLOP, villain=EVERY_HAND, iterations=0))
        ratios.append(rows / plain)
        equity_times.append(plain)
    print(
        f"breakdown against every hand, exact:  {statistics.median(ratios):8.3f} x the per-combo range equity "
        f"({statistics.median(equity_times):.2f} s CPU)"
    )
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
