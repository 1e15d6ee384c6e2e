/*
 * Checks the chunked Monte Carlo driver from its options down to single card draws. A run splits
 * its trials into chunks of 65,536, gives each chunk a generator seeded from the master seed and
 * the chunk index, and merges results in chunk order. Thread count may therefore change only who
 * runs a chunk, not what it yields, and several tests repeat one run with different worker counts
 * to hold that rule. The final tests pin the bounded draw and the partial shuffle against fixed
 * seeds.
 */
#include "simulation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "test_util.h"

namespace corvu::internal {
namespace {

TEST(SimulationOptions, ConstructorsAndModes) {
  const SimulationOptions d{};
  EXPECT_EQ(d.iterations, 0);
  EXPECT_EQ(d.seed, 0u);
  EXPECT_FALSE(d.deterministic);
  EXPECT_EQ(d.threads, 0);
  EXPECT_EQ(d.effective_mode(), SimulationMode::Exact);
  EXPECT_EQ(SimulationOptions::exact().effective_mode(), SimulationMode::Exact);
  const auto random = SimulationOptions::mc_random(1000);
  EXPECT_EQ(random.iterations, 1000);
  EXPECT_EQ(random.effective_mode(), SimulationMode::MonteCarloRandom);
  const auto seeded = SimulationOptions::mc_seeded(100000, 7);
  EXPECT_TRUE(seeded.deterministic);
  EXPECT_EQ(seeded.seed, 7u);
  EXPECT_EQ(seeded.effective_mode(), SimulationMode::MonteCarloSeeded);
  // A negative count selects exact mode, just as zero does, even through the random factory.
  EXPECT_EQ(SimulationOptions::mc_random(-5).effective_mode(), SimulationMode::Exact);
}

TEST(MasterSeed, DeterministicOrFromTheOs) {
  EXPECT_EQ(resolve_master_seed(SimulationOptions::mc_seeded(10, 99)), 99u);
  const auto random = SimulationOptions::mc_random(10);
  // Resolving the same options twice must give different seeds, so the seed cannot be derived from
  // the options alone.
  EXPECT_NE(resolve_master_seed(random), resolve_master_seed(random));
}

TEST(ChunkSeed, FirstChunkUsesTheMasterSeed) {
  EXPECT_EQ(chunk_seed(1234, 0), 1234u);
  // Index 0 passes the master through unmixed; index i above 0 mixes master + (i + 1) * kGolden,
  // so index 1 uses the multiple 2.
  EXPECT_EQ(chunk_seed(1234, 1), mix64(1234 + 2 * FastRng::kGolden));
  EXPECT_EQ(chunk_seed(1234, 2), mix64(1234 + 3 * FastRng::kGolden));
}

using test::ThreadEnv;

TEST(WorkerCount, ExplicitRequests) {
  const ThreadEnv env("3", nullptr);  // must not matter below
  // Arguments are chunk count, trial count and requested threads. A request is capped by the
  // chunks: 200,000 trials fill 4 chunks, so asking for 8 yields 4.
  EXPECT_EQ(mc_worker_count(1, 65536, 8), 1);
  EXPECT_EQ(mc_worker_count(2, 65537, 8), 2);
  EXPECT_EQ(mc_worker_count(4, 200000, 8), 4);
  EXPECT_EQ(mc_worker_count(153, 10000000, -1), 1);
  // Zero asks for the automatic choice, yet 199,999 trials stay on one worker although the
  // environment says 3.
  EXPECT_EQ(mc_worker_count(4, 199999, 0), 1);
  EXPECT_EQ(mc_worker_count(0, 0, 0), 1);
}

TEST(WorkerCount, AutomaticReadsTheEnvironment) {
  // hardware_concurrency may return 0, hence the floor of 1. The ceiling of 16 matches the 16
  // chunks passed below, which also cuts "40" to 16.
  const int hardware = std::max(1, static_cast<int>(std::min(16u, std::thread::hardware_concurrency())));
  // An unset or empty primary defers to the fallback. A primary that is present but malformed does
  // not: "abc" with "2" gives the hardware count.
  const struct {
    const char* primary;
    const char* fallback;
    int expected;  // 0: the hardware concurrency
  } cases[] = {
      {"3", nullptr, 3},
      {" 3", nullptr, 3},
      {"+3", nullptr, 3},
      {"0", nullptr, 0},
      {"-2", nullptr, 0},
      {"3x", nullptr, 0},
      {"3 ", nullptr, 0},
      {"2147483648", nullptr, 0},
      {"99999999999999999999", nullptr, 0},
      {"abc", "2", 0},
      {"", "2", 2},
      {nullptr, "5", 5},
      {nullptr, nullptr, 0},
      {"+", nullptr, 0},
      {"40", nullptr, 16},
  };
  for (const auto& c : cases) {
    const ThreadEnv env(c.primary, c.fallback);
    const int expected = c.expected ? c.expected : hardware;
    EXPECT_EQ(mc_worker_count(16, 1000000, 0), expected)
        << (c.primary ? c.primary : "(unset)") << " / " << (c.fallback ? c.fallback : "(unset)");
  }
}

TEST(ChunkRunner, RunsEveryIndexOnce) {
  for (const int workers : {0, 1, 2, 3, 8}) {
    // Counters are atomic because chunks may run concurrently.
    std::vector<std::atomic<int>> runs(37);
    run_chunks_parallel(37, workers, [&](uint64_t i) { runs[i]++; });
    for (const auto& r : runs) EXPECT_EQ(r.load(), 1) << workers;
  }
}

TEST(ChunkRunner, OneWorkerStaysOnTheCallingThreadInOrder) {
  const auto caller = std::this_thread::get_id();
  std::vector<uint64_t> order;
  run_chunks_parallel(5, 1, [&](uint64_t i) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    // The unlocked push_back relies on the body staying on one thread.
    order.push_back(i);
  });
  EXPECT_EQ(order, (std::vector<uint64_t>{0, 1, 2, 3, 4}));
}

TEST(ChunkRunner, RethrowsTheLowestFailingIndex) {
  for (const int workers : {1, 2, 4}) {
    std::atomic<int> ran{0};
    try {
      run_chunks_parallel(40, workers, [&](uint64_t i) {
        ++ran;
        // With several workers, 30 may throw before 7 does; the lower index must still be the one
        // reported.
        if (i == 7 || i == 30) throw std::runtime_error("chunk " + std::to_string(i));
      });
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "chunk 7") << workers;
    }
    if (workers == 1) {
      EXPECT_EQ(ran.load(), 8);  // stops at the first failure
    }
  }
}

// Per chunk: its trial count and the first output of its generator.
struct ChunkTrace {
  uint64_t trials = 0;
  uint64_t first = 0;
};

std::vector<ChunkTrace> trace_run(uint64_t iterations, int threads, uint64_t master) {
  std::vector<ChunkTrace> merged;
  run_mc_chunks(
      iterations, threads, master,
      [](uint64_t trials, FastRng& rng) {
        // One output is enough to reveal which seed the chunk's generator received.
        return ChunkTrace{trials, rng()};
      },
      [&](const ChunkTrace& t) { merged.push_back(t); });
  return merged;
}

TEST(McChunks, FixedChunksMergedInOrderForAnyWorkerCount) {
  const auto one = trace_run(65537, 1, 42);
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one[0].trials, 65536u);
  EXPECT_EQ(one[1].trials, 1u);
  EXPECT_EQ(one[0].first, FastRng(42)());
  EXPECT_EQ(one[1].first, FastRng(mix64(42 + 2 * FastRng::kGolden))());
  EXPECT_EQ(trace_run(65536, 8, 42).size(), 1u);
  EXPECT_TRUE(trace_run(0, 8, 42).empty());

  // 15 full chunks cover 983,040 trials and a sixteenth takes the remaining 16,960.
  const auto reference = trace_run(1000000, 1, 9);
  ASSERT_EQ(reference.size(), 16u);
  for (const int threads : {2, 3, 8, 64}) {
    const auto run = trace_run(1000000, threads, 9);
    ASSERT_EQ(run.size(), reference.size());
    for (size_t c = 0; c < run.size(); ++c) {
      EXPECT_EQ(run[c].trials, reference[c].trials);
      EXPECT_EQ(run[c].first, reference[c].first);
    }
  }
}

TEST(BoundedDraw32, MatchesMultiplyAndShiftAndIsUniform) {
  // Both generators advance in lockstep, one output per draw; a rejection would leave copy behind
  // and upset later comparisons.
  FastRng rng(5), copy(5);
  for (const uint32_t bound : {1u, 2u, 3u, 47u, 1000u, 0x7FFFFFFFu}) {
    for (int i = 0; i < 100; ++i) {
      const uint32_t x = bounded_draw32(rng, bound);
      ASSERT_LT(x, bound);
      // Rejections are rare for these bounds; without one the draw is (x * b) >> 32.
      EXPECT_EQ(x, static_cast<uint32_t>((static_cast<uint64_t>(static_cast<uint32_t>(copy())) * bound) >> 32));
    }
  }
  std::array<int, 6> counts{};
  for (int i = 0; i < 60000; ++i) ++counts[bounded_draw32(rng, 6)];
  // The standard deviation is about 91, so 500 is a wide margin.
  for (const int c : counts) EXPECT_NEAR(c, 10000, 500);
}

TEST(DrawBoard, DrawsDistinctCardsFromTheArrayAndKeepsItPermuted) {
  std::vector<uint8_t> cards;
  for (uint8_t id = 4; id < 52; ++id) cards.push_back(id);
  FastRng rng(3);
  // Cards 0 to 3 are known and the array holds 4 to 51, so seven set bits prove three distinct new
  // cards.
  const uint64_t known = 0xF;
  std::set<uint64_t> boards;
  for (int trial = 0; trial < 200; ++trial) {
    const uint64_t board = draw_board(known, 3, cards.data(), static_cast<uint32_t>(cards.size()), rng);
    ASSERT_EQ(std::popcount(board), 7);
    ASSERT_EQ(board & known, known);
    // The drawn cards end up in the first three slots. The array is not reset between trials.
    ASSERT_EQ(board & ~known, (uint64_t{1} << cards[0]) | (uint64_t{1} << cards[1]) | (uint64_t{1} << cards[2]));
    boards.insert(board);
  }
  // With 17,296 possible triples, 200 draws should repeat only about once.
  EXPECT_GT(boards.size(), 190u);
  std::vector<uint8_t> sorted = cards;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted.front(), 4);
  // Swapping keeps all cards; overwriting a slot would leave a duplicate, adjacent after sorting.
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

}  // namespace
}  // namespace corvu::internal
