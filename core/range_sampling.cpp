// Range-versus-range equity by sampling: weighted hero/villain deals over the
// chunks of the Monte Carlo runner, for aggregate-only requests.
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "game_rules.h"
#include "hand_score.h"
#include "range_equity.h"
#include "simulation.h"

namespace corvu::internal {

// Estimates equity by drawing hero and villain combos in proportion to their weights, completing
// the board and comparing the two scores. Alias tables, built once per side, make each weighted
// draw cheap and are shared read-only by the chunks. Each chunk works with its own generator and
// card list and returns plain totals; a second callback adds these up and can end the run once the
// standard error is small enough. The mean and error returned are computed from the trials really
// merged.
AliasPicker::AliasPicker(const std::vector<uint64_t>& values, const std::vector<double>& weights) {
  const size_t n = values.size();
  if (n == 0) throw std::invalid_argument("AliasPicker: n must be >= 1");
  first_value_ = values[0];
  n_ = static_cast<uint32_t>(n);
  if (n == 1) {
    values_ = {first_value_};
    return;
  }
  // Equal weights need no thresholds or aliases, so the plain list of values is enough.
  if (std::all_of(weights.begin(), weights.end(), [&](double w) { return w == weights[0]; })) {
    values_ = values;
    return;
  }
  uniform_ = false;

  // Probabilities scaled to average 1.
  const double largest = *std::max_element(weights.begin(), weights.end());
  std::vector<double> p(n);
  double total = 0.0;
  for (size_t i = 0; i < n; ++i) {
    // Dividing by the largest weight first keeps the total at n or below, so very large weights
    // cannot overflow the sum.
    p[i] = weights[i] / largest;
    total += p[i];
  }
  const double scale = static_cast<double>(n) / total;
  for (double& x : p) x *= scale;

  table_.resize(n + 1);
  // Each entry starts out as its own alias with threshold 1. Entries still on a stack when the
  // other runs empty, for instance through rounding, thus keep their own value.
  for (size_t i = 0; i < n; ++i) table_[i] = {1.0, values[i], values[i]};
  // One work list holds both stacks: "small" (p < 1) grows from the front,
  // "large" from the back. Each step tops up the newest small entry from the
  // newest large one, whose leftover may turn it small.
  std::vector<uint32_t> work(n);
  size_t small = 0, large = n;
  for (size_t i = 0; i < n; ++i) {
    if (p[i] < 1.0) {
      work[small++] = static_cast<uint32_t>(i);
    } else {
      work[--large] = static_cast<uint32_t>(i);
    }
  }
  // Weights 1 and 3 scale to 0.5 and 1.5. Entry 0 gets threshold 0.5 and entry 1 as alias, and
  // entry 1 is left with 0.5 + 1.5 - 1 = 1. Its total chance is 0.5 * 0.5 + 0.5 = 0.75, as the
  // weights ask.
  while (small > 0 && large < n) {
    const uint32_t l = work[large], s = work[small - 1];
    table_[s].threshold = p[s];
    table_[s].alias = values[l];
    p[l] = p[s] + p[l] - 1.0;
    if (p[l] < 1.0) {
      // The finished small entry's slot is reused for the large one that has just become small, so
      // the two stacks never collide in the shared list.
      work[small - 1] = l;
      ++large;
    } else {
      --small;
    }
  }
  table_[n] = table_[n - 1];  // for u * n rounding up to n
}

namespace {

constexpr int kMaxPairDraws = 10000;

// Score sums of one chunk (x is 1, 0.5 or 0, x^2 is 1, 0.25 or 0) and its
// counts of hero wins and splits.
struct ChunkResult {
  double sum = 0.0;
  double square_sum = 0.0;
  uint64_t trials = 0;
  uint64_t wins = 0;
  uint64_t ties = 0;
};

// One side's combo: drawn by weight, or the only one there is (no draw).
class ComboSource {
 public:
  explicit ComboSource(const std::vector<FilteredCombo>& combos) : picker_(make_picker(combos)) {}

  uint64_t next(FastRng& rng) const noexcept { return picker_.size() == 1 ? picker_.first_value() : picker_.pick(rng); }

 private:
  static AliasPicker make_picker(const std::vector<FilteredCombo>& combos) {
    std::vector<uint64_t> masks;
    std::vector<double> weights;
    masks.reserve(combos.size());
    weights.reserve(combos.size());
    for (const auto& combo : combos) {
      masks.push_back(combo.mask);
      weights.push_back(combo.weight);
    }
    return AliasPicker(masks, weights);
  }

  AliasPicker picker_;
};

}  // namespace

template <GameType Game>
AggregateSample sample_range_equity(const std::vector<FilteredCombo>& hero, const std::vector<FilteredCombo>& villain,
                                    uint64_t board, int iterations, uint64_t master_seed, int threads, uint64_t dead,
                                    RunMonitor* monitor) {
  // Stands in when the caller passes no monitor, so the code below needs no null checks.
  RunMonitor unmonitored;
  RunMonitor& run = monitor ? *monitor : unmonitored;
  const ComboSource heroes(hero);
  const ComboSource villains(villain);
  const BoardCompletion completion(board, dead);

  double sum = 0.0, square_sum = 0.0;
  uint64_t drawn = 0, won = 0, split = 0;
  run_mc_chunks(
      static_cast<uint64_t>(iterations), threads, master_seed,
      [&](uint64_t trials, FastRng& rng) {
        RemainingCards cards = completion.remaining;  // permuted by this chunk's draws
        uint64_t wins = 0, ties = 0;
        for (uint64_t t = 0; t < trials; ++t) {
          if ((t & (kCheckpointTrials - 1)) == 0) run.checkpoint();
          uint64_t h = 0, v = 0;
          // Both combos are redrawn after a clash. Keeping the hero and redrawing only the villain
          // would favour heroes that many villain combos block, whereas this keeps each compatible
          // pair in proportion to the product of its weights.
          for (int attempt = 1;; ++attempt) {
            h = heroes.next(rng);
            v = villains.next(rng);
            if ((h & v) == 0) break;
            if (attempt == kMaxPairDraws) {
              throw std::runtime_error(
                  "calculate_range_equity: no card-compatible hero/villain combo pair found after " +
                  std::to_string(kMaxPairDraws) + " draws; the two ranges appear to block each other");
            }
          }
          // The board completion draw, redrawing a position that would deal
          // a card of either hand.
          const HandState dealt = completion.deal(cards, h | v, rng);
          uint32_t hero_strength, villain_strength;
          // Omaha hands use exactly two hole cards and three board cards, so board and hand are
          // scored as separate arguments; the other games pool them.
          if constexpr (Game == GameType::Plo) {
            hero_strength = score_plo(dealt.mask, h);
            villain_strength = score_plo(dealt.mask, v);
          } else if constexpr (is_short_deck(Game)) {
            hero_strength = score_shortdeck_mask(dealt.mask | h, shortdeck_rules(Game));
            villain_strength = score_shortdeck_mask(dealt.mask | v, shortdeck_rules(Game));
          } else {
            hero_strength = score(HandState::of_mask(h) + dealt);
            villain_strength = score(HandState::of_mask(v) + dealt);
          }
          wins += hero_strength > villain_strength;
          ties += hero_strength == villain_strength;
        }
        // Adding the trial scores one by one in floating point gives exactly
        // these values: every partial sum is a multiple of 0.25 far below 2^53.
        const double w = static_cast<double>(wins), s = static_cast<double>(ties);
        // Three wins and two ties give a sum of 3 + 1 = 4 and a square sum of 3 + 0.5 = 3.5.
        // Losses add nothing to either.
        return ChunkResult{w + 0.5 * s, w + 0.25 * s, trials, wins, ties};
      },
      [&](const ChunkResult& chunk) {
        sum += chunk.sum;
        square_sum += chunk.square_sum;
        drawn += chunk.trials;
        won += chunk.wins;
        split += chunk.ties;
        // Without a positive target the run never stops early; the negated test also covers NaN.
        if (!(run.target_std_error() > 0.0)) return false;
        const double count = static_cast<double>(drawn), mean = sum / count;
        // This is the standard error of the mean so far: 100 trials with 50 wins and no ties give
        // sqrt((0.5 - 0.25) / 100) = 0.05. The clamp keeps a variance that rounds below 0 out of
        // the square root.
        return std::sqrt(std::max(0.0, square_sum / count - mean * mean) / count) <= run.target_std_error();
      },
      &run);

  // Uses the merged count, not the requested iterations, since an early stop can leave it smaller.
  const double trials = static_cast<double>(drawn);
  AggregateSample sample;
  sample.mean = sum / trials;
  const double variance = std::max(0.0, square_sum / trials - sample.mean * sample.mean);
  sample.std_error = std::sqrt(variance / trials);
  sample.trials = drawn;
  sample.wins = won;
  sample.ties = split;
  return sample;
}

AggregateSample sample_range_equity_of(GameType game, const std::vector<FilteredCombo>& hero,
                                       const std::vector<FilteredCombo>& villain, uint64_t board, int iterations,
                                       uint64_t master_seed, int threads, uint64_t dead, RunMonitor* monitor) {
  switch (game) {
    case GameType::Plo:
      return sample_range_equity<GameType::Plo>(hero, villain, board, iterations, master_seed, threads, dead, monitor);
    case GameType::ShortDeck:
      return sample_range_equity<GameType::ShortDeck>(hero, villain, board, iterations, master_seed, threads, dead,
                                                      monitor);
    case GameType::ShortDeckStraight:
      return sample_range_equity<GameType::ShortDeckStraight>(hero, villain, board, iterations, master_seed, threads,
                                                              dead, monitor);
    // Any game without a case of its own is scored by the Holdem rules.
    default:
      return sample_range_equity<GameType::Holdem>(hero, villain, board, iterations, master_seed, threads, dead,
                                                   monitor);
  }
}

// The template body lives in this source file, so callers in other translation units can link only
// to instantiations made here.
template AggregateSample sample_range_equity<GameType::Plo>(const std::vector<FilteredCombo>&,
                                                            const std::vector<FilteredCombo>&, uint64_t, int, uint64_t,
                                                            int, uint64_t, RunMonitor*);
template AggregateSample sample_range_equity<GameType::Holdem>(const std::vector<FilteredCombo>&,
                                                               const std::vector<FilteredCombo>&, uint64_t, int,
                                                               uint64_t, int, uint64_t, RunMonitor*);

}  // namespace corvu::internal
