// Random hands: distinct live cards, every hand equally likely, one stream per
// seed however it is cut into pieces.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <map>
#include <vector>

#include "corvu/deck.h"
#include "test_util.h"

namespace {

using corvu::kFullDeckMask;
using corvu::kRandomHandBlock;
using corvu::random_hands;
using corvu::test::invalid_argument_of;
using corvu::test::mask_of;

std::vector<uint64_t> hands(uint64_t seed, uint64_t first, uint64_t count, int cards, uint64_t dead = 0) {
  std::vector<uint64_t> out(count);
  random_hands(seed, first, count, cards, dead, out.data());
  return out;
}

TEST(RandomHands, EachHandHoldsDistinctLiveCards) {
  const uint64_t dead = mask_of("AsAhKd2c");
  for (const int cards : {1, 2, 5, 7, 24, 25, 47, 48}) {
    for (const uint64_t hand : hands(3, 0, 5000, cards, dead)) {
      ASSERT_EQ(std::popcount(hand), cards);
      ASSERT_EQ(hand & (dead | ~kFullDeckMask), 0u);
    }
  }
}

TEST(RandomHands, OneStreamPerSeedInAnyPieces) {
  const uint64_t total = 3 * kRandomHandBlock + 123;
  const std::vector<uint64_t> whole = hands(42, 0, total, 7);
  std::vector<uint64_t> pieces;
  for (const uint64_t cut : {uint64_t{0}, uint64_t{1000}, kRandomHandBlock + 5, 2 * kRandomHandBlock, total}) {
    if (cut == 0) continue;
    const uint64_t begin = pieces.size();
    const std::vector<uint64_t> piece = hands(42, begin, cut - begin, 7);
    pieces.insert(pieces.end(), piece.begin(), piece.end());
  }
  EXPECT_EQ(pieces, whole);
  EXPECT_EQ(hands(42, 0, 10, 7), hands(42, 0, 10, 7));
  EXPECT_NE(hands(42, 0, 10, 7), hands(43, 0, 10, 7));
}

// Counts of each hand over many draws against the uniform expectation: the
// largest deviation stays within 5 standard deviations (a fault such as a
// biased card, or a hand repeated by a stream, shows far beyond that).
void expect_uniform(int cards, uint64_t dead, size_t possible) {
  const uint64_t draws = 200 * possible;
  std::map<uint64_t, uint64_t> counts;
  for (const uint64_t hand : hands(7, 0, draws, cards, dead)) ++counts[hand];
  EXPECT_EQ(counts.size(), possible);
  const double expected = static_cast<double>(draws) / static_cast<double>(possible);
  double worst = 0.0, chi2 = 0.0;
  for (const auto& [hand, count] : counts) {
    const double d = static_cast<double>(count) - expected;
    worst = std::max(worst, std::abs(d));
    chi2 += d * d / expected;
  }
  EXPECT_LT(worst, 5 * std::sqrt(expected) + 1);
  // The chi-square statistic has mean possible - 1 and standard deviation about sqrt(2 possible).
  EXPECT_LT(std::abs(chi2 - static_cast<double>(possible - 1)), 6 * std::sqrt(2.0 * static_cast<double>(possible)));
}

TEST(RandomHands, EveryHandEquallyLikely) {
  expect_uniform(2, 0, 1326);
  expect_uniform(1, mask_of("Ac"), 51);
  expect_uniform(4, kFullDeckMask & ~mask_of("2c3c4c5c6c7c8c9cTcJc"), 210);  // 4 of 10 live cards
  expect_uniform(8, kFullDeckMask & ~mask_of("2c3c4c5c6c7c8c9cTcJc"), 45);   // drawn as the 2 left out
}

TEST(RandomHands, RefusesMoreCardsThanLive) {
  std::vector<uint64_t> out(1);
  for (const int cards : {0, -1, 53}) {
    EXPECT_NE(invalid_argument_of([&] { random_hands(1, 0, 1, cards, 0, out.data()); }), "(no exception)");
  }
  EXPECT_EQ(invalid_argument_of([&] { random_hands(1, 0, 1, 50, mask_of("AsAhAd"), out.data()); }),
            "random_hands: cards must be from 1 to the 49 cards outside the dead ones, got 50");
  random_hands(1, 0, 1, 49, mask_of("AsAhAd"), out.data());
  EXPECT_EQ(out[0], kFullDeckMask & ~mask_of("AsAhAd"));
}

}  // namespace
