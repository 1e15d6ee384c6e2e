// Seeded deck shuffles and raw generator output.
#include <benchmark/benchmark.h>

#include "corvu/deck.h"

namespace {

void BM_FastRngOutput(benchmark::State& state) {
  corvu::FastRng rng(42);
  for (auto _ : state) benchmark::DoNotOptimize(rng());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FastRngOutput);

// A fresh generator per shuffle, as a seeded deal does.
void BM_SeededShuffle52(benchmark::State& state) {
  corvu::Deck deck;
  uint64_t seed = 0;
  for (auto _ : state) {
    deck.shuffle(seed++);
    benchmark::DoNotOptimize(deck.get_card_ids().data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SeededShuffle52);

// Shuffle plus a full reset, the cost of dealing a new hand from a new deck.
void BM_ResetAndSeededShuffle52(benchmark::State& state) {
  corvu::Deck deck;
  uint64_t seed = 0;
  for (auto _ : state) {
    deck.reset(false);
    deck.shuffle(seed++);
    benchmark::DoNotOptimize(deck.get_card_ids().data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResetAndSeededShuffle52);

}  // namespace

BENCHMARK_MAIN();
