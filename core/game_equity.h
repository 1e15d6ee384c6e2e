// Player equity in the added games (see game_equity.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "corvu/equity.h"
#include "remaining_cards.h"

namespace corvu::internal {

class RunMonitor;

// The equity of checked hands (at most 10, hole_card_count(game) cards each,
// in the game's deck) on a board of 0 to 5 cards: every completion from
// `remaining` when not sampled, else `iterations` seeded samples of them.
EquityResult added_game_equity(const std::vector<uint64_t>& holes, uint64_t board, const RemainingCards& remaining,
                               bool sampled, int iterations, uint64_t master_seed, int threads, GameType game,
                               RunMonitor& monitor);

}  // namespace corvu::internal
