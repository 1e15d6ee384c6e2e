// Suit canonicalization and canonical situation generation.
//
// Each generation runs once in a child process, so that its peak resident
// memory (getrusage of the child) is its own. The river needs several GiB and
// about a minute; it runs only when asked: canon_bench --river.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "corvu/canonicalization.h"
#include "corvu/deck.h"
#include "situations.h"

namespace {

using corvu::CanonVersion;
using corvu::MaskPair;

std::vector<MaskPair> random_situations(size_t n) {
  corvu::FastRng rng(1);
  std::vector<MaskPair> out;
  out.reserve(n);
  while (out.size() < n) {
    const uint64_t hero = (uint64_t{1} << (rng() % 52)) | (uint64_t{1} << (rng() % 52));
    uint64_t board = 0;
    for (int i = 0; i < 5; ++i) board |= uint64_t{1} << (rng() % 52);
    if (!(hero & board)) out.emplace_back(hero, board);
  }
  return out;
}

void BM_CanonicalizeStrict(benchmark::State& state) {
  const auto inputs = random_situations(4096);
  size_t i = 0;
  for (auto _ : state) {
    const auto& [h, b] = inputs[i++ & 4095];
    benchmark::DoNotOptimize(corvu::canonicalize_hero_and_board_strict(h, b));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CanonicalizeStrict);

void BM_CanonicalizeUnversioned(benchmark::State& state) {
  const auto inputs = random_situations(4096);
  size_t i = 0;
  for (auto _ : state) {
    const auto& [h, b] = inputs[i++ & 4095];
    benchmark::DoNotOptimize(corvu::canonicalize_hero_and_board(h, b));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CanonicalizeUnversioned);

struct IsolatedRun {
  double seconds = 0;
  double peak_mib = 0;
  size_t situations = 0;
  bool ok = false;
};

// Runs generate() in a forked child; wall time as the child measured it, peak
// resident memory from the child's rusage.
template <class Generate>
IsolatedRun run_isolated(Generate generate) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    IsolatedRun run;
    try {
      const auto start = std::chrono::steady_clock::now();
      const auto situations = generate();
      run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      run.situations = situations.size();
      run.ok = true;
    } catch (...) {
    }
    const ssize_t written = write(fds[1], &run, sizeof run);
    _exit(written == sizeof run ? 0 : 1);
  }
  close(fds[1]);
  IsolatedRun run;
  const ssize_t got = pid > 0 ? read(fds[0], &run, sizeof run) : -1;
  close(fds[0]);
  int status = 0;
  rusage usage{};
  if (pid > 0) wait4(pid, &status, 0, &usage);
  if (got != sizeof run) return {};
  run.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
  return run;
}

void report(benchmark::State& state, const IsolatedRun& run) {
  if (!run.ok) {
    state.SkipWithError("generation failed");
    return;
  }
  state.SetIterationTime(run.seconds);
  state.counters["situations"] = static_cast<double>(run.situations);
  state.counters["peak_MiB"] = run.peak_mib;
}

// The library call, on this machine's thread count.
void BM_GenerateSituations(benchmark::State& state) {
  const int board_size = static_cast<int>(state.range(0));
  for (auto _ : state) {
    report(state, run_isolated([&] { return corvu::generate_canonical_situations(board_size, CanonVersion::Strict); }));
  }
}

// The same list from all 1,326 hero pairs instead of one pair per suit class:
// the plain enumeration the class shortcut is measured against.
void BM_GenerateFromAllHeroPairs(benchmark::State& state) {
  const int board_size = static_cast<int>(state.range(0));
  const unsigned threads = std::thread::hardware_concurrency();
  for (auto _ : state) {
    const auto all = run_isolated([&] {
      return corvu::internal::generate_situations(board_size, CanonVersion::Strict, corvu::internal::all_hero_pairs(),
                                                  threads);
    });
    report(state, all);
    const auto classes =
        run_isolated([&] { return corvu::generate_canonical_situations(board_size, CanonVersion::Strict); });
    if (all.ok && classes.ok) state.counters["x_class_time"] = all.seconds / classes.seconds;
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool river = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--river") == 0) {
      river = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  auto* generate = benchmark::RegisterBenchmark("BM_GenerateSituations", BM_GenerateSituations);
  generate->Arg(3)->Arg(4);
  if (river) generate->Arg(5);
  generate->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_GenerateFromAllHeroPairs", BM_GenerateFromAllHeroPairs)
      ->Arg(3)
      ->Arg(4)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
