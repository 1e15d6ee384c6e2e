// Omaha high of 4, 5 or 6 hole cards: the best hand of exactly two hole cards
// and exactly three board cards, as a strength of hand_score.h (the same
// numbers as score and score_plo, so packed_strength and hand_value_of
// convert it).
//
// How a hand is scored. Without suits, the best hand of two hole ranks with
// three ranks of a five-card board depends only on the board's rank multiset
// and the pair of ranks, so one table holds it for every board multiset and
// every pair of ranks (91 pairs): a board is one rank look-up
// (rank_strength of its key sum numbers the five-card multisets) and every
// hole pair one more look-up in the board's row. A flush needs three board
// cards and two hole cards of one suit; for those hands every hole pair is
// tried with the suit's board cards, one flush look-up per pair when the
// board holds three of the suit. Boards of 3 or 4 cards take every hole pair
// with every board triple (the way score_plo does).
//
// Entry points: score_omaha<k>(board mask, hole mask) for a single hand;
// omaha_board and omaha_hole prepare a board and hole cards once for loops
// that score many hands on a board (score_omaha(OmahaBoard, OmahaHole)). For
// hole or board counts outside the documented ones the results are
// meaningless, but every look-up stays inside its table.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "hand_score.h"

namespace corvu::internal {

// Two ranks a <= b (0..12 for 2..ace) form the rank pair b * (b + 1) / 2 + a.
inline constexpr int kRankPairs = 91;
constexpr int rank_pair(int a, int b) noexcept { return a <= b ? b * (b + 1) / 2 + a : a * (a + 1) / 2 + b; }

// By the strength of a five-card board's rank multiset (rank_strength of its
// key sum) times kRankPairs plus a rank pair: the strength of the best hand of
// those two ranks with three of the board's, suits ignored. 0 in rows of no
// multiset and for pairs that no deal can add to the board (a fifth card of a
// rank).
extern const uint16_t kOmahaBoardPairStrength[kStrengthCount * kRankPairs];

// The rank pair of two card ids a and b (0..63) at a + 64 * b.
inline constexpr std::array<uint8_t, 64 * 64> kCardRankPair = [] {
  std::array<uint8_t, 64 * 64> pairs{};
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) pairs[a + 64 * b] = static_cast<uint8_t>(rank_pair(a % 13, b % 13));
  }
  return pairs;
}();

// Per-suit card counters as in HandState::key (bits 32..47, one nibble per
// suit, counting from 0 here).
inline constexpr uint64_t kSuitCounterBits = uint64_t{0xFFFF} << 32;

// Suits holding 3 or more of the board's cards and 2 or more of the hole's,
// as HandState::kFlushBits bits (adding 5 or 6 to a count carries into bit
// 3 at 3 or 2 cards).
constexpr uint64_t omaha_flush_suits(uint64_t board_counters, uint64_t hole_counters) noexcept {
  return (board_counters + (uint64_t{0x5555} << 32)) & (hole_counters + (uint64_t{0x6666} << 32)) &
         HandState::kFlushBits;
}

// A five-card board, prepared once for every hand scored on it.
struct OmahaBoard {
  const uint16_t* pair_strength;  // the board's row of kOmahaBoardPairStrength
  uint64_t counters;              // per-suit card counts (kSuitCounterBits)
  uint64_t mask;
};

// Hole cards, prepared once for every board they are scored on.
template <int kHoleCards>
struct OmahaHole {
  static constexpr int kPairs = kHoleCards * (kHoleCards - 1) / 2;
  std::array<uint8_t, kPairs> rank_pair;  // of every two hole cards
  std::array<uint8_t, kHoleCards> id;     // the cards
  uint64_t counters;                      // per-suit card counts (kSuitCounterBits)
  uint64_t mask;
};

// The id of the lowest card of a mask, 63 for none (without the test for
// zero that std::countr_zero needs on processors without tzcnt).
constexpr unsigned lowest_id(uint64_t mask) noexcept {
  return static_cast<unsigned>(std::countr_zero(mask | uint64_t{1} << 63));
}

// HandState::kCardKey for ids 0..63, 0 past the deck.
inline constexpr std::array<uint64_t, 64> kOmahaCardKey = [] {
  std::array<uint64_t, 64> keys{};
  for (size_t id = 0; id < 52; ++id) keys[id] = HandState::kCardKey[id];
  return keys;
}();

// The board of the lowest five cards of a mask of at least five.
inline OmahaBoard omaha_board(uint64_t board_mask) noexcept {
  uint64_t key = 0, m = board_mask & kFullDeckMask;
  for (int i = 0; i < 5; ++i) {
    key += kOmahaCardKey[lowest_id(m)];
    m &= m - 1;
  }
  return {kOmahaBoardPairStrength + size_t{rank_strength(static_cast<uint32_t>(key))} * kRankPairs,
          key & kSuitCounterBits, board_mask & kFullDeckMask & ~m};
}

// The hole of the lowest kHoleCards cards of a mask holding at least as many.
template <int kHoleCards>
inline OmahaHole<kHoleCards> omaha_hole(uint64_t hole_mask) noexcept {
  static_assert(kHoleCards >= 2 && kHoleCards <= 6);
  std::array<unsigned, kHoleCards> id{};
  OmahaHole<kHoleCards> hole{};
  uint64_t m = hole_mask & kFullDeckMask;
  for (int i = 0; i < kHoleCards; ++i) {
    id[i] = lowest_id(m);
    hole.id[i] = static_cast<uint8_t>(id[i]);
    hole.counters += kOmahaCardKey[id[i]];
    m &= m - 1;
  }
  hole.counters &= kSuitCounterBits;
  hole.mask = hole_mask & kFullDeckMask & ~m;
  int p = 0;
  for (int i = 0; i < kHoleCards; ++i) {
    for (int j = i + 1; j < kHoleCards; ++j) hole.rank_pair[p++] = kCardRankPair[id[i] + 64 * id[j]];
  }
  return hole;
}

// The best flush or straight flush of two of the hole ranks with three of the
// board ranks, given as 13-bit rank sets of one suit (2 to 6 hole ranks, 3 to
// 5 board ranks); 0 when there are too few.
uint32_t omaha_best_flush(uint32_t board_ranks, uint32_t hole_ranks) noexcept;

// The best flush of the suits in flush_suits (omaha_flush_suits bits) of
// board and hole cards given as masks.
uint32_t omaha_flush_score(uint64_t board_mask, uint64_t hole_mask, uint64_t flush_suits) noexcept;

// The best flush of the one suit in flush_suits (a five-card board has at
// most one suit of three or more). Three board cards of the suit, the common
// case, take one look-up per hole pair, without branches: a card of another
// suit adds no rank, and a set of fewer than five ranks is worth 0.
template <int kHoleCards>
inline uint32_t omaha_flush_score(const OmahaBoard& board, const OmahaHole<kHoleCards>& hole,
                                  uint64_t flush_suits) noexcept {
  const int suit = (std::countr_zero(flush_suits) - 35) / 4;
  const uint32_t board_ranks = suit_set(board.mask, suit);
  if ((board.counters >> (32 + 4 * suit) & 0xF) != 3) [[unlikely]]
    return omaha_best_flush(board_ranks, suit_set(hole.mask, suit));
  std::array<uint32_t, kHoleCards> rank{};  // the rank bit of each hole card of the suit, 0 for the others
  for (int i = 0; i < kHoleCards; ++i) rank[i] = suit_set(uint64_t{1} << hole.id[i], suit);
  uint32_t best = 0;
  for (int i = 0; i < kHoleCards; ++i) {
    for (int j = i + 1; j < kHoleCards; ++j)
      best = std::max<uint32_t>(best, kFlushStrength[board_ranks | rank[i] | rank[j]]);
  }
  return best;
}

// Strength of the best hand of two of the hole cards with three of the five
// board cards.
template <int kHoleCards>
inline uint32_t score_omaha(const OmahaBoard& board, const OmahaHole<kHoleCards>& hole) noexcept {
  uint32_t best = 0;
  for (const uint8_t pair : hole.rank_pair) best = std::max<uint32_t>(best, board.pair_strength[pair]);
  if (const uint64_t suits = omaha_flush_suits(board.counters, hole.counters)) [[unlikely]]
    best = std::max(best, omaha_flush_score(board, hole, suits));
  return best;
}

// Omaha of 3 to 5 board cards and 2 to 6 hole cards, by every hole pair with
// every board triple: the path for boards of 3 or 4 cards. Uses the lowest
// five board cards and the lowest six hole cards; 0 when there are fewer than
// three board or two hole cards.
uint32_t score_omaha_any(uint64_t board_mask, uint64_t hole_mask) noexcept;

// Strength of the best hand of two of the kHoleCards hole cards with three of
// the 3 to 5 board cards (card masks; bits 52..63 ignored).
template <int kHoleCards>
inline uint32_t score_omaha(uint64_t board_mask, uint64_t hole_mask) noexcept {
  uint64_t fifth = board_mask & kFullDeckMask;  // the cards past the lowest four
  for (int i = 0; i < 4; ++i) fifth &= fifth - 1;
  if (fifth == 0) [[unlikely]]
    return score_omaha_any(board_mask, hole_mask);
  return score_omaha(omaha_board(board_mask), omaha_hole<kHoleCards>(hole_mask));
}

// The same for a hole of 2 to 6 cards, whichever it holds.
uint32_t score_omaha(uint64_t board_mask, uint64_t hole_mask) noexcept;

}  // namespace corvu::internal
