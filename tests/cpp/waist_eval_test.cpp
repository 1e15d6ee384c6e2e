/*
 * Checks the hand evaluation calls of the corvu C API: single hands, arrays of packed strengths,
 * winners, low hands and descriptive texts. Hands are written as text and turned into 64-bit masks
 * by cards(), where bit i stands for card id i. The array calls are compared with the single-hand
 * calls, whose structured result packed() turns into the same 32-bit form, over random hands from
 * draw(). Failure tests fill outputs with markers first, so that an unwanted write shows up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "corvu/corvu.h"

namespace {

// Turns text such as "2c3c" into a mask: ids 0 and 1 give binary 11. A card named twice sets its
// bit once, so repeats cannot be expressed this way; tests for them pass id arrays instead.
uint64_t cards(const std::string& text) {
  uint64_t mask = 0;
  // Comparing i + 1 with the size skips a lone last character and also handles the empty string,
  // where size() - 1 would wrap around.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    uint8_t id = 0;
    EXPECT_EQ(corvu_card_from_string(text.substr(i, 2).c_str(), &id), CORVU_OK);
    mask |= uint64_t{1} << id;
  }
  return mask;
}

// A value filled with a marker, to see which fields a call writes.
corvu_hand_value_t marked() { return {-7, -7, {-7, -7, -7, -7, -7}}; }

// Kickers lists only the meaningful ranks, highest group first, with the ace as 14.
void expect_value(const corvu_hand_value_t& v, int category, std::vector<int> kickers) {
  EXPECT_EQ(v.category, category);
  EXPECT_EQ(v.kicker_count, static_cast<int>(kickers.size()));
  // Pads with zeros after the count was compared, so unused slots must be written as 0 and a
  // leftover -7 from marked() fails.
  kickers.resize(5, 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(v.kickers[i], kickers[i]) << i;
}

// Arguments are often wrong in several ways, so each message shows which check runs first. The
// mask arrays are checked for NULL before the count is looked at, whereas
// corvu_evaluate_id_strengths checks cards_per_hand, then count, and rejects NULL arrays only when
// count is above 0.
TEST(EvalFamily, ArgumentErrorsInOrder) {
  const uint8_t ids[] = {51, 50, 49, 48, 47};
  const uint64_t masks[] = {cards("2c3c"), cards("4c5c")};
  corvu_hand_value_t v{};
  int winners[2], n = 0;
  char text[8];
  uint32_t strengths[2];
  const struct {
    std::function<int()> call;
    const char* message;
  } cases[] = {
      {[&] { return corvu_evaluate_strengths(nullptr, -1, nullptr); },
       "corvu_evaluate_strengths: masks must not be NULL"},
      {[&] { return corvu_evaluate_strengths(masks, -1, nullptr); },
       "corvu_evaluate_strengths: out_strengths must not be NULL"},
      {[&] { return corvu_evaluate_strengths(masks, -1, strengths); },
       "corvu_evaluate_strengths: count must not be negative"},
      {[&] { return corvu_evaluate_plo_strengths(nullptr, nullptr, -1, nullptr); },
       "corvu_evaluate_plo_strengths: holes must not be NULL"},
      {[&] { return corvu_evaluate_plo_strengths(masks, nullptr, -1, nullptr); },
       "corvu_evaluate_plo_strengths: boards must not be NULL"},
      {[&] { return corvu_evaluate_plo_strengths(masks, masks, -1, nullptr); },
       "corvu_evaluate_plo_strengths: out_strengths must not be NULL"},
      {[&] { return corvu_evaluate_plo_strengths(masks, masks, -1, strengths); },
       "corvu_evaluate_plo_strengths: count must not be negative"},
      {[&] { return corvu_evaluate_id_strengths(nullptr, 4, -1, nullptr); },
       "corvu_evaluate_id_strengths: cards_per_hand must be 5, 6 or 7"},
      {[&] { return corvu_evaluate_id_strengths(nullptr, 8, -1, nullptr); },
       "corvu_evaluate_id_strengths: cards_per_hand must be 5, 6 or 7"},
      {[&] { return corvu_evaluate_id_strengths(nullptr, 5, -1, nullptr); },
       "corvu_evaluate_id_strengths: count must not be negative"},
      {[&] { return corvu_evaluate_id_strengths(nullptr, 5, 1, nullptr); },
       "corvu_evaluate_id_strengths: ids must not be NULL when count > 0"},
      {[&] { return corvu_evaluate_id_strengths(ids, 5, 1, nullptr); },
       "corvu_evaluate_id_strengths: out_strengths must not be NULL when count > 0"},
      {[&] { return corvu_evaluate_cards(nullptr, -1, nullptr); }, "corvu_evaluate_cards: out_value must not be NULL"},
      {[&] { return corvu_evaluate_cards(nullptr, 0, &v); }, "corvu_evaluate_cards: ids must not be NULL"},
      {[&] { return corvu_evaluate_cards(ids, -1, &v); }, "corvu_evaluate_cards: count must not be negative"},
      {[&] { return corvu_evaluate_mask(0, nullptr); }, "corvu_evaluate_mask: out_value must not be NULL"},
      {[&] { return corvu_evaluate_hand(0, 0, 2, nullptr); }, "corvu_evaluate_hand: out_value must not be NULL"},
      {[&] { return corvu_evaluate_hand(0, 0, 8, &v); }, "corvu_evaluate_hand: unknown game"},
      {[&] { return corvu_evaluate_hand(0, 0, -1, &v); }, "corvu_evaluate_hand: unknown game"},
      {[&] { return corvu_judge(nullptr, -1, 0, 5, nullptr, -1, nullptr); }, "corvu_judge: out_count must not be NULL"},
      {[&] { return corvu_judge(nullptr, -1, 0, 5, nullptr, -1, &n); },
       "corvu_judge: num_players must not be negative"},
      {[&] { return corvu_judge(nullptr, 2, 0, 5, nullptr, -1, &n); },
       "corvu_judge: player_hole_masks must not be NULL when num_players > 0"},
      {[&] { return corvu_judge(masks, 2, 0, 5, nullptr, -1, &n); }, "corvu_judge: out_winners must not be NULL"},
      {[&] { return corvu_judge(masks, 2, 0, 5, winners, 1, &n); },
       "corvu_judge: winners_capacity must be >= num_players"},
      {[&] { return corvu_judge(masks, 2, 0, 8, winners, 2, &n); }, "corvu_judge: unknown game"},
      {[&] { return corvu_judge(nullptr, 0, 0, 8, nullptr, 0, &n); }, "corvu_judge: unknown game"},
      {[&] { return corvu_describe_hand(nullptr, text, 8, nullptr); }, "corvu_describe_hand: value must not be NULL"},
      {[&] { return corvu_describe_hand(&v, text, 8, nullptr); }, "corvu_describe_hand: out_length must not be NULL"},
      {[&] {
         // v is captured by reference and changes when the lambda runs, not when the table is
         // built. The cases run in table order, so a new describe_hand case placed after these two
         // inherits the bad count.
         v.kicker_count = 6;
         return corvu_describe_hand(&v, text, 8, &n);
       },
       "corvu_describe_hand: kicker_count must be in [0, 5]"},
      {[&] {
         v.kicker_count = -1;
         return corvu_describe_hand(&v, text, 8, &n);
       },
       "corvu_describe_hand: kicker_count must be in [0, 5]"},
      {[&] { return corvu_hand_category_name(0, text, 8, nullptr); },
       "corvu_hand_category_name: out_length must not be NULL"},
      {[&] { return corvu_hand_category_name(0, text, 8, &n); }, "corvu_hand_category_name: unknown hand category"},
      {[&] { return corvu_hand_category_name(10, text, 8, &n); }, "corvu_hand_category_name: unknown hand category"},
  };
  for (const auto& c : cases) {
    corvu_clear_last_error();
    EXPECT_EQ(c.call(), CORVU_E_INVALID) << c.message;
    EXPECT_STREQ(corvu_last_error_message(), c.message);
  }
  // Nothing to score: NULL arrays are fine.
  EXPECT_EQ(corvu_evaluate_id_strengths(nullptr, 7, 0, nullptr), CORVU_OK);
}

// Rule violations found by the evaluator come back as two statuses: repeated or invalid ids in a
// list give CORVU_E_INVALID, while wrong card counts and overlapping masks give CORVU_E_OTHER.
// Each input is built to break a chosen rule, sometimes with a second fault behind it that must
// not be the one reported.
TEST(EvalFamily, CoreFailuresMapToStatuses) {
  const uint8_t four[] = {51, 50, 49, 48};
  const uint8_t duplicate[] = {51, 50, 49, 48, 48};
  const uint8_t invalid[] = {51, 50, 49, 48, 60};
  const uint8_t eight_with_invalid[] = {51, 50, 49, 48, 47, 46, 45, 99};
  const uint8_t repeat_then_invalid[] = {51, 51, 49, 48, 47, 46, 200};
  const uint8_t sixty_four[] = {1, 2, 3, 4, 5, 64};
  // Seven valid ids where only the last repeats the first, so the check has to cover the whole
  // list and not just neighbours.
  const uint8_t repeat_last[] = {0, 13, 26, 39, 1, 14, 0};
  // Both players hold 2c. As Hold'em that is an overlap; as PLO the two-card hands fail the hole
  // card count, which is reported instead.
  const uint64_t two_players[] = {cards("2c3c"), cards("2c4c")};
  const uint64_t flop = cards("AsKdQh");
  // Shared by the judge cases and checked once after the loop, so no failing judge call may write
  // either output.
  int winners[2] = {-9, -9}, n = -9;
  const struct {
    std::function<int(corvu_hand_value_t*)> call;
    int status;
    const char* message;
  } cases[] = {
      {[&](corvu_hand_value_t* v) { return corvu_evaluate_cards(four, 4, v); }, CORVU_E_OTHER,
       "evaluate_cards requires 5 to 7 cards"},
      {[&](corvu_hand_value_t* v) { return corvu_evaluate_cards(four, 0, v); }, CORVU_E_OTHER,
       "evaluate_cards requires 5 to 7 cards"},
      {[&](corvu_hand_value_t* v) { return corvu_evaluate_cards(duplicate, 5, v); }, CORVU_E_INVALID,
       "evaluate_cards: duplicate cards in input"},
      {[&](corvu_hand_value_t* v) { return corvu_evaluate_cards(invalid, 5, v); }, CORVU_E_INVALID,
       "cards_to_mask: invalid Card id"},
      // The count comes first, then invalid cards, then repeats; 64 is no
      // card even though its low bits are those of card 0.
      {[&](corvu_hand_value_t* v) { return corvu_evaluate_cards(eight_with_invalid, 8, v); }, CORVU_E_OTHER,
       "evaluate_cards requires 5 to 7 cards"},
      {[&](corvu_hand_value_t* v) { return corvu_evaluate_cards(repeat_then_invalid, 7, v); }, CORVU_E_INVALID,
       "cards_to_mask: invalid Card id"},
      {[&](corvu_hand_value_t* v) { return corvu_evaluate_cards(sixty_four, 6, v); }, CORVU_E_INVALID,
       "cards_to_mask: invalid Card id"},
      {[&](corvu_hand_value_t* v) { return corvu_evaluate_cards(repeat_last, 7, v); }, CORVU_E_INVALID,
       "evaluate_cards: duplicate cards in input"},
      {[&](corvu_hand_value_t* v) { return corvu_evaluate_mask(cards("AsKs"), v); }, CORVU_E_OTHER,
       "evaluate_mask requires 5 to 7 cards"},
      {[&](corvu_hand_value_t* v) { return corvu_evaluate_hand(cards("AsKs"), cards("2c3c"), 0, v); }, CORVU_E_OTHER,
       "evaluate_hand requires 3 to 5 board cards"},
      {[&](corvu_hand_value_t* v) { return corvu_evaluate_hand(flop, cards("2c3c"), 1, v); }, CORVU_E_OTHER,
       "evaluate_hand: PLO requires exactly 4 hole cards"},
      {[&](corvu_hand_value_t* v) { return corvu_evaluate_hand(flop, cards("2c3c4c"), 0, v); }, CORVU_E_OTHER,
       "evaluate_hand: Hold'em requires exactly 2 hole cards"},
      {[&](corvu_hand_value_t* v) { return corvu_evaluate_hand(flop, cards("As3c"), 0, v); }, CORVU_E_OTHER,
       "evaluate_hand: board and hole overlap"},
      {[&](corvu_hand_value_t*) { return corvu_judge(nullptr, 0, flop, 0, nullptr, 0, &n); }, CORVU_E_OTHER,
       "judge (Hold'em) requires at least one player"},
      {[&](corvu_hand_value_t*) { return corvu_judge(nullptr, 0, cards("As"), 1, nullptr, 0, &n); }, CORVU_E_OTHER,
       "judge (PLO) requires 3 to 5 board cards"},
      {[&](corvu_hand_value_t*) { return corvu_judge(two_players, 2, flop, 0, winners, 2, &n); }, CORVU_E_OTHER,
       "judge (Hold'em): overlapping cards"},
      {[&](corvu_hand_value_t*) { return corvu_judge(two_players, 2, flop, 1, winners, 2, &n); }, CORVU_E_OTHER,
       "judge (PLO): invalid hole card count"},
  };
  for (const auto& c : cases) {
    // A fresh marker for each case, so one case's write cannot hide in the next.
    corvu_hand_value_t v = marked();
    EXPECT_EQ(c.call(&v), c.status) << c.message;
    EXPECT_STREQ(corvu_last_error_message(), c.message);
    EXPECT_EQ(v.category, -7) << "a failed call wrote its output: " << c.message;
  }
  EXPECT_EQ(n, -9);
  EXPECT_EQ(winners[0], -9);
}

TEST(EvalFamily, EvaluatesAndFillsEveryField) {
  corvu_hand_value_t v = marked();
  ASSERT_EQ(corvu_evaluate_mask(cards("AsKsQsJsTs"), &v), CORVU_OK);
  // A straight flush needs one kicker, the rank of its top card.
  expect_value(v, 9, {14});
  const uint8_t ids[] = {51, 38, 25, 12, 50, 37, 0};  // four aces, two kings, a deuce
  v = marked();
  ASSERT_EQ(corvu_evaluate_cards(ids, 7, &v), CORVU_OK);
  // The kicker is the king; its pair and the deuce play no part.
  expect_value(v, 8, {14, 13});
  v = marked();
  // The board comes before the hole cards in the argument list. PLO plays exactly two hole and
  // three board cards, so the royal flush these spades seem to offer does not count. The best hand
  // is A-K with T-9-2, a high card.
  ASSERT_EQ(corvu_evaluate_hand(cards("Ts9s2d"), cards("AsKsQsJs"), 1, &v), CORVU_OK);
  expect_value(v, 1, {14, 13, 10, 9, 2});
  // In Hold'em the two hole cards join three board spades, which makes an ace-high flush.
  ASSERT_EQ(corvu_evaluate_hand(cards("Ts9s2s"), cards("AsKs"), 0, &v), CORVU_OK);
  expect_value(v, 6, {14, 13, 10, 9, 2});
}

// The packed strength of a C hand value.
uint32_t packed(const corvu_hand_value_t& v) {
  // Category sits in bits 20 and up, then five kickers of four bits each from bit 16 down to bit
  // 0, so comparing the numbers compares category first and kickers in order. Four aces with a
  // king give 8, 14, 13 and zeros: 0x8ED000. Each kicker must fit four bits, or it would spill
  // into its neighbour.
  uint32_t strength = static_cast<uint32_t>(v.category) << 20;
  for (int i = 0; i < 5; ++i) strength |= static_cast<uint32_t>(v.kickers[i]) << (16 - 4 * i);
  return strength;
}

// n distinct random cards outside `used`, which gains them.
uint64_t draw(std::mt19937_64& rng, int n, uint64_t& used) {
  // Picks random ids and tries again when one is taken. At least n of the 52 ids must be free in
  // used, otherwise the loop never ends.
  uint64_t mask = 0;
  while (n > 0) {
    const uint64_t bit = uint64_t{1} << (rng() % 52);
    if (used & bit) continue;
    used |= bit;
    mask |= bit;
    --n;
  }
  return mask;
}

TEST(EvalFamily, StrengthArraysMatchSingleHands) {
  // A fixed seed deals the same hands on every run, so a mismatch can be reproduced.
  std::mt19937_64 rng(5);
  std::vector<uint64_t> masks, holes, boards;
  // Every third hand is dealt from one or two suits, so that flushes are common.
  auto cards_outside_two_suits = [&] {
    // 0x1FFF covers the 13 ids of one suit, shifted by 0, 13, 26 or 39. The complement marks
    // everything outside the two chosen suits as used. Both picks may hit the same suit, which
    // still leaves 13 cards, enough for the nine that holes and board need together.
    return ~((uint64_t{0x1FFF} << (13 * (rng() % 4))) | (uint64_t{0x1FFF} << (13 * (rng() % 4))));
  };
  for (int i = 0; i < 30000; ++i) {
    uint64_t used = i % 3 == 2 ? cards_outside_two_suits() : 0;
    // Sizes cycle through 5, 6 and 7 cards, so the hands dealt from few suits have seven.
    masks.push_back(draw(rng, 5 + i % 3, used) | (i % 7 == 0 ? uint64_t{1} << 60 : 0));  // high bits are ignored
    // Starts over, as the PLO hand is independent of the mask above. From here on used is shared,
    // which keeps the hole cards and board from overlapping.
    used = i % 3 == 2 ? cards_outside_two_suits() : 0;
    holes.push_back(draw(rng, 4, used));
    boards.push_back(draw(rng, 5, used));
  }
  const auto n = static_cast<int64_t>(masks.size());
  std::vector<uint32_t> holdem(masks.size()), plo(masks.size());
  ASSERT_EQ(corvu_evaluate_strengths(masks.data(), n, holdem.data()), CORVU_OK);
  ASSERT_EQ(corvu_evaluate_plo_strengths(holes.data(), boards.data(), n, plo.data()), CORVU_OK);
  for (size_t i = 0; i < masks.size(); ++i) {
    corvu_hand_value_t v{};
    // ASSERT stops at the first mismatch, with the mask in hex, instead of flooding the log with
    // up to 30000 failures.
    ASSERT_EQ(corvu_evaluate_mask(masks[i], &v), CORVU_OK);
    ASSERT_EQ(holdem[i], packed(v)) << std::hex << masks[i];
    ASSERT_EQ(corvu_evaluate_hand(boards[i], holes[i], 1, &v), CORVU_OK);
    ASSERT_EQ(plo[i], packed(v)) << std::hex << boards[i] << " " << holes[i];
  }
  // A count of 0 is a valid call with nothing to score.
  EXPECT_EQ(corvu_evaluate_strengths(masks.data(), 0, holdem.data()), CORVU_OK);
  EXPECT_EQ(corvu_evaluate_plo_strengths(holes.data(), boards.data(), 0, plo.data()), CORVU_OK);
}

// A bad hand fails the call naming its index i; strengths before i may have
// been written (as the right values), those from i on are untouched. Omaha
// arrays are all checked first, so a failed call writes nothing.
TEST(EvalFamily, StrengthArraysStopAtTheFirstBadHand) {
  // The seven-card hand is the base for the bad masks below, and hole and board are valid partners
  // for the Omaha cases.
  const uint64_t seven = cards("AsKsQsJsTs2d3c"), hole = cards("AsKs2d3c"), board = cards("QhJhTh9c8c");
  std::vector<uint64_t> many(1500, seven);
  // Every third hand gets six cards, so the array mixes sizes and values.
  for (size_t i = 0; i < many.size(); i += 3) many[i] = cards("7c7d7h2s2d3c");
  const struct {
    size_t bad;
    uint64_t mask;
    const char* message;
  } holdem[] = {
      {2, cards("AsKsQsJs"), "corvu_evaluate_strengths: masks[2] must hold 5 to 7 cards"},
      {1, seven | cards("4c"), "corvu_evaluate_strengths: masks[1] must hold 5 to 7 cards"},
      {0, uint64_t{0x1F} << 52, "corvu_evaluate_strengths: masks[0] must hold 5 to 7 cards"},
      {1300, 0, "corvu_evaluate_strengths: masks[1300] must hold 5 to 7 cards"},
  };
  for (const auto& c : holdem) {
    std::vector<uint64_t> masks = many;
    masks[c.bad] = c.mask;
    masks.back() = 0;  // a later bad hand changes nothing
    // No real strength can equal this marker: categories end at 9, so strengths stay below
    // 0xA00000.
    std::vector<uint32_t> out(masks.size(), 0xDEADBEEF);
    EXPECT_EQ(corvu_evaluate_strengths(masks.data(), static_cast<int64_t>(masks.size()), out.data()), CORVU_E_INVALID);
    EXPECT_STREQ(corvu_last_error_message(), c.message);
    for (size_t i = 0; i < out.size(); ++i) {
      corvu_hand_value_t v{};
      if (i >= c.bad) {
        // Nothing from the bad hand on may be written, not even a hand that is valid in itself.
        ASSERT_EQ(out[i], 0xDEADBEEF) << c.message << ": written at " << i;
      } else if (out[i] != 0xDEADBEEF) {
        // Strengths before the bad hand may be missing, but those present have to be right.
        ASSERT_EQ(corvu_evaluate_mask(masks[i], &v), CORVU_OK);
        ASSERT_EQ(out[i], packed(v)) << i;
      }
    }
  }
  const struct {
    uint64_t hole, board;
    const char* message;
  } plo[] = {
      {cards("AsKs2d"), board, "corvu_evaluate_plo_strengths: holes[1] must hold 4 cards"},
      {hole, cards("QhJhTh9c"), "corvu_evaluate_plo_strengths: boards[1] must hold 5 cards"},
      {hole, cards("QhJhTh9cAs"), "corvu_evaluate_plo_strengths: holes[1] and boards[1] share a card"},
  };
  for (const auto& c : plo) {
    // The bad hand sits between two good ones, so the unchanged out[0] shows that nothing is
    // scored until the whole input has been checked.
    const uint64_t holes[] = {hole, c.hole, hole}, boards[] = {board, c.board, board};
    uint32_t out[3] = {7, 7, 7};
    EXPECT_EQ(corvu_evaluate_plo_strengths(holes, boards, 3, out), CORVU_E_INVALID);
    EXPECT_STREQ(corvu_last_error_message(), c.message);
    EXPECT_EQ(out[0], 7u);
    EXPECT_EQ(out[1], 7u);
    EXPECT_EQ(out[2], 7u);
  }
}

// Each hand is drawn as a mask, listed as ids and shuffled, and then scored from both forms, so
// card order must not matter. The array call has to return the same strengths for 5, 6 and 7 cards
// per hand.
TEST(EvalFamily, IdStrengthArraysMatchSingleHands) {
  std::mt19937_64 rng(9);
  for (const int per_hand : {5, 6, 7}) {
    std::vector<uint8_t> ids;
    std::vector<uint32_t> expected;
    for (int h = 0; h < 5000; ++h) {
      uint64_t used = 0;
      draw(rng, per_hand, used);
      // Walks the set bits from low to high: countr_zero reads the lowest id and m & (m - 1)
      // clears it.
      for (uint64_t m = used; m != 0; m &= m - 1) ids.push_back(static_cast<uint8_t>(std::countr_zero(m)));
      // Only the last per_hand ids belong to this hand; shuffling more would mix cards between
      // hands.
      std::shuffle(ids.end() - per_hand, ids.end(), rng);
      corvu_hand_value_t v{};
      ASSERT_EQ(corvu_evaluate_cards(&*(ids.end() - per_hand), per_hand, &v), CORVU_OK);
      expected.push_back(packed(v));
      ASSERT_EQ(corvu_evaluate_mask(used, &v), CORVU_OK);
      ASSERT_EQ(expected.back(), packed(v));
    }
    std::vector<uint32_t> out(expected.size());
    ASSERT_EQ(corvu_evaluate_id_strengths(ids.data(), per_hand, static_cast<int64_t>(out.size()), out.data()),
              CORVU_OK);
    EXPECT_EQ(out, expected) << per_hand << " cards per hand";

    // The first bad hand is named, and nothing from it on is written.
    ids[static_cast<size_t>(per_hand) * 4000 + 1] = ids[static_cast<size_t>(per_hand) * 4000];
    // A later fault, an id one past the last card, which must not be the one reported.
    ids[static_cast<size_t>(per_hand) * 4500] = 52;
    // Zero serves as the marker, since each valid hand has a category of at least 1 and so a
    // strength above zero.
    std::fill(out.begin(), out.end(), 0u);
    ASSERT_EQ(corvu_evaluate_id_strengths(ids.data(), per_hand, static_cast<int64_t>(out.size()), out.data()),
              CORVU_E_INVALID);
    const std::string first = std::to_string(per_hand * 4000), last = std::to_string(per_hand * 4001 - 1);
    EXPECT_EQ(corvu_last_error_message(), "corvu_evaluate_id_strengths: hand 4000 (ids[" + first + ".." + last +
                                              "]) repeats card id " + std::to_string(ids[per_hand * 4000]));
    for (size_t i = 0; i < out.size(); ++i) {
      if (i >= 4000) {
        ASSERT_EQ(out[i], 0u) << i;
      } else if (out[i] != 0) {
        // Earlier hands may have been left unwritten, but a written one must hold its right
        // strength.
        ASSERT_EQ(out[i], expected[i]) << i;
      }
    }
  }
}

TEST(EvalFamily, JudgeWritesWinnersAscending) {
  // On the first board, ace to ten is already a straight that neither of the first two players can
  // improve, so both win.
  const uint64_t tied[] = {cards("2c3d"), cards("4c5d"), cards("AhAd")};
  const uint64_t board = cards("AsKdQhJcTs");
  int winners[3] = {-1, -1, -1}, n = -1;
  ASSERT_EQ(corvu_judge(tied, 2, board, 0, winners, 2, &n), CORVU_OK);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(winners[0], 0);
  EXPECT_EQ(winners[1], 1);
  // tied + 1 passes the last two hands, so winner 1 counts from that start and means AhAd. The
  // capacity may exceed the number of players.
  ASSERT_EQ(corvu_judge(tied + 1, 2, cards("2s7h9d"), 0, winners, 3, &n), CORVU_OK);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(winners[0], 1);
}

TEST(EvalFamily, TextsFollowTheTextRule) {
  // Category 7 with kickers 14 and 13: aces full of kings.
  corvu_hand_value_t v = {7, 2, {14, 13, 0, 0, 0}};
  char text[32];
  int n = -1;
  ASSERT_EQ(corvu_describe_hand(&v, text, sizeof text, &n), CORVU_OK);
  EXPECT_STREQ(text, "Full House [14 13]");
  // "Full House" has 10 characters, the space 1 and "[14 13]" 7, which makes 18 without the
  // terminator.
  EXPECT_EQ(n, 18);
  // Ten bytes hold nine characters and the terminator, while n still reports the full 18, so a
  // caller can tell that the text was cut.
  ASSERT_EQ(corvu_describe_hand(&v, text, 10, &n), CORVU_OK);
  EXPECT_STREQ(text, "Full Hous");
  EXPECT_EQ(n, 18);
  // No buffer at all is the way to ask for the length before allocating.
  ASSERT_EQ(corvu_describe_hand(&v, nullptr, 0, &n), CORVU_OK);
  EXPECT_EQ(n, 18);
  // Low bytes of the fields, no category check.
  v = {0, 0, {0, 0, 0, 0, 0}};
  ASSERT_EQ(corvu_describe_hand(&v, text, sizeof text, &n), CORVU_OK);
  EXPECT_STREQ(text, "Unknown");
  // 0x105 has low byte 5, a straight, and 0x10E has low byte 14.
  v = {0x105, 1, {0x10E, 0, 0, 0, 0}};
  ASSERT_EQ(corvu_describe_hand(&v, text, sizeof text, &n), CORVU_OK);
  EXPECT_STREQ(text, "Straight [14]");

  const char* names[] = {"High Card", "One Pair",   "Two Pair",       "Three of a Kind", "Straight",
                         "Flush",     "Full House", "Four of a Kind", "Straight Flush"};
  // Categories start at 1 and the array at 0, hence c - 1.
  for (int c = 1; c <= 9; ++c) {
    ASSERT_EQ(corvu_hand_category_name(c, text, sizeof text, &n), CORVU_OK);
    EXPECT_STREQ(text, names[c - 1]);
    EXPECT_EQ(n, static_cast<int>(std::strlen(names[c - 1])));
  }
}

// The message describes the latest failure and survives later successes, so callers must look at
// the status first. That is also why the argument tests clear it before each case.
TEST(EvalFamily, SuccessKeepsTheLastError) {
  corvu_hand_value_t v{};
  EXPECT_EQ(corvu_evaluate_mask(0, &v), CORVU_E_OTHER);
  ASSERT_EQ(corvu_evaluate_mask(cards("AsKsQsJs9d"), &v), CORVU_OK);
  EXPECT_STREQ(corvu_last_error_message(), "evaluate_mask requires 5 to 7 cards");
}

}  // namespace

namespace {

// Covers the rules that change with the game: cards per hand, the short deck, and low hands in
// PLO8. A low takes exactly two hole cards and three board cards, with five different ranks of 8
// or lower and the ace counted as 1.
TEST(EvalFamily, GamesBeyondHoldemAndPlo) {
  int count = 0;
  uint64_t deck = 0;
  ASSERT_EQ(corvu_cards_per_hand(CORVU_GAME_PLO6, &count), CORVU_OK);
  EXPECT_EQ(count, 6);
  ASSERT_EQ(corvu_game_deck(CORVU_GAME_SHORTDECK, &deck), CORVU_OK);
  // Four suits of the nine ranks from six to ace.
  EXPECT_EQ(__builtin_popcountll(deck), 36);
  EXPECT_EQ(deck & cards("5h"), 0u);

  corvu_hand_value_t v = marked();
  // In the short deck the ace also plays below the six, so A-6-7-8-9 is a straight to the nine. It
  // beats the pair of kings on the board.
  ASSERT_EQ(corvu_evaluate_hand(cards("7d8s9hKcKd"), cards("Ah6c"), CORVU_GAME_SHORTDECK, &v), CORVU_OK);
  expect_value(v, 5, {9});
  EXPECT_EQ(corvu_evaluate_hand(cards("7d8s9hKcKd"), cards("Ah5c"), CORVU_GAME_SHORTDECK, &v), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "'5c' is not in the short deck");

  int ranks[5] = {-1, -1, -1, -1, -1};
  // The board offers 3, 4 and 8 and the hand adds A and 2, which gives 8-4-3-2-A. A five-high low
  // would need A, 2 and 5 from the hand, one hole card too many.
  ASSERT_EQ(corvu_evaluate_low(cards("3h4dKc8sQd"), cards("As2d5c9h"), CORVU_GAME_PLO8, ranks), CORVU_OK);
  EXPECT_EQ(std::vector<int>(ranks, ranks + 5), (std::vector<int>{8, 4, 3, 2, 1}));
  EXPECT_EQ(corvu_evaluate_low(cards("3h4dKc8sQd"), cards("As2d5c9h"), CORVU_GAME_PLO, ranks), CORVU_E_INVALID);
  EXPECT_EQ(corvu_evaluate_low(0, 0, CORVU_GAME_PLO8, nullptr), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_evaluate_low: out_ranks must not be NULL");

  const uint64_t holes[] = {cards("As2dKcKh"), cards("Ac2cQd4h")};
  int winners[2] = {-1, -1};
  // Both players use A-2 with 8-6-5 from the board and tie for the low.
  ASSERT_EQ(corvu_judge_low(holes, 2, cards("5h6d8sKd9c"), CORVU_GAME_PLO8, winners, 2, &count), CORVU_OK);
  EXPECT_EQ(count, 2);
  // Only the 5 on this board is low enough, so no low is possible. The call still succeeds and
  // reports no winners.
  ASSERT_EQ(corvu_judge_low(holes, 2, cards("5h9dTsKd9c"), CORVU_GAME_PLO8, winners, 2, &count), CORVU_OK);
  EXPECT_EQ(count, 0);
  // Room for each player is required up front, even where nobody would win.
  EXPECT_EQ(corvu_judge_low(holes, 2, cards("5h9dTsKd9c"), CORVU_GAME_PLO8, winners, 1, &count), CORVU_E_INVALID);
}

TEST(EvalFamily, GameStrengthArraysCheckEveryHandBeforeWriting) {
  // The first hand has a single low card, the ace. The second can pair 6-5 with 4-3-2 on its
  // board.
  const uint64_t holes[] = {cards("AsKsQhJd9c"), cards("8h8d7c6c5s")};
  const uint64_t boards[] = {cards("Ts9s2d3c4c"), cards("Ts9s2d3h4h")};
  uint32_t high[2] = {7, 7}, low[2] = {7, 7};
  ASSERT_EQ(corvu_evaluate_game_strengths(CORVU_GAME_BIGO, holes, boards, 2, high, low), CORVU_OK);
  for (int i = 0; i < 2; ++i) {
    corvu_hand_value_t v{};
    ASSERT_EQ(corvu_evaluate_hand(boards[i], holes[i], CORVU_GAME_BIGO, &v), CORVU_OK);
    // Shifting out the 20 kicker bits leaves the category, the only part compared here.
    EXPECT_EQ(high[i] >> 20, static_cast<uint32_t>(v.category));
  }
  EXPECT_EQ(low[0], 0u);                   // one low hole card: no low
  // Bits 1 to 5 stand for ranks 2 to 6. Subtracting the rank mask from 0xFF makes a better low the
  // larger number, here 0xC1, and keeps 0 free to mean no low.
  EXPECT_EQ(low[1], 0xFFu - 0b00111110u);  // 6-5-4-3-2
  EXPECT_EQ(corvu_evaluate_game_strengths(CORVU_GAME_BIGO, holes, boards, 2, high, nullptr), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_evaluate_game_strengths: out_low must not be NULL");
  const uint64_t bad[] = {cards("AsKsQhJd9c"), cards("8h8d7c6c")};
  // The successful call above overwrote the marker, so it is set again to show that the good first
  // hand is not written when the second one fails.
  high[0] = 7;
  EXPECT_EQ(corvu_evaluate_game_strengths(CORVU_GAME_PLO5, bad, boards, 2, high, nullptr), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_evaluate_game_strengths: holes[1] must hold 5 cards");
  EXPECT_EQ(high[0], 7u);
  // Short-deck hands arrive as whole seven-card masks, so boards can be NULL. Only the second
  // contains a card that the deck lacks.
  const uint64_t short_hands[] = {cards("AhKhQhJh6c9d8d"), cards("AhKhQhJh5c9d8d")};
  EXPECT_EQ(corvu_evaluate_game_strengths(CORVU_GAME_SHORTDECK, short_hands, nullptr, 2, high, nullptr),
            CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_evaluate_game_strengths: '5c' is not in the short deck");
}

}  // namespace
