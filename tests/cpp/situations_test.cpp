// Canonical situation generation, with the worker count and the hero pair list
// as parameters of the internal generator.
#include "situations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <new>
#include <set>
#include <stdexcept>
#include <string>

#include "canon_test_util.h"
#include "corvu/canonicalization.h"
#include "strength_table.h"

namespace corvu::internal {
namespace {

using test::invalid_argument_of;
using test::mask_of;

#ifdef CORVU_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

std::vector<MaskPair> sorted(std::vector<MaskPair> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// The checks every generated list must pass: the expected number of pairs, no
// two equal, each its own strict form, 2 hero cards, board_size board cards,
// no overlap, all in the deck. Returns the list sorted.
std::vector<MaskPair> check_situations(const std::vector<MaskPair>& situations, int board_size, size_t count,
                                       uint64_t deck = kFullDeckMask) {
  EXPECT_EQ(situations.size(), count);
  size_t faults = 0;
  for (const auto& [hero, board] : situations) {
    const bool ok = std::popcount(hero) == 2 && std::popcount(board) == board_size && (hero & board) == 0 &&
                    ((hero | board) & ~deck) == 0 &&
                    canonicalize_hero_and_board_strict(hero, board) == MaskPair{hero, board};
    if (!ok && ++faults <= 5) ADD_FAILURE() << "bad situation " << test::text_of(hero) << " / " << test::text_of(board);
  }
  auto s = sorted(situations);
  EXPECT_EQ(std::adjacent_find(s.begin(), s.end()), s.end()) << "a situation is listed twice";
  return s;
}

// Burnside's lemma, independent of the generator: the number of suit classes
// of (hero of `hero` cards, board of `board` cards) from a deck of `ranks`
// ranks in four suits is the mean, over the 24 suit permutations, of the
// situations each one fixes. A fixed situation is a union of the permutation's
// card cycles (a suit cycle of length L gives one card cycle of length L per
// rank), each cycle in the hero, the board or neither.
uint64_t burnside_count(int ranks, int hero, int board) {
  std::array<int, 4> perm{0, 1, 2, 3};
  uint64_t fixed_total = 0;
  do {
    std::vector<int> cycle_lengths;
    std::array<bool, 4> seen{};
    for (int s = 0; s < 4; ++s) {
      int length = 0;
      for (int t = s; !seen[static_cast<size_t>(t)]; t = perm[static_cast<size_t>(t)]) {
        seen[static_cast<size_t>(t)] = true;
        ++length;
      }
      if (length > 0) {
        for (int r = 0; r < ranks; ++r) cycle_lengths.push_back(length);
      }
    }
    // ways[h][b]: choices of cycles so far covering h hero and b board cards.
    std::vector<std::vector<uint64_t>> ways(static_cast<size_t>(hero) + 1,
                                            std::vector<uint64_t>(static_cast<size_t>(board) + 1, 0));
    ways[0][0] = 1;
    for (const int length : cycle_lengths) {
      auto next = ways;
      for (int h = 0; h <= hero; ++h) {
        for (int b = 0; b <= board; ++b) {
          const uint64_t w = ways[static_cast<size_t>(h)][static_cast<size_t>(b)];
          if (h + length <= hero) next[static_cast<size_t>(h + length)][static_cast<size_t>(b)] += w;
          if (b + length <= board) next[static_cast<size_t>(h)][static_cast<size_t>(b + length)] += w;
        }
      }
      ways = std::move(next);
    }
    fixed_total += ways[static_cast<size_t>(hero)][static_cast<size_t>(board)];
  } while (std::next_permutation(perm.begin(), perm.end()));
  EXPECT_EQ(fixed_total % 24, 0u);
  return fixed_total / 24;
}

TEST(FlatU64Set, InsertsEachKeyOnceAndProbesAcrossTheEnd) {
  FlatU64Set set(5);
  ASSERT_EQ(set.slot_count(), 8u);
  // Two keys that hash to the last slot: the second wraps around to slot 0.
  std::vector<uint64_t> last_slot;
  for (uint64_t k = 1; last_slot.size() < 2; ++k) {
    if ((fmix64(k) & 7) == 7) last_slot.push_back(k);
  }
  set.insert(last_slot[0]);
  set.insert(last_slot[1]);
  set.insert(last_slot[1]);
  EXPECT_EQ(set.size(), 2u);
  EXPECT_EQ(set.slots()[7], last_slot[0]);
  EXPECT_EQ(set.slots()[0], last_slot[1]);
  const uint64_t batch[] = {11, 12, 11, last_slot[0], 13};
  set.insert_batch(batch, 5);
  EXPECT_EQ(set.size(), 5u);
  for (const uint64_t k : {last_slot[0], last_slot[1], uint64_t{11}, uint64_t{12}, uint64_t{13}}) {
    EXPECT_TRUE(set.contains(k)) << k;
  }
  EXPECT_FALSE(set.contains(14));
  std::vector<uint64_t> walked;
  set.for_each([&](uint64_t k) { walked.push_back(k); });
  EXPECT_EQ(walked.size(), 5u);
  EXPECT_EQ(walked.front(), last_slot[1]);  // slot order, not insertion order
  EXPECT_EQ(FlatU64Set(situation_size_hint(3)).slot_count(), size_t{1} << 22);
}

TEST(SituationKey, RoundTrips) {
  for (const auto& [hero, board] :
       {MaskPair{mask_of("AdAh"), mask_of("4c3d2h")}, MaskPair{mask_of("2cAs"), mask_of("KsQsJsTs9s")},
        MaskPair{mask_of("2c3c"), mask_of("4c5c6c")}}) {
    const uint64_t key = situation_key(hero, board);
    EXPECT_NE(key, 0u);
    EXPECT_EQ(decode_situation_key(key), (MaskPair{hero, board}));
  }
}

TEST(HeroPairs, OneRepresentativePerClass) {
  EXPECT_EQ(all_hero_pairs().size(), 1326u);
  const auto classes = hero_class_pairs();
  std::set<std::string> names;
  for (const auto [c1, c2] : classes) {
    ASSERT_LT(c1, c2);
    names.insert(canonicalize_hand_mask((uint64_t{1} << c1) | (uint64_t{1} << c2)));
  }
  EXPECT_EQ(classes.size(), 169u);
  EXPECT_EQ(names.size(), 169u);
}

TEST(HeroPairs, ShortDeckHasOneRepresentativePerClass) {
  const auto classes = hero_class_pairs(kShortDeckCards);
  std::set<std::string> names;
  for (const auto [c1, c2] : classes) {
    const uint64_t hero = (uint64_t{1} << c1) | (uint64_t{1} << c2);
    ASSERT_EQ(hero & ~kShortDeckCards, 0u);
    names.insert(canonicalize_hand_mask(hero));
  }
  EXPECT_EQ(classes.size(), 81u);  // 9 pairs, 36 suited, 36 offsuit
  EXPECT_EQ(names.size(), 81u);
}

TEST(Situations, Errors) {
  const std::string board_size_message =
      "generate_canonical_situations: board_size must be 3 (flop), 4 (turn), or 5 (river)";
  const std::string removed =
      "canonicalization version 1 (legacy) was removed: this build cannot reproduce its keys, so every lookup "
      "against a legacy-keyed artefact would miss. Rebuild the artefact with the strict (canon=2) form, or read "
      "it with a build from before the removal.";
  const auto strict = CanonVersion::Strict;
  const auto v = [](uint32_t n) { return static_cast<CanonVersion>(n); };
  const struct {
    std::function<void()> f;
    std::string message;
  } cases[] = {
      {[&] { generate_canonical_situations(2, strict); }, board_size_message},
      {[&] { generate_canonical_situations(6, strict); }, board_size_message},
      {[&] { generate_canonical_situations(-3, v(1)); }, board_size_message},  // board size first
      {[&] { generate_canonical_situations(3, v(1)); }, removed},
      {[&] { generate_canonical_situations(3, v(3)); },
       "unknown canonicalization version 3 (this build understands 2=strict)"},
      {[&] {
         FlatU64Set set(8);
         enumerate_hero_pair(0, 1, 3, v(1), set);
       },
       "generate_canonical_situations: unknown canonicalization version 1"},
      {[&] { generate_canonical_situations(3, strict, RunControl{}, GameType::Plo5); },
       "generate_canonical_situations: situations have two hero cards, and PLO5 hands have 5"},
  };
  for (const auto& c : cases) EXPECT_EQ(invalid_argument_of(c.f), c.message);
}

TEST(Situations, EnumerateHeroPairCanonicalizesEveryBoard) {
  FlatU64Set set(1 << 16);
  enumerate_hero_pair(12, 25, 3, CanonVersion::Strict, set);  // Ac Ad
  // Brute force over the 19,600 flops of the other 50 cards.
  std::set<uint64_t> expected;
  const uint64_t hero = (uint64_t{1} << 12) | (uint64_t{1} << 25);
  for (int a = 0; a < 52; ++a) {
    for (int b = a + 1; b < 52; ++b) {
      for (int c = b + 1; c < 52; ++c) {
        const uint64_t board = (uint64_t{1} << a) | (uint64_t{1} << b) | (uint64_t{1} << c);
        if (board & hero) continue;
        const auto [h, bd] = canonicalize_hero_and_board_strict(hero, board);
        expected.insert(situation_key(h, bd));
      }
    }
  }
  EXPECT_EQ(set.size(), expected.size());
  for (const uint64_t key : expected) ASSERT_TRUE(set.contains(key));
}

TEST(Situations, Flop) {
  const auto flop = check_situations(generate_canonical_situations(3, CanonVersion::Strict), 3, 1'286'792);
  const auto listed = [&](uint64_t hero, uint64_t board) {
    return std::binary_search(flop.begin(), flop.end(), MaskPair{hero, board});
  };
  // Ac Ad on 2c 3d 4h appears only as its strict form.
  const uint64_t hero = mask_of("AcAd");
  const uint64_t board = mask_of("2c3d4h");
  EXPECT_TRUE(listed(mask_of("AdAh"), mask_of("4c3d2h")));
  int renamings_listed = 0;
  for (const auto& m : test::all_suit_maps()) {
    renamings_listed += listed(test::rename_suits(hero, m), test::rename_suits(board, m));
  }
  EXPECT_EQ(renamings_listed, 1);
}

// One representative hero pair per class finds the same situations as all
// 1,326 pairs, for every worker count (0 and 1 run on the calling thread, 8
// is capped at four sets).
TEST(Situations, FlopIsTheSameForAllPairsAndEveryWorkerCount) {
  const auto expected = sorted(generate_situations(3, CanonVersion::Strict, all_hero_pairs(), 1));
  EXPECT_EQ(expected.size(), 1'286'792u);
  for (const unsigned threads : {0u, 1u, 2u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    EXPECT_EQ(sorted(generate_situations(3, CanonVersion::Strict, hero_class_pairs(), threads)), expected);
  }
  EXPECT_EQ(sorted(generate_situations(3, CanonVersion::Strict, all_hero_pairs(), 4)), expected);
}

// The generator and the canonical board list against Burnside's count, for
// the full deck and the short deck (9 ranks, six to ace).
TEST(Situations, CountsMatchBurnside) {
  EXPECT_EQ(burnside_count(13, 2, 3), 1'286'792u);
  EXPECT_EQ(burnside_count(13, 2, 4), 13'960'050u);
  EXPECT_EQ(burnside_count(13, 2, 5), 123'156'254u);
  for (int board_size = 3; board_size <= 5; ++board_size) {
    SCOPED_TRACE(board_size);
    EXPECT_EQ(canonical_boards(board_size).size(), burnside_count(13, 0, board_size));
    const auto boards = canonical_boards(board_size, kShortDeckCards);
    EXPECT_EQ(boards.size(), burnside_count(9, 0, board_size));
    for (const uint64_t board : boards) ASSERT_EQ(board & ~kShortDeckCards, 0u);
  }
  // Both short-deck rulings share the deck; the river only without sanitizers.
  for (int board_size = 3; board_size <= (kSanitized ? 3 : 5); ++board_size) {
    SCOPED_TRACE(board_size);
    const GameType game = board_size == 3 ? GameType::ShortDeckStraight : GameType::ShortDeck;
    check_situations(generate_canonical_situations(board_size, CanonVersion::Strict, RunControl{}, game), board_size,
                     burnside_count(9, 2, board_size), kShortDeckCards);
  }
}

TEST(Situations, Turn) {
  if (kSanitized) GTEST_SKIP() << "exhaustive turn enumeration is too slow under sanitizers";
  const auto turn = check_situations(generate_canonical_situations(4, CanonVersion::Strict), 4, 13'960'050);
  EXPECT_EQ(sorted(generate_situations(4, CanonVersion::Strict, all_hero_pairs(), 2)), turn);
}

// A failing worker (an allocation, here simulated) reaches the caller as the
// same exception, after every worker has finished.
TEST(Situations, WorkerFailuresReachTheCaller) {
  const auto pairs = hero_class_pairs();
  for (const unsigned threads : {1u, 2u, 4u}) {
    SCOPED_TRACE(threads);
    EXPECT_THROW(generate_situations(3, CanonVersion::Strict, pairs, threads,
                                     [](int worker) {
                                       if (worker == 0) throw std::bad_alloc();
                                     }),
                 std::bad_alloc);
  }
  // The first failing worker in worker order wins.
  try {
    generate_situations(3, CanonVersion::Strict, pairs, 4, [](int worker) {
      if (worker == 1) throw std::runtime_error("worker 1");
      if (worker == 3) throw std::bad_alloc();
    });
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "worker 1");
  }
}

// Running out of memory says what ran out and roughly how much it needed.
TEST(Situations, OutOfMemoryNamesTheNeed) {
  try {
    generate_situations(3, CanonVersion::Strict, hero_class_pairs(), 2, [](int) { throw std::bad_alloc(); });
    ADD_FAILURE() << "no exception";
  } catch (const std::bad_alloc& e) {
    EXPECT_STREQ(e.what(),
                 "generate_canonical_situations: out of memory: the canonical flop situations need about 85 MiB "
                 "(2 hash tables of 32 MiB, then a list of 21 MiB)");
  }
}

}  // namespace
}  // namespace corvu::internal
