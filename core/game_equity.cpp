// Player equity in the added games (5- and 6-card Omaha, short deck, Omaha
// hi-lo): every completion of the board scored, or seeded samples of them.
// Hi-lo pots split in halves: the high half to the best high hands, the low
// half to the best qualifying lows, the whole pot to the high hands when no
// low qualifies.
#include "game_equity.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

#include "game_rules.h"
#include "judge_mask.h"
#include "simulation.h"

namespace corvu::internal {
namespace {

// A pot in units that every split of either half among up to 10 players
// divides: 2 * lcm(1..10).
constexpr uint64_t kPotUnits = 5040;
constexpr size_t kMaxPlayers = 10;

// Per-seat tallies of a run or a chunk, in pot units.
struct Tally {
  std::array<uint64_t, kMaxPlayers> scoops{}, high_wins{}, low_wins{}, share{}, share_sq{};
  uint64_t splits = 0, trials = 0;

  // One board: the high winners and the low winners (0 for no qualifying low).
  void count(uint32_t high, uint32_t low) noexcept {
    ++trials;
    std::array<uint64_t, kMaxPlayers> won{};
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
    for (size_t p = 0; p < kMaxPlayers; ++p) {
      share[p] += won[p];
      share_sq[p] += won[p] * won[p];
    }
  }

  void add(const Tally& other) noexcept {
    for (size_t p = 0; p < kMaxPlayers; ++p) {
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

// Scores one complete board and counts it.
template <GameType Game>
inline void count_board(const GameScorer<Game>& scorer, uint64_t board, Tally& tally) noexcept {
  std::array<uint32_t, kMaxPlayers> high{}, low{};
  scorer.strengths(board, high.data(), low.data());
  const uint32_t high_winners = winners_of(high.data(), scorer.players());
  uint32_t low_winners = 0;
  if constexpr (GameScorer<Game>::kHiLo) {
    low_winners = winners_of(low.data(), scorer.players());
    if (low[static_cast<size_t>(std::countr_zero(low_winners))] == 0) low_winners = 0;
  }
  tally.count(high_winners, low_winners);
}

// Every completion of the board from the remaining cards.
template <GameType Game>
Tally enumerate(const GameScorer<Game>& scorer, uint64_t board, const RemainingCards& remaining, RunMonitor& monitor) {
  Tally tally;
  const int k = 5 - std::popcount(board);
  const int n = static_cast<int>(remaining.count);
  if (k == 0) {
    count_board(scorer, board, tally);
    return tally;
  }
  std::array<int, 5> at{};
  for (int i = 0; i < k; ++i) at[i] = i;
  for (;;) {
    uint64_t full = board;
    for (int i = 0; i < k; ++i) full |= uint64_t{1} << remaining.ids[static_cast<size_t>(at[i])];
    count_board(scorer, full, tally);
    if ((tally.trials & (kCheckpointTrials - 1)) == 0) {
      monitor.set_done(tally.trials);
      monitor.checkpoint();
    }
    int i = k - 1;
    while (i >= 0 && at[i] == n - k + i) --i;
    if (i < 0) break;
    ++at[i];
    for (int j = i + 1; j < k; ++j) at[j] = at[j - 1] + 1;
  }
  return tally;
}

template <GameType Game>
Tally sample(const GameScorer<Game>& scorer, uint64_t board, const RemainingCards& remaining, int iterations,
             uint64_t master_seed, int threads, RunMonitor& monitor) {
  const int k = 5 - std::popcount(board);
  const size_t players = scorer.players();
  Tally total;
  run_mc_chunks(
      static_cast<uint64_t>(iterations), threads, master_seed,
      [&](uint64_t trials, FastRng& rng) {
        RemainingCards deck = remaining;  // permuted by this chunk's draws
        Tally chunk;
        for (uint64_t t = 0; t < trials; ++t) {
          if ((t & (kCheckpointTrials - 1)) == 0) monitor.checkpoint();
          count_board(scorer, draw_board(board, k, deck.ids.data(), deck.count, rng), chunk);
        }
        return chunk;
      },
      [&](const Tally& chunk) {
        total.add(chunk);
        return monitor.target_std_error() > 0.0 && total.within(monitor.target_std_error(), players);
      },
      &monitor);
  return total;
}

}  // namespace

EquityResult added_game_equity(const std::vector<uint64_t>& holes, uint64_t board, const RemainingCards& remaining,
                               bool sampled, int iterations, uint64_t master_seed, int threads, GameType game,
                               RunMonitor& monitor) {
  const Tally tally = with_added_game(game, [&](auto tag) {
    const GameScorer<decltype(tag)::value> scorer(holes);
    return sampled ? sample(scorer, board, remaining, iterations, master_seed, threads, monitor)
                   : enumerate(scorer, board, remaining, monitor);
  });
  EquityResult result;
  result.trials = tally.trials;
  result.exact = !sampled;
  if (tally.trials == 0) return result;
  const double n = static_cast<double>(tally.trials);
  const bool hi_lo = is_hi_lo(game);
  for (size_t p = 0; p < holes.size(); ++p) {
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
