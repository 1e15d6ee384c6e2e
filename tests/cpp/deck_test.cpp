/*
 * Checks the random generator, the bounded draws and the shuffle that take one, and the deck
 * itself. Card ids run from 0 to 51 as 13 * suit + rank - 2, with the suits in the order c, d, h,
 * s, so 2c is 0 and As is 51. A deck deals from the back of its id list, which is also the end of
 * its repr(). Seeded results are pinned as constants, so a change in the number or order of draws
 * fails here.
 */
#include "corvu/deck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "random_draw.h"

namespace corvu {
namespace {

TEST(FastRng, MatchesPublishedSplitMixAndXoshiroOutputs) {
  EXPECT_EQ(mix64(FastRng::kGolden), 0xE220A8397B1DCDAFULL);  // first SplitMix64 output from seed 0
  FastRng rng(0);
  EXPECT_EQ(rng(), 0x53175D61490B23DFULL);
  EXPECT_EQ(rng(), 0x61DA6F3DC380D507ULL);
  EXPECT_EQ(rng(), 0x5C0FDF91EC9A7BFCULL);
  EXPECT_EQ(FastRng::min(), 0u);
  EXPECT_EQ(FastRng::max(), ~uint64_t{0});
}

TEST(FastRng, CopiesContinueTheSameStream) {
  FastRng a(12345);
  // Advancing once before the copy shows that the copy takes over the current state, not just the
  // seed.
  a();
  FastRng b = a;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a(), b());
}

TEST(BoundedDraw, StaysInRangeAndIsRoughlyUniform) {
  FastRng rng(7);
  std::array<int, 3> counts{};
  for (int i = 0; i < 30000; ++i) {
    const uint64_t x = internal::bounded_draw(rng, 10, 12);
    ASSERT_GE(x, 10u);
    ASSERT_LE(x, 12u);
    // The two range checks above are fatal, so x - 10 is a valid index from 0 to 2 here.
    ++counts[x - 10];
  }
  for (const int c : counts) EXPECT_NEAR(c, 10000, 400);  // about 5 standard deviations
  EXPECT_EQ(internal::bounded_draw(rng, 5, 5), 5u);
}

// Counts the outputs it hands out, to see how many draws a shuffle takes.
struct CountingRng {
  using result_type = uint64_t;
  static constexpr uint64_t min() { return 0; }
  static constexpr uint64_t max() { return ~uint64_t{0}; }
  uint64_t operator()() {
    ++calls;
    return rng();
  }
  FastRng rng{99};
  int calls = 0;
};

// With 52 cards and 26 draws, one 64-bit output serves two positions on average. The sort
// afterwards shows that the shuffle only reorders: no id is lost or repeated.
TEST(Shuffle, FullDeckTakesTwentySixDraws) {
  std::vector<int> ids = Deck().get_card_ids();
  CountingRng g;
  internal::shuffle_with(ids, g);
  // Rejections are possible but rare enough that this seed has none.
  EXPECT_EQ(g.calls, 26);
  std::vector<int> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, Deck().get_card_ids());
}

TEST(Deck, SeededShufflesAreFixed) {
  Deck deck;
  deck.shuffle(42);
  EXPECT_EQ(deck.repr(),
            "9hTh2c5d6sKc3sKs2s6d6c4hKhQdAsAc8sKdAhJd5hQh3c9c9s4c4sJh9d7sTd7cTcTs2h7d5c5s3dJsQc4dJc8c7h6h3hAdQs2d8h8d");
  // The last two characters of the string above, since the top card is printed last.
  EXPECT_EQ(deck.deal_one().to_string(), "8d");

  Deck zero;
  zero.shuffle(0);
  const std::vector<int> bottom(zero.get_card_ids().begin(), zero.get_card_ids().begin() + 5);
  EXPECT_EQ(bottom, (std::vector<int>{35, 44, 26, 37, 34}));
}

// In a new deck position p holds id p, in the reversed one 51 - p. If the seed alone fixes which
// position moves where, every place i must then hold 51 minus what the first deck has there.
TEST(Deck, SameSeedPermutesAnyContentsByTheSamePositions) {
  Deck a, b;
  a.shuffle(42);
  b.shuffle(42);
  EXPECT_EQ(a.get_card_ids(), b.get_card_ids());

  // A deck holding ids in reverse order ends up as the mirror image.
  std::vector<Card> reversed;
  for (int id = 51; id >= 0; --id) reversed.push_back(Card::from_id(static_cast<uint8_t>(id)));
  Deck c(reversed);
  c.shuffle(42);
  for (size_t i = 0; i < 52; ++i) EXPECT_EQ(c.get_card_ids()[i], 51 - a.get_card_ids()[i]);
}

TEST(Deck, UnseededShufflesDiffer) {
  Deck a, b;
  a.shuffle();
  b.shuffle();
  EXPECT_NE(a.get_card_ids(), b.get_card_ids());  // equal with probability 1 / 52!
  EXPECT_EQ(a.size(), 52u);
}

TEST(Deck, NewDeckDealsFromTheTop) {
  Deck deck;
  EXPECT_EQ(deck.repr().size(), 104u);
  EXPECT_EQ(deck.repr().substr(0, 6), "2c3c4c");
  EXPECT_EQ(deck.repr().substr(98), "QsKsAs");
  EXPECT_EQ(deck.deal_one().to_string(), "As");
  EXPECT_EQ(deck.deal_one().to_string(), "Ks");
  // As and Ks are gone, so ids 49 and 48 follow, then 47 as a mask bit. Burning drops 46 and 45,
  // which leaves 52 - 7 = 45 cards with id 44, the 7s, on top.
  EXPECT_EQ(deck.deal_ids(2), (std::vector<int>{49, 48}));
  EXPECT_EQ(deck.deal_mask(1), uint64_t{1} << 47);
  deck.burn(2);
  EXPECT_EQ(deck.size(), 45u);
  EXPECT_EQ(deck.deal(1).front().to_string(), "7s");
}

TEST(Deck, DealingPastTheBottomIsNotAnError) {
  Deck deck({Card::from_id(0), Card::from_id(1), Card::from_id(2)});
  const auto dealt = deck.deal(5);
  ASSERT_EQ(dealt.size(), 3u);
  EXPECT_EQ(dealt[0].id(), 2);
  EXPECT_EQ(dealt[2].id(), 0);
  EXPECT_TRUE(deck.empty());
  // An empty deck answers in the terms of each return type: an invalid card, -1, an empty list or
  // an empty mask.
  EXPECT_EQ(deck.deal_one().id(), Card::INVALID_ID);
  EXPECT_EQ(deck.deal_one_id(), -1);
  EXPECT_TRUE(deck.deal(3).empty());
  EXPECT_EQ(deck.deal_mask(2), 0u);
  EXPECT_EQ(deck.repr(), "");
  deck.burn(4);
  EXPECT_TRUE(deck.has_cards(0));
  EXPECT_FALSE(deck.has_cards(1));
}

TEST(Deck, NonPositiveCountsDealNothing) {
  Deck deck;
  EXPECT_EQ(deck.deal_mask(0), 0u);
  EXPECT_EQ(deck.deal_mask(-3), 0u);
  EXPECT_TRUE(deck.deal(-1).empty());
  EXPECT_TRUE(deck.deal_ids(0).empty());
  deck.burn(-2);
  EXPECT_EQ(deck.size(), 52u);
  EXPECT_TRUE(deck.has_cards(-5));
  EXPECT_TRUE(deck.has_cards(52));
  EXPECT_FALSE(deck.has_cards(53));
}

TEST(Deck, SetCardsValidatesBeforeChanging) {
  const Card as = Card::from_string("As"), kd = Card::from_string("Kd");
  Deck deck;
  // Starting from a shuffled order makes a silent reset to the sorted deck visible too, not just a
  // partly applied list.
  deck.shuffle(3);
  const auto before = deck.get_card_ids();
  for (const auto& [cards, message] :
       std::vector<std::pair<std::vector<Card>, std::string>>{{{as, kd, as}, "Deck::set_cards: duplicate card"},
                                                              {{as, Card()}, "Deck::set_cards: invalid Card id"}}) {
    try {
      deck.set_cards(cards);
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
    EXPECT_EQ(deck.get_card_ids(), before);
  }
  EXPECT_THROW(Deck({as, as}), std::invalid_argument);
  deck.set_cards({as, kd});
  EXPECT_EQ(deck.get_card_ids(), (std::vector<int>{51, 24}));
  // The list runs from bottom to top, so its last card is dealt first.
  EXPECT_EQ(deck.deal_one(), kd);
  deck.set_cards({});
  EXPECT_TRUE(deck.empty());
}

TEST(Deck, RemoveCardsKeepsTheOrderOfTheRest) {
  Deck deck;
  deck.remove_cards({Card::from_string("As"), Card::from_string("As"), Card(), Card::from_string("2c")});
  // The second As and the invalid card are ignored, so only two cards leave: 52 - 2 = 50.
  EXPECT_EQ(deck.size(), 50u);
  EXPECT_EQ(deck.get_card_ids().front(), 1);
  EXPECT_EQ(deck.get_card_ids().back(), 50);
  Deck empty(std::vector<Card>{});
  empty.remove_cards({Card::from_string("As")});
  EXPECT_TRUE(empty.empty());
}

TEST(Deck, ResetRefills) {
  Deck deck;
  deck.deal(10);
  deck.reset(false);
  EXPECT_EQ(deck.get_card_ids(), Deck().get_card_ids());
  deck.reset(true);
  EXPECT_EQ(deck.size(), 52u);
  EXPECT_NE(deck.get_card_ids(), Deck().get_card_ids());
}

}  // namespace
}  // namespace corvu
