#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <vector>

#include "corvu/deck.h"
#include "corvu/evaluation.h"
#include "hand_score.h"
#include "omaha_eval.h"
#include "random_draw.h"
#include "reference_hands.h"
#include "test_util.h"

namespace corvu {
namespace {

using test::kSanitized;
using test::mask_of;

// The reference: the best Hold'em strength of five cards over every choice
// of two hole cards and three board cards.
uint32_t reference_omaha(uint64_t board, uint64_t hole) {
  return reference::best_omaha_by(hole, board, [](const std::array<int, 5>& ids) {
    uint64_t five = 0;
    for (const int id : ids) five |= uint64_t{1} << id;
    return internal::score_mask(five);
  });
}

// Random deals of kHoleCards hole cards and a board of board_size cards. Every
// third deal comes from one or two suits, so that flushes and straight
// flushes are common; every seventh from four ranks, so that boards pair.
struct Deal {
  uint64_t board, hole;
};
Deal random_deal(FastRng& rng, int board_size, int hole_cards, int i) {
  uint64_t deck = kFullDeckMask;
  if (i % 3 == 2) {
    deck = uint64_t{0x1FFF} << (13 * internal::bounded_draw(rng, 0, 3));
    deck |= uint64_t{0x1FFF} << (13 * internal::bounded_draw(rng, 0, 3));
  } else if (i % 7 == 6) {
    deck = 0;  // every card of four ranks (sixteen cards)
    while (std::popcount(deck) < 16) deck |= uint64_t{0x8004002001} << internal::bounded_draw(rng, 0, 12);
  }
  uint64_t used = 0;
  const uint64_t board = test::draw_cards(rng, deck, used, board_size);
  return {board, test::draw_cards(rng, deck, used, hole_cards)};
}

// Every entry point agrees with the reference on random deals.
template <int kHoleCards>
void check_random_deals(int deals, uint64_t seed) {
  FastRng rng(seed);
  for (int i = 0; i < deals; ++i) {
    // Mostly rivers: the board the table serves.
    const int board_size = i % 8 == 0 ? 3 : i % 8 == 1 ? 4 : 5;
    const Deal d = random_deal(rng, board_size, kHoleCards, i);
    const uint32_t expected = reference_omaha(d.board, d.hole);
    ASSERT_EQ(internal::score_omaha<kHoleCards>(d.board, d.hole), expected) << std::hex << d.board << " " << d.hole;
    ASSERT_EQ(internal::score_omaha(d.board, d.hole), expected) << std::hex << d.board << " " << d.hole;
    ASSERT_EQ(internal::score_omaha_any(d.board, d.hole), expected) << std::hex << d.board << " " << d.hole;
    if (board_size == 5) {
      const auto board = internal::omaha_board(d.board);
      ASSERT_EQ(internal::score_omaha(board, internal::omaha_hole<kHoleCards>(d.hole)), expected);
    }
  }
}

// A million deals for each of the five- and six-card games.
TEST(OmahaEval, FiveCardOmahaMatchesTheBestOfEveryCombination) {
  check_random_deals<5>(kSanitized ? 20000 : 1'000'000, 51);
}
TEST(OmahaEval, SixCardOmahaMatchesTheBestOfEveryCombination) {
  check_random_deals<6>(kSanitized ? 20000 : 1'000'000, 61);
}

// Four cards: the same as the reference and as score_plo.
TEST(OmahaEval, FourCardOmahaMatchesTheReferenceAndScorePlo) {
  check_random_deals<4>(kSanitized ? 20000 : 200'000, 41);
  FastRng rng(42);
  for (int i = 0; i < 20000; ++i) {
    const Deal d = random_deal(rng, 3 + i % 3, 4, i);
    ASSERT_EQ(internal::score_omaha<4>(d.board, d.hole), internal::score_plo(d.board, d.hole));
  }
}

// On every board of five distinct ranks, every rank pair's entry of the
// board's row agrees with the reference (the rows of paired boards are
// checked by the random deals).
TEST(OmahaEval, UnpairedBoardRowsMatchTheReference) {
  const int step = kSanitized ? 37 : 1;
  int boards = 0;
  for (uint32_t ranks = 0; ranks < 8192; ranks += 1) {
    if (std::popcount(ranks) != 5 || (kSanitized && ranks % step != 0)) continue;
    ++boards;
    // Board cards in clubs and diamonds, hole cards in hearts and spades.
    uint64_t board = 0;
    int k = 0;
    for (uint32_t r = ranks; r != 0; r &= r - 1, ++k) board |= uint64_t{1} << (std::countr_zero(r) + 13 * (k % 2));
    const internal::OmahaBoard prepared = internal::omaha_board(board);
    for (int a = 0; a < 13; ++a) {
      for (int b = a; b < 13; ++b) {
        const uint64_t hole = uint64_t{1} << (a + 26) | uint64_t{1} << (b + 39);
        ASSERT_EQ(prepared.pair_strength[internal::rank_pair(a, b)], reference_omaha(board, hole))
            << std::hex << board << " " << hole;
      }
    }
  }
  EXPECT_EQ(boards, kSanitized ? boards : 1287);
}

// Hands whose best five follow the two-and-three rule.
TEST(OmahaEval, KnownHands) {
  const struct {
    const char* board;
    const char* hole;
    const char* best;  // the best five cards
  } cases[] = {
      {"AcAdAhAsKc", "QcQdJhTs9c", "AcAdAhQcQd"},    // quads on the board: three of them only
      {"Ts9s2d5h5c", "AsKsQhJd9c", "9s5h5cAs9c"},    // two spades on the board: no flush
      {"Ts9s2s5h5c", "AsKdQhJd9c", "9s5h5cAs9c"},    // one spade in the hand: no flush
      {"Ts9s2s5h5c", "AsKsQhJd9c8c", "Ts9s2sAsKs"},  // two spades: the nut flush
      {"7h8h9hKcKd", "ThJhAcAd2c", "7h8h9hThJh"},    // a straight flush
      {"2c3d4h9sKs", "AcAd5c5s", "2c3d4hAc5c"},      // the wheel, with one ace
      {"KcKdKhQsQc", "AcAd2c3c4d", "KcKdKhAcAd"},    // the board's full house is not playable
  };
  for (const auto& c : cases) {
    const uint64_t board = mask_of(c.board), hole = mask_of(c.hole);
    const uint32_t expected = internal::score_mask(mask_of(c.best));
    EXPECT_EQ(internal::score_omaha(board, hole), expected) << c.board << " " << c.hole;
    EXPECT_EQ(reference_omaha(board, hole), expected) << c.board << " " << c.hole;
  }
}

TEST(OmahaEval, BestFlushOfSuitedRanks) {
  const auto set = [](std::initializer_list<int> ranks) {
    uint32_t s = 0;
    for (const int r : ranks) s |= uint32_t{1} << (r - 2);
    return s;
  };
  const auto flush = [&](std::initializer_list<int> ranks) { return internal::kFlushStrength[set(ranks)]; };
  EXPECT_EQ(internal::omaha_best_flush(set({2, 7, 9}), set({14, 13})), flush({14, 13, 9, 7, 2}));
  EXPECT_EQ(internal::omaha_best_flush(set({2, 7, 9, 11, 12}), set({14, 13, 3})), flush({14, 13, 12, 11, 9}));
  EXPECT_EQ(internal::omaha_best_flush(set({6, 7, 8, 13, 14}), set({9, 10, 2, 3, 4, 5})), flush({6, 7, 8, 9, 10}));
  EXPECT_EQ(internal::omaha_best_flush(set({2, 7}), set({14, 13})), 0u);
  EXPECT_EQ(internal::omaha_best_flush(set({2, 7, 9}), set({14})), 0u);
}

// Boards and holes of other sizes give 0 or stay inside the tables (checked
// by the address sanitizer).
TEST(OmahaEval, AnyMasksStayInsideTheTables) {
  EXPECT_EQ(internal::score_omaha(mask_of("AsKs"), mask_of("2c3c4c5c")), 0u);
  EXPECT_EQ(internal::score_omaha(mask_of("AsKsQs"), mask_of("2c")), 0u);
  EXPECT_EQ(internal::score_omaha_any(0, 0), 0u);
  FastRng rng(9);
  uint32_t sum = 0;
  for (int i = 0; i < 20000; ++i) {
    const uint64_t a = rng() & rng(), b = rng() & rng() & rng();
    sum += internal::score_omaha(a, b) + internal::score_omaha<4>(a, b) + internal::score_omaha<5>(b, a) +
           internal::score_omaha<6>(a, b);
  }
  EXPECT_GT(sum, 0u);
}

}  // namespace
}  // namespace corvu
