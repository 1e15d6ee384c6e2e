#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <vector>

#include "corvu/deck.h"
#include "low_eval.h"
#include "random_draw.h"
#include "reference_hands.h"
#include "test_util.h"

namespace corvu {
namespace {

using test::kSanitized;
using test::mask_of;
using Low = std::array<int, 5>;  // ranks highest first, the ace 1; all 0 for no low

int low_rank(int id) { return id % 13 == 12 ? 1 : id % 13 + 2; }

// The low of five cards: five different ranks, all eight or lower.
Low low_of_five(const std::array<int, 5>& ids) {
  Low ranks{};
  for (int i = 0; i < 5; ++i) ranks[i] = low_rank(ids[i]);
  std::sort(ranks.rbegin(), ranks.rend());
  if (ranks[0] > 8 || std::adjacent_find(ranks.begin(), ranks.end()) != ranks.end()) return Low{};
  return ranks;
}

// Better lows first: any low before none, then the lower cards from the top.
bool better(const Low& a, const Low& b) {
  if (a[0] == 0 || b[0] == 0) return a[0] != 0 && b[0] == 0;
  return a < b;
}

// The best low of every two hole cards with every three board cards.
Low reference_low(uint64_t board, uint64_t hole) {
  // best_omaha_by keeps the largest score: a low scores as its ranks negated
  // (behind a 1), no low as zeros.
  const auto score = [](const std::array<int, 5>& ids) {
    const Low low = low_of_five(ids);
    std::array<int, 6> s{};
    if (low[0] != 0) s = {1, -low[0], -low[1], -low[2], -low[3], -low[4]};
    return s;
  };
  const std::array<int, 6> best = reference::best_omaha_by(hole, board, score);
  if (best[0] == 0) return Low{};
  return {-best[1], -best[2], -best[3], -best[4], -best[5]};
}

// The best low of two ranks of a hole set and three of a board set (bit r -
// 1 for rank r), by trying them all.
Low reference_low_of_sets(uint32_t board, uint32_t hole) {
  Low best{};
  for (int a = 1; a <= 8; ++a)
    for (int b = a + 1; b <= 8; ++b) {
      if (!(hole >> (a - 1) & 1) || !(hole >> (b - 1) & 1)) continue;
      for (int x = 1; x <= 8; ++x)
        for (int y = x + 1; y <= 8; ++y)
          for (int z = y + 1; z <= 8; ++z) {
            if (!(board >> (x - 1) & 1) || !(board >> (y - 1) & 1) || !(board >> (z - 1) & 1)) continue;
            Low low = {a, b, x, y, z};
            std::sort(low.rbegin(), low.rend());
            if (std::adjacent_find(low.begin(), low.end()) == low.end() && better(low, best)) best = low;
          }
    }
  return best;
}

TEST(LowEval, EveryBoardAndHoleRankSetMatchesTheBruteForce) {
  for (uint32_t board = 0; board < 256; ++board) {
    for (uint32_t hole = 0; hole < 256; ++hole) {
      ASSERT_EQ(internal::low_ranks(internal::kLowStrength[board << 8 | hole]), reference_low_of_sets(board, hole))
          << board << " " << hole;
    }
  }
}

// Every five-card rank multiset, split every way into two hole cards and
// three board cards, is worth the low of its five cards.
TEST(LowEval, EveryFiveCardRankMultisetMatchesItsLow) {
  int multisets = 0;
  std::array<int, 13> count{};  // by rank - 2
  const std::function<void(int, int)> walk = [&](int rank, int left) {
    if (left == 0) {
      ++multisets;
      std::vector<int> ids;  // every card of a rank in another suit
      for (int r = 0; r < 13; ++r)
        for (int c = 0; c < count[r]; ++c) ids.push_back(r + 13 * c);
      const Low low = low_of_five({ids[0], ids[1], ids[2], ids[3], ids[4]});
      for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j) {
          const uint64_t hole = uint64_t{1} << ids[i] | uint64_t{1} << ids[j];
          const uint64_t board = ids_to_mask(ids) & ~hole;
          ASSERT_EQ(internal::low_ranks(internal::score_low(board, hole)), low) << std::hex << board << " " << hole;
        }
      return;
    }
    if (rank == 13) return;
    for (int c = std::min(left, 4); c >= 0; --c) {
      count[rank] = c;
      walk(rank + 1, left - c);
    }
    count[rank] = 0;
  };
  walk(0, 5);
  EXPECT_EQ(multisets, 6175);
}

// Random deals of 4 and 5 hole cards on boards of 3 to 5 cards; half of them
// from the low ranks and a few others, so that lows are common.
TEST(LowEval, RandomOmahaDealsMatchTheBestOfEveryCombination) {
  FastRng rng(8);
  const int deals = kSanitized ? 20000 : 400000;
  for (int i = 0; i < deals; ++i) {
    const uint64_t low_cards = uint64_t{0x107F} * (1 | uint64_t{1} << 13 | uint64_t{1} << 26 | uint64_t{1} << 39);
    const uint64_t deck = i % 2 ? kFullDeckMask : low_cards | uint64_t{1} << internal::bounded_draw(rng, 0, 51);
    uint64_t used = 0;
    const uint64_t board = test::draw_cards(rng, deck, used, 3 + i % 3);
    const uint64_t hole = test::draw_cards(rng, deck, used, 4 + i / 3 % 2);
    ASSERT_EQ(internal::low_ranks(internal::score_low(board, hole)), reference_low(board, hole))
        << std::hex << board << " " << hole;
  }
}

// Larger strengths are better lows, and the ranks read back.
TEST(LowEval, StrengthsOrderAndDecodeTheLows) {
  std::vector<uint32_t> strengths;
  for (uint32_t set = 0; set < 256; ++set) {
    if (std::popcount(set) == 5) strengths.push_back(0xFF ^ set);
  }
  strengths.push_back(0);
  for (const uint32_t a : strengths) {
    for (const uint32_t b : strengths) {
      ASSERT_EQ(a > b, better(internal::low_ranks(a), internal::low_ranks(b))) << a << " " << b;
    }
  }
  EXPECT_EQ(internal::low_ranks(0xFF ^ 0b10101011), (Low{8, 6, 4, 2, 1}));
  EXPECT_EQ(internal::low_ranks(0), Low{});
}

TEST(LowEval, KnownLows) {
  const struct {
    const char* board;
    const char* hole;
    Low low;
  } cases[] = {
      {"2c3d4hKsQs", "Ah5s9c9d", {5, 4, 3, 2, 1}},    // the wheel, straights do not hurt
      {"2c3d4hKsQs", "Ah2s9c9d", {}},                 // the hole's two is counterfeited: no low
      {"2c3d4hKsQs", "Ah2s3c5d", {5, 4, 3, 2, 1}},    // two of four low hole cards
      {"2c3d7hKsQs", "Ah2s8c9d", {8, 7, 3, 2, 1}},    // A-8 with 2-3-7 on the board
      {"2c3dKhKsQs", "Ah4s5c6d", {}},                 // two low board cards only
      {"2c3d4h5s6s", "7h8h9cTd", {8, 7, 4, 3, 2}},    // the hole's two highest low cards
      {"Ac2c3c", "AhKs4c5c", {5, 4, 3, 2, 1}},        // a flop; flushes do not hurt
      {"8c7c6c5d4d", "AhAd2s3s9h", {6, 5, 4, 2, 1}},  // five hole cards
      {"AcKd8h6s4h", "2h5d6dQc", {6, 5, 4, 2, 1}},    // the board's six, not the hole's
      {"AcKd8h6s4h", "2h8d9cQc", {8, 6, 4, 2, 1}},    // an 8-6-4-2-A low
  };
  for (const auto& c : cases) {
    const uint64_t board = mask_of(c.board), hole = mask_of(c.hole);
    EXPECT_EQ(internal::low_ranks(internal::score_low(board, hole)), c.low) << c.board << " " << c.hole;
    EXPECT_EQ(reference_low(board, hole), c.low) << c.board << " " << c.hole;
  }
  EXPECT_EQ(internal::low_rank_set(mask_of("Ah2c8d9sKs")), 0b10000011u);
}

}  // namespace
}  // namespace corvu
