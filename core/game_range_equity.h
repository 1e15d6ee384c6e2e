// Range equity in the added Omaha games (PLO5, PLO6, PLO8, Big O): the
// heads-up and multiway range engines route these games here once per call.
#pragma once

#include <cstdint>
#include <vector>

#include "corvu/equity.h"
#include "range_equity.h"

namespace corvu::internal {

// The games these engines serve: the Omaha games beyond PLO.
constexpr bool is_added_omaha(GameType game) noexcept {
  return game == GameType::Plo5 || game == GameType::Plo6 || game == GameType::Plo8 || game == GameType::BigO;
}

// Most (combo pair or assignment) x board showdowns an exact run of an added
// game scores, and the cache it keeps (one high and, in hi-lo, one low
// strength per distinct combo and board) at most kRangeCacheLimitBytes.
inline constexpr uint64_t kAddedGameExactLimit = kMultiwayExactLimit;

// The cache bytes and showdowns an exact run over these lists would take.
struct AddedGameExactSize {
  uint64_t boards = 0;
  double showdowns = 0.0;  // assignments (compatible or not) times boards
  double cache_bytes = 0.0;
  bool fits() const noexcept {
    return showdowns <= static_cast<double>(kAddedGameExactLimit) &&
           cache_bytes <= static_cast<double>(kRangeCacheLimitBytes);
  }
};
AddedGameExactSize added_game_exact_size(const std::vector<std::vector<FilteredCombo>>& lists, uint64_t board,
                                         uint64_t dead, GameType game);

// Equity among 2 to 10 filtered, non-empty lists of an added Omaha game, as
// calculate_multiway_range_equity defines it, with the hi-lo figures of
// PlayerEquity (winrate the share of showdowns scooped, win_high / win_low
// the share whose high / low half the range wins alone, chop_rate the share
// not scooped). Exact (every compatible assignment on every completion) when
// iterations is 0 or covers the showdowns and the run fits; iterations 0
// beyond that throws std::runtime_error. Otherwise `iterations` seeded deals
// over the Monte Carlo chunks; a range holding every hand of the game with
// one weight is dealt from the cards the others leave; the others are drawn
// again until they fit, once a search has shown that some deal exists
// (std::runtime_error "...: no deal gives every range a hand ..." if none).
// Results do not depend on the worker count.
EquityResult added_game_multiway(const std::vector<std::vector<FilteredCombo>>& lists, uint64_t board, uint64_t dead,
                                 GameType game, const SimulationOptions& options, const RunControl& control);

// calculate_range_equity for an added Omaha game on filtered, non-empty
// lists. Aggregate-only with iterations above 0 samples deals; otherwise every
// pair is scored on every completion of the board (entries per combo: its
// expected pot share against the other range), refused with
// std::runtime_error beyond kAddedGameExactLimit showdowns or the cache limit.
// The win and tie aggregates count scooped pots: hero_aggregate_win and
// villain_aggregate_win the pots a side takes whole, aggregate_tie the others
// (split or quartered), so in hi-lo the equity is not win + tie / 2.
RangeEquityResult added_game_range_equity(const std::vector<FilteredCombo>& hero,
                                          const std::vector<FilteredCombo>& villain, uint64_t board, uint64_t dead,
                                          GameType game, const SimulationOptions& options, RangeEquityMode mode,
                                          const RunControl& control);

}  // namespace corvu::internal
