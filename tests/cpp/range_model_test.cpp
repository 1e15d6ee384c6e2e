/*
 * Checks how ranges of weighted hands are built, enumerated, filtered by dead cards and combined.
 * A hand is a 64-bit mask with one bit per card id, and ids run suit by suit (c, d, h, s) from
 * deuce to ace, so 0 is 2c, 12 is Ac and 51 is As. The constructor rejects hands with the wrong
 * card count or deck but accepts repeats and odd weights; the set operations are what reject
 * repeats and drop weights not above 0. Error texts are compared in full, so rewording a message
 * breaks these tests.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "range_internal.h"
#include "test_util.h"

namespace corvu {
namespace {

using test::invalid_argument_of;
using test::mask_of;

using internal::describe_mask;

// The 64-bit one matters: shifting a plain int would be undefined for the higher ids. Valid ids
// are 0 to 63, which lets tests set bits beyond the 52 cards.
constexpr uint64_t bit(int id) { return uint64_t{1} << id; }

TEST(DescribeMask, CardsLowestFirstOrDecimalForHighBits) {
  EXPECT_EQ(describe_mask(0), "");
  EXPECT_EQ(describe_mask(0x3), "2c3c");
  // Id 24 is 13 + 11, the king of the second suit, so Ac (12) prints before Kd: order follows the
  // id, not the rank.
  EXPECT_EQ(describe_mask(bit(12) | bit(24)), "AcKd");
  EXPECT_EQ(describe_mask(bit(51) | bit(0)), "2cAs");
  EXPECT_EQ(describe_mask(bit(52)), "#4503599627370496");
  // One bit above 51 switches the whole mask to decimal, so the valid 2c in bit 0 is not spelled
  // out: 2^63 + 1.
  EXPECT_EQ(describe_mask(bit(63) | bit(0)), "#9223372036854775809");
}

TEST(RangeModel, ConstructorChecksCardCountPerGame) {
  EXPECT_EQ(invalid_argument_of([] {
              Range({{0x3, 1.0}}, GameType::Plo);
            }),
            "Range: combo 2c3c has 2 cards, expected 4 for this GameType");
  EXPECT_EQ(invalid_argument_of([] {
              Range({{0x7, 0.5}});
            }),
            "Range: combo 2c3c4c has 3 cards, expected 2 for this GameType");
  // The first combo is valid, so this shows that checking goes on past it and names the offending
  // one.
  EXPECT_EQ(invalid_argument_of([] {
              Range({{0x3, 1.0}, {0x7, 1.0}}, GameType::Holdem);
            }),
            "Range: combo 2c3c4c has 3 cards, expected 2 for this GameType");
  // A default combo has an empty mask, which is described as an empty string; that is why the
  // message has two spaces in a row.
  EXPECT_EQ(invalid_argument_of([] { Range(std::vector<Combo>{Combo{}}); }),
            "Range: combo  has 0 cards, expected 2 for this GameType");
  // The count covers all 64 bits; a bit above 51 is described numerically.
  EXPECT_EQ(Range({{bit(52) | bit(0), 1.0}}).size(), 1u);
  EXPECT_EQ(invalid_argument_of([] {
              Range({{bit(52) | bit(0) | bit(1), 1.0}});
            }),
            "Range: combo #4503599627370499 has 3 cards, expected 2 for this GameType");
  // Repeats and any weights pass the constructor.
  const Range loose({{3, 1.0}, {3, 0.5}, {5, -2.0}, {6, 7.0}});
  EXPECT_EQ(loose.size(), 4u);
  // A value that names no game is Hold'em.
  EXPECT_EQ(Range({{3, 1.0}}, static_cast<GameType>(kGameCount)).game(), GameType::Holdem);
}

TEST(RangeModel, EveryGameKeepsItsGameAndDeck) {
  for (int g = 0; g < kGameCount; ++g) {
    const auto game = static_cast<GameType>(g);
    // Aces and kings: in every game's deck.
    uint64_t hand = 0;
    // Cards are added until the game's hole card count is reached, so a two-card game gets AsAh
    // and a four-card game the four aces. Six ids are enough for games of up to six hole cards.
    for (const int id : {51, 38, 25, 12, 50, 37}) {
      if (std::popcount(hand) < hole_card_count(game)) hand |= bit(id);
    }
    EXPECT_EQ(Range({{hand, 1.0}}, game).game(), game) << g;
    // 2c is never among the ids above, so adding it always makes the hand one card too large.
    EXPECT_THROW(Range({{hand | bit(0), 1.0}}, game), std::invalid_argument) << g;
  }
  for (const GameType game : {GameType::ShortDeck, GameType::ShortDeckStraight}) {
    EXPECT_EQ(invalid_argument_of([&] {
                // Both combos hold a five, and the message names the one in the first combo. Id 16
                // is 13 + 3, hence 5d.
                Range({{bit(12) | bit(16), 1.0}, {bit(12) | bit(3), 1.0}}, game);
              }),
              "Range: combo Ac5d: '5d' is not in the short deck");
  }
  EXPECT_EQ(Range({{bit(12) | bit(3), 1.0}}, GameType::Holdem).size(), 1u);
}

TEST(RangeModel, AllShortDeckHandsAscendingInTheDeck) {
  for (const GameType game : {GameType::ShortDeck, GameType::ShortDeckStraight}) {
    const Range all = Range::all(game);
    // 630 is 36 * 35 / 2, the two-card hands of a 36-card deck. With the strictly ascending masks
    // checked below, which rule out repeats, the count shows that no hand is left out.
    ASSERT_EQ(all.size(), 630u);
    EXPECT_EQ(all.game(), game);
    for (size_t i = 0; i < all.size(); ++i) {
      const Combo& c = all.combos()[i];
      ASSERT_EQ(std::popcount(c.mask), 2);
      ASSERT_EQ(c.mask & ~kShortDeckCards, 0u);
      ASSERT_EQ(c.weight, 1.0);
      if (i > 0) {
        ASSERT_LT(all.combos()[i - 1].mask, c.mask);
      }
    }
  }
}

TEST(RangeModel, DefaultIsEmptyHoldem) {
  const Range r;
  EXPECT_TRUE(r.empty());
  EXPECT_EQ(r.size(), 0u);
  EXPECT_EQ(r.game(), GameType::Holdem);
  EXPECT_EQ(r.total_weight(0), 0.0);
}

TEST(RangeModel, AllHoldemHandsInIdOrder) {
  const Range all = Range::all(GameType::Holdem);
  ASSERT_EQ(all.size(), 1326u);
  EXPECT_EQ(all.game(), GameType::Holdem);
  EXPECT_EQ(all.combos()[0].mask, 3u);
  EXPECT_EQ(all.combos()[1].mask, 5u);
  EXPECT_EQ(all.combos().back().mask, bit(50) | bit(51));
  size_t k = 0;
  // Order is by lower id, then higher id, which is not ascending by mask: {0,51} comes before
  // {1,2}, although the latter's mask is only 6.
  for (int i = 0; i < 52; ++i) {
    for (int j = i + 1; j < 52; ++j, ++k) {
      ASSERT_EQ(all.combos()[k], (Combo{bit(i) | bit(j), 1.0}));
    }
  }
}

TEST(RangeModel, AllPloHandsAscendingAndIndexed) {
  const Range all = Range::all(GameType::Plo);
  // 270725 is 52 choose 4.
  ASSERT_EQ(all.size(), 270725u);
  EXPECT_EQ(all.game(), GameType::Plo);
  EXPECT_EQ(all.combos()[0].mask, 15u);
  EXPECT_EQ(all.combos()[1].mask, 23u);
  EXPECT_EQ(describe_mask(all.combos().back().mask), "JsQsKsAs");
  for (size_t i = 0; i < all.size(); ++i) {
    const Combo& c = all.combos()[i];
    ASSERT_EQ(std::popcount(c.mask), 4);
    ASSERT_EQ(c.weight, 1.0);
    // The index function must agree with the enumeration order: mask 15 is at 0 and mask 23 at 1.
    // Changing either one alone breaks this.
    ASSERT_EQ(internal::plo_hand_index(c.mask), i);
    if (i > 0) {
      ASSERT_LT(all.combos()[i - 1].mask, c.mask);
    }
  }
}

TEST(RangeModel, DeadCardQueries) {
  const Range all = Range::all(GameType::Holdem);
  const auto live = all.valid_combos(1);
  // Removing one card leaves 51 * 50 / 2 = 1275 hands.
  ASSERT_EQ(live.size(), 1275u);
  EXPECT_EQ(live.front().mask, bit(1) | bit(2));  // 3c4c: the first combo without 2c
  EXPECT_EQ(all.total_weight(1), 1275.0);
  EXPECT_EQ(all.total_weight(0), 1326.0);
  EXPECT_EQ(all.valid_combos(0), all.combos());

  // Stored order and weights are kept; the sum runs in stored order.
  const Range r({{mask_of("AsKs"), 0.25}, {mask_of("2c3c"), 0.5}, {mask_of("AhAd"), 1.0}});
  const auto without_spade_ace = r.valid_combos(mask_of("As"));
  ASSERT_EQ(without_spade_ace.size(), 2u);
  EXPECT_EQ(without_spade_ace[0], (Combo{mask_of("2c3c"), 0.5}));
  EXPECT_EQ(without_spade_ace[1], (Combo{mask_of("AhAd"), 1.0}));
  EXPECT_EQ(r.total_weight(mask_of("As")), 1.5);
  // A combo is dropped if it shares any card with the dead mask: 2c removes 2c3c and Ah removes
  // AhAd, leaving AsKs at 0.25.
  EXPECT_EQ(r.total_weight(mask_of("2cAh")), 0.25);
  EXPECT_EQ(r.total_weight(kFullDeckMask), 0.0);
}

// One row gives two operands and the expected result of each operation. Expected lists are in
// ascending mask order, because results are compared element by element.
struct SetCase {
  const char* name;
  std::vector<Combo> a, b;
  std::vector<Combo> unite, intersect, subtract;
};

// For a shared hand, union takes the larger weight, intersection the smaller, and difference
// subtracts right from left, dropping the hand unless something above 0 remains. With 0.25 against
// 0.75 that gives 0.75, 0.25 and nothing; swapped, the difference is 0.5. The weights are exact in
// binary, so plain equality works.
TEST(RangeModel, SetOperationsMergeByMask) {
  const uint64_t c23 = 3, c24 = 5, c34 = 6;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const SetCase cases[] = {
      {"overlap", {{c23, 0.25}}, {{c23, 0.75}, {c24, 0.5}}, {{c23, 0.75}, {c24, 0.5}}, {{c23, 0.25}}, {}},
      {"reverse overlap",
       {{c23, 0.75}, {c24, 0.5}},
       {{c23, 0.25}},
       {{c23, 0.75}, {c24, 0.5}},
       {{c23, 0.25}},
       {{c23, 0.5}, {c24, 0.5}}},
      {"unsorted operands come back sorted",
       {{c34, 1.0}, {c23, 0.5}},
       {{c24, 1.0}},
       {{c23, 0.5}, {c24, 1.0}, {c34, 1.0}},
       {},
       {{c23, 0.5}, {c34, 1.0}}},
      {"weights not above 0 are dropped", {}, {{c23, 0.0}, {c24, -1.0}, {c34, nan}}, {}, {}, {}},
      {"empty operands", {}, {}, {}, {}, {}},
      {"left rest kept by union and difference",
       {{c34, 0.5}},
       {{c23, 1.0}},
       {{c23, 1.0}, {c34, 0.5}},
       {},
       {{c34, 0.5}}},
  };
  for (const auto& c : cases) {
    const Range a(c.a), b(c.b);
    EXPECT_EQ(range_union(a, b).combos(), c.unite) << c.name;
    EXPECT_EQ(range_intersection(a, b).combos(), c.intersect) << c.name;
    EXPECT_EQ(range_difference(a, b).combos(), c.subtract) << c.name;
  }
}

TEST(RangeModel, SetOperationsKeepTheLeftGameAndLargeOperands) {
  const Range all = Range::all(GameType::Plo);
  const Range some({{15, 0.5}, {all.combos().back().mask, 0.25}}, GameType::Plo);
  const Range u = range_union(all, some);
  EXPECT_EQ(u.game(), GameType::Plo);
  EXPECT_EQ(u.combos(), all.combos());
  const Range d = range_difference(all, some);
  // Subtracting 0.5 and 0.25 from weights of 1.0 leaves both hands above 0, so the size does not
  // shrink.
  ASSERT_EQ(d.size(), 270725u);
  EXPECT_EQ(d.combos().front(), (Combo{15, 0.5}));
  EXPECT_EQ(d.combos().back().weight, 0.75);
  EXPECT_EQ(range_intersection(some, all).combos(), some.combos());
  // Hold'em's id order is not ascending; the result is.
  const Range hu = range_union(Range::all(GameType::Holdem), Range());
  EXPECT_TRUE(std::is_sorted(hu.combos().begin(), hu.combos().end(),
                             [](const Combo& x, const Combo& y) { return x.mask < y.mask; }));
  EXPECT_EQ(hu.size(), 1326u);
}

TEST(RangeModel, SetOperationFailures) {
  const Range holdem({{3, 1.0}});
  const Range plo({{15, 1.0}}, GameType::Plo);
  const Range repeated({{3, 1.0}, {3, 0.5}});
  // The repeat sits after a unique combo, and its text AcAd differs from the 2c3c of the other
  // repeated range, so a message reveals which operand was examined.
  const Range repeated_right({{5, 1.0}, {bit(12) | bit(25), 1.0}, {bit(12) | bit(25), 1.0}});
  // The ranges are built before the calls, so a caught message can come only from the set
  // operation, except for the default ranges made inside the lambdas. Capturing by reference is
  // fine because the calls run within this test.
  const struct {
    std::function<void()> call;
    std::string message;
  } cases[] = {
      {[&] { range_union(holdem, plo); },
       "range_union: left range is Hold'em but right range is PLO; both ranges must be the same game"},
      {[&] { range_intersection(plo, holdem); },
       "range_intersection: left range is PLO but right range is Hold'em; both ranges must be the same game"},
      {[&] { range_difference(plo, Range()); },
       "range_difference: left range is PLO but right range is Hold'em; both ranges must be the same game"},
      {[&] { range_union(repeated, Range()); }, "range_union: duplicate combo 2c3c in operand"},
      {[&] { range_union(repeated, repeated); }, "range_union: duplicate combo 2c3c in operand"},
      {[&] { range_intersection(Range(), repeated_right); }, "range_intersection: duplicate combo AcAd in operand"},
      // The left operand is examined first.
      {[&] { range_difference(repeated_right, repeated); }, "range_difference: duplicate combo AcAd in operand"},
      // The game is examined before repeats.
      {[&] { range_union(repeated, plo); },
       "range_union: left range is Hold'em but right range is PLO; both ranges must be the same game"},
  };
  // Rows with an empty operand still expect an error: an empty range keeps its game, and repeats
  // are reported even where the intersection would be empty.
  for (const auto& c : cases) EXPECT_EQ(invalid_argument_of(c.call), c.message);
}

}  // namespace
}  // namespace corvu
