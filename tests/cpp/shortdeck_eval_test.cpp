#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <set>
#include <vector>

#include "constants.h"
#include "corvu/deck.h"
#include "random_draw.h"
#include "reference_hands.h"
#include "shortdeck_eval.h"
#include "test_util.h"

namespace corvu {
namespace {

using internal::kShortDeckMask;
using internal::ShortDeckHand;
using internal::ShortDeckRules;
using test::kSanitized;
using test::mask_of;

constexpr ShortDeckRules kRulings[] = {ShortDeckRules::TripsBeatStraight, ShortDeckRules::StraightBeatsTrips};

// ---- Reference: five short-deck cards ranked plainly, as (place of the
// category in the ruling's order, HandCategory, ranks in order of
// significance) packed as the scorer's packed strengths are.

uint32_t reference_five(const std::array<int, 5>& ids, ShortDeckRules rules) {
  std::array<int, 5> ranks{};
  bool flush = true;
  for (int i = 0; i < 5; ++i) {
    ranks[i] = ids[i] % 13 + 2;
    flush = flush && ids[i] / 13 == ids[0] / 13;
  }
  std::sort(ranks.rbegin(), ranks.rend());
  const bool distinct = std::adjacent_find(ranks.begin(), ranks.end()) == ranks.end();
  int straight = 0;
  if (distinct && ranks[0] - ranks[4] == 4) straight = ranks[0];
  if (ranks == std::array<int, 5>{14, 9, 8, 7, 6}) straight = 9;  // the ace below the six
  // (count, rank) groups, the largest count first, then the highest rank.
  std::vector<std::pair<int, int>> groups;
  for (const int r : ranks) {
    if (groups.empty() || groups.back().second != r) groups.emplace_back(0, r);
    ++groups.back().first;
  }
  std::stable_sort(groups.begin(), groups.end(), [](auto a, auto b) { return a.first > b.first; });
  const int top = groups[0].first, second = groups.size() > 1 ? groups[1].first : 0;
  const bool trips_high = rules == ShortDeckRules::TripsBeatStraight;
  // Categories from the strongest down, with their place in the game's order.
  int category, place;
  if (straight && flush) category = 9, place = 9;
  else if (top == 4) category = 8, place = 8;
  else if (flush) category = 6, place = 7;
  else if (top == 3 && second == 2) category = 7, place = 6;
  else if (top == 3 && trips_high) category = 4, place = 5;
  else if (straight) category = 5, place = trips_high ? 4 : 5;
  else if (top == 3) category = 4, place = 4;
  else if (top == 2 && second == 2) category = 3, place = 3;
  else if (top == 2) category = 2, place = 2;
  else category = 1, place = 1;
  uint32_t packed = static_cast<uint32_t>(place) << 24 | static_cast<uint32_t>(category) << 20;
  if (straight) return packed | static_cast<uint32_t>(straight) << 16;
  for (size_t i = 0; i < groups.size(); ++i) packed |= static_cast<uint32_t>(groups[i].second) << (16 - 4 * i);
  return packed;
}

// The 36 card ids of the short deck, ascending.
std::vector<int> short_deck_ids() { return mask_to_ids(kShortDeckMask); }

// Index of five positions a < b < c < d < e of the short deck (combinatorial
// number system), for a table of every five-card hand.
size_t five_index(int a, int b, int c, int d, int e) {
  return internal::binomial(a, 1) + internal::binomial(b, 2) + internal::binomial(c, 3) + internal::binomial(d, 4) +
         internal::binomial(e, 5);
}

// The reference strength of every five-card hand, by five_index.
const std::vector<uint32_t>& reference_fives(ShortDeckRules rules) {
  static const auto tables = [] {
    std::array<std::vector<uint32_t>, 2> t;
    const auto deck = short_deck_ids();
    for (const ShortDeckRules r : kRulings) {
      auto& table = t[internal::rules_index(r)];
      table.resize(internal::binomial(36, 5));
      for (int a = 0; a < 36; ++a)
        for (int b = a + 1; b < 36; ++b)
          for (int c = b + 1; c < 36; ++c)
            for (int d = c + 1; d < 36; ++d)
              for (int e = d + 1; e < 36; ++e)
                table[five_index(a, b, c, d, e)] = reference_five({deck[a], deck[b], deck[c], deck[d], deck[e]}, r);
    }
    return t;
  }();
  return tables[internal::rules_index(rules)];
}

// The best five of 5 to 7 short-deck positions (ascending), by trying every
// five-card subset.
uint32_t reference_best(const std::vector<int>& positions, ShortDeckRules rules) {
  const auto& fives = reference_fives(rules);
  const int n = static_cast<int>(positions.size());
  uint32_t best = 0;
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b)
      for (int c = b + 1; c < n; ++c)
        for (int d = c + 1; d < n; ++d)
          for (int e = d + 1; e < n; ++e)
            best =
                std::max(best, fives[five_index(positions[a], positions[b], positions[c], positions[d], positions[e])]);
  return best;
}

// Every way of scoring a hand gives the same strength; returns it.
uint32_t checked_score(uint64_t mask, ShortDeckRules rules) {
  const uint32_t strength = internal::score_shortdeck_mask(mask, rules);
  EXPECT_EQ(internal::score_shortdeck(ShortDeckHand::of_mask(mask), rules), strength) << std::hex << mask;
  return strength;
}

// ---- Exhaustive agreement with the reference

TEST(ShortDeckEval, EveryFiveCardHandMatchesTheReference) {
  const auto deck = short_deck_ids();
  for (const ShortDeckRules rules : kRulings) {
    std::array<int, 10> per_category{};
    std::set<uint32_t> strengths;
    for (int a = 0; a < 36; ++a)
      for (int b = a + 1; b < 36; ++b)
        for (int c = b + 1; c < 36; ++c)
          for (int d = c + 1; d < 36; ++d)
            for (int e = d + 1; e < 36; ++e) {
              const uint64_t mask = ids_to_mask({deck[a], deck[b], deck[c], deck[d], deck[e]});
              const uint32_t strength = checked_score(mask, rules);
              const uint32_t packed = internal::shortdeck_packed_strength(strength, rules);
              ASSERT_EQ(packed, reference_fives(rules)[five_index(a, b, c, d, e)]) << std::hex << mask;
              strengths.insert(strength);
              ++per_category[packed >> 20 & 0xF];
            }
    EXPECT_EQ(strengths.size(), size_t{internal::kShortDeckStrengthCount - 1});
    // By HandCategory: counted from the deck (nine ranks, six straights,
    // four suits), the same for both rulings.
    EXPECT_EQ(per_category, (std::array<int, 10>{0, 122400, 193536, 36288, 16128, 6120, 480, 1728, 288, 24}));
  }
}

TEST(ShortDeckEval, EverySixCardHandMatchesTheReference) {
  const auto deck = short_deck_ids();
  const int step = kSanitized ? 5 : 1;  // under sanitizers, every fifth first card
  for (const ShortDeckRules rules : kRulings) {
    for (int a = 0; a < 36; a += step)
      for (int b = a + 1; b < 36; ++b)
        for (int c = b + 1; c < 36; ++c)
          for (int d = c + 1; d < 36; ++d)
            for (int e = d + 1; e < 36; ++e)
              for (int f = e + 1; f < 36; ++f) {
                const uint64_t mask = ids_to_mask({deck[a], deck[b], deck[c], deck[d], deck[e], deck[f]});
                ASSERT_EQ(internal::shortdeck_packed_strength(checked_score(mask, rules), rules),
                          reference_best({a, b, c, d, e, f}, rules))
                    << std::hex << mask;
              }
  }
}

TEST(ShortDeckEval, EverySevenCardHandMatchesTheReference) {
  // All 8,347,680 hands per ruling, built card by card; under sanitizers
  // every 9th first card.
  const auto deck = short_deck_ids();
  const int step = kSanitized ? 9 : 1;
  for (const ShortDeckRules rules : kRulings) {
    std::array<int64_t, 10> per_category{};
    for (int a = 0; a < 36; a += step) {
      const ShortDeckHand h1 = ShortDeckHand{} + deck[a];
      for (int b = a + 1; b < 36; ++b) {
        const ShortDeckHand h2 = h1 + deck[b];
        for (int c = b + 1; c < 36; ++c) {
          const ShortDeckHand h3 = h2 + deck[c];
          for (int d = c + 1; d < 36; ++d) {
            const ShortDeckHand h4 = h3 + deck[d];
            for (int e = d + 1; e < 36; ++e) {
              const ShortDeckHand h5 = h4 + deck[e];
              for (int f = e + 1; f < 36; ++f) {
                const ShortDeckHand h6 = h5 + deck[f];
                for (int g = f + 1; g < 36; ++g) {
                  const ShortDeckHand hand = h6 + deck[g];
                  const uint32_t strength = internal::score_shortdeck(hand, rules);
                  const uint32_t packed = internal::shortdeck_packed_strength(strength, rules);
                  if (strength != internal::score_shortdeck_mask(hand.mask, rules) ||
                      packed != reference_best({a, b, c, d, e, f, g}, rules)) {
                    FAIL() << "mask " << std::hex << hand.mask << " scores " << packed << ", by mask "
                           << internal::score_shortdeck_mask(hand.mask, rules) << ", reference "
                           << reference_best({a, b, c, d, e, f, g}, rules);
                  }
                  ++per_category[packed >> 20 & 0xF];
                }
              }
            }
          }
        }
      }
    }
    if (kSanitized) continue;
    // By HandCategory, as the reference enumeration counts them (8,347,680 in
    // all): the rulings differ only in the 30,360 hands whose best holds
    // three of a kind or a straight and that hold both.
    const std::array<int64_t, 10> expected =
        rules == ShortDeckRules::TripsBeatStraight
            ? std::array<int64_t, 10>{0, 233100, 2316600, 3157056, 637560, 1139580, 175560, 633024, 44640, 10560}
            : std::array<int64_t, 10>{0, 233100, 2316600, 3157056, 607200, 1169940, 175560, 633024, 44640, 10560};
    EXPECT_EQ(per_category, expected) << (rules == ShortDeckRules::TripsBeatStraight ? "trips" : "straight");
  }
}

// ---- Strengths, packed strengths and values

// Strengths number the packed strengths in increasing order, each packed
// strength decodes to the value it was made from, and the rulings differ
// only where three of a kind meets a straight.
TEST(ShortDeckEval, StrengthTablesFollowThePackedStrengths) {
  for (const ShortDeckRules rules : kRulings) {
    EXPECT_EQ(internal::shortdeck_packed_strength(0, rules), 0u);
    for (uint32_t s = 1; s < internal::kShortDeckStrengthCount; ++s) {
      const uint32_t packed = internal::shortdeck_packed_strength(s, rules);
      ASSERT_GT(packed, internal::shortdeck_packed_strength(s - 1, rules)) << s;
      const HandValue value = internal::shortdeck_hand_value(s, rules);
      ASSERT_EQ(value, hand_value_from_strength(packed));
      ASSERT_EQ(internal::shortdeck_strength_of(value, rules), packed) << s;
      ASSERT_EQ(packed >> 24, static_cast<uint32_t>(internal::shortdeck_category_order(value.category, rules)));
    }
  }
  int differ = 0;
  for (uint32_t s = 1; s < internal::kShortDeckStrengthCount; ++s) {
    const HandValue trips = internal::shortdeck_hand_value(s, ShortDeckRules::TripsBeatStraight);
    if (trips != internal::shortdeck_hand_value(s, ShortDeckRules::StraightBeatsTrips)) {
      ++differ;
      EXPECT_TRUE(trips.category == HandCategory::ThreeOfAKind || trips.category == HandCategory::Straight) << s;
    }
  }
  EXPECT_EQ(differ, 6 + 252);  // every straight and every three of a kind move
}

TEST(ShortDeckEval, KnownHands) {
  const struct {
    const char* cards;
    HandCategory category;
    std::vector<int> kickers;
  } cases[] = {
      {"Ac6d7h8s9c", HandCategory::Straight, {9}},
      {"Ac6d7h8s9cKd", HandCategory::Straight, {9}},
      {"Ac6d7h8s9cTd", HandCategory::Straight, {10}},
      {"Ah6h7h8h9hKd", HandCategory::StraightFlush, {9}},
      {"AsKsQsJsTs9s8s", HandCategory::StraightFlush, {14}},
      {"Jc9d8h7s6c", HandCategory::HighCard, {11, 9, 8, 7, 6}},     // the weakest hand
      {"AcKcQc9c7cAdAh", HandCategory::Flush, {14, 13, 12, 9, 7}},  // a flush beats the full house it holds
      {"AcAdAhAsKcKdKh", HandCategory::FourOfAKind, {14, 13}},
      {"7c7d7h6s6c9d9h", HandCategory::FullHouse, {7, 9}},
      {"TcJdQhKsAc6d7h", HandCategory::Straight, {14}},
      {"KcKdQhQsJcJd6h", HandCategory::TwoPair, {13, 12, 11}},
  };
  for (const ShortDeckRules rules : kRulings) {
    for (const auto& c : cases) {
      const uint32_t strength = checked_score(mask_of(c.cards), rules);
      EXPECT_EQ(internal::shortdeck_hand_value(strength, rules), make_hand_value(c.category, c.kickers)) << c.cards;
    }
  }
  // 6-6-6 with 7-8-9-T: a straight under one ruling, ...
  const uint64_t both = mask_of("6c6d6h7s8c9dTh");
  EXPECT_EQ(internal::shortdeck_hand_value(checked_score(both, ShortDeckRules::StraightBeatsTrips),
                                           ShortDeckRules::StraightBeatsTrips)
                .category,
            HandCategory::Straight);
  // ... and three of a kind (with the two best kickers) under the other.
  EXPECT_EQ(internal::shortdeck_hand_value(checked_score(both, ShortDeckRules::TripsBeatStraight),
                                           ShortDeckRules::TripsBeatStraight),
            make_hand_value(HandCategory::ThreeOfAKind, {6, 10, 9}));
}

TEST(ShortDeckEval, OrderBetweenCategories) {
  const auto strength = [](const char* cards, ShortDeckRules rules) { return checked_score(mask_of(cards), rules); };
  for (const ShortDeckRules rules : kRulings) {
    EXPECT_LT(strength("AsKsQsJs9s", rules), strength("AcKcQcJc9c", rules) + 1);    // suits do not matter
    EXPECT_GT(strength("AsKsQsJs9s", rules), strength("AcAdAhKsKd", rules));        // flush over full house
    EXPECT_GT(strength("6s7s8s9s6c6d6h", rules), strength("AsKsQsJs9sAd", rules));  // quads over flush
    EXPECT_GT(strength("6c7d8h9sTc", rules), strength("Ac6d7h8s9c", rules));        // A-6-7-8-9 is the lowest
    EXPECT_GT(strength("Ac6d7h8s9c", rules), strength("AcAdKhKsQc", rules));        // straights over two pair
  }
  EXPECT_GT(strength("6c6d6h8sTc", ShortDeckRules::TripsBeatStraight),
            strength("TcJdQhKsAc", ShortDeckRules::TripsBeatStraight));
  EXPECT_LT(strength("6c6d6h8sTc", ShortDeckRules::StraightBeatsTrips),
            strength("Ac6d7h8s9c", ShortDeckRules::StraightBeatsTrips));
}

// Any mask, of any size and with cards below six, stays inside the tables
// (checked by the address sanitizer) and ignores the cards below six.
TEST(ShortDeckEval, AnyMaskStaysInsideTheTables) {
  FastRng rng(5);
  for (int i = 0; i < 20000; ++i) {
    const uint64_t mask = rng() & rng();
    for (const ShortDeckRules rules : kRulings) {
      const uint32_t strength = internal::score_shortdeck_mask(mask, rules);
      ASSERT_EQ(internal::score_shortdeck_mask(mask & kShortDeckMask, rules), strength);
      ASSERT_LT(internal::score_shortdeck(ShortDeckHand::of_mask(mask), rules), 1u << 16);
      ASSERT_LT(strength, 1u << 16);
    }
  }
  EXPECT_EQ(std::popcount(kShortDeckMask), 36);
  EXPECT_EQ(kShortDeckMask & mask_of("2c3d4h5s"), 0u);
  EXPECT_EQ(kShortDeckMask & mask_of("6c7dAhAs"), mask_of("6c7dAhAs"));
}

}  // namespace
}  // namespace corvu
