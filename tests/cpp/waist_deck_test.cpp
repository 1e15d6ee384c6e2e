/*
 * Checks the deck and random-hand calls of the corvu C API through their status codes, outputs and
 * last-error texts. Most tests hold their deck in DeckHandle, whose constructor and destructor
 * pair create with destroy, and read it back through ids() and size(). A card is an id from 0 to
 * 51, a deck lists its cards bottom first, and dealing takes them from the end of that list. Error
 * cases run as tables of lambdas, each paired with the exact message it must leave.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "corvu/corvu.h"

namespace {

// Owns a deck handle for the length of a test.
struct DeckHandle {
  // EXPECT rather than ASSERT, because ASSERT macros return from the function and gtest does not
  // allow that in a constructor.
  DeckHandle() { EXPECT_EQ(corvu_deck_create(&deck), CORVU_OK); }
  // Also runs when a failed ASSERT leaves a test early, so the deck is still released.
  ~DeckHandle() { corvu_deck_destroy(deck); }
  std::vector<int> ids() const {
    // Must hold a full deck: total reports the deck's size even when fewer ids fit, so with a
    // smaller buffer buf + total would run past its end.
    uint8_t buf[52];
    int total = 0;
    EXPECT_EQ(corvu_deck_get_cards(deck, buf, 52, &total), CORVU_OK);
    // Widening to int makes gtest print numbers instead of characters.
    return std::vector<int>(buf, buf + total);
  }
  int size() const {
    // Starts at a size no deck can have, so a call that leaves it unwritten cannot look like an
    // empty deck.
    int n = -1;
    EXPECT_EQ(corvu_deck_size(deck, &n), CORVU_OK);
    return n;
  }
  // Owned here. A copy of the struct would pass the same pointer to corvu_deck_destroy twice, so
  // use the handle in place or by reference.
  corvu_deck_t* deck = nullptr;
};

// Several calls break more than one rule at once, and the expected text shows which check comes
// first. For example, create_from_cards with count -1 and a NULL out_deck must complain about
// out_deck. Dealing n = 0 cards still requires out_ids.
TEST(DeckFamily, ArgumentErrorsInOrder) {
  DeckHandle h;
  corvu_deck_t* d = h.deck;
  uint8_t ids[8] = {};
  int n = 0;
  uint64_t mask = 0;
  char text[8];
  const struct {
    std::function<int()> call;
    const char* message;
  } cases[] = {
      {[&] { return corvu_deck_create(nullptr); }, "corvu_deck_create: out_deck must not be NULL"},
      {[&] { return corvu_deck_create_from_cards(ids, -1, nullptr); },
       "corvu_deck_create_from_cards: out_deck must not be NULL"},
      {[&] { return corvu_deck_shuffle(nullptr); }, "corvu_deck_shuffle: deck must not be NULL"},
      {[&] { return corvu_deck_shuffle_seeded(nullptr, 1); }, "corvu_deck_shuffle_seeded: deck must not be NULL"},
      {[&] { return corvu_deck_deal(nullptr, 1, nullptr, 0, nullptr); }, "corvu_deck_deal: deck must not be NULL"},
      {[&] { return corvu_deck_deal(d, 1, nullptr, 0, nullptr); }, "corvu_deck_deal: out_count must not be NULL"},
      {[&] { return corvu_deck_deal(d, 0, nullptr, 0, &n); }, "corvu_deck_deal: out_ids must not be NULL"},
      {[&] { return corvu_deck_deal(d, 5, ids, 4, &n); }, "corvu_deck_deal: ids_capacity must be >= n"},
      {[&] { return corvu_deck_deal_mask(nullptr, 1, &mask); }, "corvu_deck_deal_mask: deck must not be NULL"},
      {[&] { return corvu_deck_deal_mask(d, 1, nullptr); }, "corvu_deck_deal_mask: out_mask must not be NULL"},
      {[&] { return corvu_deck_burn(nullptr, 1); }, "corvu_deck_burn: deck must not be NULL"},
      {[&] { return corvu_deck_reset(nullptr, 0); }, "corvu_deck_reset: deck must not be NULL"},
      {[&] { return corvu_deck_remove_cards(nullptr, ids, 1); }, "corvu_deck_remove_cards: deck must not be NULL"},
      {[&] { return corvu_deck_remove_cards(d, ids, -1); }, "corvu_deck_remove_cards: count must not be negative"},
      {[&] { return corvu_deck_remove_cards(d, nullptr, 1); },
       "corvu_deck_remove_cards: ids must not be NULL when count > 0"},
      {[&] { return corvu_deck_set_cards(nullptr, ids, 1); }, "corvu_deck_set_cards: deck must not be NULL"},
      {[&] { return corvu_deck_set_cards(d, ids, -1); }, "corvu_deck_set_cards: count must not be negative"},
      {[&] { return corvu_deck_set_cards(d, nullptr, 1); },
       "corvu_deck_set_cards: ids must not be NULL when count > 0"},
      {[&] { return corvu_deck_get_cards(nullptr, ids, 8, &n); }, "corvu_deck_get_cards: deck must not be NULL"},
      {[&] { return corvu_deck_get_cards(d, ids, 8, nullptr); }, "corvu_deck_get_cards: out_total must not be NULL"},
      {[&] { return corvu_deck_size(nullptr, &n); }, "corvu_deck_size: deck must not be NULL"},
      {[&] { return corvu_deck_size(d, nullptr); }, "corvu_deck_size: out_size must not be NULL"},
      {[&] { return corvu_deck_empty(nullptr, &n); }, "corvu_deck_empty: deck must not be NULL"},
      {[&] { return corvu_deck_empty(d, nullptr); }, "corvu_deck_empty: out_empty must not be NULL"},
      {[&] { return corvu_deck_has_cards(nullptr, 1, &n); }, "corvu_deck_has_cards: deck must not be NULL"},
      {[&] { return corvu_deck_has_cards(d, 1, nullptr); }, "corvu_deck_has_cards: out_has must not be NULL"},
      {[&] { return corvu_deck_repr(nullptr, text, 8, &n); }, "corvu_deck_repr: deck must not be NULL"},
      {[&] { return corvu_deck_repr(d, text, 8, nullptr); }, "corvu_deck_repr: out_length must not be NULL"},
  };
  for (const auto& c : cases) {
    // Keeps the text of an earlier case from standing in for one that this case failed to set.
    corvu_clear_last_error();
    EXPECT_EQ(c.call(), CORVU_E_INVALID) << c.message;
    EXPECT_STREQ(corvu_last_error_message(), c.message);
  }
  EXPECT_EQ(h.size(), 52);  // no failing call dealt anything
}

TEST(DeckFamily, CreateFromCardsFailuresLeaveNull) {
  // The value is never used as a deck. It only shows that the failing call itself stores NULL in
  // the output.
  corvu_deck_t* d = reinterpret_cast<corvu_deck_t*>(&d);  // not NULL before the call
  const uint8_t duplicate[] = {5, 5};
  EXPECT_EQ(corvu_deck_create_from_cards(duplicate, 2, &d), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "Deck::set_cards: duplicate card");
  EXPECT_EQ(d, nullptr);
  // 60 lies above the last card id, 51.
  const uint8_t invalid[] = {5, 60};
  EXPECT_EQ(corvu_deck_create_from_cards(invalid, 2, &d), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "Deck::set_cards: invalid Card id");
  EXPECT_EQ(d, nullptr);
  d = reinterpret_cast<corvu_deck_t*>(&d);
  EXPECT_EQ(corvu_deck_create_from_cards(nullptr, -1, &d), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_deck_create_from_cards: count must not be negative");
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(corvu_deck_create_from_cards(nullptr, 2, &d), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_deck_create_from_cards: ids must not be NULL when count > 0");
  // NULL ids are accepted when count is 0, and the result is a real, empty deck that still has to
  // be destroyed.
  ASSERT_EQ(corvu_deck_create_from_cards(nullptr, 0, &d), CORVU_OK);
  int empty = 0;
  EXPECT_EQ(corvu_deck_empty(d, &empty), CORVU_OK);
  EXPECT_EQ(empty, 1);
  corvu_deck_destroy(d);
  // Destroying NULL must be accepted, which lets the DeckHandle destructor run even if its create
  // call failed.
  corvu_deck_destroy(nullptr);
}

// A fresh deck has id 51 on top. The steps share one deck and depend on each other: two cards
// dealt leave 50, two more by mask leave 48, and burning 45 leaves ids 0, 1 and 2.
TEST(DeckFamily, DealsFromTheTop) {
  DeckHandle h;
  uint8_t ids[8] = {};
  int n = -1;
  ASSERT_EQ(corvu_deck_deal(h.deck, 2, ids, 2, &n), CORVU_OK);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(ids[0], 51);
  EXPECT_EQ(ids[1], 50);
  uint64_t mask = 0;
  ASSERT_EQ(corvu_deck_deal_mask(h.deck, 2, &mask), CORVU_OK);
  // Ids 49 and 48 come off next, so the mask is binary 11 shifted left by 48.
  EXPECT_EQ(mask, (uint64_t{3} << 48));
  ASSERT_EQ(corvu_deck_burn(h.deck, 45), CORVU_OK);
  EXPECT_EQ(h.size(), 3);
  // The capacity check uses n, not the cards left.
  EXPECT_EQ(corvu_deck_deal(h.deck, 5, ids, 4, &n), CORVU_E_INVALID);
  // Five are asked for and three remain, so n reports 3 and the ids come out as 2, 1, 0.
  ASSERT_EQ(corvu_deck_deal(h.deck, 5, ids, 5, &n), CORVU_OK);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(ids[2], 0);
  ASSERT_EQ(corvu_deck_deal(h.deck, 1, ids, 1, &n), CORVU_OK);
  EXPECT_EQ(n, 0);
  // A negative n deals nothing and still succeeds; a capacity of 0 is enough because 0 >= -2.
  ASSERT_EQ(corvu_deck_deal(h.deck, -2, ids, 0, &n), CORVU_OK);
  EXPECT_EQ(n, 0);
}

TEST(DeckFamily, SeededShuffleAndReset) {
  DeckHandle a, b;
  ASSERT_EQ(corvu_deck_shuffle_seeded(a.deck, 42), CORVU_OK);
  ASSERT_EQ(corvu_deck_shuffle_seeded(b.deck, 42), CORVU_OK);
  EXPECT_EQ(a.ids(), b.ids());
  char text[128];
  int len = 0;
  ASSERT_EQ(corvu_deck_repr(a.deck, text, sizeof text, &len), CORVU_OK);
  // Two characters per card: 52 * 2 = 104, which fits the buffer with its terminator.
  EXPECT_EQ(len, 104);
  // Pins the order that seed 42 produces. A changed shuffle algorithm fails here even though both
  // decks above would still agree with each other.
  EXPECT_EQ(std::string(text).substr(0, 6), "9hTh2c");
  ASSERT_EQ(corvu_deck_shuffle(b.deck), CORVU_OK);
  // An equal order is possible in principle, but far too unlikely to make the test flaky.
  EXPECT_NE(a.ids(), b.ids());
  // With 0 the deck returns to ascending ids. For the call with 1 only the size is checked, not
  // the order.
  ASSERT_EQ(corvu_deck_reset(a.deck, 0), CORVU_OK);
  EXPECT_EQ(a.ids().front(), 0);
  EXPECT_EQ(a.ids().back(), 51);
  ASSERT_EQ(corvu_deck_reset(a.deck, 1), CORVU_OK);
  EXPECT_EQ(a.size(), 52);
}

TEST(DeckFamily, ContentsQueriesAndEdits) {
  DeckHandle h;
  int total = -1;
  // A NULL buffer with capacity 0 asks only for the size.
  ASSERT_EQ(corvu_deck_get_cards(h.deck, nullptr, 0, &total), CORVU_OK);
  EXPECT_EQ(total, 52);
  uint8_t two[2];
  ASSERT_EQ(corvu_deck_get_cards(h.deck, two, 2, &total), CORVU_OK);
  EXPECT_EQ(total, 52);
  EXPECT_EQ(two[1], 1);

  // Removing ignores an id that is no card, whereas set_cards rejects one as invalid.
  const uint8_t absent[] = {60};
  ASSERT_EQ(corvu_deck_remove_cards(h.deck, absent, 1), CORVU_OK);
  EXPECT_EQ(h.size(), 52);
  const uint8_t aces[] = {51, 12};
  ASSERT_EQ(corvu_deck_remove_cards(h.deck, aces, 2), CORVU_OK);
  EXPECT_EQ(h.size(), 50);

  // The repeat comes after two valid ids, so a set_cards that edited the deck as it went would be
  // caught by the comparison with the earlier contents.
  const uint8_t dup[] = {1, 2, 1};
  const auto before = h.ids();
  EXPECT_EQ(corvu_deck_set_cards(h.deck, dup, 3), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "Deck::set_cards: duplicate card");
  EXPECT_EQ(h.ids(), before);
  const uint8_t three[] = {7, 3, 9};
  ASSERT_EQ(corvu_deck_set_cards(h.deck, three, 3), CORVU_OK);
  EXPECT_EQ(h.ids(), (std::vector<int>{7, 3, 9}));

  int flag = -1;
  ASSERT_EQ(corvu_deck_has_cards(h.deck, 3, &flag), CORVU_OK);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(corvu_deck_has_cards(h.deck, 4, &flag), CORVU_OK);
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(corvu_deck_empty(h.deck, &flag), CORVU_OK);
  EXPECT_EQ(flag, 0);

  // Room for three characters and the terminator. The full text "9c5cJc" is cut inside the second
  // card, while len still reports all 6 characters.
  char text[4];
  int len = 0;
  ASSERT_EQ(corvu_deck_repr(h.deck, text, sizeof text, &len), CORVU_OK);
  EXPECT_EQ(len, 6);
  EXPECT_STREQ(text, "9c5");
  ASSERT_EQ(corvu_deck_set_cards(h.deck, nullptr, 0), CORVU_OK);
  ASSERT_EQ(corvu_deck_repr(h.deck, text, sizeof text, &len), CORVU_OK);
  EXPECT_EQ(len, 0);
  EXPECT_STREQ(text, "");
}

TEST(DeckFamily, RandomHands) {
  // A hand depends on the seed and its own index, not on where the call starts: 3000 hands from
  // index 2000 must equal positions 2000 to 4999 of the longer run. The dead mask 0xF keeps ids 0
  // to 3 out of the hands.
  std::vector<uint64_t> whole(5000), tail(3000);
  ASSERT_EQ(corvu_random_hands(9, 0, 5000, 7, 0xF, whole.data()), CORVU_OK);
  ASSERT_EQ(corvu_random_hands(9, 2000, 3000, 7, 0xF, tail.data()), CORVU_OK);
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), whole.begin() + 2000));  // one stream, any pieces
  for (const uint64_t hand : whole) {
    EXPECT_EQ(__builtin_popcountll(hand), 7);
    EXPECT_EQ(hand & 0xF, 0u);
  }
  ASSERT_EQ(corvu_random_hands(9, 0, 0, 7, 0, nullptr), CORVU_OK);

  // A marker that shows whether any of the failing calls below wrote to the output.
  uint64_t out[1] = {77};
  const struct {
    std::function<int()> call;
    const char* message;
  } failures[] = {
      {[&] { return corvu_random_hands(1, -1, 1, 7, 0, out); }, "corvu_random_hands: first must not be negative"},
      {[&] { return corvu_random_hands(1, 0, -1, 7, 0, out); }, "corvu_random_hands: count must not be negative"},
      {[&] { return corvu_random_hands(1, 0, 1, 7, 0, nullptr); },
       "corvu_random_hands: out_hands must not be NULL when count > 0"},
      {[&] { return corvu_random_hands(1, INT64_MAX, 1, 7, 0, out); },
       "corvu_random_hands: first + count must fit 63 bits"},
      {[&] { return corvu_random_hands(1, 0, 1, 0, 0, out); },
       "random_hands: cards must be from 1 to the 52 cards outside the dead ones, got 0"},
  };
  for (const auto& f : failures) {
    EXPECT_EQ(f.call(), CORVU_E_INVALID) << f.message;
    EXPECT_STREQ(corvu_last_error_message(), f.message);
  }
  EXPECT_EQ(out[0], 77u);  // a failed call writes nothing
}

}  // namespace
