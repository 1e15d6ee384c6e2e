// Multiway range equity, the Omaha variants' range engines and the cost of
// run control.
//   build/release/bench/multiway_bench
// Monte Carlo runs report trials per second (items_per_second) for the thread
// count in the name. The progress pair runs the same sampled player equity
// with and without a progress callback: their rates should agree within 1 %.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_cards.h"
#include "corvu/cards.h"
#include "corvu/equity.h"

namespace {

void multiway_three_ranges(benchmark::State& state) {
  const corvu::Range a = corvu::Range::from_string("QQ+,AKs,AKo");
  const corvu::Range b = corvu::Range::from_string("22-99,ATs+,KQs,QJs,JTs");
  const corvu::Range c = corvu::Range::from_string("T9s,98s,87s,76s,AJo,KQo,TT-JJ");
  constexpr int kTrials = 1000000;
  auto options = corvu::SimulationOptions::mc_seeded(kTrials, 42);
  options.threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const auto r = corvu::calculate_multiway_range_equity({&a, &b, &c}, 0, options);
    benchmark::DoNotOptimize(r.players.data());
  }
  state.SetItemsProcessed(state.iterations() * kTrials);
}
BENCHMARK(multiway_three_ranges)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Three ranges preflop, all drawn as one group of compatible assignments: the
// workload the peers' multiway samplers are compared on.
void multiway_three_ranges_preflop(benchmark::State& state) {
  const corvu::Range a = corvu::Range::from_string("22+,A2s+");
  const corvu::Range b = corvu::Range::from_string("K2s+");
  const corvu::Range c = corvu::Range::from_string("QQ+,AKs");
  constexpr int kTrials = 4000000;
  auto options = corvu::SimulationOptions::mc_seeded(kTrials, 42);
  options.threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const auto r = corvu::calculate_multiway_range_equity({&a, &b, &c}, 0, options);
    benchmark::DoNotOptimize(r.players.data());
  }
  state.SetItemsProcessed(state.iterations() * kTrials);
}
BENCHMARK(multiway_three_ranges_preflop)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Exact: TT+ (30 combos) three ways on a flop, 27,000 assignments on 1,176 boards.
void multiway_exact_three_ways_flop(benchmark::State& state) {
  const corvu::Range tens_up = corvu::Range::from_string("TT+");
  auto options = corvu::SimulationOptions::exact();
  options.threads = static_cast<int>(state.range(0));
  uint64_t showdowns = 0;
  for (auto _ : state) {
    const auto r = corvu::calculate_multiway_range_equity({&tens_up, &tens_up, &tens_up}, mask_of("2c7d9h"), options);
    showdowns = r.trials;
    benchmark::DoNotOptimize(r.players.data());
  }
  state.counters["showdowns"] = static_cast<double>(showdowns);
}
BENCHMARK(multiway_exact_three_ways_flop)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// PLO5, PLO6, PLO8 and Big O ranges: sampled deals of two ranges preflop
// (trials per second), the first against every hand of the game.
void omaha_variant_ranges_sampled(benchmark::State& state) {
  const auto game = static_cast<corvu::GameType>(state.range(0));
  const bool six = game == corvu::GameType::Plo6;
  const corvu::Range hero = corvu::Range::from_string(six ? "AA****" : "AA***", game);
  const corvu::Range villain = six ? corvu::Range::from_string("KK****", game) : corvu::Range::all(game);
  constexpr int kTrials = 200000;
  auto options = corvu::SimulationOptions::mc_seeded(kTrials, 42);
  options.threads = 1;
  for (auto _ : state) {
    const auto r = corvu::calculate_multiway_range_equity({&hero, &villain}, 0, options);
    benchmark::DoNotOptimize(r.players.data());
  }
  state.SetItemsProcessed(state.iterations() * kTrials);
}
BENCHMARK(omaha_variant_ranges_sampled)
    ->Arg(static_cast<int>(corvu::GameType::Plo5))
    ->Arg(static_cast<int>(corvu::GameType::Plo6))
    ->Arg(static_cast<int>(corvu::GameType::BigO))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Exact per combo on a turn: 48-combo PLO8 and Big O ranges (every pair on
// every river), one thread.
void omaha_variant_ranges_exact_turn(benchmark::State& state) {
  const auto game = static_cast<corvu::GameType>(state.range(0));
  const bool five = game == corvu::GameType::BigO;
  const corvu::Range hero = corvu::Range::from_string(five ? "AA23T" : "AA23,AA24", game);
  const corvu::Range villain = corvu::Range::from_string(five ? "KKQJ9" : "KKQJ,KKQT", game);
  auto options = corvu::SimulationOptions::exact();
  options.threads = 1;
  for (auto _ : state) {
    const auto r = corvu::calculate_range_equity(hero, villain, mask_of("5c7d9hJs"), options);
    benchmark::DoNotOptimize(r.hero.data());
  }
  state.counters["pairs"] = static_cast<double>(hero.size() * villain.size());
}
BENCHMARK(omaha_variant_ranges_exact_turn)
    ->Arg(static_cast<int>(corvu::GameType::Plo8))
    ->Arg(static_cast<int>(corvu::GameType::BigO))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int keep_going(void* user, uint64_t, uint64_t) {
  ++*static_cast<int*>(user);
  return 0;
}

// Three players preflop, sampled on two workers; arg 1 adds a progress callback.
void progress_overhead(benchmark::State& state) {
  const std::vector<uint64_t> holes = {mask_of("AhKh"), mask_of("QsQd"), mask_of("7c6c")};
  constexpr int kTrials = 1300000;
  auto options = corvu::SimulationOptions::mc_seeded(kTrials, 42);
  options.threads = 2;
  int calls = 0;
  corvu::RunControl control;
  if (state.range(0) != 0) control = {keep_going, &calls, 0.0};
  for (auto _ : state) {
    const auto r = corvu::calculate_equity(holes, 0, options, corvu::GameType::Holdem, 0, control);
    benchmark::DoNotOptimize(r.players.data());
  }
  state.SetItemsProcessed(state.iterations() * kTrials);
  state.counters["reports"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
}
// CPU time of every thread: steadier than wall time on a shared machine.
BENCHMARK(progress_overhead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
