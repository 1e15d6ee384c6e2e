// corvu::plan_equity: what a request will do, computed by the same rules
// (equity_plan.h, BoardList::plan, the memory rule of the exact range
// engine) that its engine follows when it runs.
#include "equity_plan.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "constants.h"
#include "corvu/equity.h"
#include "game_range_equity.h"
#include "game_rules.h"
#include "player_equity.h"
#include "range_internal.h"

namespace corvu {
namespace internal {
namespace {

constexpr const char* kName = "plan_equity";
constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();

// a * b, or 2^64 - 1 when that does not fit.
uint64_t product(uint64_t a, uint64_t b) noexcept {
  uint64_t out = 0;
  return __builtin_mul_overflow(a, b, &out) ? kMost : out;
}

// The bound rounds to 2^64 as a double. It is tested first because converting a double that large
// to uint64_t is undefined.
uint64_t saturated(double value) noexcept {
  return value >= 18446744073709551615.0 ? kMost : static_cast<uint64_t>(value);
}

// The request gives the number of players, not their cards, so the hole cards are taken off the
// deck by count. Two Hold'em players on a flop with no dead cards leave 52 - 3 - 4 = 45 cards and
// 990 ways to pick the 2 missing ones; with iterations 0 that is 1,980 evaluations and 990
// showdowns.
EquityPlan plan_players(const EquityRequest& request) {
  const size_t limit = max_players(request.game);
  if (request.players > limit) {
    throw std::invalid_argument(std::string(kName) + ": at most " + std::to_string(limit) + " players supported for " +
                                game_name(request.game) + " (got " + std::to_string(request.players) + ")");
  }
  EquityPlan plan;
  if (request.players == 0) return plan;
  const int hand_cards = hole_card_count(request.game) * static_cast<int>(request.players);
  check_dead_cards(request.board, request.dead, hand_cards, kName);
  const int missing = 5 - bit_count(request.board);
  // Masking with the game's deck keeps dead cards from outside it from lowering the count.
  const int remaining = bit_count(deck_of(request.game) & ~(request.board | request.dead)) - hand_cards;
  const uint64_t completions = board_completions(remaining, missing);
  const bool sampled = samples_boards(request.options.iterations, completions);
  plan.exact = !sampled;
  plan.preflop_table = request.players == 2 && reads_preflop_table(request.game, request.board, request.dead, sampled);
  plan.boards = sampled ? static_cast<uint64_t>(request.options.iterations) : completions;
  plan.hands = request.players;
  plan.deals = 1;
  // A table answer scores nothing, so both counts keep their defaults while boards still tells how
  // many completions the answer covers.
  if (!plan.preflop_table) {
    plan.evaluations = product(plan.hands, plan.boards);
    plan.showdowns = plan.boards;
  }
  return plan;
}

// The ranges' combos as their engine keeps them; empty when a range keeps none.
std::vector<std::vector<FilteredCombo>> kept_combos(const EquityRequest& request) {
  const int cards = hole_card_count(request.game);
  std::vector<std::vector<FilteredCombo>> lists;
  for (const Range* range : request.ranges) {
    lists.push_back(filter_combos(range->combos(), request.board | request.dead, cards));
    // One range without combos leaves no deal at all, so the whole result is emptied and callers
    // need a single test.
    if (lists.back().empty()) return {};
  }
  return lists;
}

// A hand held by several ranges counts once: the same 6 combos in two ranges give 6, not 12.
// Sorting comes first because std::unique drops equal neighbours only.
uint64_t distinct_masks(const std::vector<std::vector<FilteredCombo>>& lists) {
  std::vector<uint64_t> masks;
  for (const auto& list : lists) {
    for (const FilteredCombo& combo : list) masks.push_back(combo.mask);
  }
  std::sort(masks.begin(), masks.end());
  return static_cast<uint64_t>(std::unique(masks.begin(), masks.end()) - masks.begin());
}

EquityPlan plan_ranges(const EquityRequest& request) {
  const int iterations = request.options.iterations;
  EquityPlan plan;
  plan.exact = iterations == 0;
  const auto lists = kept_combos(request);
  if (lists.empty()) return plan;
  plan.hands = distinct_masks(lists);
  // Counts pairs that share a card too: 6 combos against 6 give 36.
  plan.deals = product(lists[0].size(), lists[1].size());
  // With iterations set, this engine samples even when they would cover every board, so the branch
  // comes before BoardList::plan. Each sample scores one hand per range: 1,000 iterations give
  // 2,000 evaluations and 1,000 showdowns. With iterations 0 it shares the path below.
  if (request.engine == EquityEngine::RangeAggregate && iterations != 0) {
    plan.exact = false;
    plan.boards = static_cast<uint64_t>(iterations);
    plan.evaluations = 2 * plan.boards;
    plan.showdowns = plan.boards;
    return plan;
  }
  const BoardList::Plan boards = BoardList::plan(request.board, iterations, request.dead);
  // Replaces the first guess from iterations alone, since the board list may be enumerated with
  // iterations above 0 as well.
  plan.exact = boards.enumerated;
  plan.boards = boards.count;
  if (reads_preflop_table(request.game, request.board, request.dead, !boards.enumerated)) {
    plan.preflop_table = true;
    return plan;
  }
  plan.evaluations = product(plan.hands, plan.boards);
  // The strength sweep meets a whole range at once: one showdown per combo and board.
  const bool swept =
      exact_range_swept(lists[0].size(), lists[1].size(), plan.hands, bit_count(request.board), boards, request.game);
  // For lists of 6 and 12 combos with no hand in common on 100 boards, the sweep counts 18 * 100 =
  // 1,800 showdowns, and pair by pair it is 72 * 100 = 7,200.
  plan.showdowns = swept ? plan.evaluations : product(plan.deals, plan.boards);
  plan.memory_bytes = exact_range_bytes(lists[0].size(), lists[1].size(), plan.hands, bit_count(request.board), boards,
                                        request.game, request.options.threads);
  plan.fits = plan.memory_bytes <= kRangeCacheLimitBytes;
  return plan;
}

EquityPlan plan_multiway(const EquityRequest& request) {
  const int iterations = request.options.iterations;
  EquityPlan plan;
  plan.exact = iterations == 0;
  const auto lists = kept_combos(request);
  if (lists.empty()) return plan;
  const MultiwaySize size = multiway_size(lists, request.board, request.dead);
  plan.hands = distinct_masks(lists);
  // The joint size is assignments times boards, so the division gives back the assignments. It
  // stays a double until here because it can pass 2^64: seven ranges of 1,326 combos already make
  // about 7.2e21 assignments.
  plan.deals = saturated(size.joint / static_cast<double>(size.boards));
  plan.exact = size.exact(iterations);
  // Sampling is open to a request of any size, so only iterations 0 with too large a joint size
  // does not fit.
  plan.fits = size.exact_fits || iterations != 0;
  // The second test matters when iterations is 0 and the size does not fit: the plan then has
  // exact and fits both false but still reports how large the full count would be.
  if (plan.exact || iterations == 0) {
    plan.boards = size.boards;
    plan.evaluations = product(plan.hands, plan.boards);
    plan.showdowns = saturated(size.joint);
    // Four bytes per combo and board, with combos shared between lists counted again: 300 combos
    // on 1,000 boards give 1,200,000 bytes.
    plan.memory_bytes = product(size.combos, product(size.boards, 4));
    return plan;
  }
  plan.boards = static_cast<uint64_t>(iterations);
  // Each sample scores one hand per range, so 3 ranges and 1,000 iterations give 3,000
  // evaluations.
  plan.evaluations = product(request.ranges.size(), plan.boards);
  plan.showdowns = plan.boards;
  return plan;
}

// PLO5, PLO6, PLO8 and Big O ranges (game_range_equity.h): every pair or
// assignment on every board within the engines' limits, else sampled deals.
EquityPlan plan_added_omaha(const EquityRequest& request) {
  const int iterations = request.options.iterations;
  EquityPlan plan;
  // RangePerCombo stays exact whatever the iterations; RangeAggregate is exact at 0 only. Multiway
  // gets its own rule below, and this value stands for it only when a range is empty.
  plan.exact = iterations == 0 || request.engine == EquityEngine::RangePerCombo;
  const auto lists = kept_combos(request);
  if (lists.empty()) return plan;
  const AddedGameExactSize size = added_game_exact_size(lists, request.board, request.dead, request.game);
  plan.hands = distinct_masks(lists);
  plan.deals = saturated(size.showdowns / static_cast<double>(size.boards));
  if (request.engine == EquityEngine::Multiway) {
    // Iterations count as a budget of showdowns here: a size of 5,000 that fits is exact at 5,000
    // iterations and sampled at 4,999.
    plan.exact = size.fits() && (iterations == 0 || size.showdowns <= static_cast<double>(iterations));
  }
  plan.fits = !plan.exact || size.fits();
  if (plan.exact || iterations == 0) {
    plan.boards = size.boards;
    plan.evaluations = product(plan.hands, plan.boards);
    plan.showdowns = saturated(size.showdowns);
    plan.memory_bytes = saturated(size.cache_bytes);
    return plan;
  }
  plan.boards = static_cast<uint64_t>(iterations);
  plan.evaluations = product(request.ranges.size(), plan.boards);
  plan.showdowns = plan.boards;
  return plan;
}

}  // namespace
}  // namespace internal

// Works on a cleaned copy of the request: the game and masks are normalised first, then the
// ranges, iterations and cards are checked, and last the planner for the engine and game is
// chosen. The planners rely on this order and do not repeat the range checks.
EquityPlan plan_equity(const EquityRequest& request) {
  using namespace internal;
  const EquityEngine engine = request.engine;
  // An enum variable can hold a number that names no engine; without this test such a value would
  // reach the last line and be planned as a two-range request.
  if (engine != EquityEngine::Players && engine != EquityEngine::RangePerCombo &&
      engine != EquityEngine::RangeAggregate && engine != EquityEngine::Multiway) {
    throw std::invalid_argument(std::string(kName) + ": unknown engine");
  }
  EquityRequest checked = request;
  // Player equity serves every game; the range engines the games of served ranges.
  checked.game = known_game_or_holdem(request.game);
  if (engine != EquityEngine::Players) require_served_range_game(checked.game, kName);
  // Drops bits above the 52 cards so that later bit counts see cards only.
  checked.board &= kFullDeckMask;
  checked.dead &= kFullDeckMask;
  if (engine != EquityEngine::Players) {
    if (engine == EquityEngine::Multiway) {
      check_multiway_range_count(request.ranges.size(), kName);
    } else if (request.ranges.size() != 2) {
      throw std::invalid_argument(std::string(kName) + ": range equity takes 2 ranges (got " +
                                  std::to_string(request.ranges.size()) + ")");
    }
    for (size_t i = 0; i < request.ranges.size(); ++i) {
      const Range* range = request.ranges[i];
      if (range == nullptr)
        throw std::invalid_argument(std::string(kName) + ": range " + std::to_string(i) + " is null");
      // Compares with the normalised game, so a request with an unknown game value takes Hold'em
      // ranges.
      if (range->game() != checked.game) {
        throw std::invalid_argument(std::string(kName) + ": range " + std::to_string(i) + " is " +
                                    game_name(range->game()) + " but the request is " + game_name(checked.game));
      }
    }
  }
  check_iterations_and_board(request.options.iterations, checked.board, kName);
  reject_dead_cards(checked.board, checked.dead, kName);
  if (engine == EquityEngine::Players) return plan_players(checked);
  // The range engines deal from the game's deck: the other cards are dead to them.
  require_game_deck(checked.board | checked.dead, checked.game);
  // Has to follow the deck check, which is meant to see only the cards the caller named.
  checked.dead |= kFullDeckMask & ~deck_of(checked.game);
  const int hand_cards = hole_card_count(checked.game) * static_cast<int>(request.ranges.size());
  check_dead_cards(checked.board, checked.dead, hand_cards, kName);
  // Tested before the engine because this planner serves all three range engines and tells them
  // apart itself.
  if (is_added_omaha(checked.game)) return plan_added_omaha(checked);
  return engine == EquityEngine::Multiway ? plan_multiway(checked) : plan_ranges(checked);
}

}  // namespace corvu
