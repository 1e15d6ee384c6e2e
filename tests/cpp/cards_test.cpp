/*
 * Pins down the card basics: the numbering of cards, their text form, the conversions between
 * cards, ids and 64-bit masks, and the stepping of index combinations. Most conversions are run in
 * both directions, so a change to the numbering or to one direction alone shows up. Functions that
 * throw are held to their exact message, while the try_ variants must return an empty result for
 * the same bad input.
 */
#include "corvu/cards.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <stdexcept>
#include <string>

namespace corvu {
namespace {

using test::invalid_argument_of;

// An id is 13 * suit + rank - 2, with suits in the order c, d, h, s and ranks 2 to 14. Ks is 13 *
// 3 + 13 - 2 = 50.
TEST(Card, IdsPrintAsRankAndSuit) {
  const struct {
    uint8_t id;
    const char* text;
  } cases[] = {{0, "2c"}, {8, "Tc"}, {12, "Ac"}, {13, "2d"}, {26, "2h"}, {50, "Ks"}, {51, "As"}};
  for (const auto& c : cases) {
    const Card card(c.id);
    EXPECT_EQ(card.to_string(), c.text);
    EXPECT_EQ(card.repr(), std::string("<Card ") + c.text + ">");
    EXPECT_EQ(Card(card.rank(), card.suit()), card);
    EXPECT_EQ(Card::from_string(c.text), card);
  }
}

TEST(Card, EveryIdRoundTripsThroughRankSuitAndText) {
  for (int id = 0; id < 52; ++id) {
    const Card card = Card::from_id(static_cast<uint8_t>(id));
    EXPECT_EQ(card.rank(), id % 13 + 2);
    EXPECT_EQ(card.suit(), id / 13);
    EXPECT_EQ(Card::from_string(card.to_string()).id(), id);
    EXPECT_EQ(try_parse_card(card.to_string()), card);
  }
}

// from_id folds ids of 52 and above into INVALID_ID without throwing. The id constructor is
// stricter: it accepts 255 but throws for 52 and 254, as the next test shows.
TEST(Card, InvalidCard) {
  for (const uint8_t id : {uint8_t{52}, uint8_t{200}, uint8_t{255}}) {
    const Card card = Card::from_id(id);
    EXPECT_EQ(card.id(), Card::INVALID_ID);
    EXPECT_EQ(card.to_string(), "Invalid");
    EXPECT_EQ(card.repr(), "<Card Invalid>");
  }
  EXPECT_EQ(Card().id(), Card::INVALID_ID);
  EXPECT_EQ(Card(uint8_t{255}).id(), 255);
}

// Ranks run from 2 to 14 and suits from 0 to 3, and the cases step just past each end. The integer
// and enum constructors check the same ranges but word their errors differently.
TEST(Card, ConstructionErrors) {
  const struct {
    std::function<void()> f;
    const char* message;
  } cases[] = {
      {[] { Card(uint8_t{52}); }, "Card id must be 0..51 or INVALID_ID(255)"},
      {[] { Card(uint8_t{254}); }, "Card id must be 0..51 or INVALID_ID(255)"},
      {[] { Card(1, 0); }, "Invalid rank or suit"},
      {[] { Card(15, 0); }, "Invalid rank or suit"},
      {[] { Card(2, 4); }, "Invalid rank or suit"},
      {[] { Card(2, -1); }, "Invalid rank or suit"},
      {[] { Card(static_cast<Rank>(1), Suit::Clubs); }, "Invalid Rank or Suit enum value"},
      {[] { Card(Rank::Ace, static_cast<Suit>(4)); }, "Invalid Rank or Suit enum value"},
  };
  for (const auto& c : cases) EXPECT_EQ(invalid_argument_of(c.f), c.message);
  EXPECT_EQ(Card(14, 3).id(), 51);
  EXPECT_EQ(Card(Rank::Ace, Suit::Spades).id(), 51);
}

// Length is checked before either character, so "10s" fails on length and blanks are not trimmed.
// "xx" is wrong in both places and reports the rank.
TEST(Card, ParsingIgnoresCaseAndChecksRankFirst) {
  for (const char* text : {"as", "AS", "aS", "As"}) EXPECT_EQ(Card::from_string(text).id(), 51) << text;
  EXPECT_EQ(Card::from_string("ah"), Card::from_string("AH"));
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "Card string must be 2 characters"},
      {"Ahh", "Card string must be 2 characters"},
      {" As", "Card string must be 2 characters"},
      {"10s", "Card string must be 2 characters"},
      {"1s", "Invalid rank char"},
      {"Xh", "Invalid rank char"},
      {"xx", "Invalid rank char"},
      {"Ax", "Invalid suit char"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(invalid_argument_of([&] { Card::from_string(c.text); }), c.message) << c.text;
    EXPECT_FALSE(try_parse_card(c.text).has_value()) << c.text;
  }
}

TEST(Card, OrdersById) {
  // Ids 12 and 13: suit weighs more than rank in this order, so the ace of clubs sorts below the
  // two of diamonds.
  EXPECT_LT(Card::from_string("Ac"), Card::from_string("2d"));
  // One byte leaves room for the id and nothing else.
  EXPECT_EQ(sizeof(Card), 1u);
}

TEST(Characters, RanksAndSuits) {
  const std::string ranks = "23456789TJQKA";
  for (size_t i = 0; i < ranks.size(); ++i) {
    const int rank = static_cast<int>(i) + 2;
    EXPECT_EQ(try_rank_from_char(ranks[i]), rank);
    EXPECT_EQ(try_rank_from_char(static_cast<char>(std::tolower(ranks[i]))), rank);
    EXPECT_EQ(rank_to_char(rank), ranks[i]);
  }
  // Printed as a number because a space or a NUL would not be readable in a failure message.
  for (const char ch : {'0', '1', 'x', ' ', 'B', '\0'}) EXPECT_FALSE(try_rank_from_char(ch)) << int(ch);
  const std::string suits = "cdhs";
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(try_suit_from_char(suits[s]), s);
    EXPECT_EQ(try_suit_from_char(static_cast<char>(std::toupper(suits[s]))), s);
    EXPECT_EQ(suit_to_char(s), suits[s]);
  }
  EXPECT_FALSE(try_suit_from_char('x'));
  // Values just outside either range give a placeholder character, not an exception.
  EXPECT_EQ(rank_to_char(1), '?');
  EXPECT_EQ(rank_to_char(15), '?');
  EXPECT_EQ(suit_to_char(4), '?');
  EXPECT_EQ(suit_to_char(-1), '?');
}

TEST(Masks, ConversionsAndErrors) {
  const Card as = Card::from_string("As");
  EXPECT_EQ(card_to_mask(as), uint64_t{1} << 51);
  // A repeated card sets the same bit again, so the mask loses the duplicate without an error.
  EXPECT_EQ(cards_to_mask({as, as}), uint64_t{1} << 51);
  EXPECT_EQ(cards_to_mask({}), 0u);
  EXPECT_EQ(invalid_argument_of([] { card_to_mask(Card()); }), "card_to_mask: invalid Card id");
  EXPECT_EQ(invalid_argument_of([&] { cards_to_mask({as, Card()}); }), "cards_to_mask: invalid Card id");

  // Bits 0, 51 and 60; the last is no card, and both conversions must drop it.
  const uint64_t mask = (uint64_t{1} << 51) | 1 | (uint64_t{1} << 60);
  EXPECT_EQ(mask_to_ids(mask), (std::vector<int>{0, 51}));
  EXPECT_EQ(mask_to_cards(mask), (std::vector<Card>{Card::from_id(0), as}));
  EXPECT_TRUE(mask_to_ids(0).empty());

  EXPECT_EQ(ids_to_mask({}), 0u);
  // Id 3 gives 8 and id 0 gives 1; the repeated 3 adds nothing, so the sum is 9.
  EXPECT_EQ(ids_to_mask({3, 3, 0}), 9u);
  for (const int bad : {-1, 52}) {
    EXPECT_EQ(invalid_argument_of([&] { ids_to_mask({bad}); }), "ids_to_mask: id out of range ([0, 52))");
  }
  EXPECT_TRUE(masks_overlap(3, 2));
  EXPECT_FALSE(masks_overlap(1, 2));
}

// next_combination advances the indices in place, with n as the exclusive upper bound. At the last
// combination it returns false and leaves them as they were; an empty set has no successor.
TEST(Combinations, StepsLexicographically) {
  std::vector<int> idx{0, 1};
  ASSERT_TRUE(next_combination(idx, 3));
  EXPECT_EQ(idx, (std::vector<int>{0, 2}));
  ASSERT_TRUE(next_combination(idx, 3));
  EXPECT_EQ(idx, (std::vector<int>{1, 2}));
  EXPECT_FALSE(next_combination(idx, 3));
  EXPECT_EQ(idx, (std::vector<int>{1, 2}));
  std::vector<int> empty;
  EXPECT_FALSE(next_combination(empty, 5));
}

TEST(Combinations, VisitsEveryFiveCardSetOnceInOrder) {
  std::vector<int> idx{0, 1, 2, 3, 4};
  std::vector<int> previous = idx;
  // Starts at 1 because the initial set counts too and the loop only sees its successors.
  int count = 1;
  while (next_combination(idx, 52)) {
    // Sorted with no equal neighbours means strictly increasing, so a set never holds an index
    // twice. The next check makes the sets themselves grow strictly, which rules out repeats and
    // leaves the final count, 52 choose 5, to reveal a skipped one.
    ASSERT_TRUE(std::is_sorted(idx.begin(), idx.end()) && std::adjacent_find(idx.begin(), idx.end()) == idx.end());
    ASSERT_LT(previous, idx);
    previous = idx;
    ++count;
  }
  EXPECT_EQ(count, 2598960);
  EXPECT_EQ(idx, (std::vector<int>{47, 48, 49, 50, 51}));
}

}  // namespace
}  // namespace corvu
