// The C incremental evaluator: every 7-card set built card by card agrees
// with the mask scorer, and every precondition the C++ HandState leaves to
// its caller is checked.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <vector>

#include "corvu/corvu.h"
#include "hand_score.h"
#include "test_util.h"

namespace {

using corvu::test::kSanitized;

// The reference value: scores the whole mask at once, without an incremental state, so the C
// results are compared with another route to the same number.
uint32_t expected_strength(uint64_t mask) {
  return corvu::internal::packed_strength(corvu::internal::score_mask(mask));
}

corvu_hand_state_t state_of(uint64_t mask) {
  corvu_hand_state_t state{};
  EXPECT_EQ(corvu_hand_state_from_mask(mask, &state), CORVU_OK);
  return state;
}

TEST(HandStateFamily, EverySevenCardSetCardByCard) {
  // Prefixes of six cards built with corvu_hand_state_add, the seventh card
  // scored by corvu_hand_state_strengths and corvu_hand_state_strengths_above;
  // every single strength checked too
  // on a sample. All 133,784,560 sets in Release, every 5th lowest card
  // under sanitizers.
  uint8_t all[52];
  for (int i = 0; i < 52; ++i) all[i] = static_cast<uint8_t>(i);
  uint32_t out[52], above[52];
  // h[d] is the state of the first d cards. Adding writes h[depth + 1] and leaves h[depth] alone,
  // so the next c at the same depth starts from the same prefix and nothing has to be undone.
  corvu_hand_state_t h[7];
  h[0] = state_of(0);
  uint64_t scored = 0;
  int at[7];
  // A std::function so that the lambda can call itself; the void return is what the ASSERT macros
  // inside need. Cards are picked in rising order, so a set is reached by one path alone.
  const std::function<void(int, int)> build = [&](int depth, int from) {
    // Leaves enough higher cards to reach seven: at depth 0 c stops at 45, with 46 to 51 for the
    // other six, and at depth 5 it stops at 50, so rest is at least 1.
    for (int c = from; c + (6 - depth) <= 51; ++c) {
      if (depth == 0 && kSanitized && c % 5 != 0) continue;
      at[depth] = c;
      ASSERT_EQ(corvu_hand_state_add(&h[depth], static_cast<uint8_t>(c), &h[depth + 1]), CORVU_OK);
      if (depth + 1 < 6) {
        build(depth + 1, c + 1);
        continue;
      }
      const int rest = 51 - c;
      // c is the highest card held, so the ids from c + 1 to 51 are all free. Both calls must fill
      // the same slots, the first from the id list and the second from c alone; slot 2 after c =
      // 45 is card 48.
      ASSERT_EQ(corvu_hand_state_strengths(&h[6], all + c + 1, rest, out), CORVU_OK);
      ASSERT_EQ(corvu_hand_state_strengths_above(&h[6], c, above), CORVU_OK);
      for (int k = 0; k < rest; ++k) {
        const uint64_t mask = h[6].mask | uint64_t{1} << (c + 1 + k);
        if (out[k] != expected_strength(mask) || above[k] != out[k]) {
          FAIL() << std::hex << mask << ": " << out[k] << ", above " << above[k];
        }
      }
      // The ids are below 64, so their xor is too, and the remainder is 0 just when c equals at[0]
      // ^ at[3]: first card 5, fourth 8 and sixth 13, for example.
      if ((c ^ at[0] ^ at[3]) % 97 == 0) {
        corvu_hand_state_t seven;
        uint32_t strength = 0;
        // Card 51 is still free, since c is at most 50, and comes last in the list, so its
        // strength must be the one in out[rest - 1].
        ASSERT_EQ(corvu_hand_state_add(&h[6], 51, &seven), CORVU_OK);
        ASSERT_EQ(corvu_hand_state_strength(&seven, &strength), CORVU_OK);
        ASSERT_EQ(strength, out[rest - 1]);
      }
      scored += static_cast<uint64_t>(rest);
    }
  };
  build(0, 0);
  if (!kSanitized) {
    // The number of ways to choose 7 cards from 52, so a gap in the enumeration would show here.
    // Sanitized builds skip it because their lowest card takes just 0, 5 and so on up to 45.
    EXPECT_EQ(scored, 133784560u);
  }
}

TEST(HandStateFamily, StatesAreTheCppHandStates) {
  const uint64_t board = uint64_t{0x1F00} << 39;                               // Ts Js Qs Ks As
  const corvu_hand_state_t from_mask = state_of(board | uint64_t{0xF} << 52);  // bits 52..63 ignored
  const corvu::HandState cpp = corvu::HandState::of_mask(board);
  EXPECT_EQ(from_mask.key, cpp.key);
  EXPECT_EQ(from_mask.mask, cpp.mask);
  corvu_hand_state_t added = state_of(0);
  // Takes the lowest set bit as the card id and then clears it, so the ids come as 47, 48, 49, 50,
  // 51. Passing added as input and output shows that a state may be updated in place.
  for (uint64_t m = board; m != 0; m &= m - 1) {
    ASSERT_EQ(corvu_hand_state_add(&added, static_cast<uint8_t>(std::countr_zero(m)), &added), CORVU_OK);  // in place
  }
  EXPECT_EQ(added.key, cpp.key);
  EXPECT_EQ(added.mask, cpp.mask);
  uint32_t strength = 0;
  ASSERT_EQ(corvu_hand_state_strength(&added, &strength), CORVU_OK);
  EXPECT_EQ(strength, cpp.strength());
  EXPECT_EQ(strength, expected_strength(board));
}

// Many calls here break more than one rule, and the expected message shows which check comes
// first. Adding card 3 to seven, for instance, is both a repeat and one card too many, and the
// repeat is reported.
TEST(HandStateFamily, ChecksInOrder) {
  // four holds cards 0 to 3, five adds card 8 to them, and seven holds 0 to 6.
  const corvu_hand_state_t empty = state_of(0), four = state_of(0xF), five = state_of(0x10F), seven = state_of(0x7F);
  corvu_hand_state_t forged = five, out{};
  // The mask is unchanged, so the bad key can be noticed only by comparing it with the cards.
  forged.key += 1;
  corvu_hand_state_t high_bits = five;
  // Bits above 51 are ignored by corvu_hand_state_from_mask but refused in a finished state.
  high_bits.mask |= uint64_t{1} << 60;
  corvu_hand_state_t eight = seven;
  // Key and mask both gain card 20, so what is wrong is the number of cards; the refusal has the
  // same message as a bad key.
  eight.key += corvu::HandState::kCardKey[20];
  eight.mask |= uint64_t{1} << 20;
  // Not the empty hand: a zero mask with a zero key is refused, so an empty state must come from
  // corvu_hand_state_from_mask(0).
  const corvu_hand_state_t zeroed{};
  // 20 and 21 are free in four and five, 60 is no card and 0 is already held; ids + 2 and ids + 3
  // start at the bad ones.
  const uint8_t ids[] = {20, 21, 60, 0};
  uint32_t strengths[4] = {}, strength = 0, above[52] = {};
  const struct {
    std::function<int()> call;
    const char* message;
  } cases[] = {
      {[&] { return corvu_hand_state_from_mask(0, nullptr); },
       "corvu_hand_state_from_mask: out_state must not be NULL"},
      {[&] { return corvu_hand_state_from_mask(0xFF, &out); },
       "corvu_hand_state_from_mask: card_mask must hold at most 7 cards"},
      {[&] { return corvu_hand_state_add(nullptr, 60, nullptr); }, "corvu_hand_state_add: state must not be NULL"},
      {[&] { return corvu_hand_state_add(&empty, 60, nullptr); }, "corvu_hand_state_add: out_state must not be NULL"},
      {[&] { return corvu_hand_state_add(&zeroed, 0, &out); },
       "corvu_hand_state_add: state is not a hand state of its cards"},
      {[&] { return corvu_hand_state_add(&forged, 60, &out); },
       "corvu_hand_state_add: state is not a hand state of its cards"},
      {[&] { return corvu_hand_state_add(&high_bits, 20, &out); },
       "corvu_hand_state_add: state is not a hand state of its cards"},
      {[&] { return corvu_hand_state_add(&eight, 30, &out); },
       "corvu_hand_state_add: state is not a hand state of its cards"},
      {[&] { return corvu_hand_state_add(&five, 52, &out); }, "corvu_hand_state_add: id must be a card id 0..51"},
      {[&] { return corvu_hand_state_add(&five, 255, &out); }, "corvu_hand_state_add: id must be a card id 0..51"},
      {[&] { return corvu_hand_state_add(&seven, 64, &out); }, "corvu_hand_state_add: id must be a card id 0..51"},
      {[&] { return corvu_hand_state_add(&seven, 3, &out); }, "corvu_hand_state_add: id is already in the hand"},
      {[&] { return corvu_hand_state_add(&seven, 20, &out); }, "corvu_hand_state_add: state already holds 7 cards"},
      {[&] { return corvu_hand_state_strength(nullptr, nullptr); },
       "corvu_hand_state_strength: state must not be NULL"},
      {[&] { return corvu_hand_state_strength(&five, nullptr); },
       "corvu_hand_state_strength: out_strength must not be NULL"},
      {[&] { return corvu_hand_state_strength(&forged, &strength); },
       "corvu_hand_state_strength: state is not a hand state of its cards"},
      {[&] { return corvu_hand_state_strength(&four, &strength); },
       "corvu_hand_state_strength: state must hold 5 to 7 cards"},
      {[&] { return corvu_hand_state_strengths(nullptr, nullptr, -1, nullptr); },
       "corvu_hand_state_strengths: state must not be NULL"},
      {[&] { return corvu_hand_state_strengths(&five, nullptr, -1, nullptr); },
       "corvu_hand_state_strengths: count must not be negative"},
      {[&] { return corvu_hand_state_strengths(&five, nullptr, 2, nullptr); },
       "corvu_hand_state_strengths: ids must not be NULL when count > 0"},
      {[&] { return corvu_hand_state_strengths(&five, ids, 2, nullptr); },
       "corvu_hand_state_strengths: out_strengths must not be NULL when count > 0"},
      {[&] { return corvu_hand_state_strengths(&forged, ids, 2, strengths); },
       "corvu_hand_state_strengths: state is not a hand state of its cards"},
      {[&] { return corvu_hand_state_strengths(&seven, ids, 2, strengths); },
       "corvu_hand_state_strengths: state must hold 4 to 6 cards"},
      {[&] { return corvu_hand_state_strengths(&empty, ids, 0, nullptr); },
       "corvu_hand_state_strengths: state must hold 4 to 6 cards"},
      {[&] { return corvu_hand_state_strengths(&four, ids + 2, 2, strengths); },
       "corvu_hand_state_strengths: ids[0] is 60, not a card id"},
      {[&] { return corvu_hand_state_strengths(&five, ids + 3, 1, strengths); },
       "corvu_hand_state_strengths: ids[0]: card id 0 is in the hand"},
      {[&] { return corvu_hand_state_strengths_above(nullptr, 60, nullptr); },
       "corvu_hand_state_strengths_above: state must not be NULL"},
      {[&] { return corvu_hand_state_strengths_above(&five, 52, nullptr); },
       "corvu_hand_state_strengths_above: card must be -1..51"},
      {[&] { return corvu_hand_state_strengths_above(&five, -2, above); },
       "corvu_hand_state_strengths_above: card must be -1..51"},
      {[&] { return corvu_hand_state_strengths_above(&five, 20, nullptr); },
       "corvu_hand_state_strengths_above: out_strengths must not be NULL when card < 51"},
      {[&] { return corvu_hand_state_strengths_above(&forged, 20, above); },
       "corvu_hand_state_strengths_above: state is not a hand state of its cards"},
      {[&] { return corvu_hand_state_strengths_above(&seven, 20, above); },
       "corvu_hand_state_strengths_above: state must hold 4 to 6 cards"},
      {[&] { return corvu_hand_state_strengths_above(&five, 5, above); },  // five holds card 8
       "corvu_hand_state_strengths_above: state holds a card above card"},
  };
  for (const auto& c : cases) {
    // Cleared so that a message left by the previous case cannot pass; out gets the marker 7 so
    // that a write by the failing call would be seen.
    corvu_clear_last_error();
    out = {7, 7};
    EXPECT_EQ(c.call(), CORVU_E_INVALID) << c.message;
    EXPECT_STREQ(corvu_last_error_message(), c.message);
    EXPECT_EQ(out.key, 7u) << "a failed call wrote its state: " << c.message;
  }
  EXPECT_EQ(above[0], 0u) << "a failed call wrote strengths";
  // With nothing to score, null arrays are accepted: count is 0 here, and no card lies above 51 in
  // the next call. A count of 0 does not excuse a wrong state, as the empty hand in the table
  // shows.
  EXPECT_EQ(corvu_hand_state_strengths(&five, nullptr, 0, nullptr), CORVU_OK);
  EXPECT_EQ(corvu_hand_state_strengths_above(&five, 51, nullptr), CORVU_OK);
}

// Ids are checked as they are scored, not in a pass beforehand: the results before the bad id stay
// in the caller's array, and slot 3 stays 0 although 22 is a good card.
TEST(HandStateFamily, ABadIdStopsTheStrengthsAtItsIndex) {
  const corvu_hand_state_t five = state_of(0x10F);
  const uint8_t ids[] = {20, 21, 60, 22};
  uint32_t strengths[4] = {};
  EXPECT_EQ(corvu_hand_state_strengths(&five, ids, 4, strengths), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_hand_state_strengths: ids[2] is 60, not a card id");
  EXPECT_EQ(strengths[0], expected_strength(five.mask | uint64_t{1} << 20));
  EXPECT_EQ(strengths[1], expected_strength(five.mask | uint64_t{1} << 21));
  EXPECT_EQ(strengths[2], 0u);
  EXPECT_EQ(strengths[3], 0u);
}

}  // namespace
