// Player equity: exact enumeration and Monte Carlo workloads.
//   build/release/bench/equity_bench
// Exact runs report milliseconds per calculation; Monte Carlo runs report
// trials per second (items_per_second) for the thread count in the name.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_cards.h"
#include "corvu/cards.h"
#include "corvu/equity.h"
#include "game_equity.h"
#include "simulation.h"

namespace {

// Each text holds one player's cards, two characters a card, so "AhKh" becomes a mask of two bits
// and an Omaha hand of eight characters a mask of four. The order is kept: element i is player i.
std::vector<uint64_t> holes_of(const std::vector<std::string>& hands) {
  std::vector<uint64_t> holes;
  for (const auto& h : hands) holes.push_back(mask_of(h));
  return holes;
}

void exact(benchmark::State& state, std::vector<std::string> hands, corvu::GameType game) {
  const auto holes = holes_of(hands);
  uint64_t trials = 0;
  // The hands are parsed before the loop, so only the equity call is timed. The zero passed as the
  // board means no card is dealt yet.
  for (auto _ : state) {
    const auto r = corvu::calculate_equity(holes, 0, corvu::SimulationOptions::exact(), game);
    trials = r.trials;
    benchmark::DoNotOptimize(r.players.data());
  }
  // The last call's count, not a sum over iterations, so the figure does not depend on how often
  // the loop ran.
  state.counters["boards"] = static_cast<double>(trials);
}
// Heads-up Hold'em preflop answers from the preflop table.
BENCHMARK_CAPTURE(exact, heads_up_AhKh_QsQd, std::vector<std::string>{"AhKh", "QsQd"}, corvu::GameType::Holdem)
    ->Unit(benchmark::kMicrosecond);
// Heads-up short deck preflop, from its table (both rulings), and by the
// enumeration of its 201,376 boards that answered before the table (the
// same figures) for the same-run ratio.
BENCHMARK_CAPTURE(exact, shortdeck_heads_up_AhKh_QsQd, std::vector<std::string>{"AhKh", "QsQd"},
                  corvu::GameType::ShortDeck)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(exact, shortdeck_straight_heads_up_AhKh_QsQd, std::vector<std::string>{"AhKh", "QsQd"},
                  corvu::GameType::ShortDeckStraight)
    ->Unit(benchmark::kMicrosecond);
// Calls the enumeration directly, because calculate_equity would answer from the table. Exactly
// two hands are expected: a third one's cards would not be taken out of the deck below.
void shortdeck_enumerated(benchmark::State& state, std::vector<std::string> hands) {
  const auto holes = holes_of(hands);
  // Dead cards are the two hands and all ranks that short deck leaves out. That leaves 36 - 4 = 32
  // cards, and 32 choose 5 gives the 201,376 boards.
  const corvu::internal::RemainingCards remaining(holes[0] | holes[1] |
                                                  (corvu::kFullDeckMask & ~corvu::kShortDeckCards));
  uint64_t trials = 0;
  for (auto _ : state) {
    corvu::internal::RunMonitor monitor;
    const auto r =
        corvu::internal::added_game_equity(holes, 0, remaining, false, 0, 0, 1, corvu::GameType::ShortDeck, monitor);
    trials = r.trials;
    benchmark::DoNotOptimize(r.players.data());
  }
  state.counters["boards"] = static_cast<double>(trials);
}
BENCHMARK_CAPTURE(shortdeck_enumerated, heads_up_AhKh_QsQd, std::vector<std::string>{"AhKh", "QsQd"})
    ->Unit(benchmark::kMillisecond);
// Six known cards leave 46, so there are 1,370,754 possible boards.
BENCHMARK_CAPTURE(exact, three_way_AsAd_KhKd_QcQs, std::vector<std::string>{"AsAd", "KhKd", "QcQs"},
                  corvu::GameType::Holdem)
    ->Unit(benchmark::kMillisecond);

void monte_carlo(benchmark::State& state, std::vector<std::string> hands, corvu::GameType game, int iterations) {
  const auto holes = holes_of(hands);
  // The seed is fixed, so each iteration repeats the same calculation.
  auto options = corvu::SimulationOptions::mc_seeded(iterations, 42);
  options.threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const auto r = corvu::calculate_equity(holes, 0, options, game);
    benchmark::DoNotOptimize(r.players.data());
  }
  // Items are trials: 10 loops of 1,000,000 trials count as 10,000,000.
  state.SetItemsProcessed(state.iterations() * iterations);
}
// Wall time is used for the rate, since the default CPU time covers the main thread only and would
// miss work done on others.
BENCHMARK_CAPTURE(monte_carlo, three_way_holdem, std::vector<std::string>{"AsAd", "KhKd", "QcQs"},
                  corvu::GameType::Holdem, 1000000)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(monte_carlo, four_way_omaha, std::vector<std::string>{"AsAdKhQc", "KsKd7h8h", "QhJhTc9c", "2c3d4s5s"},
                  corvu::GameType::Plo, 300000)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
