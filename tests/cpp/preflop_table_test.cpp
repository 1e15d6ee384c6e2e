#include "preflop_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "corvu/ranges.h"
#include "exact_equity.h"
#include "range_internal.h"
#include "test_util.h"

namespace corvu::internal {
namespace {

using test::mask_of;

#ifdef CORVU_SANITIZED
constexpr int kRandomPairs = 8;
constexpr uint32_t kHeroStride = 13;
#else
constexpr int kRandomPairs = 30;
constexpr uint32_t kHeroStride = 1;
#endif

PreflopCounts enumerated(uint64_t hero, uint64_t villain) {
  const ExactCounts c = count_completions({hero, villain}, 0, GameType::Holdem);
  EXPECT_EQ(c.boards, kPreflopBoards);
  return {static_cast<uint32_t>(c.wins[0]), static_cast<uint32_t>(c.ties), static_cast<uint32_t>(c.wins[1])};
}

void expect_counts(const PreflopCounts& got, const PreflopCounts& want, const std::string& what) {
  EXPECT_EQ(got.wins, want.wins) << what;
  EXPECT_EQ(got.ties, want.ties) << what;
  EXPECT_EQ(got.losses, want.losses) << what;
}

std::string describe_pair(uint64_t hero, uint64_t villain) {
  return describe_mask(hero) + " vs " + describe_mask(villain);
}

uint64_t random_disjoint_hand(std::mt19937_64& rng, uint64_t used) {
  for (;;) {
    const uint64_t hand = hole_mask_at(static_cast<uint32_t>(rng() % kHoleCount));
    if (!(hand & used)) return hand;
  }
}

// Renames suits by a permutation of 0..3.
uint64_t rename_suits(uint64_t mask, const std::array<int, 4>& to) {
  uint64_t out = 0;
  for (int s = 0; s < 4; ++s) out |= (mask >> (13 * s) & 0x1FFF) << (13 * to[s]);
  return out;
}

TEST(PreflopTable, EntriesAreSortedAndComplete) {
  ASSERT_EQ(kPreflopEntryCount, 47008u);
  for (size_t i = 0; i < kPreflopEntryCount; ++i) {
    const PreflopEntry& e = kPreflopEntries[i];
    ASSERT_TRUE(i == 0 || kPreflopEntries[i - 1].key < e.key) << i;
    ASSERT_LE(e.wins + e.ties, kPreflopBoards) << i;
    // Every entry is its own canonical form.
    const uint64_t hero = hole_mask_at(e.key / kHoleCount), villain = hole_mask_at(e.key % kHoleCount);
    ASSERT_EQ(hero & villain, 0u) << i;
    ASSERT_EQ(preflop_canonical_key(hero, villain).key, e.key) << i;
  }
}

TEST(PreflopTable, CountsMatchTheExactEngine) {
  // Shapes: suited against suited in the same suit and in another, pairs that
  // share a suit or none, dominated hands, and a known answer.
  const std::vector<std::pair<std::string, std::string>> shapes = {
      {"AhKh", "QsQd"}, {"AhKh", "QhJh"}, {"AhKh", "QsJs"}, {"AsAh", "KsKh"}, {"AsAh", "KdKc"},
      {"AsAh", "KsKd"}, {"AsKd", "AhKc"}, {"AsKs", "AhKh"}, {"7c2d", "7h2s"}, {"2c3c", "4c5c"},
      {"JhTh", "AsAh"}, {"9s9c", "As8d"}, {"Kd2d", "Qd3c"}, {"6h5h", "AcKd"},
  };
  for (const auto& [a, b] : shapes) {
    expect_counts(preflop_counts(mask_of(a), mask_of(b)), enumerated(mask_of(a), mask_of(b)), a + " vs " + b);
  }
  const PreflopCounts known = preflop_counts(mask_of("AhKh"), mask_of("QsQd"));
  EXPECT_EQ(known.wins, 787966u);
  EXPECT_EQ(known.ties, 6732u);
  EXPECT_EQ(known.losses, 917606u);

  std::mt19937_64 rng(2024);
  for (int i = 0; i < kRandomPairs; ++i) {
    const uint64_t hero = random_disjoint_hand(rng, 0), villain = random_disjoint_hand(rng, hero);
    expect_counts(preflop_counts(hero, villain), enumerated(hero, villain), describe_pair(hero, villain));
  }
  // Stored entries themselves, as written by the generator.
  for (int i = 0; i < kRandomPairs; ++i) {
    const PreflopEntry& e = kPreflopEntries[rng() % kPreflopEntryCount];
    const PreflopCounts want = enumerated(hole_mask_at(e.key / kHoleCount), hole_mask_at(e.key % kHoleCount));
    EXPECT_EQ(e.wins, want.wins) << e.key;
    EXPECT_EQ(e.ties, want.ties) << e.key;
  }
}

TEST(PreflopTable, SuitRenamingAndSeatsAgree) {
  std::mt19937_64 rng(7);
  std::array<int, 4> to = {0, 1, 2, 3};
  for (int i = 0; i < 40; ++i) {
    const uint64_t hero = random_disjoint_hand(rng, 0), villain = random_disjoint_hand(rng, hero);
    const PreflopCounts base = preflop_counts(hero, villain);
    const PreflopCounts exchanged = preflop_counts(villain, hero);
    EXPECT_EQ(exchanged.wins, base.losses);
    EXPECT_EQ(exchanged.ties, base.ties);
    EXPECT_EQ(base.wins + base.ties + base.losses, kPreflopBoards);
    do {
      const uint64_t h = rename_suits(hero, to), v = rename_suits(villain, to);
      EXPECT_EQ(preflop_canonical_key(h, v).key, preflop_canonical_key(hero, villain).key);
      EXPECT_EQ(preflop_counts(h, v).wins, base.wins);
    } while (std::next_permutation(to.begin(), to.end()));
  }
}

TEST(PreflopTable, ExpandedRowsMatchTheCounts) {
  const PreflopTable& table = preflop_table();
  EXPECT_EQ(&table, &preflop_table());
  for (uint32_t h = 0; h < kHoleCount; h += kHeroStride) {
    const uint64_t hero = hole_mask_at(h);
    ASSERT_EQ(hole_index_of(hero), h);
    const auto view = table.view(hero);
    for (int a = 0; a < 52; ++a) {
      for (int b = a + 1; b < 52; ++b) {
        const uint64_t villain = uint64_t{1} << a | uint64_t{1} << b;
        if (villain & hero) continue;
        const PreflopCounts c = preflop_counts(hero, villain);
        ASSERT_EQ(PreflopTable::half_points(view, a, b), 2 * c.wins + c.ties) << describe_pair(hero, villain);
      }
    }
  }
}

}  // namespace
}  // namespace corvu::internal
