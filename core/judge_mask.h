// Showdowns as winner bit masks: what the public judge and every equity
// engine build on.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "corvu/cards.h"

namespace corvu::internal {

// Bit p set for every player p whose strength is the largest: one bit for a
// sole winner, several for a split. Branch-free, since who wins a dealt board
// is unpredictable. 0 for no players.
inline uint32_t winners_of(const uint32_t* strengths, size_t players) noexcept {
  uint32_t best = 0;
  for (size_t p = 0; p < players; ++p) best = std::max(best, strengths[p]);
  uint32_t winners = 0;
  for (size_t p = 0; p < players; ++p) winners |= static_cast<uint32_t>(strengths[p] == best) << p;
  return winners;
}

// corvu::judge over hands that are read one by one as they are validated,
// so the checks stop at the first bad one (the C interface's entry).
std::vector<int> judge_hands(std::span<const uint64_t> player_hole_masks, uint64_t board_mask, GameType game);

// judge_low over hands read as judge_hands reads them.
std::vector<int> judge_low_hands(std::span<const uint64_t> player_hole_masks, uint64_t board_mask, GameType game);

// Without card validation: bit i of the result is set when player i holds a
// best hand; 0 for no players.
// Throws std::runtime_error above 10 Hold'em or 32 Omaha players.
uint32_t judge_holdem_mask(const std::vector<uint64_t>& hole_masks, uint64_t board_mask);
uint32_t judge_plo_mask(const std::vector<uint64_t>& hole_masks, uint64_t board_mask);

}  // namespace corvu::internal
