// The engines' rules for answering exactly or by sampling, in one place:
// the engines follow them and corvu::plan_equity reports them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "corvu/cards.h"
#include "preflop_table.h"
#include "range_equity.h"

namespace corvu::internal {

// A board with `completions` completions is sampled when iterations is above
// 0 and below their number; otherwise every completion is scored.
constexpr bool samples_boards(int iterations, uint64_t completions) noexcept {
  return iterations > 0 && static_cast<uint64_t>(iterations) < completions;
}

// Heads-up Hold'em and short deck with every board scored are read from the
// preflop table when the board is empty and no card of the game's deck is
// dead (dead cards change the deck; the cards outside a short deck, which the
// range engines count as dead, do not).
constexpr bool reads_preflop_table(GameType game, uint64_t board, uint64_t dead, bool boards_sampled) noexcept {
  return has_preflop_table(game) && board == 0 && (dead & deck_of(game)) == 0 && !boards_sampled;
}

// Throws std::invalid_argument "<name>: between 2 and 10 ranges supported
// (got N)" unless 2 <= count <= 10.
inline constexpr size_t kMaxMultiwayRanges = 10;
void check_multiway_range_count(size_t count, const char* name);

// The size of a multiway request over its filtered lists (none empty).
struct MultiwaySize {
  uint64_t boards = 0;      // completions of the board from the cards outside board and dead cards
  double joint = 0.0;       // assignments (compatible or not) times boards
  uint64_t combos = 0;      // combos of every list: at least the distinct masks the cache holds
  bool exact_fits = false;  // joint within kMultiwayExactLimit and the cache within kRangeCacheLimitBytes

  // Exact when it fits and iterations is 0 or covers the joint size.
  bool exact(int iterations) const noexcept {
    return exact_fits && (iterations == 0 || joint <= static_cast<double>(iterations));
  }
};
MultiwaySize multiway_size(const std::vector<std::vector<FilteredCombo>>& lists, uint64_t board, uint64_t dead);

}  // namespace corvu::internal
