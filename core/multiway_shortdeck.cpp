// Multiway range equity in the short deck, by sampling. Each trial draws
// every range's combo by weight, starting over when a combo clashes with an
// earlier one (rejection sampling of the joint assignment, whose weight is
// the product of the combo weights), then deals the rest of the board from
// the short deck around the hands. A depth-first search first confirms that
// some assignment exists, so the rejection always ends. Trials count in
// integers (pot shares in 1/2520ths) over the chunks of the Monte Carlo
// runner, so seeded results are the same for any worker count.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "game_rules.h"
#include "judge_mask.h"
#include "multiway_shortdeck.h"
#include "multiway_tally.h"
#include "range_equity.h"
#include "simulation.h"

namespace corvu::internal {
namespace {

constexpr const char* kName = "calculate_multiway_range_equity";
constexpr size_t kMaxPlayers = 10;
AliasPicker picker_of(const std::vector<FilteredCombo>& combos) {
  std::vector<uint64_t> masks;
  std::vector<double> weights;
  for (const FilteredCombo& combo : combos) {
    masks.push_back(combo.mask);
    weights.push_back(combo.weight);
  }
  return AliasPicker(masks, weights);
}

template <GameType Game>
EquityResult sample(const std::vector<std::vector<FilteredCombo>>& lists, uint64_t board, uint64_t dead,
                    const SimulationOptions& options, RunMonitor& monitor) {
  const size_t players = lists.size();
  std::vector<size_t> order(players);
  for (size_t p = 0; p < players; ++p) order[p] = p;
  if (!DealSearch(lists, order).found()) {
    throw std::runtime_error(std::string(kName) +
                             ": no deal gives every range a hand (the ranges, board and dead cards always collide)");
  }
  std::vector<AliasPicker> pickers;
  for (const auto& list : lists) pickers.push_back(picker_of(list));
  const BoardCompletion completion(board, dead);
  const double target = monitor.target_std_error();

  Tally total;
  run_mc_chunks(
      static_cast<uint64_t>(options.iterations), options.threads, resolve_master_seed(options),
      [&](uint64_t trials, FastRng& rng) {
        RemainingCards deck = completion.remaining;  // permuted by this chunk's draws
        std::array<uint64_t, kMaxPlayers> hand{};
        std::array<uint32_t, kMaxPlayers> strengths{};
        Tally chunk;
        for (uint64_t t = 0; t < trials; ++t) {
          if ((t & (kCheckpointTrials - 1)) == 0) monitor.checkpoint();
          uint64_t hands = 0;
          for (uint64_t attempt = 1;; ++attempt) {
            hands = 0;
            size_t p = 0;
            for (; p < players; ++p) {
              hand[p] = pickers[p].size() == 1 ? pickers[p].first_value() : pickers[p].pick(rng);
              if (hand[p] & hands) break;
              hands |= hand[p];
            }
            if (p == players) break;
            // A deal exists, so this ends; a stop request may still end it sooner.
            if ((attempt & (kCheckpointTrials - 1)) == 0) monitor.checkpoint();
          }
          const uint64_t full = completion.deal(deck, hands, rng).mask;
          for (size_t p = 0; p < players; ++p)
            strengths[p] = score_shortdeck_mask(full | hand[p], shortdeck_rules(Game));
          chunk.count(winners_of(strengths.data(), players));
        }
        return chunk;
      },
      [&](const Tally& chunk) {
        total.add(chunk);
        return total.meets(target, players);
      },
      &monitor);
  return total.result(players);
}

}  // namespace

EquityResult sample_short_deck_multiway(const std::vector<std::vector<FilteredCombo>>& lists, uint64_t board,
                                        uint64_t dead, GameType game, const SimulationOptions& options,
                                        RunMonitor& monitor) {
  if (game == GameType::ShortDeckStraight) {
    return sample<GameType::ShortDeckStraight>(lists, board, dead, options, monitor);
  }
  return sample<GameType::ShortDeck>(lists, board, dead, options, monitor);
}

}  // namespace corvu::internal
