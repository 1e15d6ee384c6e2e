// Hand evaluator throughput, single thread, as evaluations per second
// ("items_per_second"): the internal scorer on masks, on hands built from card
// ids and over every seven-card set, the public C++ and C entry points (the
// incremental HandState and corvu_hand_state_*, strengths from card ids,
// corvu_evaluate_cards), the C strength arrays, and Omaha. The same-run
// ratios of the enumeration against a peer: enumeration_bench.
//
// Run: cmake -S . -B build/release -G Ninja -DCORVU_BUILD_BENCH=ON &&
//      cmake --build build/release -j2 && build/release/bench/eval_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "corvu/corvu.h"
#include "corvu/deck.h"
#include "corvu/evaluation.h"
#include "hand_score.h"
#include "random_draw.h"
#include "seven_card_sets.h"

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

// The ten million random seven-card masks every mask benchmark scores.
const std::vector<uint64_t>& seven_card_masks() {
  static const std::vector<uint64_t> masks = random_masks(10'000'000, 7, 1);
  return masks;
}

void set_items(benchmark::State& state, size_t per_iteration) {
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(per_iteration));
}

// The internal scorer on masks (strengths, see hand_score.h).
void BM_Random7CardMasks(benchmark::State& state) {
  const auto& masks = seven_card_masks();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const uint64_t mask : masks) sum += corvu::internal::score_mask(mask);
    benchmark::DoNotOptimize(sum);
  }
  set_items(state, masks.size());
}
BENCHMARK(BM_Random7CardMasks)->Unit(benchmark::kMillisecond);

// The same hands given by their seven card ids, lowest first.
const std::vector<std::array<uint8_t, 7>>& seven_card_ids() {
  static const std::vector<std::array<uint8_t, 7>> hands = [] {
    std::vector<std::array<uint8_t, 7>> ids_of_hands;
    for (uint64_t mask : seven_card_masks()) {
      auto& ids = ids_of_hands.emplace_back();
      for (uint8_t& id : ids) id = static_cast<uint8_t>(std::countr_zero(mask)), mask &= mask - 1;
    }
    return ids_of_hands;
  }();
  return hands;
}

void BM_Random7CardIds(benchmark::State& state) {
  const auto& hands = seven_card_ids();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const auto& c : hands) sum += corvu::internal::score_seven(c.data());
    benchmark::DoNotOptimize(sum);
  }
  set_items(state, hands.size());
}
BENCHMARK(BM_Random7CardIds)->Unit(benchmark::kMillisecond);

// All 133,784,560 seven-card sets, each hand one card added to a hand of six,
// summing score(hand).
template <class Score>
void all_seven_card_sets(benchmark::State& state, Score score) {
  for (auto _ : state) {
    uint32_t sum = 0;
    for_each_six_card_hand([&](const HandState& h6, int f) {
      for (int g = f + 1; g < 52; ++g) sum += score(h6 + g);
    });
    benchmark::DoNotOptimize(sum);
  }
  set_items(state, 133'784'560);
}

// The internal scorer's 16-bit strengths.
void BM_AllSevenCardSets(benchmark::State& state) {
  all_seven_card_sets(state, [](const HandState& hand) { return corvu::internal::score(hand); });
}
BENCHMARK(BM_AllSevenCardSets)->Unit(benchmark::kMillisecond);

// The public corvu::HandState's packed strengths.
void BM_AllSevenCardSetsPublic(benchmark::State& state) {
  all_seven_card_sets(state, [](const corvu::HandState& hand) { return hand.strength(); });
}
BENCHMARK(BM_AllSevenCardSetsPublic)->Unit(benchmark::kMillisecond);

// The public corvu::HandState, the seventh card's strengths for all cards
// above the sixth at once (for_each_strength_above).
void BM_AllSevenCardSetsNextCards(benchmark::State& state) {
  for (auto _ : state) {
    uint32_t sum = 0;
    for_each_six_card_hand([&sum](const HandState& h6, int f) {
      h6.for_each_strength_above(f, [&sum](int, uint32_t strength) { sum += strength; });
    });
    benchmark::DoNotOptimize(sum);
  }
  set_items(state, 133'784'560);
}
BENCHMARK(BM_AllSevenCardSetsNextCards)->Unit(benchmark::kMillisecond);

// The same through the checked C hand states: six cards added one call at a
// time, the seventh scored for all remaining cards in one call.
void BM_AllSevenCardSetsC(benchmark::State& state) {
  std::array<uint8_t, 52> cards{};
  for (int id = 0; id < 52; ++id) cards[static_cast<size_t>(id)] = static_cast<uint8_t>(id);
  std::array<uint32_t, 52> strengths{};
  for (auto _ : state) {
    uint32_t sum = 0;
    corvu_hand_state_t h[7];
    corvu_hand_state_from_mask(0, &h[0]);
    int at[6];
    // Depth-first over the first six cards.
    int depth = 0;
    at[0] = -1;
    while (depth >= 0) {
      if (++at[depth] > 45 + depth) {
        --depth;
        continue;
      }
      corvu_hand_state_add(&h[depth], static_cast<uint8_t>(at[depth]), &h[depth + 1]);
      if (depth < 5) {
        at[depth + 1] = at[depth];
        ++depth;
        continue;
      }
      const int rest = 51 - at[5];
      corvu_hand_state_strengths(&h[6], cards.data() + at[5] + 1, rest, strengths.data());
      for (int k = 0; k < rest; ++k) sum += strengths[static_cast<size_t>(k)];
    }
    benchmark::DoNotOptimize(sum);
  }
  set_items(state, 133'784'560);
}
BENCHMARK(BM_AllSevenCardSetsC)->Unit(benchmark::kMillisecond);

// Strengths of the ten million hands of seven ids in one call, checked: the C
// function and the C++ one.
void BM_Random7CardIdStrengthsC(benchmark::State& state) {
  const auto& hands = seven_card_ids();
  std::vector<uint32_t> strengths(hands.size());
  for (auto _ : state) {
    corvu_evaluate_id_strengths(hands.front().data(), 7, static_cast<int64_t>(hands.size()), strengths.data());
    benchmark::DoNotOptimize(strengths.data());
  }
  set_items(state, hands.size());
}
BENCHMARK(BM_Random7CardIdStrengthsC)->Unit(benchmark::kMillisecond);

void BM_Random7CardIdStrengthsCpp(benchmark::State& state) {
  const auto& hands = seven_card_ids();
  std::vector<uint32_t> strengths(hands.size());
  for (auto _ : state) {
    corvu::evaluate_id_strengths({hands.front().data(), 7 * hands.size()}, 7, strengths);
    benchmark::DoNotOptimize(strengths.data());
  }
  set_items(state, hands.size());
}
BENCHMARK(BM_Random7CardIdStrengthsCpp)->Unit(benchmark::kMillisecond);

// One hand of seven ids per call, filling a corvu_hand_value_t.
void BM_Random7CardCEvaluateCards(benchmark::State& state) {
  const auto& hands = seven_card_ids();
  for (auto _ : state) {
    uint32_t sum = 0;
    corvu_hand_value_t value;
    for (const auto& ids : hands) {
      corvu_evaluate_cards(ids.data(), 7, &value);
      sum += static_cast<uint32_t>(value.kickers[0]);
    }
    benchmark::DoNotOptimize(sum);
  }
  set_items(state, hands.size());
}
BENCHMARK(BM_Random7CardCEvaluateCards)->Unit(benchmark::kMillisecond);

// The public C++ entry point, which checks the count and returns a HandValue.
void BM_Random7CardEvaluateMask(benchmark::State& state) {
  const auto& masks = seven_card_masks();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const uint64_t mask : masks) sum += corvu::evaluate_mask(mask).kickers[0];
    benchmark::DoNotOptimize(sum);
  }
  set_items(state, masks.size());
}
BENCHMARK(BM_Random7CardEvaluateMask)->Unit(benchmark::kMillisecond);

// The C entry point, which fills a corvu_hand_value_t.
void BM_Random7CardCEvaluateMask(benchmark::State& state) {
  const auto& masks = seven_card_masks();
  for (auto _ : state) {
    uint32_t sum = 0;
    corvu_hand_value_t value;
    for (const uint64_t mask : masks) {
      corvu_evaluate_mask(mask, &value);
      sum += static_cast<uint32_t>(value.kickers[0]);
    }
    benchmark::DoNotOptimize(sum);
  }
  set_items(state, masks.size());
}
BENCHMARK(BM_Random7CardCEvaluateMask)->Unit(benchmark::kMillisecond);

// The internal scorer writing packed strengths to an array: what the C
// strength array does after its checks.
void BM_Random7CardPackedStrengths(benchmark::State& state) {
  const auto& masks = seven_card_masks();
  std::vector<uint32_t> strengths(masks.size());
  for (auto _ : state) {
    for (size_t i = 0; i < masks.size(); ++i) {
      strengths[i] = corvu::internal::packed_strength(corvu::internal::score_mask(masks[i]));
    }
    benchmark::DoNotOptimize(strengths.data());
  }
  set_items(state, masks.size());
}
BENCHMARK(BM_Random7CardPackedStrengths)->Unit(benchmark::kMillisecond);

// The C strength array: every mask checked as it is scored; all ten million
// masks in one call, or in calls of range(0) masks.
void BM_Random7CardCStrengthArray(benchmark::State& state) {
  const auto& masks = seven_card_masks();
  const auto block = static_cast<size_t>(state.range(0));
  std::vector<uint32_t> strengths(masks.size());
  for (auto _ : state) {
    for (size_t i = 0; i < masks.size(); i += block) {
      const size_t n = std::min(block, masks.size() - i);
      corvu_evaluate_strengths(masks.data() + i, static_cast<int64_t>(n), strengths.data() + i);
    }
    benchmark::DoNotOptimize(strengths.data());
  }
  set_items(state, masks.size());
}
BENCHMARK(BM_Random7CardCStrengthArray)->Arg(10'000'000)->Arg(65'536)->Unit(benchmark::kMillisecond);

// One million random Omaha hands: 4 hole cards and a 5-card board.
struct OmahaHands {
  std::vector<uint64_t> boards, holes;
};
const OmahaHands& omaha_hands() {
  static const OmahaHands hands = [] {
    OmahaHands h;
    corvu::FastRng rng(3);
    for (int n = 0; n < 1'000'000; ++n) {
      uint64_t used = 0;
      auto draw = [&](int k) {
        uint64_t mask = 0;
        while (std::popcount(mask) < k) {
          const uint64_t bit = uint64_t{1} << corvu::internal::bounded_draw(rng, 0, 51);
          if (!(used & bit)) used |= bit, mask |= bit;
        }
        return mask;
      };
      h.boards.push_back(draw(5));
      h.holes.push_back(draw(4));
    }
    return h;
  }();
  return hands;
}

// The internal Omaha scorer, best of 60 combinations.
void BM_RandomOmaha(benchmark::State& state) {
  const auto& hands = omaha_hands();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (size_t i = 0; i < hands.boards.size(); ++i) sum += corvu::internal::score_plo(hands.boards[i], hands.holes[i]);
    benchmark::DoNotOptimize(sum);
  }
  set_items(state, hands.boards.size());
}
BENCHMARK(BM_RandomOmaha)->Unit(benchmark::kMillisecond);

// The same through the C strength array.
void BM_RandomOmahaCStrengthArray(benchmark::State& state) {
  const auto& hands = omaha_hands();
  std::vector<uint32_t> strengths(hands.boards.size());
  for (auto _ : state) {
    corvu_evaluate_plo_strengths(hands.holes.data(), hands.boards.data(), static_cast<int64_t>(strengths.size()),
                                 strengths.data());
    benchmark::DoNotOptimize(strengths.data());
  }
  set_items(state, strengths.size());
}
BENCHMARK(BM_RandomOmahaCStrengthArray)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
