"""Python-level hand evaluation speed: _corvu.eval.evaluate_mask against
phevaluator's evaluate_cards, both measured in this run on the same random
seven-card hands, as calls per second.

Run (from the repository root, with corvu and phevaluator installed in the venv):
    .venv/bin/pip install --no-build-isolation . phevaluator
    .venv/bin/python bench/eval_python.py [--hands N] [--repeat R]

The C++ evaluator benchmarks are separate:
    cmake -S . -B build/release -G Ninja -DCORVU_BUILD_BENCH=ON && cmake --build build/release -j2
    build/release/bench/eval_bench
"""

from __future__ import annotations

import argparse
import random
import sys

from bench_timing import best_rate

import _corvu


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--hands", type=int, default=200_000, help="random seven-card hands (default 200000)")
    parser.add_argument("--repeat", type=int, default=5, help="timed runs; the fastest counts (default 5)")
    args = parser.parse_args()

    try:
        import phevaluator
    except ImportError:
        print("phevaluator is not installed: pip install phevaluator", file=sys.stderr)
        return 1

    rng = random.Random(2026)
    hands = [rng.sample(range(52), 7) for _ in range(args.hands)]
    masks = [sum(1 << card for card in hand) for hand in hands]
    # phevaluator numbers cards rank * 4 + suit (deuce 0, ace 12); corvu (rank - 2) + 13 * suit.
    peer_hands = [tuple((card % 13) * 4 + card // 13 for card in hand) for hand in hands]

    evaluate_mask = _corvu.eval.evaluate_mask
    peer_evaluate = phevaluator.evaluate_cards

    def corvu_run() -> None:
        for mask in masks:
            evaluate_mask(mask)

    def peer_run() -> None:
        for hand in peer_hands:
            peer_evaluate(*hand)

    corvu_rate = best_rate(corvu_run, len(masks), args.repeat)
    peer_rate = best_rate(peer_run, len(peer_hands), args.repeat)
    print(f"_corvu.eval.evaluate_mask:    {corvu_rate / 1e6:8.3f} M calls/s")
    print(f"phevaluator.evaluate_cards:   {peer_rate / 1e6:8.3f} M calls/s")
    print(f"ratio corvu / phevaluator:    {corvu_rate / peer_rate:8.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
