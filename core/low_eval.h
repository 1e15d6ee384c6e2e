// Omaha hi-lo's low hand (eight or better): exactly two hole cards and
// exactly three board cards of five different ranks, all eight or lower, the
// ace low. Straights and flushes do not count against a low; the lowest low
// wins, comparing the highest card first.
//
// Low strength: 0 for no qualifying low; otherwise 0xFF minus the low's rank
// set (bit r - 1 for rank r, the ace 1), 7 to 248. Comparing rank sets of
// five as numbers compares their highest cards first, so a larger strength
// is a better low: 8-7-6-5-4 is 7, 5-4-3-2-A 224. Equal strengths split.
//
// Only the sets of low ranks matter (two cards of one rank are never both in
// a low), so one table holds the answer for every board set and hole set;
// it serves any number of hole cards and boards of 3 to 5 cards.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "hand_score.h"

namespace corvu::internal {

// The low ranks (ace to eight) of a card mask as a set: bit r - 1 for rank r,
// the ace bit 0.
constexpr uint32_t low_rank_set(uint64_t mask) noexcept {
  const uint32_t ranks = suit_set(mask, 0) | suit_set(mask, 1) | suit_set(mask, 2) | suit_set(mask, 3);
  return (ranks & 0x7F) << 1 | (ranks >> 12 & 1);
}

// By board low set * 256 + hole low set: the low strength of the best low.
extern const std::array<uint8_t, 256 * 256> kLowStrength;

// The low strength of the best low of two hole cards with three board cards.
inline uint32_t score_low(uint64_t board_mask, uint64_t hole_mask) noexcept {
  return kLowStrength[low_rank_set(board_mask) << 8 | low_rank_set(hole_mask)];
}

// The five ranks of a low strength, highest first, the ace 1 (all 0 for no
// low): {8, 6, 4, 2, 1} reads "8-6-4-2-A".
constexpr std::array<int, 5> low_ranks(uint32_t strength) noexcept {
  std::array<int, 5> ranks{};
  if (strength == 0) return ranks;
  uint32_t set = ~strength & 0xFF;
  for (int& rank : ranks) {
    rank = 32 - std::countl_zero(set);
    set &= ~(uint32_t{1} << (rank - 1));
  }
  return ranks;
}

}  // namespace corvu::internal
