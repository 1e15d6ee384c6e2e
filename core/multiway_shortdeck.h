// Multiway range equity in the short deck by sampling (multiway_shortdeck.cpp);
// calculate_multiway_range_equity sends sampled short-deck runs here.
#pragma once

#include <cstdint>
#include <vector>

#include "corvu/equity.h"
#include "range_equity.h"
#include "simulation.h"

namespace corvu::internal {

// options.iterations (> 0) seeded trials among 2 to 10 filtered, non-empty
// lists of a short-deck game; the cards outside the short deck must be among
// the dead cards. Throws std::runtime_error when no deal gives every list a
// hand.
EquityResult sample_short_deck_multiway(const std::vector<std::vector<FilteredCombo>>& lists, uint64_t board,
                                        uint64_t dead, GameType game, const SimulationOptions& options,
                                        RunMonitor& monitor);

}  // namespace corvu::internal
