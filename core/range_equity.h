// Internals of range-versus-range equity, exposed for the tests: filtering,
// the exact cached engine and the weighted sampler.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "corvu/deck.h"
#include "corvu/equity.h"
#include "corvu/ranges.h"
#include "hand_score.h"
#include "range_cache.h"
#include "remaining_cards.h"
#include "simulation.h"

namespace corvu::internal {

// A combo that survived filtering: its mask (bits 0..51) and its weight,
// finite and above 0.
struct FilteredCombo {
  uint64_t mask = 0;
  double weight = 0.0;
};

// The combos of exactly cards_per_hand cards (bits 52..63 dropped) that miss
// the board and carry a finite weight above 0, in range order; of repeated
// masks the first one stays, with its weight.
std::vector<FilteredCombo> filter_combos(const std::vector<Combo>& combos, uint64_t board, int cards_per_hand);

// Throws "<name>: card Xx is dead" for a dead board card, and the "not enough
// cards left" error when board, dead cards and hand_cards cards in hands leave
// fewer cards than the board still needs.
void check_dead_cards(uint64_t board, uint64_t dead, int hand_cards, const char* name);

// What the exact engine returns: the entry lists, the hero's equity, win
// fraction and tie fraction, each weighted by the pair weight and summed
// over every scored pair, the sum of the pair weights, the number of boards
// scored and whether they were every completion of the board.
struct RangeEquityAccum {
  std::vector<RangeEquityEntry> hero;
  std::vector<RangeEquityEntry> villain;
  double weighted_equity_sum = 0.0;
  double weighted_win_sum = 0.0;
  double weighted_tie_sum = 0.0;
  double weight_sum = 0.0;
  uint64_t trials = 0;
  bool exact = false;
};

// The aggregate figures of a result from the weighted sums (left as they are
// when no pair carried weight).
inline void set_aggregates(const RangeEquityAccum& accum, RangeEquityResult& result) {
  if (!(accum.weight_sum > 0.0)) return;
  result.hero_aggregate_equity = accum.weighted_equity_sum / accum.weight_sum;
  result.villain_aggregate_equity = 1.0 - result.hero_aggregate_equity;
  result.hero_aggregate_win = accum.weighted_win_sum / accum.weight_sum;
  result.aggregate_tie = accum.weighted_tie_sum / accum.weight_sum;
  result.villain_aggregate_win = std::max(0.0, 1.0 - result.hero_aggregate_win - result.aggregate_tie);
}

inline constexpr uint64_t kRangeCacheLimitBytes = uint64_t{512} << 20;

// The working memory of an exact run over lists of these sizes on the boards
// of `plan` completing a board of board_cards cards (what check_memory_limit
// weighs against kRangeCacheLimitBytes), by the engine that run takes.
uint64_t exact_range_bytes(size_t heroes, size_t villains, size_t masks, int board_cards, BoardList::Plan plan,
                           GameType game, int threads);
// Whether such a run goes by strength sweep (rather than by pair scan).
bool exact_range_swept(size_t heroes, size_t villains, size_t masks, int board_cards, BoardList::Plan plan,
                       GameType game);

// Scores every hero/villain pair of two non-empty filtered lists on every
// completion of the board, or on `iterations` completions drawn from rng when
// iterations is above 0 and below their number. Throws std::runtime_error,
// before allocating any of it, when the memory the run needs (evaluation
// cache, pair counters, sampled board list, accumulators) would exceed
// kRangeCacheLimitBytes.
// Dead cards are never dealt; the lists must already miss them. With a
// monitor, progress counts combo rows times boards (cache rows filled, then
// hero rows scored) and the monitor may cancel.
// `way` picks the engine: the cheaper one, or (for the tests) the pair scan,
// the pair scan without its mirrored form (each hero/villain pair scanned
// over 32-bit entries), or the strength sweep wherever it applies (every
// completion of a board of 3 to 5 cards, or of any short-deck board;
// elsewhere the pair scan).
// Short deck: the cards outside its deck must be among the dead cards.
enum class ExactWay { Cheaper, PairScan, UnmirroredScan, Sweep };
RangeEquityAccum enumerate_range_equity(const std::vector<FilteredCombo>& hero,
                                        const std::vector<FilteredCombo>& villain, uint64_t board, int iterations,
                                        FastRng& rng, int threads, GameType game, uint64_t dead = 0,
                                        RunMonitor* monitor = nullptr, ExactWay way = ExactWay::Cheaper);

// The board chunks of a sweep run (at most; fewer boards, one each): enough
// for any sensible worker count, few enough that their per-combo sums stay
// small.
inline constexpr uint64_t kSweepChunks = 16;

// The exact engine by strength sweep (range_sweep.cpp): the figures of
// enumerate_range_equity on every completion of a board of 3 to 5 cards,
// equal to rounding. masks are the distinct masks of both lists, ascending;
// boards is enumerated. Progress counts boards.
RangeEquityAccum sweep_range_equity(const std::vector<FilteredCombo>& hero, const std::vector<FilteredCombo>& villain,
                                    const std::vector<uint64_t>& masks, const BoardList& boards, GameType game,
                                    int threads, RunMonitor& monitor);

// The working memory of sweep_range_equity for lists of these sizes.
uint64_t sweep_range_bytes(uint64_t heroes, uint64_t villains, uint64_t masks, uint64_t boards, GameType game,
                           int threads);

// The same figures as enumerate_range_equity by pair scan for lists of a game
// with a preflop table (Hold'em, short deck) on an empty board with every
// board scored, from the table (no evaluation cache, no size limit). (The
// strength sweep, which short deck takes preflop, equals them to rounding.)
RangeEquityAccum preflop_range_equity(const std::vector<FilteredCombo>& hero, const std::vector<FilteredCombo>& villain,
                                      int threads, GameType game = GameType::Holdem);

// Draws one of n values with probability proportional to its weight (Walker's
// alias method, built with Vose's two stacks). The construction order and the
// pick rule fix which value a given generator output selects.
class AliasPicker {
 public:
  // values and weights are equally long; weights are finite and not negative.
  // Throws std::invalid_argument when there are no values.
  AliasPicker(const std::vector<uint64_t>& values, const std::vector<double>& weights);

  // Equal weights: one bounded draw below n. Otherwise one generator output
  // u in [0, 1): entry i = floor(u * n) keeps its value when its threshold
  // exceeds the fraction u * n - i, else gives its alias.
  uint64_t pick(FastRng& rng) const noexcept {
    if (uniform_) return values_[bounded_draw32(rng, n_)];
    const double y = static_cast<double>(rng() >> 11) * 0x1.0p-53 * static_cast<double>(n_);
    const auto i = static_cast<uint32_t>(y);
    const Entry& entry = table_[i];
    return entry.threshold > y - static_cast<double>(i) ? entry.value : entry.alias;
  }

  uint32_t size() const noexcept { return n_; }
  uint64_t first_value() const noexcept { return first_value_; }
  bool uniform() const noexcept { return uniform_; }

  struct Entry {
    double threshold = 1.0;
    uint64_t value = 0;
    uint64_t alias = 0;
  };
  // n + 1 entries (the last repeats entry n - 1); empty when uniform.
  const std::vector<Entry>& table() const noexcept { return table_; }

 private:
  std::vector<Entry> table_;
  std::vector<uint64_t> values_;
  uint64_t first_value_ = 0;
  uint32_t n_ = 0;
  bool uniform_ = true;
};

// Mean score (1 win, 0.5 split, 0 loss) of sampled trials, its standard
// error, the number of trials and how many the hero won and split.
struct AggregateSample {
  double mean = 0.0;
  double std_error = 0.0;
  uint64_t trials = 0;
  uint64_t wins = 0;
  uint64_t ties = 0;
};

// The board completion of a sampled trial: the cards neither on the board
// nor dead, how many cards the board lacks and the board as a hand state.
struct BoardCompletion {
  BoardCompletion(uint64_t board, uint64_t dead) noexcept
      : remaining(board | dead), k(5 - bit_count(board)), known(HandState::of_mask(board)) {}

  // The board with the missing cards drawn from `cards` (a chunk's copy of
  // `remaining`, left permuted for the next trial), redrawing a position that
  // holds a card of `hands`.
  HandState deal(RemainingCards& cards, uint64_t hands, FastRng& rng) const noexcept {
    HandState dealt = known;
    draw_cards_avoiding(k, cards.ids.data(), cards.count, hands, rng, [&](int id) { dealt += id; });
    return dealt;
  }

  RemainingCards remaining;
  int k;
  HandState known;
};

// `iterations` (> 0) trials over chunks of the Monte Carlo runner: each draws
// a hero and a villain combo by weight until they share no card, deals the
// rest of the board around both hands and scores the showdown by the rules
// of Game. Both lists are filtered and non-empty. Throws std::runtime_error
// when 10,000 draws in a row find only pairs that share a card.
// Dead cards are never dealt. With a target standard error on the monitor
// the run stops after the fewest whole chunks that reach it; `trials` says
// how many were drawn.
template <GameType Game>
AggregateSample sample_range_equity(const std::vector<FilteredCombo>& hero, const std::vector<FilteredCombo>& villain,
                                    uint64_t board, int iterations, uint64_t master_seed, int threads,
                                    uint64_t dead = 0, RunMonitor* monitor = nullptr);
// sample_range_equity for the game: Hold'em, PLO or a short-deck game (whose
// cards outside the deck must be among the dead cards).
AggregateSample sample_range_equity_of(GameType game, const std::vector<FilteredCombo>& hero,
                                       const std::vector<FilteredCombo>& villain, uint64_t board, int iterations,
                                       uint64_t master_seed, int threads, uint64_t dead = 0,
                                       RunMonitor* monitor = nullptr);

}  // namespace corvu::internal
