/*
 * Checks the hand evaluator against a slow reference that works out a hand's strength from its
 * card mask in plain steps. The exhaustive tests build hands card by card and require each fast
 * path, by mask, by running state, by card ids and by next card, to agree with that reference.
 * Scores come in two forms: a small consecutive number, which internal::score and its relatives
 * return, and a packed value with the category above bit 20 and the kickers in the hex digits
 * below, which packed_strength gives. The remaining tests fix known hands, the order of the input
 * checks and the Omaha rule of two hole and three board cards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "corvu/deck.h"
#include "corvu/evaluation.h"
#include "hand_score.h"
#include "random_draw.h"
#include "reference_hands.h"
#include "test_util.h"

namespace corvu {
namespace {

using test::invalid_argument_of;
using test::mask_of;
using test::runtime_error_of;

using internal::HandState;
using internal::packed_strength;

// ---- Reference: the scoring steps written out plainly, card mask in,
// packed strength out. The fast path must agree with it on every hand.

uint32_t rank_bit(int rank) { return uint32_t{1} << (rank - 2); }

// High card of the highest five-rank run, the ace also counting as one.
int reference_straight(uint32_t set) {
  // Rank 1 is looked up as 14, so the run ending at 5 asks for 5, 4, 3, 2 and the ace.
  auto has = [set](int rank) { return (set & rank_bit(rank == 1 ? 14 : rank)) != 0; };
  // Going down from the ace, the first run found is the highest: 2 to 6 with an ace gives 6 and
  // not 5.
  for (int high = 14; high >= 5; --high) {
    if (has(high) && has(high - 1) && has(high - 2) && has(high - 3) && has(high - 4)) return high;
  }
  return 0;
}

// Rank of the highest bit. Bit i stands for rank i + 2 and the highest bit is 31 minus the leading
// zeros, hence 33: an ace is bit 12 with 19 leading zeros, and 33 - 19 = 14. The set must not be
// empty, or the result is 1, which is no rank.
int top(uint32_t set) { return 33 - std::countl_zero(set); }

// Appends the n highest ranks of set to kickers.
void append_top(std::vector<int>& kickers, uint32_t set, int n) {
  // Stops early when the set runs out, so fewer than n kickers may be added and top() is not
  // called on an empty set.
  for (int i = 0; i < n && set; ++i) {
    kickers.push_back(top(set));
    set &= ~rank_bit(kickers.back());
  }
}

// Puts the category at bit 20 and each kicker in the next lower hex digit, so comparing two values
// as integers compares category first and then the kickers in turn. Category 7 with 14 and 13
// gives 0x7ED000. There is room for five kickers at most, and unused digits stay zero.
uint32_t packed(int category, const std::vector<int>& kickers) {
  uint32_t value = static_cast<uint32_t>(category) << 20;
  for (size_t i = 0; i < kickers.size(); ++i) value |= static_cast<uint32_t>(kickers[i]) << (16 - 4 * i);
  return value;
}

// Scores five to seven cards. The four 13-bit suit sets are combined into the ranks held at least
// once, twice, three times and four times, and the categories are tried from there. The order of
// the steps matters, since a later step relies on the earlier ones having found nothing.
uint32_t reference_strength(uint64_t mask) {
  uint32_t suit[4];
  for (int s = 0; s < 4; ++s) suit[s] = static_cast<uint32_t>(mask >> (13 * s)) & 0x1FFF;
  const uint32_t c = suit[0], d = suit[1], h = suit[2], s = suit[3];
  const uint32_t all = c | d | h | s;
  std::vector<int> k;
  for (const uint32_t flush : suit) {
    // A flush may return before quads and full houses are looked for: its five different ranks
    // leave only two of seven cards to repeat a rank, while those hands need at least three
    // repeats. For the same reason no second suit can reach five cards.
    if (std::popcount(flush) >= 5) {
      if (const int high = reference_straight(flush)) return packed(9, {high});
      append_top(k, flush, 5);
      return packed(6, k);
    }
  }
  if (const int high = reference_straight(all)) return packed(5, {high});
  const uint32_t quads = c & d & h & s;
  const uint32_t threes = (c & d & h) | (c & d & s) | (c & h & s) | (d & h & s);
  const uint32_t twos = (c & d) | (c & h) | (c & s) | (d & h) | (d & s) | (h & s);
  if (quads) {
    k.push_back(top(quads));
    // The kicker comes from all other ranks, however often they are held: four aces with three
    // kings give 14, 13.
    append_top(k, all & ~quads, 1);
    return packed(8, k);
  }
  if (threes) {
    const int t = top(threes);
    k.push_back(t);
    // A rank held three times is also in twos, so a second set of trips serves as the pair: 777888
    // gives 8 full of 7.
    if (const uint32_t pairs = twos & ~rank_bit(t)) {
      k.push_back(top(pairs));
      return packed(7, k);
    }
    append_top(k, all & ~rank_bit(t), 2);
    return packed(4, k);
  }
  if (twos) {
    const int p = top(twos);
    k.push_back(p);
    if (const uint32_t rest = twos & ~rank_bit(p)) {
      const int q = top(rest);
      k.push_back(q);
      // With three pairs the lowest one can still be the kicker. AAKKQQ2 gives 14, 13, 12, because
      // only the two best pairs are removed.
      append_top(k, all & ~rank_bit(p) & ~rank_bit(q), 1);
      return packed(3, k);
    }
    append_top(k, all & ~rank_bit(p), 3);
    return packed(2, k);
  }
  append_top(k, all, 5);
  return packed(1, k);
}

// Best of every two hole cards with every three board cards, by the reference.
uint32_t reference_omaha(uint64_t board, uint64_t hole) {
  // The helper picks the five-card combinations and keeps the best score. Each choice is turned
  // back into a mask, so Omaha rests on the same reference as the other tests.
  return reference::best_omaha_by(hole, board, [](const std::array<int, 5>& ids) {
    return reference_strength(ids_to_mask({ids.begin(), ids.end()}));
  });
}

using test::kSanitized;

// ---- Exhaustive agreement with the reference

TEST(Evaluator, StraightTableMatchesTheRule) {
  // Bit 0 is the deuce and bit 12 the ace. 4111 is 4096 + 15, the ace with 2 to 5, so its high
  // card is 5; 4103 is the ace with 2 to 4 only and holds no straight.
  const struct {
    uint32_t set;
    int high;
  } cases[] = {{31, 6}, {4111, 5}, {7936, 14}, {8191, 14}, {3968, 13}, {4103, 0}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(internal::kStraightHigh[c.set], c.high) << c.set;
  // All 2^13 rank sets are tried, so no entry of the table is left unchecked.
  for (uint32_t set = 0; set < 8192; ++set) ASSERT_EQ(internal::kStraightHigh[set], reference_straight(set)) << set;
}

TEST(Evaluator, EveryFiveCardHandMatchesTheReference) {
  std::set<uint32_t> strengths;
  std::array<int, 10> per_category{};
  for (int a = 0; a < 52; ++a)
    for (int b = a + 1; b < 52; ++b)
      for (int c = b + 1; c < 52; ++c)
        for (int d = c + 1; d < 52; ++d)
          for (int e = d + 1; e < 52; ++e) {
            // The state is built card by card while the reference sees only the mask, so a slip in
            // adding cards shows up as a different strength.
            const HandState hand = HandState{} + a + b + c + d + e;
            const uint32_t strength = packed_strength(internal::score_mask(hand.mask));
            ASSERT_EQ(strength, reference_strength(hand.mask)) << std::hex << hand.mask;
            ASSERT_EQ(packed_strength(internal::score(hand)), strength) << std::hex << hand.mask;
            ASSERT_EQ(hand.strength(), strength) << std::hex << hand.mask;
            strengths.insert(strength);
            ++per_category[strength >> 20];
          }
  // The 2598960 hands fall into 7462 different strengths. Too few would mean that unequal hands
  // tie, too many that equal hands are told apart.
  EXPECT_EQ(strengths.size(), 7462u);
  // Index 0 is no category and stays empty. The counts can be worked out by hand: there are 10 * 4
  // = 40 straight flushes, so flushes number 4 * C(13, 5) - 40 = 5108 and straights 10 * 4^5 - 40
  // = 10200.
  EXPECT_EQ(per_category, (std::array<int, 10>{0, 1302540, 1098240, 123552, 54912, 10200, 5108, 3744, 624, 40}));
}

TEST(Evaluator, EverySixCardHandMatchesTheReference) {
  // Under sanitizers, every 7th first card only.
  const int step = kSanitized ? 7 : 1;
  for (int a = 0; a < 52; a += step)
    for (int b = a + 1; b < 52; ++b)
      for (int c = b + 1; c < 52; ++c)
        for (int d = c + 1; d < 52; ++d)
          for (int e = d + 1; e < 52; ++e) {
            // The five-card state is kept and extended by each sixth card, so adding to it must
            // leave the original unchanged.
            const HandState five = HandState{} + a + b + c + d + e;
            for (int f = e + 1; f < 52; ++f) {
              const HandState hand = five + f;
              const uint32_t strength = internal::score(hand);
              ASSERT_EQ(packed_strength(strength), reference_strength(hand.mask)) << std::hex << hand.mask;
              ASSERT_EQ(internal::score_mask(hand.mask), strength) << std::hex << hand.mask;
              ASSERT_EQ(hand.strength(), packed_strength(strength)) << std::hex << hand.mask;
            }
          }
}

TEST(Evaluator, EverySevenCardHandMatchesTheReference) {
  // All 133,784,560 sets, each also as a next card of its six lowest
  // (HandState::for_each_strength_above); under sanitizers a deterministic
  // sample of random hands instead (the full loop would take hours there).
  if (kSanitized) {
    // The fixed seed makes a failing hand come up again on the next run.
    FastRng rng(7);
    for (int i = 0; i < 300000; ++i) {
      uint64_t mask = 0;
      while (std::popcount(mask) < 7) mask |= uint64_t{1} << internal::bounded_draw(rng, 0, 51);
      const uint32_t strength = internal::score_mask(mask);
      ASSERT_EQ(packed_strength(strength), reference_strength(mask)) << std::hex << mask;
      ASSERT_EQ(internal::score(HandState::of_mask(mask)), strength) << std::hex << mask;
      std::array<uint8_t, 7> ids{};
      int n = 0;
      // Clearing the lowest bit each time lists the ids in ascending order. The mask has exactly
      // seven bits here, so ids is filled and not overrun.
      for (uint64_t m = mask; m != 0; m &= m - 1) ids[n++] = static_cast<uint8_t>(std::countr_zero(m));
      std::swap(ids[0], ids[internal::bounded_draw(rng, 0, 6)]);  // ids in any order
      ASSERT_EQ(internal::score_seven(ids.data()), strength) << std::hex << mask;
    }
    // The category totals at the end hold only for the full loop, so the sample has to leave
    // before them.
    return;
  }
  std::array<int64_t, 10> per_category{};
  for (int a = 0; a < 52; ++a) {
    // Each loop level extends the state of the level above by one card, so the innermost loop adds
    // a single card and does not rebuild seven.
    const HandState h1 = HandState{} + a;
    for (int b = a + 1; b < 52; ++b) {
      const HandState h2 = h1 + b;
      for (int c = b + 1; c < 52; ++c) {
        const HandState h3 = h2 + c;
        for (int d = c + 1; d < 52; ++d) {
          const HandState h4 = h3 + d;
          for (int e = d + 1; e < 52; ++e) {
            const HandState h5 = h4 + e;
            for (int f = e + 1; f < 52; ++f) {
              const HandState h6 = h5 + f;
              // Entries start at zero, which no real hand scores, so a next card that is never
              // visited also fails the comparison below.
              std::array<uint32_t, 52> next{};
              h6.for_each_strength_above(f, [&next](int card, uint32_t strength) { next[card] = strength; });
              for (int g = f + 1; g < 52; ++g) {
                const HandState hand = h6 + g;
                const uint32_t strength = internal::score(hand);
                const uint32_t packed = packed_strength(strength);
                const std::array<uint8_t, 7> ids = {uint8_t(g), uint8_t(a), uint8_t(e), uint8_t(b),
                                                    uint8_t(f), uint8_t(c), uint8_t(d)};  // unsorted on purpose
                // Two scales meet here: next, hand.strength() and the reference are packed values,
                // while score, score_mask and score_seven give the consecutive number. Each is
                // compared with its own kind.
                if (packed != reference_strength(hand.mask) || strength != internal::score_mask(hand.mask) ||
                    strength != internal::score_seven(ids.data()) || hand.strength() != packed || next[g] != packed) {
                  FAIL() << "mask " << std::hex << hand.mask << " scores " << packed << ", reference "
                         << reference_strength(hand.mask) << ", by mask " << internal::score_mask(hand.mask)
                         << ", by ids " << internal::score_seven(ids.data()) << ", as a next card " << next[g];
                }
                ++per_category[packed >> 20];
              }
            }
          }
        }
      }
    }
  }
  // The totals add up to C(52, 7) = 133784560. They would catch a wrong category even if the
  // reference made the same mistake.
  EXPECT_EQ(per_category, (std::array<int64_t, 10>{0, 23294460, 58627800, 31433400, 6461620, 6180020, 4047644, 3473184,
                                                   224848, 41584}));
}

// ---- Next-card strengths: HandState::for_each_strength_above and
// for_each_strength_with must visit exactly the given cards, lowest first,
// each with the strength of the hand plus that card.

// Runs visit_all(visit) and checks what it reports against cards and
// (hand + card).strength().
template <class VisitAll>
::testing::AssertionResult visits_next_cards(const HandState& hand, uint64_t cards, VisitAll visit_all) {
  // Holds the cards still to be visited. Its lowest bit is the card due next, which checks order,
  // repeats and strays with one comparison.
  uint64_t left = cards;
  std::string error;
  visit_all([&](int card, uint32_t strength) {
    // Only the first error is kept, because after a wrong card the later ones would be judged
    // against the wrong place in the sequence.
    if (!error.empty()) return;
    if (left == 0 || card != std::countr_zero(left)) {
      error = "card " + std::to_string(card) + " visited out of turn";
    } else if (strength != (hand + card).strength()) {
      error = "card " + std::to_string(card) + " scores " + std::to_string(strength) + ", not " +
              std::to_string((hand + card).strength());
    }
    left &= left - 1;
  });
  // Visits that stop too soon raise no error inside the callback, so leftover cards are looked for
  // here.
  if (error.empty() && left != 0) error = "card " + std::to_string(std::countr_zero(left)) + " not visited";
  if (error.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "hand " << std::hex << hand.mask << ", cards " << cards << ": " << error;
}

// The cards above `card`.
uint64_t cards_above(int card) { return kFullDeckMask & ~((uint64_t{2} << card) - 1); }

::testing::AssertionResult visits_above(const HandState& hand, int card) {
  // The given card itself is not expected. For 51 the expected set is empty, so a single visit
  // would already be an error.
  return visits_next_cards(hand, cards_above(card), [&](auto visit) { hand.for_each_strength_above(card, visit); });
}

::testing::AssertionResult visits_with(const HandState& hand, uint64_t cards) {
  // The function under test gets the mask as it is, while the expected set is cut to 52 bits. A
  // visit for a bit above 51 therefore counts as out of turn.
  return visits_next_cards(hand, cards & kFullDeckMask, [&](auto visit) { hand.for_each_strength_with(cards, visit); });
}

TEST(Evaluator, NextCardStrengthsOfEveryFourAndFiveCardHand) {
  // Every hand of four cards with every card above its highest, every card
  // it does not hold and every other one of those (a set of cards that is no
  // run); every hand of five with the cards above. Under sanitizers, every
  // 7th first card only.
  const int step = kSanitized ? 7 : 1;
  for (int a = 0; a < 52; a += step)
    for (int b = a + 1; b < 52; ++b)
      for (int c = b + 1; c < 52; ++c)
        for (int d = c + 1; d < 52; ++d) {
          const HandState four = HandState{} + a + b + c + d;
          ASSERT_TRUE(visits_above(four, d));
          const uint64_t rest = kFullDeckMask & ~four.mask;
          ASSERT_TRUE(visits_with(four, rest | uint64_t{0xF} << 60));  // bits 52..63 ignored
          // The pattern keeps the even ids, so neighbouring ranks of a suit are never both asked
          // for.
          ASSERT_TRUE(visits_with(four, rest & 0x5555555555555555ULL));
          for (int e = d + 1; e < 52; ++e) ASSERT_TRUE(visits_above(four + e, e));
        }
}

TEST(Evaluator, NextCardStrengthsOfSixCardHands) {
  // Random hands of six cards (every seven-card set is checked through
  // for_each_strength_above in EverySevenCardHandMatchesTheReference), and
  // hands with four, five and six cards of a suit, which flush with some or
  // every next card.
  std::vector<uint64_t> hands = {mask_of("2h5h9hKh3c4d"), mask_of("2h5h9hKhAh4d"), mask_of("2h5h9hKhAh6h"),
                                 mask_of("TsJsQsKs9s8d"), mask_of("AcKcQcJc2d3d"), mask_of("2c3c4c5c6c7c")};
  FastRng rng(5);
  for (int i = 0; i < (kSanitized ? 20000 : 300000); ++i) {
    // A card drawn twice sets the same bit again, so the loop runs until six different cards are
    // in.
    uint64_t mask = 0;
    while (std::popcount(mask) < 6) mask |= uint64_t{1} << internal::bounded_draw(rng, 0, 51);
    hands.push_back(mask);
  }
  for (const uint64_t mask : hands) {
    const HandState hand = HandState::of_mask(mask);
    // Position of the highest bit, which is the highest card id. The mask has six cards, so it is
    // not empty.
    const int highest = 63 - std::countl_zero(mask);
    ASSERT_TRUE(visits_above(hand, highest));
    const uint64_t rest = kFullDeckMask & ~mask;
    ASSERT_TRUE(visits_with(hand, rest));
    // A random mask picks about half of the remaining cards, giving sets with irregular gaps.
    ASSERT_TRUE(visits_with(hand, rest & rng()));
    // The same cards that visits_above asked for, now through the other function, so both must
    // report the same strengths.
    ASSERT_TRUE(visits_with(hand, cards_above(highest)));
    // An empty set must lead to no visit at all.
    ASSERT_TRUE(visits_with(hand, 0));
  }
}

TEST(Evaluator, OmahaMatchesTheBestOfEveryCombination) {
  FastRng rng(11);
  const int hands = kSanitized ? 3000 : 100000;
  for (int i = 0; i < hands; ++i) {
    // Cycles through flop, turn and river sizes. The two-suit hands come every fourth time, and
    // since 3 and 4 have no common factor they meet all three sizes: i = 3, 7 and 11 give 3, 4 and
    // 5 cards.
    const int board_size = 3 + i % 3;
    // Cards no longer available. It is shared by both draws below, which keeps board and hole
    // cards apart.
    uint64_t used = 0;
    auto draw = [&](int n) {
      uint64_t mask = 0;
      while (std::popcount(mask) < n) {
        const uint64_t bit = uint64_t{1} << internal::bounded_draw(rng, 0, 51);
        if (!(used & bit)) mask |= bit, used |= bit;
      }
      return mask;
    };
    // Every fourth hand is dealt from one or two suits, so that flushes and
    // straight flushes are common.
    if (i % 4 == 3) {
      const uint64_t suit = uint64_t{0x1FFF} << (13 * internal::bounded_draw(rng, 0, 3));
      const uint64_t other = uint64_t{0x1FFF} << (13 * internal::bounded_draw(rng, 0, 3));
      // Marks everything outside the chosen suits as used. Both picks may be the same suit, but
      // its 13 cards still cover the nine needed at most, so the draws come to an end.
      used = ~(suit | other) & ((uint64_t{1} << 52) - 1);
    }
    // The board is drawn in a statement of its own before the hole cards, which fixes the order of
    // the random draws and so the hands that a seed gives.
    const uint64_t board = draw(board_size);
    const uint64_t hole = draw(4);
    const uint32_t expected = reference_omaha(board, hole);
    ASSERT_EQ(packed_strength(internal::score_plo(board, hole)), expected) << std::hex << board << " " << hole;
    ASSERT_EQ(evaluate_hand(board, hole, GameType::Plo), hand_value_from_strength(expected));
  }
}

// ---- Values, categories and the packed strength

TEST(Evaluator, KnownHands) {
  const struct {
    const char* cards;
    HandCategory category;
    std::vector<int> kickers;
  } cases[] = {
      {"Ac2d3h4s5hKd", HandCategory::Straight, {5}},
      {"As2s3s4s5s", HandCategory::StraightFlush, {5}},
      {"TsJsQsKsAs2d3c", HandCategory::StraightFlush, {14}},
      {"2h4h6h8hThQhKh", HandCategory::Flush, {13, 12, 10, 8, 6}},
      {"2h3h4h5h9hTsJd", HandCategory::Flush, {9, 5, 4, 3, 2}},
      {"9h8h7h6h2hTs5d", HandCategory::Flush, {9, 8, 7, 6, 2}},  // also a ten-high straight
      {"AcAdAhKcKdKh2s", HandCategory::FullHouse, {14, 13}},
      {"AcAdKcKdQcQd2s", HandCategory::TwoPair, {14, 13, 12}},
      {"AcAdAhAsKcKdKh", HandCategory::FourOfAKind, {14, 13}},
      {"2c2d3c3dAhKsQh", HandCategory::TwoPair, {3, 2, 14}},
      {"7c7d7h2s2c9d9h", HandCategory::FullHouse, {7, 9}},
      {"7c7d7h8s8c8d2h", HandCategory::FullHouse, {8, 7}},
      {"5c5d5h5sAcAdAh", HandCategory::FourOfAKind, {5, 14}},
      {"KcKd4h7s9cJd2h", HandCategory::OnePair, {13, 11, 9, 7}},
      {"KcKdKh7s9cJd2h", HandCategory::ThreeOfAKind, {13, 11, 9}},
      {"Ac2d3h4s5c6d", HandCategory::Straight, {6}},
      {"7c5d4h3s2c", HandCategory::HighCard, {7, 5, 4, 3, 2}},
  };
  for (const auto& c : cases) {
    // A mask has no card order, so the order in the strings does not matter.
    const HandValue value = evaluate_mask(mask_of(c.cards));
    EXPECT_EQ(value, make_hand_value(c.category, c.kickers)) << c.cards << ": " << describe_hand(value);
  }
  // With five as its high card, the ace-low straight must lose to the six-high one although it
  // holds an ace.
  EXPECT_LT(evaluate_mask(mask_of("Ac2d3h4s5h")), evaluate_mask(mask_of("2d3h4s5h6c")));
}

TEST(Evaluator, PackedStrengths) {
  // Reads digit by digit as category 7, a full house, with kickers 14 (E) and 13 (D).
  EXPECT_EQ(packed_strength(internal::score_mask(mask_of("AcAdAhKsKc"))), 0x7ED000u);
  EXPECT_EQ(packed_strength(internal::score_mask(mask_of("As2s3s4s5s"))), 0x950000u);
  // Category 1 with all five digits in use: 7, 5, 4, 3, 2.
  EXPECT_EQ(packed_strength(internal::score_mask(mask_of("7c5d4h3s2c"))), 0x175432u);
  EXPECT_EQ(strength_of(evaluate_mask(mask_of("AcAdAhKsKc"))), 0x7ED000u);
  EXPECT_EQ(hand_value_from_strength(0x7ED000), make_hand_value(HandCategory::FullHouse, {14, 13}));
  EXPECT_EQ(hand_value_from_strength(0), HandValue{});
  // 7-5-4-3-2 is the weakest hand, a royal flush the strongest.
  EXPECT_EQ(internal::score_mask(mask_of("7c5d4h3s2c")), 1u);
  EXPECT_EQ(internal::score_mask(mask_of("AsKsQsJsTs")), uint32_t{internal::kStrengthCount - 1});
}

// The strengths number the packed strengths in order, and each one's
// HandValue is the one its packed strength converts to.
TEST(Evaluator, StrengthTablesFollowThePackedStrengths) {
  EXPECT_EQ(internal::kPackedStrength[0], 0u);
  EXPECT_EQ(internal::hand_value_of(0), HandValue{});
  for (int s = 1; s < internal::kStrengthCount; ++s) {
    const uint32_t packed = internal::kPackedStrength[s];
    // Strictly rising packed values mean that comparing two consecutive numbers gives the same
    // answer as comparing the packed strengths, with no two numbers for one strength.
    ASSERT_GT(packed, internal::kPackedStrength[s - 1]) << s;
    ASSERT_EQ(internal::hand_value_of(static_cast<uint32_t>(s)), hand_value_from_strength(packed)) << s;
  }
}

TEST(Evaluator, OrderingComparesCategoryKickersThenCount) {
  const HandValue short_pair = make_hand_value(HandCategory::OnePair, {14, 13});
  // The extra kicker is 0, the same as the unused place in the shorter value, so the two differ
  // only in their count, which has to break the tie.
  const HandValue long_pair = make_hand_value(HandCategory::OnePair, {14, 13, 0});
  EXPECT_LT(short_pair, long_pair);
  EXPECT_NE(short_pair, long_pair);
  // The pair has much higher kickers, yet the category decides first.
  EXPECT_LT(make_hand_value(HandCategory::OnePair, {14, 13, 12, 11}),
            make_hand_value(HandCategory::TwoPair, {3, 2, 4}));
  EXPECT_GT(make_hand_value(HandCategory::Flush, {14, 9, 8, 7, 5}),
            make_hand_value(HandCategory::Flush, {14, 9, 8, 7, 4}));
  EXPECT_LE(short_pair, short_pair);
  EXPECT_GE(long_pair, short_pair);
  EXPECT_EQ(make_hand_value(HandCategory::HighCard, {}), (HandValue{HandCategory::HighCard, {}, 0}));
}

TEST(Evaluator, CategoryNames) {
  const char* names[] = {"Unknown", "High Card",  "One Pair",       "Two Pair",       "Three of a Kind", "Straight",
                         "Flush",   "Full House", "Four of a Kind", "Straight Flush", "Unknown"};
  // Values 0 and 10 lie just outside the categories 1 to 9 and must give a name too, not read past
  // the known ones.
  for (int c = 0; c <= 10; ++c) EXPECT_EQ(to_string(static_cast<HandCategory>(c)), names[c]) << c;
  EXPECT_EQ(to_string(static_cast<HandCategory>(255)), "Unknown");
}

TEST(Evaluator, MakeHandValueChecksInOrder) {
  // Several rows break more than one rule, so the message shows which check comes first: category,
  // then number of kickers, then their values. The row with 15 and 99 has six kickers and is
  // reported for its count.
  const struct {
    int category;
    std::vector<int> kickers;
    const char* message;
  } cases[] = {
      {0, {}, "make_hand_value: invalid hand category"},
      {10, {1, 2, 3, 4, 5, 6}, "make_hand_value: invalid hand category"},
      {9, {1, 2, 3, 4, 5, 6}, "make_hand_value: too many kickers"},
      {9, {15, 2, 3, 4, 5, 99}, "make_hand_value: too many kickers"},
      {1, {14, 15}, "make_hand_value: invalid kicker"},
      {1, {-1}, "make_hand_value: invalid kicker"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runtime_error_of([&] { make_hand_value(static_cast<HandCategory>(c.category), c.kickers); }), c.message);
  }
  // Only the range 0 to 14 is checked for each kicker, so a straight with two kickers is accepted
  // as given.
  const HandValue value = make_hand_value(HandCategory::Straight, {0, 14});  // no fit check
  EXPECT_EQ(value.kickers, (std::array<uint8_t, 5>{0, 14, 0, 0, 0}));
  EXPECT_EQ(value.kicker_count, 2);
}

// ---- Entry points: counts, checks and their order

TEST(Evaluator, EvaluateCardsAndMaskChecks) {
  const Card as = Card::from_string("As");
  const std::vector<Card> five = mask_to_cards(mask_of("AsKdQcJhTd"));
  EXPECT_EQ(evaluate_cards(five), evaluate_mask(mask_of("AsKdQcJhTd")));
  std::vector<Card> eight = mask_to_cards(mask_of("AsKdQcJh9d2c3c4c"));
  eight.back() = Card();  // the count is checked before any card
  EXPECT_EQ(runtime_error_of([&] { evaluate_cards(eight); }), "evaluate_cards requires 5 to 7 cards");
  EXPECT_EQ(runtime_error_of([&] { evaluate_cards({as, as, as, as}); }), "evaluate_cards requires 5 to 7 cards");
  // A wrong count is a runtime_error, but duplicate or invalid cards are an invalid_argument, so
  // callers that catch by type see a difference.
  EXPECT_EQ(invalid_argument_of([&] {
              evaluate_cards({as, as, Card::from_string("Kd"), Card::from_string("Qc"), Card::from_string("Jh")});
            }),
            "evaluate_cards: duplicate cards in input");
  EXPECT_EQ(invalid_argument_of([&] {
              evaluate_cards({as, Card(), Card::from_string("Kd"), Card::from_string("Qc"), Card::from_string("Jh")});
            }),
            "cards_to_mask: invalid Card id");

  const uint64_t seven = mask_of("AsKsQsJsTs2d3c");
  // Bits above 51 stand for no card and must neither count nor change the score.
  EXPECT_EQ(evaluate_mask(seven | uint64_t{1} << 60), evaluate_mask(seven));
  for (const uint64_t bad :
       {mask_of("AsKsQsJs"), mask_of("AsKsQsJs") | uint64_t{0xF} << 52, mask_of("AsKsQsJsTs9s8s7s"), uint64_t{0}}) {
    EXPECT_EQ(runtime_error_of([&] { evaluate_mask(bad); }), "evaluate_mask requires 5 to 7 cards");
  }
}

TEST(Evaluator, EvaluateHandChecksInOrder) {
  // The first row is wrong in both counts and is reported for the board. The PLO row with As3c has
  // too few hole cards and an overlap, and is reported for the hole count. The order is board
  // count, hole count, then overlap.
  const struct {
    uint64_t board, hole;
    GameType game;
    const char* message;
  } cases[] = {
      {mask_of("AsKs"), mask_of("Qs"), GameType::Holdem, "evaluate_hand requires 3 to 5 board cards"},
      {mask_of("AsKsQsJsTs9s"), mask_of("2c3c"), GameType::Holdem, "evaluate_hand requires 3 to 5 board cards"},
      {mask_of("AsKsQs"), mask_of("2c3c4c"), GameType::Holdem, "evaluate_hand: Hold'em requires exactly 2 hole cards"},
      {mask_of("AsKsQs"), mask_of("2c3c4c"), static_cast<GameType>(9),
       "evaluate_hand: Hold'em requires exactly 2 hole cards"},
      {mask_of("AsKsQs"), mask_of("2c3c"), GameType::Plo, "evaluate_hand: PLO requires exactly 4 hole cards"},
      {mask_of("AsKsQs"), mask_of("As3c"), GameType::Plo, "evaluate_hand: PLO requires exactly 4 hole cards"},
      {mask_of("AsKsQs"), mask_of("As3c4c5c"), GameType::Plo, "evaluate_hand: board and hole overlap"},
      {mask_of("AsKsQs"), mask_of("As3c"), GameType::Holdem, "evaluate_hand: board and hole overlap"},
      // Counts look at bits 0..51 only, the overlap test at the whole masks.
      {mask_of("AsKsQs") | uint64_t{1} << 60, mask_of("2c3c") | uint64_t{1} << 60, GameType::Holdem,
       "evaluate_hand: board and hole overlap"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runtime_error_of([&] { evaluate_hand(c.board, c.hole, c.game); }), c.message);
  }
  // Any game other than Plo is Hold'em.
  EXPECT_EQ(evaluate_hand(mask_of("AsKsQs"), mask_of("JsTs"), static_cast<GameType>(9)),
            make_hand_value(HandCategory::StraightFlush, {14}));
  // In Hold'em every card may be used, so four board and two hole cards score like the six
  // together.
  EXPECT_EQ(evaluate_hand(mask_of("AsKsQs2d"), mask_of("JsTs"), GameType::Holdem),
            evaluate_mask(mask_of("AsKsQs2dJsTs")));
}

TEST(Evaluator, OmahaUsesExactlyTwoHoleAndThreeBoardCards) {
  // In the first row the spades run from ace to nine, but only two may come from the hand and the
  // board has two, so four spades make no flush. In the last row the four kings lie on the board,
  // where only three may be used, so the aces fill a full house.
  const struct {
    const char* board;
    const char* hole;
    HandCategory category;
    std::vector<int> kickers;
  } cases[] = {
      {"Ts9s2d", "AsKsQsJs", HandCategory::HighCard, {14, 13, 10, 9, 2}},
      {"QsJsTs3d4d", "AsKs7h2c", HandCategory::StraightFlush, {14}},
      {"AhKhQhJh2c", "3h4c5d6s", HandCategory::HighCard, {14, 13, 12, 6, 5}},
      {"AhAdAc2s3s", "KhKdQcJc", HandCategory::FullHouse, {14, 13}},
      {"2h3h4h", "5h6hAhKh", HandCategory::StraightFlush, {6}},
      {"2h3h4h9c", "5h6h5c6c", HandCategory::StraightFlush, {6}},
      {"KhKdKcKs2c", "AhAd3c4c", HandCategory::FullHouse, {13, 14}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(evaluate_hand(mask_of(c.board), mask_of(c.hole), GameType::Plo), make_hand_value(c.category, c.kickers))
        << c.board << " " << c.hole;
  }
}

TEST(Evaluator, HandStateAddsCardsAndHands) {
  const uint64_t board = mask_of("AsKsQs2d3c"), hole = mask_of("JsTs");
  // Ids follow 13 * suit + rank - 2: Qh is 26 + 10 = 36 and Js is 39 + 9 = 48.
  const HandState from_cards = HandState::of_mask(board) + 36 + 48;  // Qh, Js
  EXPECT_EQ(HandState::of_mask(board).mask, board);
  const HandState joined = HandState::of_mask(board) + HandState::of_mask(hole);
  EXPECT_EQ(joined.mask, board | hole);
  // Adding two states must give the same key as building one from all the cards, or scores would
  // depend on how a hand was put together. The two hands must not share a card.
  EXPECT_EQ(joined.key, HandState::of_mask(board | hole).key);
  EXPECT_EQ(packed_strength(internal::score(joined)), 0x9E0000u);
  EXPECT_EQ(from_cards.mask, board | uint64_t{1} << 36 | uint64_t{1} << 48);
  // All twelve bits lie above the deck, so the key is that of an empty hand.
  EXPECT_EQ(HandState::of_mask(uint64_t{0xFFF} << 52).key, HandState{}.key);
}

TEST(Evaluator, PublicHandStateCountsAndScores) {
  // Cards by Card or by id, in any order, make the same hand; size() counts
  // them from the suit counters; strength() is evaluate_mask's packed strength.
  const uint64_t seven = mask_of("AhAd7c7s2h9dTs");
  HandState by_card, by_id;
  for (const Card card : mask_to_cards(seven)) by_card += card;
  for (int id = 51; id >= 0; --id) {
    // The shift binds tighter than the bitwise and, so this tests bit id of the mask.
    if (seven >> id & 1) by_id = by_id + id;
  }
  EXPECT_EQ(by_card, by_id);
  EXPECT_EQ(by_card, HandState::of_mask(seven));
  EXPECT_EQ(by_card.size(), 7);
  EXPECT_EQ(by_card.strength(), strength_of(evaluate_mask(seven)));
  // Category 3, then 14 (E), 7 and 10 (A), with the two unused digits zero.
  EXPECT_EQ(by_card.strength(), 0x3E7A00u);  // two pair, aces and sevens, ten kicker
  HandState growing;
  for (int n = 0; n < 12; ++n) {
    // Each round adds one rank in all four suits, so the suits grow evenly and the size is tested
    // from 0 up to 44 cards, well beyond the seven that can be scored.
    EXPECT_EQ(growing.size(), 4 * n);
    for (int suit = 0; suit < 4; ++suit) growing += 13 * suit + n;
  }
}

}  // namespace
}  // namespace corvu
