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
#include <unordered_set>
#include <vector>

#include "game_rules.h"
#include "judge_mask.h"
#include "multiway_shortdeck.h"
#include "range_equity.h"
#include "simulation.h"

namespace corvu::internal {
namespace {

constexpr const char* kName = "calculate_multiway_range_equity";
constexpr size_t kMaxPlayers = 10;
// Pot share units: 2520 is divisible by every split size 1..10.
constexpr uint64_t kShareUnits = 2520;
constexpr double kShareUnit = 1.0 / static_cast<double>(kShareUnits);

// Showdown counts of one chunk, or of the run.
struct ShortDeckTally {
  std::array<uint64_t, kMaxPlayers> wins{};
  std::array<uint64_t, kMaxPlayers> shares{};         // in share units
  std::array<uint64_t, kMaxPlayers> share_squares{};  // in share units squared
  uint64_t ties = 0;
  uint64_t showdowns = 0;

  void count(uint32_t winners) noexcept {
    ++showdowns;
    const auto split = static_cast<uint64_t>(std::popcount(winners));
    const uint64_t share = kShareUnits / split;
    if (split == 1) wins[static_cast<size_t>(std::countr_zero(winners))] += 1;
    ties += split > 1;
    for (uint32_t w = winners; w; w &= w - 1) {
      shares[static_cast<size_t>(std::countr_zero(w))] += share;
      share_squares[static_cast<size_t>(std::countr_zero(w))] += share * share;
    }
  }

  void add(const ShortDeckTally& other) noexcept {
    for (size_t i = 0; i < kMaxPlayers; ++i) {
      wins[i] += other.wins[i];
      shares[i] += other.shares[i];
      share_squares[i] += other.share_squares[i];
    }
    ties += other.ties;
    showdowns += other.showdowns;
  }

  double std_error(size_t i) const noexcept {
    const double n = static_cast<double>(showdowns);
    const double mean = static_cast<double>(shares[i]) * kShareUnit / n;
    const double square = static_cast<double>(share_squares[i]) * kShareUnit * kShareUnit / n;
    return std::sqrt(std::max(0.0, square - mean * mean) / n);
  }
};

// Whether the lists have an assignment of combos that share no card: a
// depth-first search that remembers the card sets from which none exists.
bool some_deal_exists(const std::vector<std::vector<FilteredCombo>>& lists) {
  std::vector<std::unordered_set<uint64_t>> dead_ends(lists.size());
  const auto extend = [&](const auto& self, size_t depth, uint64_t taken) -> bool {
    if (depth == lists.size()) return true;
    if (dead_ends[depth].contains(taken)) return false;
    for (const FilteredCombo& combo : lists[depth]) {
      if (!(combo.mask & taken) && self(self, depth + 1, taken | combo.mask)) return true;
    }
    dead_ends[depth].insert(taken);
    return false;
  };
  return extend(extend, 0, 0);
}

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
  if (!some_deal_exists(lists)) {
    throw std::runtime_error(std::string(kName) +
                             ": no deal gives every range a hand (the ranges, board and dead cards always collide)");
  }
  std::vector<AliasPicker> pickers;
  for (const auto& list : lists) pickers.push_back(picker_of(list));
  const BoardCompletion completion(board, dead);
  const double target = monitor.target_std_error();

  ShortDeckTally total;
  run_mc_chunks(
      static_cast<uint64_t>(options.iterations), options.threads, resolve_master_seed(options),
      [&](uint64_t trials, FastRng& rng) {
        RemainingCards deck = completion.remaining;  // permuted by this chunk's draws
        std::array<uint64_t, kMaxPlayers> hand{};
        std::array<uint32_t, kMaxPlayers> strengths{};
        ShortDeckTally chunk;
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
      [&](const ShortDeckTally& chunk) {
        total.add(chunk);
        if (!(target > 0.0)) return false;
        for (size_t i = 0; i < players; ++i) {
          if (total.std_error(i) > target) return false;
        }
        return true;
      },
      &monitor);

  EquityResult result;
  result.players.resize(players);
  result.trials = total.showdowns;
  const double count = static_cast<double>(total.showdowns);
  for (size_t i = 0; i < players; ++i) {
    result.players[i].winrate = static_cast<double>(total.wins[i]) / count;
    result.players[i].equity = static_cast<double>(total.shares[i]) * kShareUnit / count;
    result.players[i].std_error = total.std_error(i);
  }
  result.chop_rate = static_cast<double>(total.ties) / count;
  return result;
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
