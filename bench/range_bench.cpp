// Range parsing and set operations. Targets on the reference machine: the
// Omaha sample text parses in under 20 ms; every Omaha hand plus a union in
// under 10 ms.
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "corvu/ranges.h"

namespace {

using corvu::GameType;
using corvu::Range;

// The sample names AA hands at 0.5 and again, through "****r" and "QQ**+", at
// 1.0: the parser expands four items and stops at the conflict. The uniform
// variant does the same ten pattern scans and completes.
constexpr const char* kPloSample = "AA**:0.5, KKQQds, JT98-8765, ****r, QQ**+";
constexpr const char* kPloSampleUniform = "AA**:0.5, KKQQds:0.5, JT98-8765:0.5, ****r:0.5, QQ**+:0.5";
constexpr const char* kHoldemSample = "22+, A2s+, K9s+, Q9s+, J9s+, T9s-54s, ATo+, KJo+, QJo:0.5, 76o:0.25";

void BM_ParsePloSample(benchmark::State& state) {
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(Range::from_string(kPloSample, GameType::Plo));
    } catch (const std::invalid_argument&) {
    }
  }
}
BENCHMARK(BM_ParsePloSample)->Unit(benchmark::kMillisecond);

void BM_ParsePloSampleUniform(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Range::from_string(kPloSampleUniform, GameType::Plo));
}
BENCHMARK(BM_ParsePloSampleUniform)->Unit(benchmark::kMillisecond);

// One pattern: a full scan of the 270,725 hands and the merge of its matches.
void BM_ParsePloOnePattern(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Range::from_string("AA**", GameType::Plo));
}
BENCHMARK(BM_ParsePloOnePattern)->Unit(benchmark::kMillisecond);

void BM_ParsePloExactHand(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Range::from_string("AsAdKhKc", GameType::Plo));
}
BENCHMARK(BM_ParsePloExactHand)->Unit(benchmark::kMicrosecond);

void BM_ParseHoldemSample(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Range::from_string(kHoldemSample));
}
BENCHMARK(BM_ParseHoldemSample)->Unit(benchmark::kMicrosecond);

void BM_AllPlo(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Range::all(GameType::Plo));
}
BENCHMARK(BM_AllPlo)->Unit(benchmark::kMillisecond);

// The target figure: build every Omaha hand, then unite it with a parsed range.
void BM_AllPloUnionSample(benchmark::State& state) {
  const Range sample = Range::from_string(kPloSampleUniform, GameType::Plo);
  for (auto _ : state) {
    const Range all = Range::all(GameType::Plo);
    benchmark::DoNotOptimize(corvu::range_union(all, sample));
  }
}
BENCHMARK(BM_AllPloUnionSample)->Unit(benchmark::kMillisecond);

// The largest union: every Omaha hand with itself.
void BM_AllPloUnionAllPlo(benchmark::State& state) {
  for (auto _ : state) {
    const Range all = Range::all(GameType::Plo);
    benchmark::DoNotOptimize(corvu::range_union(all, all));
  }
}
BENCHMARK(BM_AllPloUnionAllPlo)->Unit(benchmark::kMillisecond);

// Operands in no particular order must be sorted first.
void BM_UnionUnsortedHoldem(benchmark::State& state) {
  const Range all = Range::all(GameType::Holdem);
  const Range some = Range::from_string(kHoldemSample);
  for (auto _ : state) benchmark::DoNotOptimize(corvu::range_union(all, some));
}
BENCHMARK(BM_UnionUnsortedHoldem)->Unit(benchmark::kMicrosecond);

void BM_TopPercentRange(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(corvu::generate_top_percent_range(0.15, GameType::Holdem));
}
BENCHMARK(BM_TopPercentRange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
