// The hero's exact equity after each card that can come next: the outs of a
// hand against a weighted list of villain hands.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "corvu/cards.h"
#include "range_equity.h"

namespace corvu::internal {

struct NextCardEquity {
  // By card id: the hero's equity once that card is dealt next, over every
  // completion of the board after it; NaN for a card that cannot come (on the
  // board, in the hero's hand, dead) or that every villain hand holds.
  std::array<double, kNumCards> after{};
  // The equity now, over every completion of the board.
  double now = 0.0;
};

// Equity counts a pot won 1, split 1/2 and lost 0 (in hi-lo the hero's share
// of the pot: halves for high and low, quartered on ties), averaged over the
// villain hands that miss the hero's cards, the board and the dead cards, each
// weighted by its weight (as range equity weights a combo's opponents), and
// over the board completions from the game's deck that miss both hands. Any
// game. Villain hands of the wrong size, that touch those cards or weigh
// nothing are left out. Throws std::invalid_argument "next_card_equity: ..."
// for a board of other than 3 or 4 cards, a hero of the wrong size, a hero
// touching the board or no villain hand left, "'5h' is not in the short deck"
// for a card outside the deck, and std::runtime_error for a dead hero or
// board card.
NextCardEquity next_card_equity(uint64_t hero, const std::vector<FilteredCombo>& villain, uint64_t board, uint64_t dead,
                                GameType game);

}  // namespace corvu::internal
