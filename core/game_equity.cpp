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
#include "game_tally.h"
#include "judge_mask.h"
#include "simulation.h"

namespace corvu::internal {
namespace {

// Every completion of the board from the remaining cards.
template <GameType Game>
GameTally enumerate(const GameScorer<Game>& scorer, uint64_t board, const RemainingCards& remaining,
                    RunMonitor& monitor) {
  GameTally tally;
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
GameTally sample(const GameScorer<Game>& scorer, uint64_t board, const RemainingCards& remaining, int iterations,
                 uint64_t master_seed, int threads, RunMonitor& monitor) {
  const int k = 5 - std::popcount(board);
  const size_t players = scorer.players();
  GameTally total;
  run_mc_chunks(
      static_cast<uint64_t>(iterations), threads, master_seed,
      [&](uint64_t trials, FastRng& rng) {
        RemainingCards deck = remaining;  // permuted by this chunk's draws
        GameTally chunk;
        for (uint64_t t = 0; t < trials; ++t) {
          if ((t & (kCheckpointTrials - 1)) == 0) monitor.checkpoint();
          count_board(scorer, draw_board(board, k, deck.ids.data(), deck.count, rng), chunk);
        }
        return chunk;
      },
      [&](const GameTally& chunk) {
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
  const GameTally tally = with_added_game(game, [&](auto tag) {
    const GameScorer<decltype(tag)::value> scorer(holes);
    return sampled ? sample(scorer, board, remaining, iterations, master_seed, threads, monitor)
                   : enumerate(scorer, board, remaining, monitor);
  });
  return tally_result(tally, holes.size(), is_hi_lo(game), sampled);
}

}  // namespace corvu::internal
