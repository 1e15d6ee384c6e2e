// Internals of player equity, exposed for the tests.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "corvu/equity.h"

namespace corvu::internal {

class RunMonitor;

// Checks board size, player count, hole card counts and overlaps in that
// order (messages prefixed with name) and returns the mask of all cards in use.
uint64_t validate_equity_input(const std::vector<uint64_t>& hole_masks, uint64_t board_mask, bool plo,
                               const char* name);

// Two Hold'em hands: (win fraction of the first, tie fraction).
// Cards leave the deck when they are in a hand, on the board or dead;
// `remaining` lists the rest. With a target standard error the sampled run
// stops early (see RunControl).
std::pair<double, double> simulate_heads_up(uint64_t first, uint64_t second, int iterations, uint64_t board_mask,
                                            uint64_t dead_mask, const std::vector<int>& remaining, uint64_t master_seed,
                                            int threads, RunMonitor& monitor, uint64_t& out_trials, bool& out_exact);

struct MultiwayFigures {
  std::vector<double> winrates, equities, std_errors;
  double chop_rate = 0.0;
};

// Any number of hands (Omaha, or Hold'em with other than two hands).
MultiwayFigures simulate_multiway(const std::vector<uint64_t>& hole_masks, int iterations, uint64_t board_mask,
                                  uint64_t dead_mask, bool plo, uint64_t master_seed, int threads, RunMonitor& monitor,
                                  uint64_t& out_trials, bool& out_exact);

// Throws "<name>: card Xx is dead" for the lowest dead card among cards.
void reject_dead_cards(uint64_t cards, uint64_t dead_mask, const char* name);

// C(n, k) by the running product C = C * (n - i) / (i + 1), i < min(k, n - k).
uint64_t board_completions(int n, int k) noexcept;

}  // namespace corvu::internal
