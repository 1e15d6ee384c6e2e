// Range-versus-range equity workloads, with their targets on the 2-core
// development machine:
// - per-combo exact on the flop Ts9s2d, top 15 % against top 30 %
//   (1,176 boards): under 100 ms with two threads;
// - preflop exact, from the preflop table, one thread: "QQ+,AKs" against
//   "JJ-88,AQs+" under 1 ms, top 10 % against top 10 % under 5 ms, AhKh
//   against any hand under 1 ms, any hand against any hand under 100 ms (top
//   5 % against top 5 % for reference); the table itself (built on first
//   use) under 64 MB resident;
// - Omaha aggregate sampling, "AA**,KK**" against "****ds", 1,000,000 trials:
//   at least 2 million trials per second on one core, 1.8 times that on two;
// - Hold'em aggregate sampling, top 20 % against top 50 % preflop,
//   10,000,000 trials: at least 20 million trials per second on one core.
//   build/release/bench/range_equity_bench
// Exact runs report milliseconds per calculation, sampled runs trials per
// second (items_per_second); the thread count is in the name.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench_cards.h"
#include "corvu/cards.h"
#include "corvu/equity.h"
#include "corvu/ranges.h"
#include "preflop_table.h"
#include "range_equity.h"

namespace {

using corvu::GameType;
using corvu::Range;
using corvu::RangeEquityMode;
using corvu::SimulationOptions;

void run_exact(benchmark::State& state, const Range& hero, const Range& villain, uint64_t board) {
  SimulationOptions options;
  options.threads = static_cast<int>(state.range(0));
  corvu::RangeEquityResult result;
  for (auto _ : state) {
    result = corvu::calculate_range_equity(hero, villain, board, options, RangeEquityMode::PerCombo);
    benchmark::DoNotOptimize(result.hero.data());
  }
  state.counters["boards"] = static_cast<double>(result.trials);
  state.counters["hero_combos"] = static_cast<double>(result.hero.size());
  state.counters["villain_combos"] = static_cast<double>(result.villain.size());
  state.counters["hero_equity"] = result.hero_aggregate_equity;
}

void run_sampled(benchmark::State& state, const Range& hero, const Range& villain, int iterations) {
  auto options = SimulationOptions::mc_seeded(iterations, 42);
  options.threads = static_cast<int>(state.range(0));
  corvu::RangeEquityResult result;
  for (auto _ : state) {
    result = corvu::calculate_range_equity(hero, villain, 0, options, RangeEquityMode::AggregateOnly);
    benchmark::DoNotOptimize(result.hero_aggregate_equity);
  }
  state.SetItemsProcessed(state.iterations() * iterations);
  state.counters["hero_equity"] = result.hero_aggregate_equity;
}

void BM_PerComboFlopTop15VsTop30(benchmark::State& state) {
  const Range hero = corvu::generate_top_percent_range(0.15, GameType::Holdem);
  const Range villain = corvu::generate_top_percent_range(0.30, GameType::Holdem);
  run_exact(state, hero, villain, mask_of("Ts9s2d"));
}
BENCHMARK(BM_PerComboFlopTop15VsTop30)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Resident set size of the process in kB, from /proc.
double resident_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6));
  }
  return 0.0;
}

// First: the resident memory the table adds when a process first asks for it.
void BM_PreflopTableBuild(benchmark::State& state) {
  // Measured once: the framework calls this function more than once.
  static const double before = resident_kb();
  static const double after = (benchmark::DoNotOptimize(&corvu::internal::preflop_table()), resident_kb());
  for (auto _ : state) {
    const corvu::internal::PreflopTable table;
    benchmark::DoNotOptimize(&table);
  }
  state.counters["table_rss_kb"] = after - before;
  state.counters["process_rss_kb"] = after;
}
BENCHMARK(BM_PreflopTableBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreflopExactQQplusAKsVsJJto88AQsplus(benchmark::State& state) {
  run_exact(state, Range::from_string("QQ+,AKs"), Range::from_string("JJ-88,AQs+"), 0);
}
BENCHMARK(BM_PreflopExactQQplusAKsVsJJto88AQsplus)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PreflopExactTop5VsTop5(benchmark::State& state) {
  const Range top = corvu::generate_top_percent_range(0.05, GameType::Holdem);
  run_exact(state, top, top, 0);
}
BENCHMARK(BM_PreflopExactTop5VsTop5)->Arg(1)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreflopExactTop10VsTop10(benchmark::State& state) {
  const Range top = corvu::generate_top_percent_range(0.10, GameType::Holdem);
  run_exact(state, top, top, 0);
}
BENCHMARK(BM_PreflopExactTop10VsTop10)->Arg(1)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreflopExactAhKhVsAll(benchmark::State& state) {
  run_exact(state, Range::from_string("AhKh"), Range::all(GameType::Holdem), 0);
}
BENCHMARK(BM_PreflopExactAhKhVsAll)->Arg(1)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreflopExactAllVsAll(benchmark::State& state) {
  run_exact(state, Range::all(GameType::Holdem), Range::all(GameType::Holdem), 0);
}
BENCHMARK(BM_PreflopExactAllVsAll)->Arg(1)->Arg(2)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

// Short deck preflop, "66+,A6s+" against any hand: from the table (both
// rulings), and by the strength sweep over its 376,992 boards that answered
// before the table (the same figures) for the same-run ratio.
void BM_ShortDeckPreflop66plusA6splusVsAll(benchmark::State& state) {
  const auto game = static_cast<GameType>(state.range(1));
  run_exact(state, Range::from_string("66+,A6s+", game), Range::all(game), 0);
}
BENCHMARK(BM_ShortDeckPreflop66plusA6splusVsAll)
    ->Args({1, static_cast<int>(GameType::ShortDeck)})
    ->Args({1, static_cast<int>(GameType::ShortDeckStraight)})
    ->ArgNames({"threads", "game"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ShortDeckPreflopSwept66plusA6splusVsAll(benchmark::State& state) {
  const Range hero = Range::from_string("66+,A6s+", GameType::ShortDeck), villain = Range::all(GameType::ShortDeck);
  const uint64_t dead = corvu::kFullDeckMask & ~corvu::kShortDeckCards;
  const auto heroes = corvu::internal::filter_combos(hero.combos(), dead, 2);
  const auto villains = corvu::internal::filter_combos(villain.combos(), dead, 2);
  corvu::internal::RangeEquityAccum accum;
  for (auto _ : state) {
    corvu::FastRng rng(0);
    accum =
        corvu::internal::enumerate_range_equity(heroes, villains, 0, 0, rng, static_cast<int>(state.range(0)),
                                                GameType::ShortDeck, dead, nullptr, corvu::internal::ExactWay::Sweep);
    benchmark::DoNotOptimize(accum.hero.data());
  }
  state.counters["boards"] = static_cast<double>(accum.trials);
  state.counters["hero_equity"] = accum.weighted_equity_sum / accum.weight_sum;
}
BENCHMARK(BM_ShortDeckPreflopSwept66plusA6splusVsAll)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_OmahaSampledAAKKVsDoubleSuited(benchmark::State& state) {
  run_sampled(state, Range::from_string("AA**,KK**", GameType::Plo), Range::from_string("****ds", GameType::Plo),
              1000000);
}
BENCHMARK(BM_OmahaSampledAAKKVsDoubleSuited)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_HoldemSampledTop20VsTop50(benchmark::State& state) {
  run_sampled(state, corvu::generate_top_percent_range(0.20, GameType::Holdem),
              corvu::generate_top_percent_range(0.50, GameType::Holdem), 10000000);
}
BENCHMARK(BM_HoldemSampledTop20VsTop50)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
