// Hand classes per second, single thread ("items_per_second"): one hand at a
// time through the core, arrays through the C function, Omaha with the nuts
// of a board built once or per hand; and the equity after each next card
// (outs) of a hand against every hand on a flop.
//
// Run: cmake --preset release && cmake --build --preset release -j2 &&
//      build/release/bench/class_bench
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "bench_cards.h"
#include "class_rules.h"
#include "corvu/corvu.h"
#include "corvu/deck.h"
#include "hand_class.h"
#include "next_card_equity.h"
#include "random_draw.h"

namespace {

using corvu::internal::class_rules;

struct Deals {
  std::vector<uint64_t> holes, boards;
};

// n random (hole, board) pairs: hole_cards cards, then board_cards (0: 3 to 5) others.
Deals random_deals(size_t n, int hole_cards, int board_cards, uint64_t seed) {
  corvu::FastRng rng(seed);
  Deals deals;
  const auto draw = [&rng](uint64_t taken, int k) {
    uint64_t mask = 0;
    while (std::popcount(mask) < k) {
      const uint64_t card = uint64_t{1} << corvu::internal::bounded_draw(rng, 0, 51);
      if (!(card & taken)) mask |= card;
    }
    return mask;
  };
  for (size_t i = 0; i < n; ++i) {
    const uint64_t hole = draw(0, hole_cards);
    const int k = board_cards ? board_cards : 3 + static_cast<int>(i % 3);
    deals.holes.push_back(hole);
    deals.boards.push_back(draw(hole, k));
  }
  return deals;
}

void set_items(benchmark::State& state, size_t per_iteration) {
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(per_iteration));
}

// One Hold'em hand at a time through the core: flops (the most work: every draw) and mixed streets.
void BM_ClassifyHoldem(benchmark::State& state) {
  const Deals deals = random_deals(1 << 20, 2, static_cast<int>(state.range(0)), 1);
  const auto& rules = class_rules(corvu::GameType::Holdem);
  for (auto _ : state) {
    uint32_t sum = 0;
    for (size_t i = 0; i < deals.holes.size(); ++i) {
      sum += corvu::internal::classify_hand(deals.holes[i], deals.boards[i], rules);
    }
    benchmark::DoNotOptimize(sum);
  }
  set_items(state, deals.holes.size());
}
BENCHMARK(BM_ClassifyHoldem)->Arg(3)->Arg(4)->Arg(5)->Arg(0)->Unit(benchmark::kMillisecond);

// The C array function, every pair checked first.
void BM_ClassifyHandsC(benchmark::State& state) {
  const Deals deals = random_deals(1 << 20, 2, 0, 2);
  std::vector<uint32_t> codes(deals.holes.size());
  for (auto _ : state) {
    corvu_classify_hands(deals.holes.data(), deals.boards.data(), static_cast<int64_t>(codes.size()), CORVU_GAME_HOLDEM,
                         codes.data());
    benchmark::DoNotOptimize(codes.data());
  }
  set_items(state, codes.size());
}
BENCHMARK(BM_ClassifyHandsC)->Unit(benchmark::kMillisecond);

// Omaha hands on one flop, the board's nuts built once (as for a range).
void BM_ClassifyOmahaOneBoard(benchmark::State& state) {
  const uint64_t board = mask_of("Ts9h2d");
  std::vector<uint64_t> holes, boards;
  for (const uint64_t hole : random_deals(1 << 16, 4, 3, 3).holes) {
    if (!(hole & board)) holes.push_back(hole), boards.push_back(board);
  }
  std::vector<uint32_t> codes(holes.size());
  for (auto _ : state) {
    corvu::internal::classify_hands(holes.data(), boards.data(), holes.size(), class_rules(corvu::GameType::Plo),
                                    codes.data());
    benchmark::DoNotOptimize(codes.data());
  }
  set_items(state, codes.size());
}
BENCHMARK(BM_ClassifyOmahaOneBoard)->Unit(benchmark::kMillisecond);

// Omaha hands on random boards: the nuts built for every hand.
void BM_ClassifyOmahaEachBoard(benchmark::State& state) {
  const Deals deals = random_deals(1 << 12, 4, 0, 4);
  const auto& rules = class_rules(corvu::GameType::Plo);
  for (auto _ : state) {
    uint32_t sum = 0;
    for (size_t i = 0; i < deals.holes.size(); ++i) {
      sum += corvu::internal::classify_hand(deals.holes[i], deals.boards[i], rules);
    }
    benchmark::DoNotOptimize(sum);
  }
  set_items(state, deals.holes.size());
}
BENCHMARK(BM_ClassifyOmahaEachBoard)->Unit(benchmark::kMillisecond);

// Outs: AhKh against every Hold'em hand on a flop (1,081 final boards).
void BM_NextCardEquityFlop(benchmark::State& state) {
  std::vector<corvu::internal::FilteredCombo> villain;
  for (int a = 0; a < 52; ++a) {
    for (int b = a + 1; b < 52; ++b) villain.push_back({(uint64_t{1} << a) | (uint64_t{1} << b), 1.0});
  }
  const uint64_t hero = mask_of("AhKh"), board = mask_of("Ts9h2d");
  for (auto _ : state) {
    benchmark::DoNotOptimize(corvu::internal::next_card_equity(hero, villain, board, 0, corvu::GameType::Holdem));
  }
}
BENCHMARK(BM_NextCardEquityFlop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
