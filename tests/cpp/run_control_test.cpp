// Run control of the long calculations: the monitored chunk runner, the
// target standard error, progress reports and cancellation.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "corvu/canonicalization.h"
#include "corvu/equity.h"
#include "simulation.h"
#include "test_util.h"

namespace corvu {
namespace {

using test::mask_of;

TEST(RunControl, MonitoredRunnerReadsChunksInOrderAndStopsWhereAsked) {
  for (const int workers : {1, 2, 4}) {
    internal::RunMonitor monitor(RunControl{nullptr, nullptr, 1.0}, "test", 40);
    std::vector<std::atomic<int>> runs(40);
    std::vector<uint64_t> order;
    internal::run_chunks_monitored(
        40, workers, monitor, [&](uint64_t i) { runs[i]++; },
        [&](uint64_t i) {
          EXPECT_EQ(runs[i].load(), 1);
          order.push_back(i);
          return i == 6;
        });
    ASSERT_EQ(order.size(), 7u) << workers;
    for (uint64_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
  }
}

// The report interval runs from the end of the previous report, so a callback
// slower than the interval is called once per interval of work, not again at
// every checkpoint after it.
TEST(RunControl, SlowCallbackIsCalledOncePerIntervalOfWork) {
  int calls = 0;
  const ProgressFn slow = [](void* user, uint64_t, uint64_t) {
    ++*static_cast<int*>(user);
    std::this_thread::sleep_for(internal::RunMonitor::kReportInterval + std::chrono::milliseconds(10));
    return 0;
  };
  internal::RunMonitor monitor(RunControl{slow, &calls, 0.0}, "test", 10);
  std::this_thread::sleep_for(internal::RunMonitor::kReportInterval + std::chrono::milliseconds(5));
  // No work between the checkpoints: all of them fall within one interval after the report.
  for (int i = 0; i < 10; ++i) monitor.checkpoint();
  EXPECT_EQ(calls, 1);
}

// Sampled runs with a target: the trial count is the first whole-chunk prefix
// that reaches it, the same for every thread count, and the figures equal
// those of a plain run of exactly that many trials.
TEST(RunControl, TargetStdErrorStopsAtTheFirstQualifyingChunk) {
  using Run = std::function<std::pair<uint64_t, std::vector<double>>(SimulationOptions, const RunControl&)>;
  const Range hero({{mask_of("AhKh"), 1.0}, {mask_of("QsQd"), 2.0}, {mask_of("7c6c"), 1.0}});
  const Range villain({{mask_of("AsAd"), 1.0}, {mask_of("JhTh"), 1.0}, {mask_of("2c2d"), 1.0}});
  const Range third({{mask_of("9s8s"), 1.0}, {mask_of("KcKd"), 1.0}});
  auto figures = [](const EquityResult& r) {
    std::vector<double> out;
    for (const auto& p : r.players) out.insert(out.end(), {p.winrate, p.equity, p.std_error});
    return std::pair{r.trials, out};
  };
  const std::vector<std::pair<std::string, Run>> runs = {
      {"heads-up",
       [&](SimulationOptions o, const RunControl& c) {
         return figures(calculate_equity({mask_of("AhKh"), mask_of("QsQd")}, 0, o, GameType::Holdem, 0, c));
       }},
      {"three players",
       [&](SimulationOptions o, const RunControl& c) {
         return figures(
             calculate_equity({mask_of("AhKh"), mask_of("QsQd"), mask_of("7c6c")}, 0, o, GameType::Holdem, 0, c));
       }},
      {"range aggregate",
       [&](SimulationOptions o, const RunControl& c) {
         const auto r = calculate_range_equity(hero, villain, 0, o, RangeEquityMode::AggregateOnly, 0, c);
         return std::pair{r.trials, std::vector<double>{r.hero_aggregate_equity, r.aggregate_std_error}};
       }},
      {"multiway ranges",
       [&](SimulationOptions o, const RunControl& c) {
         return figures(calculate_multiway_range_equity({&hero, &villain, &third}, 0, o, 0, c));
       }},
  };
  // About 0.5 / sqrt(trials) for an even contest: a few chunks.
  const double target = 0.5 / std::sqrt(3.5 * 65536.0);
  for (const auto& [name, run] : runs) {
    // Below the 1,370,754 completions of three hands preflop, so every run samples.
    auto options = SimulationOptions::mc_seeded(1300000, 99);
    options.threads = 1;
    const auto [trials, first] = run(options, RunControl{nullptr, nullptr, target});
    ASSERT_EQ(trials % 65536, 0u) << name;
    ASSERT_GE(trials, 65536u) << name;
    ASSERT_LT(trials, 1300000u) << name;
    for (const int threads : {2, 8}) {
      options.threads = threads;
      EXPECT_EQ(run(options, RunControl{nullptr, nullptr, target}), std::pair(trials, first)) << name << threads;
    }
    // The same as a plain run of that many trials, and one chunk fewer misses the target.
    options.threads = 2;
    options.iterations = static_cast<int>(trials);
    EXPECT_EQ(run(options, RunControl{}), std::pair(trials, first)) << name;
    if (trials > 65536) {
      options.iterations = static_cast<int>(trials - 65536);
      const auto shorter = run(options, RunControl{}).second;
      double worst = 0;
      for (size_t i = 2; i < shorter.size(); i += 3) worst = std::max(worst, shorter[i]);
      if (shorter.size() == 2) worst = shorter[1];
      EXPECT_GT(worst, target) << name;
    }
  }
}

// A progress callback that checks its calls and cancels after a few.
struct Watcher {
  std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> inside{0};
  int calls = 0;
  uint64_t total = 0;
  uint64_t last_done = 0;
  int stop_after = 1;
  bool ok = true;

  static int progress(void* user, uint64_t done, uint64_t total) {
    auto& w = *static_cast<Watcher*>(user);
    if (w.inside.fetch_add(1) != 0) w.ok = false;
    if (std::this_thread::get_id() != w.caller) w.ok = false;
    if (w.calls == 0) w.total = total;
    if (total != w.total || done > total || done < w.last_done) w.ok = false;
    w.last_done = done;
    ++w.calls;
    w.inside.fetch_sub(1);
    return w.calls >= w.stop_after ? 1 : 0;
  }
  RunControl control() { return RunControl{&Watcher::progress, this, 0.0}; }
};

TEST(RunControl, ProgressCallbackCancelsEveryLongCalculation) {
  const Range all = Range::all(GameType::Holdem);
  const Range all_omaha = Range::all(GameType::Plo);
  const Range hero({{mask_of("AhKh"), 1.0}, {mask_of("QsQd"), 2.0}});
  const Range villain({{mask_of("AsAd"), 1.0}, {mask_of("JhTh"), 1.0}});
  std::vector<Combo> pairs;  // TT+
  for (int rank = 8; rank <= 12; ++rank) {
    for (int a = 0; a < 4; ++a) {
      for (int b = a + 1; b < 4; ++b)
        pairs.push_back({uint64_t{1} << (rank + 13 * a) | uint64_t{1} << (rank + 13 * b), 1.0});
    }
  }
  const Range tens_up(pairs);
  const std::vector<std::pair<std::string, std::function<void(int threads, const RunControl&)>>> calls = {
      {"calculate_equity",  // Omaha heads-up preflop: 1,086,008 completions
       [&](int threads, const RunControl& c) {
         auto o = SimulationOptions::mc_seeded(1086000, 1);
         o.threads = threads;
         calculate_equity({mask_of("AhKhQcJc"), mask_of("9s8s7d6d")}, 0, o, GameType::Plo, 0, c);
       }},
      {"calculate_range_equity",  // every Omaha hand against every other on a turn, swept board by board
       [&](int threads, const RunControl& c) {
         auto o = SimulationOptions::exact();
         o.threads = threads;
         calculate_range_equity(all_omaha, all_omaha, mask_of("2c7d9hTs"), o, RangeEquityMode::PerCombo, 0, c);
       }},
      {"calculate_range_equity",
       [&](int threads, const RunControl& c) {
         auto o = SimulationOptions::mc_seeded(2000000000, 1);
         o.threads = threads;
         calculate_range_equity(hero, villain, 0, o, RangeEquityMode::AggregateOnly, 0, c);
       }},
      {"calculate_multiway_range_equity",
       [&](int threads, const RunControl& c) {
         auto o = SimulationOptions::mc_seeded(2000000000, 1);
         o.threads = threads;
         calculate_multiway_range_equity({&hero, &villain, &all}, 0, o, 0, c);
       }},
      {"calculate_multiway_range_equity",  // exact: 810,000 assignments on 1,176 boards
       [&](int threads, const RunControl& c) {
         auto o = SimulationOptions::exact();
         o.threads = threads;
         calculate_multiway_range_equity({&tens_up, &tens_up, &tens_up, &tens_up}, mask_of("2c7d9h"), o, 0, c);
       }},
      {"generate_canonical_situations",
       [&](int, const RunControl& c) { generate_canonical_situations(4, CanonVersion::Strict, c); }},
  };
  for (const auto& [name, call] : calls) {
    for (const int threads : {1, 2}) {
      Watcher watcher;
      EXPECT_EQ(test::error_of<Cancelled>([&] { call(threads, watcher.control()); }), name + ": cancelled")
          << name << " " << threads;
      EXPECT_EQ(watcher.calls, 1) << name;
      EXPECT_TRUE(watcher.ok) << name;
      EXPECT_GT(watcher.total, 0u) << name;
    }
  }
}

// A stop asked for in the middle of canonical generation (while the first
// tables are touched, and later inside the hero classes) ends the call soon
// after, with nothing returned.
TEST(RunControl, CanonicalGenerationStopsSoonAfterTheCallbackAsks) {
  using Clock = std::chrono::steady_clock;
  struct Stopper {
    int calls = 0, stop_at = 1;
    Clock::time_point asked;
    static int progress(void* user, uint64_t, uint64_t) {
      auto& s = *static_cast<Stopper*>(user);
      if (++s.calls < s.stop_at) return 0;
      s.asked = Clock::now();
      return 1;
    }
  };
  for (const int stop_at : {1, 4, 12}) {
    Stopper stopper;
    stopper.stop_at = stop_at;
    std::vector<MaskPair> out;
    EXPECT_EQ(
        test::error_of<Cancelled>([&] {
          out = generate_canonical_situations(4, CanonVersion::Strict, RunControl{&Stopper::progress, &stopper, 0.0});
        }),
        "generate_canonical_situations: cancelled")
        << stop_at;
    const auto latency = std::chrono::duration<double>(Clock::now() - stopper.asked).count();
    std::printf("stop at report %d: returned %.3f s after the stop\n", stop_at, latency);
    EXPECT_EQ(stopper.calls, stop_at);
    EXPECT_TRUE(out.empty());
    EXPECT_LT(latency, 2.0) << stop_at;  // generous: the aim is about 0.1 s
  }
}

TEST(RunControl, ProgressThatNeverStopsLeavesResultsAlone) {
  Watcher watcher;
  watcher.stop_after = 1 << 30;
  const Range a({{mask_of("AhKh"), 1.0}, {mask_of("QsQd"), 2.0}});
  const Range b({{mask_of("AsAd"), 1.0}, {mask_of("JhTh"), 1.0}});
  const Range c({{mask_of("7c6c"), 1.0}, {mask_of("2d2h"), 1.0}});
  auto options = SimulationOptions::mc_seeded(4000000, 5);
  options.threads = 2;
  const auto watched = calculate_multiway_range_equity({&a, &b, &c}, 0, options, 0, watcher.control());
  const auto plain = calculate_multiway_range_equity({&a, &b, &c}, 0, options);
  EXPECT_TRUE(watcher.ok);
  if (watcher.calls > 0) {
    EXPECT_EQ(watcher.total, 4000000u);
  }
  EXPECT_EQ(watched.trials, plain.trials);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(watched.players[i].equity, plain.players[i].equity);
}

}  // namespace
}  // namespace corvu
