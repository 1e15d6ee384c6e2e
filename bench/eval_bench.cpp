// Hand evaluator throughput, single thread, as evaluations per second
// ("items_per_second").
//
// Run: cmake -S . -B build/release -G Ninja -DCORVU_BUILD_BENCH=ON &&
//      cmake --build build/release -j2 && build/release/bench/eval_bench
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "corvu/deck.h"
#include "corvu/evaluation.h"
#include "hand_score.h"
#include "random_draw.h"

namespace {

using corvu::internal::HandState;

// n masks of k distinct uniformly random cards.
std::vector<uint64_t> random_masks(size_t n, int k, uint64_t seed) {
  corvu::FastRng rng(seed);
  std::vector<uint64_t> masks(n);
  for (auto& mask : masks) {
    while (std::popcount(mask) < k) mask |= uint64_t{1} << corvu::internal::bounded_draw(rng, 0, 51);
  }
  return masks;
}

// 10 million random seven-card masks, scored to packed strengths.
void BM_Random7CardMasks(benchmark::State& state) {
  const auto masks = random_masks(10'000'000, 7, 1);
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const uint64_t mask : masks) sum += corvu::internal::score_mask(mask);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(masks.size()));
}
BENCHMARK(BM_Random7CardMasks)->Unit(benchmark::kMillisecond);

// The same through the public entry point, which validates and builds a HandValue.
void BM_Random7CardEvaluateMask(benchmark::State& state) {
  const auto masks = random_masks(1'000'000, 7, 2);
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const uint64_t mask : masks) sum += corvu::evaluate_mask(mask).kickers[0];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(masks.size()));
}
BENCHMARK(BM_Random7CardEvaluateMask)->Unit(benchmark::kMillisecond);

// All 133,784,560 seven-card sets in enumeration order, each built by adding
// one card to a six-card prefix.
void BM_Enumerate7CardSets(benchmark::State& state) {
  for (auto _ : state) {
    uint32_t sum = 0;
    for (int a = 0; a < 46; ++a) {
      const HandState h1 = HandState{} + a;
      for (int b = a + 1; b < 47; ++b) {
        const HandState h2 = h1 + b;
        for (int c = b + 1; c < 48; ++c) {
          const HandState h3 = h2 + c;
          for (int d = c + 1; d < 49; ++d) {
            const HandState h4 = h3 + d;
            for (int e = d + 1; e < 50; ++e) {
              const HandState h5 = h4 + e;
              for (int f = e + 1; f < 51; ++f) {
                const HandState h6 = h5 + f;
                for (int g = f + 1; g < 52; ++g) sum += corvu::internal::score(h6 + g);
              }
            }
          }
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{133'784'560});
}
BENCHMARK(BM_Enumerate7CardSets)->Unit(benchmark::kMillisecond);

struct OmahaHand {
  uint64_t board;
  uint64_t hole;
};

// Random Omaha hands: 4 hole cards and a 5-card board, best of 60 combinations.
void BM_RandomOmaha(benchmark::State& state) {
  std::vector<OmahaHand> hands(1'000'000);
  corvu::FastRng rng(3);
  for (auto& hand : hands) {
    uint64_t used = 0;
    auto draw = [&] {
      for (;;) {
        const uint64_t bit = uint64_t{1} << corvu::internal::bounded_draw(rng, 0, 51);
        if (!(used & bit)) {
          used |= bit;
          return bit;
        }
      }
    };
    for (int i = 0; i < 5; ++i) hand.board |= draw();
    for (int i = 0; i < 4; ++i) hand.hole |= draw();
  }
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const auto& hand : hands) sum += corvu::internal::score_plo(hand.board, hand.hole);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(hands.size()));
}
BENCHMARK(BM_RandomOmaha)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
