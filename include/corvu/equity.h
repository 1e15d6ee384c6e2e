// Equity: simulation options, player equity and range-versus-range equity.
#pragma once

#include <cstdint>
#include <vector>

#include "corvu/cards.h"
#include "corvu/ranges.h"
#include "corvu/run_control.h"

namespace corvu {

enum class SimulationMode : uint8_t { Exact = 0, MonteCarloRandom = 1, MonteCarloSeeded = 2 };

// How an equity calculation runs. Zero-initialised, it asks for exact
// enumeration on automatically chosen workers.
struct SimulationOptions {
  int32_t iterations = 0;      // Monte Carlo trials; 0 = exact enumeration
  uint64_t seed = 0;           // master seed, used when deterministic
  bool deterministic = false;  // false: a fresh master seed from the OS per call
  int32_t threads = 0;         // > 0 at most that many workers; 0 automatic; < 0 calling thread only

  static SimulationOptions exact() { return {}; }
  static SimulationOptions mc_random(int iterations) { return {iterations, 0, false, 0}; }
  static SimulationOptions mc_seeded(int iterations, uint64_t seed) { return {iterations, seed, true, 0}; }

  // What the record asks for; a calculator may still enumerate exactly when
  // sampling would not be cheaper (its result says what it did).
  SimulationMode effective_mode() const noexcept {
    if (iterations <= 0) return SimulationMode::Exact;
    return deterministic ? SimulationMode::MonteCarloSeeded : SimulationMode::MonteCarloRandom;
  }
};

// One player's figures. equity counts an outright win as 1 and a split among
// m players as 1/m; std_error is that of equity for a sampled result, else 0.
// In hi-lo games equity is the expected share of the pot (half to the best
// high hand, half to the best qualifying low, the whole pot to the high hand
// when no low qualifies, ties splitting their half), winrate the fraction of
// boards scooped (the whole pot, not shared), and win_high and win_low the
// fractions of boards on which the player's high (low) hand wins its half
// alone; both stay 0 in the other games.
struct PlayerEquity {
  double winrate = 0.0;  // fraction of counted boards won alone
  double equity = 0.0;
  double std_error = 0.0;
  double win_high = 0.0;
  double win_low = 0.0;
};

struct EquityResult {
  std::vector<PlayerEquity> players;  // one per hand, in input order
  double chop_rate = 0.0;             // fraction of counted boards with a split pot
  uint64_t trials = 0;                // boards counted (enumerated or sampled)
  bool exact = false;                 // every completion of the board was enumerated
};

// Equity of players with known hole cards (hole_card_count(game) each; at
// most 32 players in PLO and 10 in the other games) on a board of 0, 3, 4 or 5 cards. Enumerates every
// completion when options.iterations is 0 or reaches their number, else samples.
// Throws std::invalid_argument for too many players and std::runtime_error for
// negative iterations, wrong card counts and overlapping cards.
EquityResult calculate_equity(const std::vector<uint64_t>& hole_masks, uint64_t board_mask,
                              const SimulationOptions& options, GameType game);
// The same with dead cards (out of play: never dealt to the board) and run
// control. A dead card in a hand or on the board throws std::runtime_error
// "calculate_equity: card Xx is dead"; a cancelled run throws Cancelled.
EquityResult calculate_equity(const std::vector<uint64_t>& hole_masks, uint64_t board_mask,
                              const SimulationOptions& options, GameType game, uint64_t dead_mask,
                              const RunControl& control);

enum class RangeEquityMode : uint8_t {
  PerCombo = 0,       // exact engine, one entry per surviving combo of each range
  AggregateOnly = 1,  // only the two aggregates: exact with iterations 0, else sampled
};

// One combo that survived filtering and scored against the other range.
struct RangeEquityEntry {
  uint64_t combo_mask = 0;
  double equity = 0.0;  // against the opposing range, ties counted as one half
  double weight = 0.0;  // the combo's own weight in its range
};

struct RangeEquityResult {
  std::vector<RangeEquityEntry> hero;  // in range order; empty in AggregateOnly mode
  std::vector<RangeEquityEntry> villain;
  double hero_aggregate_equity = 0.0;     // weighted over every scored hero/villain pair
  double villain_aggregate_equity = 0.0;  // 1 - hero's, or 0 when nothing could be scored
  uint64_t trials = 0;                    // boards scored (exact) or trials drawn (sampled)
  bool exact = false;                     // every completion of the board was scored
  double aggregate_std_error = 0.0;       // of hero_aggregate_equity when sampled, else 0
  // How the scored boards end, weighted like the aggregate equities: the
  // fraction the hero wins alone, the villain wins alone, and split (the
  // three add up to 1, or are all 0 when nothing could be scored);
  // hero_aggregate_equity is hero_aggregate_win + aggregate_tie / 2 up to
  // rounding.
  double hero_aggregate_win = 0.0;
  double villain_aggregate_win = 0.0;
  double aggregate_tie = 0.0;
};

// Equity of a hero range against a villain range of the same game on a board
// of 0, 3, 4 or 5 cards. Combos that hold the wrong number of cards, touch the
// board, repeat an earlier mask or carry a weight that is not a positive finite
// number are dropped. PerCombo (and AggregateOnly with iterations 0) scores
// every pair of combos on every completion of the board, or on `iterations`
// sampled completions when that is fewer; AggregateOnly with iterations > 0
// samples `iterations` weighted hero/villain deals. Seeded results are
// identical for every thread count. Hold'em and short-deck preflop with every
// board scored answer from a table of exact heads-up counts, for ranges of any
// width.
// Throws std::invalid_argument for ranges of different games and
// std::runtime_error for negative iterations, a bad board size, an evaluation
// cache above 512 MB (Omaha, or Hold'em on sampled preflop boards) and
// ranges that block each other while sampling.
//
// PLO5, PLO6, PLO8 and Big O ranges score every pair on every completion in
// either mode with iterations 0, and in PerCombo mode always (entry equities
// are expected pot shares); a run above 10^9 pairs times boards or a 512 MB
// evaluation cache throws std::runtime_error. AggregateOnly with iterations
// above 0 samples whole deals. Their win and tie aggregates count scooped
// pots (hero_aggregate_win, villain_aggregate_win) and the rest (aggregate_tie).
RangeEquityResult calculate_range_equity(const Range& hero, const Range& villain, uint64_t board,
                                         const SimulationOptions& options,
                                         RangeEquityMode mode = RangeEquityMode::PerCombo);
// The same with dead cards (never dealt; combos holding one are dropped, a
// dead board card throws "calculate_range_equity: card Xx is dead") and run
// control (the target standard error applies to AggregateOnly sampling).
RangeEquityResult calculate_range_equity(const Range& hero, const Range& villain, uint64_t board,
                                         const SimulationOptions& options, RangeEquityMode mode, uint64_t dead_mask,
                                         const RunControl& control);

// Equity among 2 to 10 ranges of one game (Hold'em or Omaha) on a board of 0,
// 3, 4 or 5 cards. A deal gives each range one combo, with probability
// proportional to the product of their weights, among the assignments whose
// combos share no card with each other, the board or the dead cards; the
// figures are averaged over the deals and the board completions (a sole best
// hand wins, a split among m counts 1/m to each). Combos are filtered as in
// calculate_range_equity. One PlayerEquity per range, in order.
//
// Exact when iterations is 0 or at least the joint size (the product of the
// filtered range sizes times the completions of the board from the cards
// outside the board and the dead cards): every compatible
// assignment is scored on every completion; trials is the number of
// (assignment, board) showdowns. Iterations 0 with a joint size above
// kMultiwayExactLimit, or an evaluation cache above 512 MB, throws
// std::runtime_error. Otherwise `iterations` sampled deals over the Monte Carlo
// chunks, seeded results identical for every thread count; a target standard
// error stops early (trials then says how many deals were drawn). A sampled
// deal comes from the same distribution: ranges that hold every hand of the
// game with one weight are dealt from the cards the others leave, so any
// number of them never starves.
// If some range keeps no combo every figure is 0 (trials 0). When no
// compatible assignment exists at all, exact and sampled runs alike throw
// std::runtime_error "calculate_multiway_range_equity: no deal gives every
// range a hand (the ranges, board and dead cards always collide)".
// PLO5, PLO6, PLO8 and Big O ranges go to their own engine, by the same rules
// (the exact one within 10^9 assignments times boards and a 512 MB cache),
// and fill the hi-lo figures of PlayerEquity.
// A cancelled run throws Cancelled "calculate_multiway_range_equity: cancelled".
inline constexpr uint64_t kMultiwayExactLimit = 1000000000;
EquityResult calculate_multiway_range_equity(const std::vector<const Range*>& ranges, uint64_t board,
                                             const SimulationOptions& options, uint64_t dead_mask = 0,
                                             const RunControl& control = {});

// ---- Planning ------------------------------------------------------------

// The engine a request goes to.
enum class EquityEngine : uint8_t {
  Players = 0,         // calculate_equity: known hands
  RangePerCombo = 1,   // calculate_range_equity in RangeEquityMode::PerCombo
  RangeAggregate = 2,  // calculate_range_equity in RangeEquityMode::AggregateOnly
  Multiway = 3,        // calculate_multiway_range_equity
};

// A request as its engine receives it: for Players the number of hands, for
// the range engines the ranges (hero and villain, or 2 to 10 ranges), all of
// `game`.
struct EquityRequest {
  EquityEngine engine = EquityEngine::Players;
  GameType game = GameType::Holdem;
  size_t players = 0;
  std::vector<const Range*> ranges;
  uint64_t board = 0;
  uint64_t dead = 0;
  SimulationOptions options;
};

// What a request will do, known before it runs, by the rules its engine
// follows. Combos are counted as the engine keeps them (filtered as in
// calculate_range_equity).
struct EquityPlan {
  bool exact = false;          // every completion of the board is scored
  bool preflop_table = false;  // heads-up Hold'em or short-deck preflop: read from a table of exact counts
  bool fits = true;            // false: the engine refuses it (too large to enumerate, or over its memory limit)
  uint64_t boards = 0;         // completions of the board (exact), or boards dealt (sampled: one per trial)
  uint64_t hands = 0;          // distinct hands: the players, or the distinct combos of the ranges
  uint64_t deals = 0;          // what each board is scored for: 1 (players), combo pairs, or joint assignments
  uint64_t evaluations = 0;    // its size in hand strengths: hands x boards when exact, hands dealt when sampled
  uint64_t showdowns = 0;      // its size in showdowns: deals x boards when exact, trials when sampled;
                               // hands x boards where the exact range engine sweeps (meets a range at once)
  uint64_t memory_bytes = 0;   // the working memory of an exact range or multiway run, else 0
};

// The plan of a request, or the exception its engine would throw for a
// request that is not valid (std::invalid_argument for a bad count, game or
// engine, std::runtime_error for negative iterations, a bad board size, dead
// board cards and too few cards; messages start "plan_equity: "). A request
// whose ranges keep no combo plans nothing (every count 0). Counts beyond
// 2^64 - 1 read as 2^64 - 1.
EquityPlan plan_equity(const EquityRequest& request);

}  // namespace corvu
