// Internals of player equity, exposed for the tests, and the request checks
// every equity engine shares.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "corvu/equity.h"
#include "remaining_cards.h"

namespace corvu::internal {

class RunMonitor;

// The checks every equity engine starts with, in this order: iterations not
// negative ("<name>: iterations must be >= 0"), then a board of 0, 3, 4 or 5
// cards ("<name>: board must have 0 (preflop) or 3-5 (flop/turn/river)
// cards"); both throw std::runtime_error.
void check_iterations_and_board(int iterations, uint64_t board_mask, const char* name);

// Checks the player count (at most max_players(game), std::invalid_argument),
// then each hand's card count and overlaps with the board and the earlier
// hands, in that order (messages prefixed with name), and returns the mask of
// all cards in use. Reads no hand before the count has passed.
uint64_t validate_equity_input(std::span<const uint64_t> hole_masks, uint64_t board_mask, GameType game,
                               const char* name);

// corvu::calculate_equity over hands that are read only once their count has
// been checked, so a count past the caller's array is refused without
// reading it (the C interface's entry).
EquityResult calculate_equity_of(std::span<const uint64_t> hole_masks, uint64_t board_mask,
                                 const SimulationOptions& options, GameType game, uint64_t dead_mask,
                                 const RunControl& control);

// Two Hold'em hands: (win fraction of the first, tie fraction).
// Cards leave the deck when they are in a hand, on the board or dead;
// `remaining` holds the rest. With a target standard error the sampled run
// stops early (see RunControl).
std::pair<double, double> simulate_heads_up(uint64_t first, uint64_t second, int iterations, uint64_t board_mask,
                                            uint64_t dead_mask, const RemainingCards& remaining, uint64_t master_seed,
                                            int threads, RunMonitor& monitor, uint64_t& out_trials, bool& out_exact);

struct MultiwayFigures {
  std::vector<double> winrates, equities, std_errors;
  double chop_rate = 0.0;
};

// Any number of hands (Omaha, or Hold'em with other than two hands).
MultiwayFigures simulate_multiway(const std::vector<uint64_t>& hole_masks, int iterations, uint64_t board_mask,
                                  uint64_t dead_mask, GameType game, uint64_t master_seed, int threads,
                                  RunMonitor& monitor, uint64_t& out_trials, bool& out_exact);

// Throws "<name>: card Xx is dead" for the lowest dead card among cards.
void reject_dead_cards(uint64_t cards, uint64_t dead_mask, const char* name);

// C(n, k): the completions of a board that lacks k cards from n remaining
// ones (k <= 5); 0 outside 0 <= k <= n.
uint64_t board_completions(int n, int k) noexcept;

}  // namespace corvu::internal
