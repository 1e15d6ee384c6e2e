// Showdown tallies of the added games: per seat scoops, high and low wins and
// pot shares counted in integers, shared by the player and range engines.
// Hi-lo pots split in halves: the high half to the best high hands, the low
// half to the best qualifying lows, the whole pot to the high hands when no
// low qualifies.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "corvu/equity.h"
#include "game_rules.h"
#include "judge_mask.h"

namespace corvu::internal {

// A pot in units that every split of either half among up to 10 players
// divides: 2 * lcm(1..10).
inline constexpr uint64_t kPotUnits = 5040;
inline constexpr size_t kTallySeats = 10;

// Per-seat tallies of a run or a chunk, in pot units.
struct GameTally {
  std::array<uint64_t, kTallySeats> scoops{}, high_wins{}, low_wins{}, share{}, share_sq{};
  uint64_t splits = 0, trials = 0;

  // One board: the high winners and the low winners (0 for no qualifying low).
  void count(uint32_t high, uint32_t low) noexcept {
    ++trials;
    std::array<uint64_t, kTallySeats> won{};
    if (low == 0) {
      const uint64_t part = kPotUnits / static_cast<uint64_t>(std::popcount(high));
      for (uint32_t w = high; w; w &= w - 1) won[static_cast<size_t>(std::countr_zero(w))] += part;
    } else {
      const uint64_t high_part = kPotUnits / 2 / static_cast<uint64_t>(std::popcount(high));
      const uint64_t low_part = kPotUnits / 2 / static_cast<uint64_t>(std::popcount(low));
      for (uint32_t w = high; w; w &= w - 1) won[static_cast<size_t>(std::countr_zero(w))] += high_part;
      for (uint32_t w = low; w; w &= w - 1) won[static_cast<size_t>(std::countr_zero(w))] += low_part;
      if (std::has_single_bit(low)) ++low_wins[static_cast<size_t>(std::countr_zero(low))];
    }
    if (std::has_single_bit(high)) ++high_wins[static_cast<size_t>(std::countr_zero(high))];
    if (std::has_single_bit(high) && (low == 0 || low == high)) {
      ++scoops[static_cast<size_t>(std::countr_zero(high))];
    } else {
      ++splits;
    }
    for (size_t p = 0; p < kTallySeats; ++p) {
      share[p] += won[p];
      share_sq[p] += won[p] * won[p];
    }
  }

  void add(const GameTally& other) noexcept {
    for (size_t p = 0; p < kTallySeats; ++p) {
      scoops[p] += other.scoops[p];
      high_wins[p] += other.high_wins[p];
      low_wins[p] += other.low_wins[p];
      share[p] += other.share[p];
      share_sq[p] += other.share_sq[p];
    }
    splits += other.splits;
    trials += other.trials;
  }

  double std_error(size_t p) const noexcept {
    if (trials == 0) return 0.0;
    const double n = static_cast<double>(trials), pot = static_cast<double>(kPotUnits);
    const double mean = static_cast<double>(share[p]) / n / pot;
    const double variance = static_cast<double>(share_sq[p]) / n / (pot * pot) - mean * mean;
    return std::sqrt(std::max(0.0, variance) / n);
  }

  bool within(double target, size_t players) const noexcept {
    if (trials == 0) return false;
    for (size_t p = 0; p < players; ++p) {
      if (std_error(p) > target) return false;
    }
    return true;
  }
};

// The high winners and the low winners (0 for no qualifying low) of
// strengths of `players` seats, as GameScorer writes them.
template <bool HiLo>
inline std::pair<uint32_t, uint32_t> game_winners(const uint32_t* high, const uint32_t* low, size_t players) noexcept {
  const uint32_t high_winners = winners_of(high, players);
  uint32_t low_winners = 0;
  if constexpr (HiLo) {
    low_winners = winners_of(low, players);
    if (low[static_cast<size_t>(std::countr_zero(low_winners))] == 0) low_winners = 0;
  }
  return {high_winners, low_winners};
}

// Scores one complete board and counts it.
template <GameType Game>
inline void count_board(const GameScorer<Game>& scorer, uint64_t board, GameTally& tally) noexcept {
  std::array<uint32_t, kTallySeats> high{}, low{};
  scorer.strengths(board, high.data(), low.data());
  const auto [high_winners, low_winners] =
      game_winners<GameScorer<Game>::kHiLo>(high.data(), low.data(), scorer.players());
  tally.count(high_winners, low_winners);
}

// The EquityResult of a tally of `players` seats: shares of the pot, scoops
// as winrate, high and low wins in hi-lo, standard errors when sampled.
inline EquityResult tally_result(const GameTally& tally, size_t players, bool hi_lo, bool sampled) {
  EquityResult result;
  result.trials = tally.trials;
  result.exact = !sampled;
  if (tally.trials == 0) return result;
  const double n = static_cast<double>(tally.trials);
  for (size_t p = 0; p < players; ++p) {
    PlayerEquity player;
    player.winrate = static_cast<double>(tally.scoops[p]) / n;
    player.equity = static_cast<double>(tally.share[p]) / static_cast<double>(kPotUnits) / n;
    player.std_error = sampled ? tally.std_error(p) : 0.0;
    player.win_high = hi_lo ? static_cast<double>(tally.high_wins[p]) / n : 0.0;
    player.win_low = hi_lo ? static_cast<double>(tally.low_wins[p]) / n : 0.0;
    result.players.push_back(player);
  }
  result.chop_rate = static_cast<double>(tally.splits) / n;
  return result;
}

}  // namespace corvu::internal
