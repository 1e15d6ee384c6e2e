// Suit classes, the committed Omaha ranking and the strongest hands of a game.
#include "hand_ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <set>
#include <vector>

#include "constants.h"
#include "corvu/deck.h"
#include "corvu/ranges.h"
#include "hand_score.h"
#include "range_internal.h"
#include "test_util.h"

namespace {

using namespace corvu;
using namespace corvu::internal;
using corvu::test::invalid_argument_of;
using corvu::test::mask_of;

// The hand with its suits renamed: card suit s becomes to[s].
uint64_t renamed(uint64_t hand, const std::array<int, 4>& to) {
  uint64_t out = 0;
  for (uint64_t rest = hand; rest; rest &= rest - 1) {
    const int id = std::countr_zero(rest);
    out |= uint64_t{1} << (id % 13 + 13 * to[id / 13]);
  }
  return out;
}

std::vector<uint64_t> class_keys(int cards) {
  std::vector<uint64_t> keys;
  for_each_hand(cards, [&](uint64_t hand) { keys.push_back(suit_class_key(hand)); });
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

TEST(SuitClass, EveryRenamingGivesTheKeyAndTheKeyIsInTheClass) {
  std::array<int, 4> to = {0, 1, 2, 3};
  for (const uint64_t hand : {mask_of("AsAhKsKh"), mask_of("2c7d9hJs"), mask_of("AcKcQcJc"), mask_of("5d5h")}) {
    const uint64_t key = suit_class_key(hand);
    bool key_seen = false;
    do {
      const uint64_t other = renamed(hand, to);
      EXPECT_EQ(suit_class_key(other), key);
      key_seen = key_seen || other == key;
    } while (std::next_permutation(to.begin(), to.end()));
    EXPECT_TRUE(key_seen);
  }
}

TEST(SuitClass, ClassCountsOfTheKnownSizes) {
  EXPECT_EQ(class_keys(2).size(), 169u);
  EXPECT_EQ(class_keys(4).size(), 16432u);
  EXPECT_EQ(class_keys(5).size(), 134459u);  // as many as the canonical rivers
}

TEST(SuitClass, HandsComeInAscendingMaskOrder) {
  std::vector<uint64_t> hands;
  for_each_hand(4, [&](uint64_t hand) { hands.push_back(hand); });
  ASSERT_EQ(hands.size(), static_cast<size_t>(kPloHandCount));
  EXPECT_TRUE(std::is_sorted(hands.begin(), hands.end()));
  EXPECT_EQ(std::adjacent_find(hands.begin(), hands.end()), hands.end());
  for (size_t i = 0; i < hands.size(); i += 997) EXPECT_EQ(plo_hand_index(hands[i]), i);
}

TEST(OmahaRanking, TheCommittedTextIsAPermutationOfTheClasses) {
  EXPECT_EQ(kOmahaRanking4.hole_cards, 4);
  const std::vector<uint32_t> ordinals = decode_ranking(kOmahaRanking4);
  EXPECT_EQ(ordinals.size(), 16432u);
  EXPECT_EQ(std::set<uint32_t>(ordinals.begin(), ordinals.end()).size(), 16432u);
}

TEST(OmahaRanking, DecodingRefusesBrokenTexts) {
  EXPECT_THROW(decode_ranking({4, 2, 1, "A"}), std::logic_error);   // too short
  EXPECT_THROW(decode_ranking({4, 2, 1, "AA"}), std::logic_error);  // a repeat
  EXPECT_THROW(decode_ranking({4, 2, 1, "AC"}), std::logic_error);  // beyond the classes
  EXPECT_THROW(decode_ranking({4, 2, 1, "A!"}), std::logic_error);  // no digit
  EXPECT_EQ(decode_ranking({4, 2, 1, "BA"}), (std::vector<uint32_t>{1, 0}));
}

// The rank of the class of a hand in the Omaha ranking.
uint16_t omaha_rank(uint64_t hand) { return ranked_hands(GameType::Plo).rank_of_hand[plo_hand_index(hand)]; }

TEST(OmahaRanking, WellKnownHandsAtBothEnds) {
  // Against one random hand, aces double suited with a pair that makes many
  // straights lead (tens; kings make only two straights); four deuces trail.
  EXPECT_EQ(omaha_rank(mask_of("AsAhTsTh")), 0);
  EXPECT_EQ(omaha_rank(mask_of("AdAcTdTc")), 0);
  EXPECT_EQ(omaha_rank(mask_of("AsAhKsKh")), 5);
  EXPECT_EQ(omaha_rank(mask_of("2s2h2d2c")), 16431);
  EXPECT_LT(omaha_rank(mask_of("AsAhKsKh")), omaha_rank(mask_of("AsAhKdKc")));  // suits matter
  EXPECT_LT(omaha_rank(mask_of("AsKsQhJh")), omaha_rank(mask_of("AsKdQhJc")));
  EXPECT_LT(omaha_rank(mask_of("JsTs9h8h")), omaha_rank(mask_of("2s2h7d9c")));
}

// Equity of a hand against one random Omaha hand on random boards, by an
// independent sampler: every showdown scored here with score_plo.
double sampled_equity(uint64_t hand, int trials, uint64_t seed) {
  FastRng rng(seed);
  double points = 0.0;
  for (int t = 0; t < trials; ++t) {
    uint64_t used = hand, villain = 0, board = 0;
    const auto draw = [&](uint64_t& into, int n) {
      while (n > 0) {
        const uint64_t card = uint64_t{1} << (rng() % kNumCards);
        if (used & card) continue;
        used |= card;
        into |= card;
        --n;
      }
    };
    draw(villain, 4);
    draw(board, 5);
    const uint32_t mine = score_plo(board, hand), theirs = score_plo(board, villain);
    points += mine > theirs ? 1.0 : mine == theirs ? 0.5 : 0.0;
  }
  return points / trials;
}

// The first hand, in ascending mask order, of the Omaha class at a rank.
uint64_t omaha_hand_of_rank(uint16_t rank) {
  uint64_t found = 0;
  for_each_hand(4, [&](uint64_t hand) {
    if (!found && omaha_rank(hand) == rank) found = hand;
  });
  return found;
}

TEST(OmahaRanking, OrderAgreesWithSampledEquity) {
  // Classes at ranks spread over the ranking: each sampled equity (standard
  // error about 0.0035) must fall with the rank.
  double previous = 1.0;
  for (const uint16_t rank : {0, 1500, 5000, 9000, 13000, 16431}) {
    const uint64_t hand = omaha_hand_of_rank(rank);
    const double equity = sampled_equity(hand, 20000, hand);
    EXPECT_LT(equity, previous) << "rank " << rank;
    previous = equity;
  }
}

TEST(RankedHands, HoldemFollowsTheStartingHandTable) {
  const RankedHands& ranked = ranked_hands(GameType::Holdem);
  ASSERT_EQ(ranked.rank_of_hand.size(), 1326u);
  ASSERT_EQ(ranked.class_size.size(), 169u);
  for (size_t r = 0; r < ranked.class_size.size(); ++r) {
    const std::string name = kPreflopRankTable[r].name;
    EXPECT_EQ(ranked.class_size[r], name.size() == 2 ? 6u : name[2] == 's' ? 4u : 12u) << name;
  }
}

TEST(RankedHands, ClassSizesAddUpAndMatchTheHands) {
  for (const GameType game : {GameType::Holdem, GameType::Plo}) {
    const RankedHands& ranked = ranked_hands(game);
    std::vector<uint32_t> counted(ranked.class_size.size());
    for (const uint16_t rank : ranked.rank_of_hand) ++counted[rank];
    EXPECT_EQ(counted, ranked.class_size);
  }
}

// The hand counts of the first 0, 1, 2, ... classes.
std::vector<size_t> cumulative(GameType game) {
  std::vector<size_t> sums = {0};
  for (const uint32_t size : ranked_hands(game).class_size) sums.push_back(sums.back() + size);
  return sums;
}

TEST(StrongestHands, TakesTheClassCountNearestTheShare) {
  for (const GameType game : {GameType::Holdem, GameType::Plo}) {
    const std::vector<size_t> sums = cumulative(game);
    const double all = static_cast<double>(sums.back());
    for (const double fraction : {0.001, 0.01, 0.05, 0.15, 0.333, 0.5, 0.9, 1.0}) {
      const Range range = strongest_hands(fraction, game);
      // Brute force: the prefix of whole classes whose size is nearest the target, the smallest on a tie.
      size_t best = 0;
      for (size_t k = 1; k < sums.size(); ++k) {
        if (std::abs(sums[k] - fraction * all) < std::abs(sums[best] - fraction * all)) best = k;
      }
      EXPECT_EQ(range.size(), sums[best]) << fraction;
      EXPECT_EQ(range.game(), game);
      EXPECT_TRUE(std::is_sorted(range.combos().begin(), range.combos().end(),
                                 [](const Combo& a, const Combo& b) { return a.mask < b.mask; }));
    }
  }
}

TEST(StrongestHands, HoldemFifteenPercentEndsWithAceSixSuited) {
  const Range range = strongest_hands(0.15, GameType::Holdem);
  EXPECT_EQ(range.size(), 200u);  // AA .. A6s: 196 combos before A6s, 198.9 wanted
  EXPECT_EQ(range.combos(), (range_union(Range::from_string("A6s"), range)).combos());
  EXPECT_EQ(range_difference(range, Range::from_string("99+,AKs,AQs,AJs,ATs,A9s,A8s,A7s")).size(),
            range.size() - 6 * 6 - 4 * 7);
}

TEST(StrongestHands, GrowWithTheShareAndEndAtEveryHand) {
  for (const GameType game : {GameType::Holdem, GameType::Plo}) {
    const Range smaller = strongest_hands(0.05, game), larger = strongest_hands(0.2, game);
    EXPECT_EQ(range_difference(smaller, larger).size(), 0u);
    EXPECT_GT(larger.size(), smaller.size());
    EXPECT_EQ(strongest_hands(1.0, game).size(), game == GameType::Plo ? 270725u : 1326u);
    for (const Combo& combo : larger.combos()) EXPECT_EQ(combo.weight, 1.0);
  }
  EXPECT_EQ(strongest_hands(0.0001, GameType::Holdem).size(), 0u);  // nearer to no hand than to AA
}

TEST(StrongestHands, RefusesShareOutsideZeroToOne) {
  for (const double fraction : {0.0, -0.5, 1.5, std::nan("")}) {
    EXPECT_NE(invalid_argument_of([&] { strongest_hands(fraction, GameType::Plo); }).find("strongest_hands: fraction"),
              std::string::npos);
  }
}

}  // namespace
