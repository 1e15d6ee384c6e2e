/*
 * Computes each player's win rate, equity and standard error for known hole cards, over every
 * completion of the board or over a random sample. A request is validated first, then the cards
 * still to come are collected and their completions counted, which settles whether boards are
 * sampled. Added games go to their own engine or a preflop table, two hands outside PLO to the
 * heads-up path, and the rest to the multiway path. Sampling runs in chunks, each with its own
 * deck and counters; the merged totals give the figures and can end a run at a target error.
 */
#include "player_equity.h"

#include <array>
#include <bit>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <string>

#include "constants.h"
#include "corvu/evaluation.h"
#include "equity_plan.h"
#include "exact_equity.h"
#include "game_equity.h"
#include "game_rules.h"
#include "game_tally.h"
#include "hand_score.h"
#include "judge_mask.h"
#include "preflop_table.h"
#include "simulation.h"

namespace corvu {
namespace internal {

// The number of ways to choose the k missing board cards from n: a flop with 45 unseen cards has
// 45 x 44 / 2 = 990, a full board 1.
uint64_t board_completions(int n, int k) noexcept { return binomial(n, k); }

// Checks card counts only, after dropping bits past the deck; boards of 1 or 2 cards are refused
// because no street ends there. Clashes with hole cards are left to validate_equity_input.
void check_iterations_and_board(int iterations, uint64_t board_mask, const char* name) {
  if (iterations < 0) throw std::runtime_error(std::string(name) + ": iterations must be >= 0");
  const int board_cards = std::popcount(board_mask & kFullDeckMask);
  if (board_cards != 0 && (board_cards < 3 || board_cards > 5)) {
    throw std::runtime_error(std::string(name) + ": board must have 0 (preflop) or 3-5 (flop/turn/river) cards");
  }
}

// Returns the union of the board and all hands, which the caller needs for the dead card check and
// the remaining deck. Too many players is an invalid_argument, while a bad or overlapping hand is
// a runtime_error.
uint64_t validate_equity_input(std::span<const uint64_t> hole_masks, uint64_t board_mask, GameType game,
                               const char* name) {
  const std::string prefix(name);
  const size_t limit = max_players(game);
  if (hole_masks.size() > limit) {
    throw std::invalid_argument(prefix + ": at most " + std::to_string(limit) + " players supported for " +
                                game_name(game) + " (got " + std::to_string(hole_masks.size()) + ")");
  }
  const int hole_cards = hole_card_count(game);
  // Starting from the board lets one AND per hand find a clash with the board or with any earlier
  // hand.
  uint64_t used = board_mask & kFullDeckMask;
  for (const uint64_t raw : hole_masks) {
    const uint64_t hole = raw & kFullDeckMask;
    if (std::popcount(hole) != hole_cards) throw std::runtime_error(prefix + ": invalid hole mask card count");
    if (hole & used) throw std::runtime_error(prefix + ": overlapping cards between players or board");
    used |= hole;
  }
  return used;
}

// Names the lowest clashing card in the error, even when several clash.
void reject_dead_cards(uint64_t cards, uint64_t dead_mask, const char* name) {
  const uint64_t clash = cards & dead_mask & kFullDeckMask;
  if (clash == 0) return;
  const auto card = Card::from_id(static_cast<uint8_t>(std::countr_zero(clash)));
  throw std::runtime_error(std::string(name) + ": card " + card.to_string() + " is dead");
}

namespace {

// Per-seat tallies of one run or one chunk.
struct Counters {
  std::vector<uint64_t> wins;
  std::vector<double> share_sum;
  // Squared shares are kept beside the shares because the variance is the mean of the squares less
  // the square of the mean.
  std::vector<double> share_sq_sum;
  uint64_t ties = 0;
  uint64_t trials = 0;

  // With no argument there are no seats; add relies on this to recognise a chunk result that was
  // never filled in.
  explicit Counters(size_t players = 0) : wins(players), share_sum(players), share_sq_sum(players) {}

  // An outright win counts 1; a split among m players 1/m to each of them;
  // a board without a winner is not counted.
  void count(uint32_t winners) {
    if (winners == 0) return;
    ++trials;
    // Bit i of the mask stands for seat i, so a single set bit is an outright win.
    if (std::has_single_bit(winners)) {
      const int i = std::countr_zero(winners);
      ++wins[i];
      share_sum[i] += 1.0;
      share_sq_sum[i] += 1.0;
      return;
    }
    const double share = 1.0 / std::popcount(winners);
    for (uint32_t w = winners; w; w &= w - 1) {
      const int i = std::countr_zero(w);
      // A three-way split adds 1/3 to the share and 1/9 to the squared share of each of the three
      // seats.
      share_sum[i] += share;
      share_sq_sum[i] += share * share;
    }
    // Counts the split board once, however many players share it.
    ++ties;
  }

  void add(const Counters& chunk) {
    if (chunk.wins.size() != wins.size()) throw std::runtime_error("simulate_multiway: chunk result was never stored");
    for (size_t i = 0; i < wins.size(); ++i) {
      wins[i] += chunk.wins[i];
      share_sum[i] += chunk.share_sum[i];
      share_sq_sum[i] += chunk.share_sq_sum[i];
    }
    ties += chunk.ties;
    trials += chunk.trials;
  }
};

// Losses are not stored: they are the trials less the wins and ties.
struct HeadsUpCounters {
  uint64_t wins = 0;
  uint64_t ties = 0;
  uint64_t trials = 0;
};

// Winner mask of the hands on a complete board, as the judges define it:
// every player whose strength is the largest.
class Showdown {
 public:
  Showdown(const std::vector<uint64_t>& holes, GameType game) : players_(holes.size()), plo_(game == GameType::Plo) {
    for (size_t p = 0; p < players_; ++p) {
      holes_[p] = holes[p];
      hole_states_[p] = HandState::of_mask(holes[p]);
    }
  }

  uint32_t winners(const HandState& board) const {
    std::array<uint32_t, 32> strengths;
    for (size_t p = 0; p < players_; ++p) {
      // PLO must keep board and hole cards apart, since exactly two hole cards play; otherwise the
      // two states are added and the best hand of all the cards is scored.
      strengths[p] = plo_ ? score_plo(board.mask, holes_[p]) : score(hole_states_[p] + board);
    }
    // Only the first players_ strengths were written; the rest of the array is uninitialised and
    // must not be read.
    return winners_of(strengths.data(), players_);
  }

 private:
  size_t players_;
  bool plo_;
  // The arrays and the 32-bit winner mask limit a showdown to 32 hands.
  std::array<uint64_t, 32> holes_{};
  std::array<HandState, 32> hole_states_{};
};

// The standard error of the first hand's equity from its win and tie
// fractions over `trials` sampled boards.
double heads_up_std_error(double win, double tie, uint64_t trials) {
  if (trials == 0) return 0.0;
  const double equity = win + 0.5 * tie;
  // A win scores 1 and a tie 1/2, so the mean square is win + tie / 4. With win 0.5, no ties and
  // 10000 trials the error is sqrt(0.25 / 10000) = 0.005. The clamp keeps a tiny negative rounding
  // result out of the square root.
  return std::sqrt(std::max(0.0, win + 0.25 * tie - equity * equity) / static_cast<double>(trials));
}

// Every hand's standard error at or below the target.
bool within_target(const Counters& total, double target) {
  // Without trials there is no error to measure, so the target counts as not met and the divisions
  // below are avoided.
  if (total.trials == 0) return false;
  const double count = static_cast<double>(total.trials);
  for (size_t i = 0; i < total.wins.size(); ++i) {
    const double equity = total.share_sum[i] / count;
    const double variance = total.share_sq_sum[i] / count - equity * equity;
    // One seat above the target is enough to keep the run going.
    if (std::sqrt(std::max(0.0, variance) / count) > target) return false;
  }
  return true;
}

// Heads-up short deck on every board, from the preflop table: the tally the
// enumeration of added_game_equity counts, so the figures are the same bits.
EquityResult short_deck_preflop_equity(uint64_t first, uint64_t second, GameType game) {
  const PreflopCounts counts = preflop_counts(first, second, game);
  GameTally tally;
  tally.trials = kShortDeckPreflopBoards;
  tally.splits = counts.ties;
  // No low half is divided here, so a board won outright counts both as a scoop and as a high win.
  tally.scoops[0] = tally.high_wins[0] = counts.wins;
  tally.scoops[1] = tally.high_wins[1] = counts.losses;
  // Shares are whole numbers of pot units: a won board gives the full pot, a tied one half to each
  // hand.
  tally.share[0] = kPotUnits * counts.wins + kPotUnits / 2 * counts.ties;
  tally.share[1] = kPotUnits * counts.losses + kPotUnits / 2 * counts.ties;
  const uint64_t half_sq = kPotUnits / 2 * (kPotUnits / 2);
  // Each board's share is squared before summing; squaring the summed shares instead would give a
  // wrong variance.
  tally.share_sq[0] = kPotUnits * kPotUnits * counts.wins + half_sq * counts.ties;
  tally.share_sq[1] = kPotUnits * kPotUnits * counts.losses + half_sq * counts.ties;
  return tally_result(tally, 2, false, false);
}

}  // namespace

// Returns the first hand's win and tie fractions, taken from the preflop table, a full enumeration
// or sampled boards. The number of boards behind them and whether they are exact come back through
// out_trials and out_exact.
std::pair<double, double> simulate_heads_up(uint64_t first, uint64_t second, int iterations, uint64_t board_mask,
                                            uint64_t dead_mask, const RemainingCards& remaining, uint64_t master_seed,
                                            int threads, RunMonitor& monitor, uint64_t& out_trials, bool& out_exact) {
  const int k = 5 - std::popcount(board_mask);
  const bool sample = samples_boards(iterations, board_completions(static_cast<int>(remaining.count), k));

  HeadsUpCounters total;
  if (reads_preflop_table(GameType::Holdem, board_mask, dead_mask, sample)) {
    const PreflopCounts counts = preflop_counts(first, second);
    total = {counts.wins, counts.ties, kPreflopBoards};
  } else if (!sample) {
    const ExactCounts counts = count_completions({first, second}, board_mask, GameType::Holdem, dead_mask,
                                                 monitor.reporting() ? &monitor : nullptr);
    total = {counts.wins[0], counts.ties, counts.boards};
  } else {
    const HandState known = HandState::of_mask(board_mask);
    const HandState hand_a = HandState::of_mask(first), hand_b = HandState::of_mask(second);
    run_mc_chunks(
        static_cast<uint64_t>(iterations), threads, master_seed,
        [&](uint64_t trials, FastRng& rng) {
          RemainingCards deck = remaining;  // permuted by this chunk's draws
          HeadsUpCounters chunk;
          for (uint64_t t = 0; t < trials; ++t) {
            // The mask test passes at trial 0 and then once every kCheckpointTrials trials, which
            // holds only while that constant is a power of two.
            if ((t & (kCheckpointTrials - 1)) == 0) monitor.checkpoint();
            // Each trial starts again from the known cards; the draw below adds the k missing
            // ones.
            HandState board = known;
            draw_cards(k, deck.ids.data(), deck.count, rng, [&](int id) { board += id; });
            const uint32_t a = score(hand_a + board);
            const uint32_t b = score(hand_b + board);
            chunk.wins += a > b;
            chunk.ties += a == b;
          }
          chunk.trials = trials;
          return chunk;
        },
        [&](const HeadsUpCounters& chunk) {
          // Merges a chunk, then tells run_mc_chunks whether the target error is reached. Without
          // a positive target the answer is always false.
          total.wins += chunk.wins;
          total.ties += chunk.ties;
          total.trials += chunk.trials;
          if (!(monitor.target_std_error() > 0.0)) return false;
          const double boards = static_cast<double>(total.trials);
          return heads_up_std_error(static_cast<double>(total.wins) / boards, static_cast<double>(total.ties) / boards,
                                    total.trials) <= monitor.target_std_error();
        },
        &monitor);
  }
  // The merged count, not the requested iterations, is reported and used as the divisor, so a run
  // that ends early still gives correct fractions.
  out_trials = total.trials;
  out_exact = !sample;
  if (total.trials == 0) return {0.0, 0.0};
  const double boards = static_cast<double>(total.trials);
  return {static_cast<double>(total.wins) / boards, static_cast<double>(total.ties) / boards};
}

// Serves any number of players and PLO. Exact runs turn win and split counts into shares; sampled
// runs sum the shares board by board.
MultiwayFigures simulate_multiway(const std::vector<uint64_t>& hole_masks, int iterations, uint64_t board_mask,
                                  uint64_t dead_mask, GameType game, uint64_t master_seed, int threads,
                                  RunMonitor& monitor, uint64_t& out_trials, bool& out_exact) {
  uint64_t used = board_mask | dead_mask;
  for (const uint64_t hole : hole_masks) used |= hole;
  const RemainingCards remaining(used);
  const int k = 5 - std::popcount(board_mask);
  const bool sample = samples_boards(iterations, board_completions(static_cast<int>(remaining.count), k));

  const size_t players = hole_masks.size();
  MultiwayFigures figures;
  figures.winrates.assign(players, 0.0);
  figures.equities.assign(players, 0.0);
  // Exact results leave these at zero, as they have no sampling error.
  figures.std_errors.assign(players, 0.0);
  out_exact = !sample;
  if (!sample) {
    const ExactCounts counts =
        count_completions(hole_masks, board_mask, game, dead_mask, monitor.reporting() ? &monitor : nullptr);
    out_trials = counts.boards;
    if (counts.boards == 0) return figures;
    const double boards = static_cast<double>(counts.boards);
    for (size_t i = 0; i < players; ++i) {
      double shares = static_cast<double>(counts.wins[i]);
      // split[i][m] counts boards that seat i shares among m players, each worth 1/m. With 600
      // wins and 30 two-way splits on 990 boards, the equity is (600 + 15) / 990, about 0.621.
      for (int m = 2; m <= 32; ++m) shares += static_cast<double>(counts.split[i][m]) / m;
      figures.winrates[i] = static_cast<double>(counts.wins[i]) / boards;
      figures.equities[i] = shares / boards;
    }
    figures.chop_rate = static_cast<double>(counts.ties) / boards;
    return figures;
  }

  Counters total(players);
  {
    // Built once and then only read by the chunks, as winners is const.
    const Showdown showdown(hole_masks, game);
    const HandState known = HandState::of_mask(board_mask);
    run_mc_chunks(
        static_cast<uint64_t>(iterations), threads, master_seed,
        [&](uint64_t trials, FastRng& rng) {
          RemainingCards deck = remaining;  // permuted by this chunk's draws
          Counters chunk(players);
          for (uint64_t t = 0; t < trials; ++t) {
            if ((t & (kCheckpointTrials - 1)) == 0) monitor.checkpoint();
            HandState board = known;
            draw_cards(k, deck.ids.data(), deck.count, rng, [&](int id) { board += id; });
            chunk.count(showdown.winners(board));
          }
          return chunk;
        },
        [&](const Counters& chunk) {
          total.add(chunk);
          // The error is judged on the merged total, not on the single chunk, so it shrinks as
          // chunks arrive.
          return monitor.target_std_error() > 0.0 && within_target(total, monitor.target_std_error());
        },
        &monitor);
  }

  out_trials = total.trials;
  if (total.trials == 0) return figures;
  const double count = static_cast<double>(total.trials);
  for (size_t i = 0; i < players; ++i) {
    figures.winrates[i] = static_cast<double>(total.wins[i]) / count;
    figures.equities[i] = total.share_sum[i] / count;
    // Rounding can bring the variance of a hand that always wins or loses just below zero, hence
    // the clamp in the next line.
    const double variance = total.share_sq_sum[i] / count - figures.equities[i] * figures.equities[i];
    figures.std_errors[i] = std::sqrt(std::max(0.0, variance) / count);
  }
  figures.chop_rate = static_cast<double>(total.ties) / count;
  return figures;
}

}  // namespace internal

EquityResult calculate_equity(const std::vector<uint64_t>& hole_masks, uint64_t board_mask,
                              const SimulationOptions& options, GameType game) {
  // Runs with no dead cards and a default control.
  return calculate_equity(hole_masks, board_mask, options, game, 0, RunControl{});
}

EquityResult calculate_equity(const std::vector<uint64_t>& hole_masks, uint64_t board_mask,
                              const SimulationOptions& options, GameType game, uint64_t dead_mask,
                              const RunControl& control) {
  return internal::calculate_equity_of(hole_masks, board_mask, options, game, dead_mask, control);
}

namespace internal {

EquityResult calculate_equity_of(std::span<const uint64_t> hole_masks, uint64_t board_mask,
                                 const SimulationOptions& options, GameType game, uint64_t dead_mask,
                                 const RunControl& control) {
  // With no players nothing else is validated, not even the board.
  check_iterations_and_board(options.iterations, hole_masks.empty() ? 0 : board_mask, "calculate_equity");
  // resolve_master_seed is called only for a nonzero iteration count; otherwise the seed stays 0.
  const uint64_t master_seed = options.iterations != 0 ? resolve_master_seed(options) : 0;
  EquityResult result;
  if (hole_masks.empty()) return result;

  const uint64_t used = validate_equity_input(hole_masks, board_mask, game, "calculate_equity");
  const uint64_t board = board_mask & kFullDeckMask;
  const uint64_t dead = dead_mask & kFullDeckMask;
  reject_dead_cards(used, dead, "calculate_equity");
  if (is_short_deck(game)) require_game_deck(used | dead, game);
  // Cards outside the game's deck are marked as used, so they are neither counted nor dealt. A
  // 36-card short deck with two hands out before the flop leaves 32 cards.
  const RemainingCards remaining(used | dead | (kFullDeckMask & ~deck_of(game)));
  const int missing = 5 - std::popcount(board);
  // A complete board needs no cards and always passes.
  if (static_cast<int>(remaining.count) < missing) {
    throw std::runtime_error("calculate_equity: not enough cards left to complete the board (" +
                             std::to_string(missing) + " needed, " + std::to_string(remaining.count) + " left)");
  }
  std::vector<uint64_t> holes(hole_masks.begin(), hole_masks.end());
  // Validation looked at masked copies, so the stray high bits must be removed here before the
  // hands are scored.
  for (uint64_t& hole : holes) hole &= kFullDeckMask;

  // Progress counts boards: sampled ones up to `iterations`, or every completion.
  const uint64_t completions = board_completions(static_cast<int>(remaining.count), missing);
  const bool may_sample = samples_boards(options.iterations, completions);
  RunMonitor monitor(control, "calculate_equity", may_sample ? static_cast<uint64_t>(options.iterations) : completions);
  if (is_added_game(game)) {
    // The table path covers two short deck hands only; other added games and player counts go to
    // the general engine below.
    if (holes.size() == 2 && is_short_deck(game) && reads_preflop_table(game, board, dead, may_sample)) {
      return short_deck_preflop_equity(holes[0], holes[1], game);
    }
    return added_game_equity(holes, board, remaining, may_sample, options.iterations, master_seed, options.threads,
                             game, monitor);
  }
  // PLO stays off this path even with two hands, because simulate_heads_up scores its samples
  // without the rule of exactly two hole cards.
  if (game != GameType::Plo && holes.size() == 2) {
    const auto [win, tie] = simulate_heads_up(holes[0], holes[1], options.iterations, board, dead, remaining,
                                              master_seed, options.threads, monitor, result.trials, result.exact);
    const double first_equity = win + 0.5 * tie;
    const double std_error = result.exact ? 0.0 : heads_up_std_error(win, tie, result.trials);
    // The second hand takes what the first leaves: win 0.6 and tie 0.1 give equities 0.65 and 0.35
    // and a second win rate of 0.3. Both share one standard error because their shares add up to 1
    // on every board. The clamp absorbs rounding below zero.
    result.players = {{win, first_equity, std_error}, {std::max(0.0, 1.0 - win - tie), 1.0 - first_equity, std_error}};
    result.chop_rate = tie;
    return result;
  }

  const auto figures = simulate_multiway(holes, options.iterations, board, dead, game, master_seed, options.threads,
                                         monitor, result.trials, result.exact);
  result.players.reserve(holes.size());
  for (size_t i = 0; i < holes.size(); ++i) {
    result.players.push_back({figures.winrates[i], figures.equities[i], figures.std_errors[i]});
  }
  result.chop_rate = figures.chop_rate;
  return result;
}

}  // namespace internal
}  // namespace corvu
