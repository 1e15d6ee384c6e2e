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
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "corvu/deck.h"
#include "corvu/equity.h"
#include "corvu/run_control.h"
#include "random_draw.h"
#include "workers.h"

namespace corvu::internal {

inline constexpr uint64_t kChunkTrials = 65536;
// Below this many trials an automatic run stays on the calling thread.
inline constexpr uint64_t kAutoThreadMinTrials = 200000;

// The options' seed when deterministic, else 64 fresh bits from the OS.
uint64_t resolve_master_seed(const SimulationOptions& options);

// Worker count for n chunks of a run of `iterations` trials: the one rule of
// workers.h, where an automatic run pays for workers from 200,000 trials.
inline int mc_worker_count(uint64_t n_chunks, uint64_t iterations, int threads) {
  return worker_count(threads, n_chunks, iterations >= kAutoThreadMinTrials);
}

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

// The progress reports and stop requests of one long operation. It belongs to
// the thread that created it (the calling thread): only that thread calls the
// progress callback, so reports never overlap.
class RunMonitor {
 public:
  static constexpr std::chrono::milliseconds kReportInterval{50};

  RunMonitor() = default;  // reports nothing and never stops
  RunMonitor(const RunControl& control, const char* operation, uint64_t total)
      : progress_(control.progress),
        user_(control.user),
        target_(control.target_std_error > 0.0 ? control.target_std_error : 0.0),
        operation_(operation),
        total_(total),
        owner_(std::this_thread::get_id()),
        last_report_(std::chrono::steady_clock::now()) {}
  RunMonitor(const RunMonitor&) = delete;
  RunMonitor& operator=(const RunMonitor&) = delete;

  bool reporting() const noexcept { return progress_ != nullptr; }
  double target_std_error() const noexcept { return target_; }
  // Whether a run needs the monitored runner at all.
  bool active() const noexcept { return progress_ != nullptr || target_ > 0.0; }

  // Before the run starts, when the total is only known then.
  void set_total(uint64_t total) noexcept { total_ = total; }
  void add_done(uint64_t units) noexcept { done_.fetch_add(units, std::memory_order_relaxed); }
  void set_done(uint64_t units) noexcept { done_.store(units, std::memory_order_relaxed); }
  uint64_t done() const noexcept { return done_.load(std::memory_order_relaxed); }

  // Cheap enough for inner loops every few thousand steps. On the calling
  // thread: reports when the interval has passed and throws Cancelled when
  // the callback asks to stop. On a worker: throws once the run is stopping
  // (the runner tells a cancellation from an early stop).
  void checkpoint() {
    if (progress_ == nullptr && !stop_.load(std::memory_order_relaxed)) return;
    if (std::this_thread::get_id() == owner_) {
      if (report_if_due()) throw_cancelled();
    } else if (stop_.load(std::memory_order_relaxed)) {
      throw_cancelled();
    }
  }

  // Calling thread only: calls the callback once the interval has passed
  // since the previous call returned (so a slow callback costs at most its
  // own time per interval of work); true when it asked to cancel (the run
  // is then stopping).
  bool report_if_due() {
    if (progress_ == nullptr || cancelled_) return cancelled_;
    if (std::chrono::steady_clock::now() - last_report_ < kReportInterval) return cancelled_;
    const int stop = progress_(user_, done(), total_);
    last_report_ = std::chrono::steady_clock::now();
    if (stop != 0) {
      cancelled_ = true;
      request_stop();
    }
    return cancelled_;
  }

  void request_stop() noexcept { stop_.store(true, std::memory_order_relaxed); }
  bool stopping() const noexcept { return stop_.load(std::memory_order_relaxed); }
  bool cancelled() const noexcept { return cancelled_; }
  [[noreturn]] void throw_cancelled() const { throw Cancelled(std::string(operation_) + ": cancelled"); }

 private:
  ProgressFn progress_ = nullptr;
  void* user_ = nullptr;
  double target_ = 0.0;
  const char* operation_ = "";
  uint64_t total_ = 0;
  std::thread::id owner_;
  std::chrono::steady_clock::time_point last_report_;
  bool cancelled_ = false;  // written and read by the owner only
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> done_{0};
};

// run_chunks_parallel under a monitor. ready(i) is called on the calling
// thread for i = 0, 1, ... in order as soon as tasks 0..i have finished;
// when it returns true no further task starts and the run ends there. With
// workers the calling thread does no task itself: it waits for them with a
// timeout, reporting progress in between, so a cancellation reaches the
// workers within one report interval plus the time to their next checkpoint.
// A cancellation throws Cancelled once every worker has been joined; an
// exception from a task after the last ready index is dropped with its task.
template <class Task, class Ready>
void run_chunks_monitored(uint64_t n, int workers, RunMonitor& monitor, Task&& task, Ready&& ready) {
  const uint64_t w = workers <= 0 ? 0 : std::min<uint64_t>(static_cast<uint64_t>(workers), n);
  if (w <= 1) {
    for (uint64_t i = 0; i < n; ++i) {
      monitor.checkpoint();
      task(i);
      if (ready(i)) return;
    }
    return;
  }
  std::vector<std::exception_ptr> errors(n);
  auto finished = std::make_unique<std::atomic<bool>[]>(n);
  std::atomic<uint64_t> next{0};
  std::mutex mutex;
  std::condition_variable wake;
  uint64_t events = 0, exited = 0;  // guarded by mutex
  const bool eager = monitor.target_std_error() > 0.0;
  auto signal = [&](bool leaving) {
    {
      std::lock_guard lock(mutex);
      ++events;
      exited += leaving;
    }
    wake.notify_one();
  };
  auto work = [&] {
    for (uint64_t i; !monitor.stopping() && (i = next.fetch_add(1)) < n;) {
      try {
        task(i);
      } catch (...) {
        errors[i] = std::current_exception();
        break;
      }
      finished[i].store(true, std::memory_order_release);
      // Only an early stop needs each chunk at once; progress waits for the timer.
      if (eager) signal(false);
    }
    signal(true);
  };
  std::vector<std::thread> threads;
  threads.reserve(w);
  auto join_all = [&] {
    for (auto& thread : threads) thread.join();
  };
  try {
    for (uint64_t t = 0; t < w; ++t) threads.emplace_back(work);
  } catch (...) {
    monitor.request_stop();
    join_all();
    throw;
  }
  uint64_t merged = 0;
  bool enough = false;
  try {
    std::unique_lock lock(mutex);
    uint64_t seen = 0;
    while (exited < threads.size()) {
      wake.wait_for(lock, RunMonitor::kReportInterval, [&] { return events != seen; });
      seen = events;
      lock.unlock();
      while (!enough && merged < n && finished[merged].load(std::memory_order_acquire)) {
        if (ready(merged++)) {
          enough = true;
          monitor.request_stop();
        }
      }
      if (!enough) monitor.report_if_due();
      lock.lock();
    }
  } catch (...) {
    monitor.request_stop();
    join_all();
    throw;
  }
  join_all();
  if (monitor.cancelled()) monitor.throw_cancelled();
  for (; !enough && merged < n; ++merged) {
    if (errors[merged]) std::rethrow_exception(errors[merged]);
    enough = ready(merged);
  }
}

// Runs `iterations` trials in chunks: chunk(trials, rng) returns a chunk
// result, merge(result) folds one into the caller's totals, in chunk order.
// merge may return bool: true ends the run after that chunk (no later chunk
// counts). With an active monitor, progress counts trials.
template <class ChunkFn, class MergeFn>
void run_mc_chunks(uint64_t iterations, int threads, uint64_t master_seed, ChunkFn&& chunk, MergeFn&& merge,
                   RunMonitor* monitor = nullptr) {
  using Result = std::invoke_result_t<ChunkFn&, uint64_t, FastRng&>;
  const uint64_t n = (iterations + kChunkTrials - 1) >> 16;
  std::vector<Result> results(n);
  auto run = [&](uint64_t c) {
    FastRng rng(chunk_seed(master_seed, c));
    const uint64_t trials = std::min(kChunkTrials, iterations - c * kChunkTrials);
    results[c] = chunk(trials, rng);
    if (monitor) monitor->add_done(trials);
  };
  auto fold = [&](uint64_t c) {
    if constexpr (std::is_same_v<std::invoke_result_t<MergeFn&, Result&>, bool>) {
      return merge(results[c]);
    } else {
      merge(results[c]);
      return false;
    }
  };
  const int workers = mc_worker_count(n, iterations, threads);
  if (monitor && monitor->active()) {
    run_chunks_monitored(n, workers, *monitor, run, fold);
    return;
  }
  run_chunks_parallel(n, workers, run);
  for (uint64_t c = 0; c < n; ++c) {
    if (fold(c)) return;
  }
}

// How often inner loops of a chunk call RunMonitor::checkpoint (a power of two).
inline constexpr uint64_t kCheckpointTrials = 4096;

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

// draw_cards, except that a drawn position holding a card of `held` (the
// cards of the hands in play) is drawn again.
template <class Id, class OnCard>
void draw_cards_avoiding(int k, Id* cards, uint32_t n, uint64_t held, FastRng& rng, OnCard&& on_card) noexcept {
  for (int i = 0; i < k; ++i) {
    uint32_t j;
    do {
      j = bounded_draw32(rng, n - static_cast<uint32_t>(i));
    } while (held >> cards[i + j] & 1);
    std::swap(cards[i], cards[i + j]);
    on_card(static_cast<int>(cards[i]));
  }
}

// The known board plus k cards drawn as above.
template <class Id>
uint64_t draw_board(uint64_t board, int k, Id* cards, uint32_t n, FastRng& rng) noexcept {
  draw_cards(k, cards, n, rng, [&](int id) { board |= uint64_t{1} << id; });
  return board;
}

}  // namespace corvu::internal
