// Exact player equity: every completion of a board counted once, as integers.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "corvu/cards.h"

namespace corvu::internal {

class RunMonitor;

struct ExactCounts {
  uint64_t boards = 0;                          // completions counted
  uint64_t ties = 0;                            // completions with a split pot
  std::vector<uint64_t> wins;                   // per player: completions won alone
  std::vector<std::array<uint64_t, 33>> split;  // [player][m]: completions shared by m players
};

// Counts the outcome of every completion of the board (0, 3, 4 or 5 cards)
// for valid, disjoint hands of the game (Hold'em or Omaha), dealing from the
// cards that are neither in a hand, on the board nor dead. The remaining deck
// must hold the cards the board still needs. A monitor, when given, sees the
// boards counted so far and may cancel the count.
//
// Completions are not visited one by one. A completion on which nobody can
// make a flush is decided by ranks alone, so those are counted per multiset of
// new board ranks, with the number of suit choices that realise it; only the
// completions holding enough cards of one suit for somebody's flush are
// scored card by card. (Two suits can never both reach three cards on a
// five-card board, so the two groups split the completions exactly.)
ExactCounts count_completions(const std::vector<uint64_t>& hole_masks, uint64_t board_mask, GameType game,
                              uint64_t dead_mask = 0, RunMonitor* monitor = nullptr);

}  // namespace corvu::internal
