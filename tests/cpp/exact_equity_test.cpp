/*
 * Checks count_completions against a deliberately slow recount of the same deal. direct_counts
 * walks each completion of the board and scores every hand on it, and expect_same then compares
 * the two tallies field by field. The deals come either from a seeded shuffle, through
 * check_random_deals, or from fixed hands built around flushes. Both counters get the same hole
 * masks and board, so a mismatch means they disagree about boards, wins or ties.
 */
#include "exact_equity.h"

#include <gtest/gtest.h>

#include <bit>

#include "corvu/cards.h"
#include "corvu/deck.h"
#include "hand_score.h"
#include "reference_hands.h"
#include "test_util.h"

namespace corvu::internal {
namespace {

// The plain way: every completion in turn, every hand scored on it.
ExactCounts direct_counts(const std::vector<uint64_t>& holes, uint64_t board, bool plo) {
  uint64_t dead = 0;
  for (const uint64_t h : holes) dead |= h;
  ExactCounts counts;
  counts.wins.assign(holes.size(), 0);
  counts.split.assign(holes.size(), {});
  reference::for_each_completion(board, dead, [&](uint64_t full) {
    uint32_t best = 0, winners = 0;
    for (size_t p = 0; p < holes.size(); ++p) {
      const uint32_t s = plo ? score_plo(full, holes[p]) : score_mask(full | holes[p]);
      // A higher score clears the mask and the equality test below then sets the player's bit, so
      // a new leader and a tied one go through the same line.
      if (s > best) {
        best = s;
        winners = 0;
      }
      if (s == best) winners |= uint32_t{1} << p;
    }
    ++counts.boards;
    const int m = std::popcount(winners);
    if (m == 1) {
      ++counts.wins[static_cast<size_t>(std::countr_zero(winners))];
    } else {
      ++counts.ties;
      // Clearing the lowest set bit visits each tied player once. With winners 0b101, m is 2, so
      // ties grows by one while split[0][2] and split[2][2] each grow by one.
      for (uint32_t w = winners; w; w &= w - 1) ++counts.split[static_cast<size_t>(std::countr_zero(w))][m];
    }
  });
  return counts;
}

void expect_same(const ExactCounts& a, const ExactCounts& b, const std::string& what) {
  EXPECT_EQ(a.boards, b.boards) << what;
  EXPECT_EQ(a.ties, b.ties) << what;
  EXPECT_EQ(a.wins, b.wins) << what;
  EXPECT_EQ(a.split, b.split) << what;
}

// Random deals: `players` hands and a board of `board_cards` from one shuffled deck.
void check_random_deals(bool plo, int players, int board_cards, int deals, uint64_t seed) {
  for (int d = 0; d < deals; ++d) {
    Deck deck;
    // The seed moves with the deal number, so deal 7 of a call with seed 300 shuffles with 307 and
    // can be repeated alone.
    deck.shuffle(seed + static_cast<uint64_t>(d));
    std::vector<uint64_t> holes;
    const GameType game = plo ? GameType::Plo : GameType::Holdem;
    for (int p = 0; p < players; ++p) holes.push_back(deck.deal_mask(hole_card_count(game)));
    const uint64_t board = deck.deal_mask(board_cards);
    const std::string what = std::string(plo ? "plo" : "holdem") + " players " + std::to_string(players) + " board " +
                             std::to_string(board_cards) + " deal " + std::to_string(d);
    expect_same(count_completions(holes, board, game), direct_counts(holes, board, plo), what);
  }
}

TEST(ExactCounts, MatchDirectEnumerationOnRandomDeals) {
  check_random_deals(false, 2, 5, 40, 100);
  check_random_deals(false, 3, 4, 40, 200);
  check_random_deals(false, 2, 3, 30, 300);
  check_random_deals(false, 6, 3, 10, 400);
  check_random_deals(true, 2, 4, 30, 500);
  check_random_deals(true, 3, 3, 10, 600);
  check_random_deals(true, 5, 5, 20, 700);
}

// With no board, two Hold'em hands leave 48 cards and C(48,5) = 1,712,304 boards to score one by
// one, hence the handful of deals.
TEST(ExactCounts, MatchDirectEnumerationPreflop) {
  check_random_deals(false, 2, 0, 2, 800);
  check_random_deals(false, 4, 0, 1, 900);
#ifndef CORVU_SANITIZED
  check_random_deals(true, 2, 0, 1, 1000);
#endif
}

TEST(ExactCounts, FlushHeavySituations) {
  // In PLO exactly two hole cards play, so AhKhQhJh on 6h7h8c still needs a third heart on the
  // board for a flush.
  const struct {
    std::vector<std::string> hands;
    std::string board;
    bool plo;
  } cases[] = {
      {{"AhKh", "QhJh"}, "2h3h", false},    // four-card board prefix of one suit (rejected upstream, still exact)
      {{"AhKh", "QhJh"}, "2h3h4c", false},  // both players on a flush draw
      {{"AhKh", "2c3d"}, "5h6h7h", false},  // flop already flush-relevant for one player
      {{"2c3d", "4c5d"}, "AhKhQh", false},  // only a board flush can matter
      {{"AhKhQhJh", "2h3h4c5c"}, "6h7h8c", true}, {{"AsKsQsJs", "AhKhQhJh"}, "2s3h", true},
  };
  for (const auto& c : cases) {
    std::vector<uint64_t> holes;
    for (const auto& h : c.hands) holes.push_back(test::mask_of(h));
    expect_same(count_completions(holes, test::mask_of(c.board), c.plo ? GameType::Plo : GameType::Holdem),
                direct_counts(holes, test::mask_of(c.board), c.plo), c.hands[0] + " " + c.board);
  }
}

}  // namespace
}  // namespace corvu::internal
