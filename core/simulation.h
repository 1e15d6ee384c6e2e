// Machinery shared by every sampler: the master seed, the fixed chunking of a
// Monte Carlo run, the parallel chunk runner and the random primitives.
//
// A run of N trials is cut into chunks of 65,536; chunk c draws from its own
// generator seeded from the master seed and c, and chunk results are merged in
// chunk order on the calling thread. So a seeded result is bit-identical for
// every worker count.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "corvu/deck.h"
#include "corvu/equity.h"
#include "random_draw.h"

namespace corvu::internal {

inline constexpr uint64_t kChunkTrials = 65536;
// Below this many trials an automatic run stays on the calling thread.
inline constexpr uint64_t kAutoThreadMinTrials = 200000;

// The options' seed when deterministic, else 64 fresh bits from the OS.
uint64_t resolve_master_seed(const SimulationOptions& options);

// Worker count for n chunks of a run of `iterations` trials: see the rule in
// simulation.cpp. Reads CORVU_NUM_THREADS (or CRV_NUM_THREADS) only for
// automatic runs of 200,000 trials or more.
int mc_worker_count(uint64_t n_chunks, uint64_t iterations, int threads);

// Chunk 0 uses the master seed itself, chunk c >= 1 mix64(master + (c + 1) * G).
constexpr uint64_t chunk_seed(uint64_t master, uint64_t chunk) noexcept {
  return chunk == 0 ? master : mix64(master + (chunk + 1) * FastRng::kGolden);
}

// Runs task(i) once for every i in 0..n-1. With fewer than two workers it runs
// them in order on the calling thread; otherwise workers claim indices from a
// shared counter, the calling thread joins them all, and the exception of the
// lowest failing index (if any) is rethrown.
template <class Task>
void run_chunks_parallel(uint64_t n, int workers, Task&& task) {
  const uint64_t w = workers <= 0 ? 0 : std::min<uint64_t>(static_cast<uint64_t>(workers), n);
  if (w <= 1) {
    for (uint64_t i = 0; i < n; ++i) task(i);
    return;
  }
  std::vector<std::exception_ptr> errors(n);
  std::atomic<uint64_t> next{0};
  auto work = [&] {
    for (uint64_t i; (i = next.fetch_add(1)) < n;) {
      try {
        task(i);
      } catch (...) {
        errors[i] = std::current_exception();
        return;
      }
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(w);
  try {
    for (uint64_t t = 0; t < w; ++t) threads.emplace_back(work);
  } catch (...) {
    for (auto& thread : threads) thread.join();
    throw;
  }
  for (auto& thread : threads) thread.join();
  for (const auto& error : errors) {
    if (error) std::rethrow_exception(error);
  }
}

// Runs `iterations` trials in chunks: chunk(trials, rng) returns a chunk
// result, merge(result) folds one into the caller's totals, in chunk order.
template <class ChunkFn, class MergeFn>
void run_mc_chunks(uint64_t iterations, int threads, uint64_t master_seed, ChunkFn&& chunk, MergeFn&& merge) {
  using Result = std::invoke_result_t<ChunkFn&, uint64_t, FastRng&>;
  const uint64_t n = (iterations + kChunkTrials - 1) >> 16;
  std::vector<Result> results(n);
  run_chunks_parallel(n, mc_worker_count(n, iterations, threads), [&](uint64_t c) {
    FastRng rng(chunk_seed(master_seed, c));
    results[c] = chunk(std::min(kChunkTrials, iterations - c * kChunkTrials), rng);
  });
  for (auto& result : results) merge(result);
}

// Draws k of the n ids in `cards` by a partial Fisher-Yates pass, calling
// on_card with each drawn id in order. The array is left permuted: the next
// trial continues from it, which is part of the reproducible stream.
template <class Id, class OnCard>
void draw_cards(int k, Id* cards, uint32_t n, FastRng& rng, OnCard&& on_card) noexcept {
  for (int j = 0; j < k; ++j) {
    const uint32_t r = bounded_draw32(rng, n - static_cast<uint32_t>(j));
    std::swap(cards[j], cards[j + r]);
    on_card(static_cast<int>(cards[j]));
  }
}

// The known board plus k cards drawn as above.
template <class Id>
uint64_t draw_board(uint64_t board, int k, Id* cards, uint32_t n, FastRng& rng) noexcept {
  draw_cards(k, cards, n, rng, [&](int id) { board |= uint64_t{1} << id; });
  return board;
}

}  // namespace corvu::internal
