"""NumPy batch evaluation speed: corvu.evaluate_many on random 7-card masks
(one thread and every core), against a Python loop of
_corvu.eval.evaluate_mask and, when installed, phevaluator's evaluate_cards,
all measured in this run, as hands per second; and corvu.random_masks, the
usual first step, against drawing the masks with NumPy.

Run (from the repository root, with corvu installed in the venv):
    .venv/bin/pip install --no-build-isolation .
    .venv/bin/python bench/batch_python.py [--hands N] [--repeat R]
"""

from __future__ import annotations

import argparse

import numpy
from bench_timing import best_rate, cpu_seconds

import _corvu
import corvu


def random_masks(count: int, seed: int) -> numpy.ndarray:
    """Masks of 7 distinct random cards: the first 7 of a random permutation of 52 per row."""
    rng = numpy.random.default_rng(seed)
    masks = numpy.zeros(count, dtype=numpy.uint64)
    for start in range(0, count, 1_000_000):  # in slices, to bound the temporary arrays
        rows = min(1_000_000, count - start)
        cards = numpy.argsort(rng.random((rows, 52)), axis=1)[:, :7].astype(numpy.uint64)
        masks[start : start + rows] = numpy.bitwise_or.reduce(numpy.uint64(1) << cards, axis=1)
    return masks


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--hands", type=int, default=10_000_000, help="random seven-card hands (default 10**7)")
    parser.add_argument("--loop-hands", type=int, default=200_000, help="hands for the per-call loops")
    parser.add_argument("--repeat", type=int, default=3, help="timed runs; the fastest counts (default 3)")
    args = parser.parse_args()

    masks = random_masks(args.hands, 2026)
    one_thread = best_rate(lambda: corvu.evaluate_many(masks, threads=1), args.hands, args.repeat)
    out = numpy.empty(args.hands, dtype=numpy.uint32)
    reused = best_rate(lambda: corvu.evaluate_many(masks, threads=1, out=out), args.hands, args.repeat)
    all_cores = best_rate(lambda: corvu.evaluate_many(masks, out=out), args.hands, args.repeat)
    print(f"evaluate_many, 1 thread:   {one_thread / 1e6:8.1f} M hands/s ({args.hands:,} random 7-card masks)")
    print(f"  into a reused out array: {reused / 1e6:8.1f} M hands/s")
    print(f"evaluate_many, all cores:  {all_cores / 1e6:8.1f} M hands/s (reused out array)")

    drawn = best_rate(lambda: corvu.random_masks(args.hands, seed=1), args.hands, args.repeat)
    # Per CPU second too: on a shared machine the wall rate depends on the other work.
    cpu = min(cpu_seconds(lambda: corvu.random_masks(args.hands, seed=1)) for _ in range(args.repeat))
    numpy_rows = max(1, args.hands // 20)
    numpy_way = best_rate(lambda: random_masks(numpy_rows, 2026), numpy_rows, args.repeat)
    print(
        f"random_masks, all cores:   {drawn / 1e6:8.1f} M hands/s, {args.hands / cpu / 1e6:.1f} M per CPU second "
        f"(NumPy, a permutation per row: {numpy_way / 1e6:.2f} M hands/s, {drawn / numpy_way:.0f}x)"
    )

    loop_masks = [int(mask) for mask in masks[: args.loop_hands]]
    evaluate_mask = _corvu.eval.evaluate_mask

    def corvu_loop() -> None:
        for mask in loop_masks:
            evaluate_mask(mask)

    loop = best_rate(corvu_loop, len(loop_masks), args.repeat)
    print(f"evaluate_mask loop:        {loop / 1e6:8.2f} M hands/s  (evaluate_many 1 thread: {one_thread / loop:.0f}x)")

    try:
        import phevaluator
    except ImportError:
        print("phevaluator: not installed (pip install phevaluator to compare)")
        return 0
    # phevaluator numbers cards rank * 4 + suit (deuce 0, ace 12); corvu (rank - 2) + 13 * suit.
    peer_hands = [tuple((card % 13) * 4 + card // 13 for card in range(52) if mask >> card & 1) for mask in loop_masks]
    peer_evaluate = phevaluator.evaluate_cards

    def peer_loop() -> None:
        for hand in peer_hands:
            peer_evaluate(*hand)

    peer = best_rate(peer_loop, len(peer_hands), args.repeat)
    print(f"phevaluator loop:          {peer / 1e6:8.2f} M hands/s  (evaluate_many 1 thread: {one_thread / peer:.0f}x)")
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
