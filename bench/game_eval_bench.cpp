// The evaluators of the other games on random hands: short deck against
// Hold'em, 5- and 6-card Omaha against the 4-card scorer, and Omaha hi-lo
// (high and low). Runs every benchmark interleaved with the others, several
// times, then prints same-run ratios of the median CPU times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "corvu/deck.h"
#include "hand_score.h"
#include "low_eval.h"
#include "omaha_eval.h"
#include "random_draw.h"
#include "shortdeck_eval.h"

namespace {

using corvu::internal::ShortDeckRules;

constexpr size_t kHands = 2'000'000;

// Random masks of k distinct cards of the given deck.
std::vector<uint64_t> random_masks(size_t n, int k, uint64_t deck, uint64_t seed) {
  corvu::FastRng rng(seed);
  std::vector<uint64_t> masks(n);
  for (auto& mask : masks) {
    while (std::popcount(mask) < k) mask |= (uint64_t{1} << corvu::internal::bounded_draw(rng, 0, 51)) & deck;
  }
  return masks;
}

const std::vector<uint64_t>& holdem_hands() {
  static const auto masks = random_masks(kHands, 7, corvu::kFullDeckMask, 1);
  return masks;
}
const std::vector<uint64_t>& shortdeck_hands() {
  static const auto masks = random_masks(kHands, 7, corvu::internal::kShortDeckMask, 2);
  return masks;
}

void set_items(benchmark::State& state, size_t per_iteration) {
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(per_iteration));
}

void BM_Holdem7Cards(benchmark::State& state) {
  const auto& masks = holdem_hands();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const uint64_t mask : masks) sum += corvu::internal::score_mask(mask);
    benchmark::DoNotOptimize(sum);
  }
  set_items(state, masks.size());
}
BENCHMARK(BM_Holdem7Cards)->Unit(benchmark::kMillisecond);

template <ShortDeckRules rules>
void BM_ShortDeck7Cards(benchmark::State& state) {
  const auto& masks = shortdeck_hands();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const uint64_t mask : masks) sum += corvu::internal::score_shortdeck_mask(mask, rules);
    benchmark::DoNotOptimize(sum);
  }
  set_items(state, masks.size());
}
BENCHMARK(BM_ShortDeck7Cards<ShortDeckRules::TripsBeatStraight>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortDeck7Cards<ShortDeckRules::StraightBeatsTrips>)->Unit(benchmark::kMillisecond);

// The same hands built as for the equity loops: hole cards plus a board.
void BM_Holdem7CardStates(benchmark::State& state) {
  std::vector<corvu::internal::HandState> hands;
  for (const uint64_t mask : holdem_hands()) hands.push_back(corvu::internal::HandState::of_mask(mask));
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const auto& hand : hands) sum += corvu::internal::score(hand);
    benchmark::DoNotOptimize(sum);
  }
  set_items(state, hands.size());
}
BENCHMARK(BM_Holdem7CardStates)->Unit(benchmark::kMillisecond);

void BM_ShortDeck7CardStates(benchmark::State& state) {
  std::vector<corvu::internal::ShortDeckHand> hands;
  for (const uint64_t mask : shortdeck_hands()) hands.push_back(corvu::internal::ShortDeckHand::of_mask(mask));
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const auto& hand : hands) sum += corvu::internal::score_shortdeck(hand, ShortDeckRules::TripsBeatStraight);
    benchmark::DoNotOptimize(sum);
  }
  set_items(state, hands.size());
}
BENCHMARK(BM_ShortDeck7CardStates)->Unit(benchmark::kMillisecond);

// Random Omaha deals: a five-card board and hole cards, from one deck.
struct OmahaDeals {
  std::vector<uint64_t> boards, holes;
};
template <int kHoleCards>
const OmahaDeals& omaha_deals() {
  static const OmahaDeals deals = [] {
    OmahaDeals d;
    const auto cards = random_masks(kHands, 5 + kHoleCards, corvu::kFullDeckMask, 10 + kHoleCards);
    corvu::FastRng rng(20 + kHoleCards);
    for (const uint64_t mask : cards) {
      uint64_t board = 0;
      while (std::popcount(board) < 5) board |= (uint64_t{1} << corvu::internal::bounded_draw(rng, 0, 51)) & mask;
      d.boards.push_back(board);
      d.holes.push_back(mask & ~board);
    }
    return d;
  }();
  return deals;
}

// The 4-card scorer of hand_score.h, for comparison.
void BM_OmahaScorePlo(benchmark::State& state) {
  const auto& deals = omaha_deals<4>();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (size_t i = 0; i < kHands; ++i) sum += corvu::internal::score_plo(deals.boards[i], deals.holes[i]);
    benchmark::DoNotOptimize(sum);
  }
  set_items(state, kHands);
}
BENCHMARK(BM_OmahaScorePlo)->Unit(benchmark::kMillisecond);

template <int kHoleCards>
void BM_Omaha(benchmark::State& state) {
  const auto& deals = omaha_deals<kHoleCards>();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (size_t i = 0; i < kHands; ++i)
      sum += corvu::internal::score_omaha<kHoleCards>(deals.boards[i], deals.holes[i]);
    benchmark::DoNotOptimize(sum);
  }
  set_items(state, kHands);
}
BENCHMARK(BM_Omaha<4>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Omaha<5>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Omaha<6>)->Unit(benchmark::kMillisecond);

// As equity loops score: hole cards prepared once, each board once, then
// every hand on the board (here 1,000 boards and the same 2,000 hands on
// each; a hand that shares a card with the board scores as any other).
template <int kHoleCards>
void BM_OmahaPrepared(benchmark::State& state) {
  const auto& deals = omaha_deals<kHoleCards>();
  std::vector<corvu::internal::OmahaHole<kHoleCards>> holes;
  for (size_t i = 0; i < 2000; ++i) holes.push_back(corvu::internal::omaha_hole<kHoleCards>(deals.holes[i]));
  for (auto _ : state) {
    uint32_t sum = 0;
    for (size_t b = 0; b < 1000; ++b) {
      const auto board = corvu::internal::omaha_board(deals.boards[b]);
      for (const auto& hole : holes) sum += corvu::internal::score_omaha(board, hole);
    }
    benchmark::DoNotOptimize(sum);
  }
  set_items(state, 1000 * holes.size());
}
BENCHMARK(BM_OmahaPrepared<4>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OmahaPrepared<5>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OmahaPrepared<6>)->Unit(benchmark::kMillisecond);

// Hi-lo: the high strength and the low strength of every deal (plo8: 4 hole
// cards, big O: 5).
template <int kHoleCards>
void BM_OmahaHiLo(benchmark::State& state) {
  const auto& deals = omaha_deals<kHoleCards>();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (size_t i = 0; i < kHands; ++i) {
      sum += corvu::internal::score_omaha<kHoleCards>(deals.boards[i], deals.holes[i]);
      sum += corvu::internal::score_low(deals.boards[i], deals.holes[i]);
    }
    benchmark::DoNotOptimize(sum);
  }
  set_items(state, kHands);
}
BENCHMARK(BM_OmahaHiLo<4>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OmahaHiLo<5>)->Unit(benchmark::kMillisecond);

// Records the median CPU time of every benchmark, besides printing as usual.
class MedianRecorder : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> median;  // CPU seconds per iteration
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        median[run.run_name.function_name] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Interleaved repetitions unless the command line says otherwise.
  std::vector<char*> args = {argv[0]};
  std::string repetitions = "--benchmark_repetitions=7", interleave = "--benchmark_enable_random_interleaving=true",
              aggregates = "--benchmark_report_aggregates_only=true";
  args.insert(args.end(), {repetitions.data(), interleave.data(), aggregates.data()});
  args.insert(args.end(), argv + 1, argv + argc);
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  MedianRecorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  const auto ratio = [&](const char* label, const std::string& a, const std::string& b) {
    if (recorder.median.count(a) && recorder.median.count(b)) {
      std::printf("%-58s %.3f\n", label, recorder.median[b] / recorder.median[a]);
    }
  };
  std::printf("\nSame-run rate ratios (medians of CPU time):\n");
  ratio("short deck / Hold'em, 7-card masks (trips beat straight)",
        "BM_ShortDeck7Cards<ShortDeckRules::TripsBeatStraight>", "BM_Holdem7Cards");
  ratio("short deck / Hold'em, 7-card masks (straight beats trips)",
        "BM_ShortDeck7Cards<ShortDeckRules::StraightBeatsTrips>", "BM_Holdem7Cards");
  ratio("short deck / Hold'em, 7-card states", "BM_ShortDeck7CardStates", "BM_Holdem7CardStates");
  ratio("score_omaha<4> / score_plo", "BM_Omaha<4>", "BM_OmahaScorePlo");
  benchmark::Shutdown();
  return 0;
}
