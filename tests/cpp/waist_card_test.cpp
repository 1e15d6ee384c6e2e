/*
 * Exercises the C card functions, which convert between ids, rank and suit, text and bit masks.
 * Failing calls are gathered in a table of Failure entries that expect_failures runs, checking
 * status and exact message. The remaining tests check what successful calls return, what failing
 * ones leave untouched, and how results are cut to the caller's buffer. The expected values rest
 * on one numbering: an id is 13 times the suit plus the rank minus 2, from 0 to 51.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "corvu/corvu.h"

namespace {

// One failing call and what it must report. The name appears in the test output, to tell apart
// cases that share a message.
struct Failure {
  const char* name;
  // Holds a lambda that refers to locals of the test, so an entry must not outlive the test that
  // built it.
  std::function<int()> call;
  int status;
  const char* message;
};

// Every failing call returns its status and leaves exactly its message.
void expect_failures(const std::vector<Failure>& cases) {
  for (const auto& c : cases) {
    // The cases for rank 1 and rank 15 follow each other with the same text. Clearing first means
    // the second has to set its message itself.
    corvu_clear_last_error();
    EXPECT_EQ(c.call(), c.status) << c.name;
    EXPECT_STREQ(corvu_last_error_message(), c.message) << c.name;
  }
}

// Messages that start with the C function's name come from its own argument checks; texts such as
// "Invalid rank char" come from the core. Where two arguments are bad, a null output is reported
// ahead of a bad value: corvu_card_rank(52, nullptr) complains of the pointer, and with a pointer
// given, of the id.
TEST(CardFamily, ArgumentAndCoreErrors) {
  uint8_t id = 0;
  int value = 0, found = 0;
  char ch = 0;
  uint64_t mask = 0;
  const uint8_t ids[] = {1, 2};
  // The status is written as the number -1, so the table pins the value that C callers see and not
  // just the name of the constant.
  expect_failures({
      {"rank_suit null", [&] { return corvu_card_from_rank_suit(14, 3, nullptr); }, -1,
       "corvu_card_from_rank_suit: out_id must not be NULL"},
      {"rank_suit bad", [&] { return corvu_card_from_rank_suit(15, 3, &id); }, -1, "Invalid rank or suit"},
      {"from_string both null", [&] { return corvu_card_from_string(nullptr, nullptr); }, -1,
       "corvu_card_from_string: text must not be NULL"},
      {"from_string out null", [&] { return corvu_card_from_string("As", nullptr); }, -1,
       "corvu_card_from_string: out_id must not be NULL"},
      {"from_string long", [&] { return corvu_card_from_string("Ahh", &id); }, -1, "Card string must be 2 characters"},
      {"from_string rank", [&] { return corvu_card_from_string("Zs", &id); }, -1, "Invalid rank char"},
      {"from_string suit", [&] { return corvu_card_from_string("Ax", &id); }, -1, "Invalid suit char"},
      {"from_id null", [&] { return corvu_card_from_id(3, nullptr); }, -1,
       "corvu_card_from_id: out_id must not be NULL"},
      {"rank null first", [&] { return corvu_card_rank(52, nullptr); }, -1,
       "corvu_card_rank: out_rank must not be NULL"},
      {"rank id", [&] { return corvu_card_rank(52, &value); }, -1, "corvu_card_rank: id must be in [0, 51]"},
      {"suit null", [&] { return corvu_card_suit(0, nullptr); }, -1, "corvu_card_suit: out_suit must not be NULL"},
      {"suit id", [&] { return corvu_card_suit(255, &value); }, -1, "corvu_card_suit: id must be in [0, 51]"},
      {"to_string null", [&] { return corvu_card_to_string(0, nullptr, 0, nullptr); }, -1,
       "corvu_card_to_string: out_length must not be NULL"},
      {"repr null", [&] { return corvu_card_repr(0, nullptr, 0, nullptr); }, -1,
       "corvu_card_repr: out_length must not be NULL"},
      {"try_rank rank null", [&] { return corvu_try_rank_from_char('A', nullptr, nullptr); }, -1,
       "corvu_try_rank_from_char: out_rank must not be NULL"},
      {"try_rank found null", [&] { return corvu_try_rank_from_char('A', &value, nullptr); }, -1,
       "corvu_try_rank_from_char: out_found must not be NULL"},
      {"try_suit suit null", [&] { return corvu_try_suit_from_char('s', nullptr, &found); }, -1,
       "corvu_try_suit_from_char: out_suit must not be NULL"},
      {"try_suit found null", [&] { return corvu_try_suit_from_char('s', &value, nullptr); }, -1,
       "corvu_try_suit_from_char: out_found must not be NULL"},
      {"rank_to_char null", [&] { return corvu_rank_to_char(20, nullptr); }, -1,
       "corvu_rank_to_char: out_char must not be NULL"},
      {"rank_to_char low", [&] { return corvu_rank_to_char(1, &ch); }, -1,
       "corvu_rank_to_char: rank must be in [2, 14]"},
      {"rank_to_char high", [&] { return corvu_rank_to_char(15, &ch); }, -1,
       "corvu_rank_to_char: rank must be in [2, 14]"},
      {"card_to_mask null", [&] { return corvu_card_to_mask(0, nullptr); }, -1,
       "corvu_card_to_mask: out_mask must not be NULL"},
      {"card_to_mask invalid", [&] { return corvu_card_to_mask(255, &mask); }, -1, "card_to_mask: invalid Card id"},
      {"cards_to_mask null first", [&] { return corvu_cards_to_mask(ids, -1, nullptr); }, -1,
       "corvu_cards_to_mask: out_mask must not be NULL"},
      {"cards_to_mask negative", [&] { return corvu_cards_to_mask(ids, -1, &mask); }, -1,
       "corvu_cards_to_mask: count must not be negative"},
      {"cards_to_mask ids null", [&] { return corvu_cards_to_mask(nullptr, 1, &mask); }, -1,
       "corvu_cards_to_mask: ids must not be NULL when count > 0"},
      {"mask_to_ids null", [&] { return corvu_mask_to_ids(7, nullptr, 0, nullptr); }, -1,
       "corvu_mask_to_ids: out_total must not be NULL"},
      {"cards_per_hand null", [&] { return corvu_cards_per_hand(0, nullptr); }, -1,
       "corvu_cards_per_hand: out_count must not be NULL"},
      {"cards_per_hand game", [&] { return corvu_cards_per_hand(8, &value); }, -1,
       "corvu_cards_per_hand: unknown game"},
      {"cards_per_hand negative game", [&] { return corvu_cards_per_hand(-1, &value); }, -1,
       "corvu_cards_per_hand: unknown game"},
  });
}

TEST(CardFamily, FailedCallsWriteNothing) {
  uint64_t mask = 77;
  // The first id is good and the second is not, so the call fails partway through the list. The
  // mask must still be 77, not the bit of card 51.
  const uint8_t ids[] = {51, 200};
  EXPECT_EQ(corvu_cards_to_mask(ids, 2, &mask), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "cards_to_mask: invalid Card id");
  EXPECT_EQ(mask, 77u);
  int rank = 9;
  EXPECT_EQ(corvu_card_rank(60, &rank), CORVU_E_INVALID);
  EXPECT_EQ(rank, 9);
}

TEST(CardFamily, Successes) {
  uint8_t id = 0;
  ASSERT_EQ(corvu_card_from_rank_suit(14, 3, &id), CORVU_OK);
  // 3 * 13 + 14 - 2 = 51, the ace of spades and the highest id.
  EXPECT_EQ(id, 51);
  ASSERT_EQ(corvu_card_from_string("td", &id), CORVU_OK);
  // 1 * 13 + 10 - 2 = 21. The lower-case rank is accepted.
  EXPECT_EQ(id, 21);
  ASSERT_EQ(corvu_card_from_id(60, &id), CORVU_OK);
  // An id out of range is not an error here: the call succeeds and gives 255, the id that
  // card_to_mask refuses as invalid.
  EXPECT_EQ(id, 255);
  int value = 0, found = 0;
  ASSERT_EQ(corvu_card_rank(21, &value), CORVU_OK);
  EXPECT_EQ(value, 10);
  ASSERT_EQ(corvu_card_suit(21, &value), CORVU_OK);
  EXPECT_EQ(value, 1);
  ASSERT_EQ(corvu_try_rank_from_char('q', &value, &found), CORVU_OK);
  // One number checks both outputs: rank 12 and found 1 make 121.
  EXPECT_EQ(value * 10 + found, 121);
  ASSERT_EQ(corvu_try_rank_from_char('x', &value, &found), CORVU_OK);
  // The outputs still hold 12 and 1 from the call before, so a character that is no rank must
  // reset them, and the status stays OK.
  EXPECT_EQ(value + found, 0);
  ASSERT_EQ(corvu_try_suit_from_char('H', &value, &found), CORVU_OK);
  // Hearts are suit 2, giving 2 * 10 + 1. The suit is read in upper case too.
  EXPECT_EQ(value * 10 + found, 21);
  ASSERT_EQ(corvu_try_suit_from_char('x', &value, &found), CORVU_OK);
  EXPECT_EQ(value + found, 0);
  char ch = 0;
  ASSERT_EQ(corvu_rank_to_char(10, &ch), CORVU_OK);
  EXPECT_EQ(ch, 'T');
  // Game 0 deals two cards to a hand and game 1 deals four.
  for (const auto& [game, count] : {std::pair{0, 2}, std::pair{1, 4}}) {
    ASSERT_EQ(corvu_cards_per_hand(game, &value), CORVU_OK);
    EXPECT_EQ(value, count);
  }
}

TEST(CardFamily, TextRule) {
  char buf[16];
  int len = -1;
  // Room for 2 means one character and the terminator, so "As" is cut to "A" while the length
  // still says 2.
  ASSERT_EQ(corvu_card_to_string(51, buf, 2, &len), CORVU_OK);
  EXPECT_EQ(len, 2);
  EXPECT_STREQ(buf, "A");
  // Filling the buffer first shows that a capacity of 0 writes nothing, not even a terminator.
  std::memset(buf, 'x', sizeof buf);
  len = -1;
  ASSERT_EQ(corvu_card_to_string(51, buf, 0, &len), CORVU_OK);
  EXPECT_EQ(len, 2);
  EXPECT_EQ(buf[0], 'x');
  len = -1;
  // A null buffer is accepted even with a capacity above 0, and the length is still reported.
  ASSERT_EQ(corvu_card_to_string(51, nullptr, 16, &len), CORVU_OK);
  EXPECT_EQ(len, 2);
  // An id that is no card gives a text instead of an error.
  ASSERT_EQ(corvu_card_to_string(77, buf, 16, &len), CORVU_OK);
  EXPECT_EQ(len, 7);
  EXPECT_STREQ(buf, "Invalid");
  ASSERT_EQ(corvu_card_repr(77, buf, 16, &len), CORVU_OK);
  EXPECT_EQ(len, 14);
  EXPECT_STREQ(buf, "<Card Invalid>");
  ASSERT_EQ(corvu_card_repr(51, buf, 16, &len), CORVU_OK);
  EXPECT_STREQ(buf, "<Card As>");
}

TEST(CardFamily, MasksAndArrayRule) {
  uint64_t mask = 1;
  // A null array is fine when the count is 0. The mask starts at 1, so reading 0 proves it was
  // written.
  ASSERT_EQ(corvu_cards_to_mask(nullptr, 0, &mask), CORVU_OK);
  EXPECT_EQ(mask, 0u);
  // Card 51 comes twice and sets the same bit, so repeats are accepted and leave two cards in the
  // mask.
  const uint8_t ids[] = {51, 0, 51};
  ASSERT_EQ(corvu_cards_to_mask(ids, 3, &mask), CORVU_OK);
  EXPECT_EQ(mask, (uint64_t{1} << 51) | 1);
  ASSERT_EQ(corvu_card_to_mask(13, &mask), CORVU_OK);
  EXPECT_EQ(mask, uint64_t{1} << 13);

  // Bits 0, 2, 4, 6 and 40 are cards; bit 62 lies above card 51 and is not counted.
  const uint64_t seven = 0b1010101 | (uint64_t{1} << 40) | (uint64_t{1} << 62);
  uint8_t out[4] = {9, 9, 9, 9};
  int total = 0;
  ASSERT_EQ(corvu_mask_to_ids(seven | (uint64_t{1} << 51), out, 3, &total), CORVU_OK);
  EXPECT_EQ(total, 6);
  // With room for 3, the three lowest ids are written and the fourth slot keeps its 9. The total
  // of 6 tells the caller how large the array should have been.
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{0, 2, 4, 9}));
  ASSERT_EQ(corvu_mask_to_ids(seven, nullptr, 0, &total), CORVU_OK);
  EXPECT_EQ(total, 5);
}

}  // namespace
