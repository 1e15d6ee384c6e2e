// Showdowns as winner bit masks: what the public judge builds on.
#pragma once

#include <cstdint>
#include <vector>

namespace corvu::internal {

// Without card validation: bit i of the result is set when player i holds a
// best hand; 0 for no players.
// Throws std::runtime_error above 10 Hold'em or 32 Omaha players.
uint32_t judge_holdem_mask(const std::vector<uint64_t>& hole_masks, uint64_t board_mask);
uint32_t judge_plo_mask(const std::vector<uint64_t>& hole_masks, uint64_t board_mask);

}  // namespace corvu::internal
