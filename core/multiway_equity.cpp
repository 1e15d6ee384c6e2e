// Equity among several ranges. A deal gives every range one combo, weighted
// by the product of the combo weights among the card-compatible assignments;
// the figures average over the deals and the board completions.
//
// Exact: every compatible assignment is scored on every completion of the
// board, each combo's strength on each board read from an evaluation cache.
// Per assignment only integers are counted (pot shares in 1/2520ths, so a
// split among up to 10 hands is whole); the weighted floating-point sums are
// formed per block of first-range combos and merged in block order, so the
// result does not depend on the worker count.
//
// Sampled: each trial draws a deal from exactly that distribution, in two
// steps. A range that holds every hand of the game with one weight ("any
// hand") is "full": given the other ranges' hands, the full ranges' hands are
// a uniform deal from the cards that are left, whatever those hands are,
// since every way of dealing them weighs the same. So the other ranges are
// drawn first, jointly (multiway_draw.h): small groups of them from the list
// of their compatible assignments, by weight, group by group, starting over
// when a group clashes with an earlier one (rejection sampling of their
// joint assignment). Then the full ranges' hands and the rest of the board
// are dealt around them like a dealer deals, which cannot starve. Before any
// trial, a search confirms that the other ranges have a compatible
// assignment at all, so the rejection always ends. Trials count in integers
// per winner set; chunks of the Monte Carlo runner, so seeded results are
// the same for any worker count.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "constants.h"
#include "corvu/equity.h"
#include "equity_plan.h"
#include "game_range_equity.h"
#include "game_rules.h"
#include "hand_score.h"
#include "judge_mask.h"
#include "multiway_draw.h"
#include "multiway_shortdeck.h"
#include "multiway_tally.h"
#include "player_equity.h"
#include "range_cache.h"
#include "range_equity.h"
#include "range_internal.h"
#include "simulation.h"
#include "workers.h"

namespace corvu {
namespace internal {
namespace {

constexpr const char* kName = "calculate_multiway_range_equity";
constexpr size_t kMaxRanges = kMaxMultiwayRanges;
// Exact work from which an automatic request starts worker threads, and the
// fixed number of blocks of first-range combos the exact sums are formed in.
constexpr double kThreadWorkThreshold = 10000000.0;
constexpr size_t kExactBlocks = 64;

[[noreturn]] void throw_no_deal() {
  throw std::runtime_error(std::string(kName) +
                           ": no deal gives every range a hand (the ranges, board and dead cards always collide)");
}

// Weighted sums of one block of exact assignments: each assignment adds its
// weight times its per-showdown figures.
struct ExactPart {
  std::array<double, kMaxRanges> wins{};
  std::array<double, kMaxRanges> shares{};
  double ties = 0.0;
  double weight = 0.0;
  uint64_t showdowns = 0;
};

class ExactMultiway {
 public:
  ExactMultiway(const std::vector<std::vector<FilteredCombo>>& lists, const BoardList& boards, GameType game,
                int threads, double work, RunMonitor& monitor)
      : lists_(lists), boards_(boards), game_(game), threads_(threads), work_(work), monitor_(monitor) {
    for (const auto& list : lists_) {
      for (const auto& combo : list) masks_.push_back(combo.mask);
    }
    std::sort(masks_.begin(), masks_.end());
    masks_.erase(std::unique(masks_.begin(), masks_.end()), masks_.end());
    rows_.resize(lists_.size());
    for (size_t r = 0; r < lists_.size(); ++r) {
      for (const auto& combo : lists_[r]) {
        rows_[r].push_back(
            static_cast<uint32_t>(std::lower_bound(masks_.begin(), masks_.end(), combo.mask) - masks_.begin()));
      }
      // A power of two that brings the range's largest weight into [1, 2):
      // products of small weights cannot vanish, and scaling by powers of two
      // is exact, so every ratio of the sums stays what it was.
      double largest = 0.0;
      for (const auto& combo : lists_[r]) largest = std::max(largest, combo.weight);
      scales_[r] = std::ldexp(1.0, -std::ilogb(largest));
    }
  }

  EquityResult run() {
    const uint64_t nb = boards_.size();
    board_masks_.resize(nb);
    {
      std::vector<HandState> states(nb);
      boards_.load(0, nb, states.data());
      for (uint64_t b = 0; b < nb; ++b) board_masks_[b] = states[b].mask;
    }
    fill_cache();

    const size_t first = lists_[0].size();
    const size_t blocks = std::min(first, kExactBlocks);
    const size_t block_size = (first + blocks - 1) / blocks;
    std::vector<ExactPart> parts(blocks);
    auto task = [&](uint64_t b) {
      const size_t lo = std::min(b * block_size, first), hi = std::min(lo + block_size, first);
      std::vector<uint32_t> by_winners(size_t{1} << lists_.size());
      for (size_t c = lo; c < hi; ++c) {
        monitor_.checkpoint();
        std::array<uint32_t, kMaxRanges> picked{};
        picked[0] = rows_[0][c];
        assign(1, lists_[0][c].mask, lists_[0][c].weight * scales_[0], picked, parts[b], by_winners);
        monitor_.add_done(1);
      }
    };
    const int workers = worker_count(threads_, blocks, work_ >= kThreadWorkThreshold);
    if (monitor_.active()) {
      run_chunks_monitored(blocks, workers, monitor_, task, [](uint64_t) { return false; });
    } else {
      run_chunks_parallel(blocks, workers, task);
    }

    ExactPart total;
    for (const ExactPart& part : parts) {
      for (size_t i = 0; i < kMaxRanges; ++i) {
        total.wins[i] += part.wins[i];
        total.shares[i] += part.shares[i];
      }
      total.ties += part.ties;
      total.weight += part.weight;
      total.showdowns += part.showdowns;
    }
    if (total.showdowns == 0) throw_no_deal();
    if (!(total.weight > 0.0)) {
      throw std::runtime_error(std::string(kName) +
                               ": the combo weights are too far apart: every product of them underflows to 0");
    }
    EquityResult result;
    result.exact = true;
    result.players.resize(lists_.size());
    result.trials = total.showdowns;
    for (size_t i = 0; i < lists_.size(); ++i) {
      result.players[i].winrate = total.wins[i] / total.weight;
      result.players[i].equity = total.shares[i] / total.weight;
    }
    result.chop_rate = total.ties / total.weight;
    return result;
  }

 private:
  void fill_cache() {
    const uint64_t nb = boards_.size();
    const size_t masks = masks_.size();
    cache_ = std::make_unique_for_overwrite<uint32_t[]>(masks * nb);
    const CacheFiller filler(masks_, game_);
    const uint64_t pieces = std::min<uint64_t>(masks, 64);
    const uint64_t piece = (masks + pieces - 1) / pieces;
    auto task = [&](uint64_t p) {
      const uint64_t lo = std::min<uint64_t>(p * piece, masks), hi = std::min<uint64_t>(lo + piece, masks);
      if (lo == hi) return;
      monitor_.checkpoint();
      auto scratch = std::make_unique<FillScratch>();
      filler.fill(boards_, lo, hi, 0, nb, cache_.get() + lo * nb, nb, *scratch);
    };
    const double fill_work = static_cast<double>(masks * nb) * (game_ == GameType::Plo ? 60.0 : 1.0);
    const int workers = worker_count(threads_, pieces, fill_work >= kThreadWorkThreshold);
    if (monitor_.reporting()) {
      run_chunks_monitored(pieces, workers, monitor_, task, [](uint64_t) { return false; });
    } else {
      run_chunks_parallel(pieces, workers, task);
    }
  }

  // Picks a combo of range r (and of every later range) compatible with the
  // cards taken so far; a full assignment is scored on every board.
  void assign(size_t r, uint64_t taken, double weight, std::array<uint32_t, kMaxRanges>& picked, ExactPart& part,
              std::vector<uint32_t>& by_winners) const {
    if (r == lists_.size()) {
      score(taken, weight, picked, part, by_winners);
      return;
    }
    const auto& list = lists_[r];
    for (size_t c = 0; c < list.size(); ++c) {
      if (list[c].mask & taken) continue;
      picked[r] = rows_[r][c];
      assign(r + 1, taken | list[c].mask, weight * (list[c].weight * scales_[r]), picked, part, by_winners);
    }
  }

  // Counts the showdowns of one assignment per winner set, branch-free (who
  // wins a board is unpredictable), then turns the counts into figures.
  void score(uint64_t hands, double weight, const std::array<uint32_t, kMaxRanges>& picked, ExactPart& part,
             std::vector<uint32_t>& by_winners) const {
    const size_t players = lists_.size();
    const uint64_t nb = boards_.size();
    std::array<const uint32_t*, kMaxRanges> row{};
    for (size_t i = 0; i < players; ++i) row[i] = cache_.get() + picked[i] * nb;
    // by_winners[w]: boards won by exactly the set w; boards touching a hand go to 0.
    std::fill(by_winners.begin(), by_winners.end(), 0u);
    std::array<uint32_t, kMaxRanges> strengths;
    for (uint64_t b = 0; b < nb; ++b) {
      for (size_t i = 0; i < players; ++i) strengths[i] = row[i][b];
      const uint32_t valid = (board_masks_[b] & hands) == 0;
      ++by_winners[winners_of(strengths.data(), players) * valid];
    }
    Tally tally;
    for (uint32_t w = 1; w < by_winners.size(); ++w) {
      if (by_winners[w] != 0) tally.count(w, by_winners[w]);
    }
    if (tally.showdowns == 0) return;
    const double per_showdown = weight / static_cast<double>(tally.showdowns);
    for (size_t i = 0; i < players; ++i) {
      part.wins[i] += per_showdown * static_cast<double>(tally.wins[i]);
      part.shares[i] += per_showdown * (static_cast<double>(tally.shares[i]) * kShareUnit);
    }
    part.ties += per_showdown * static_cast<double>(tally.ties);
    part.weight += weight;
    part.showdowns += tally.showdowns;
  }

  const std::vector<std::vector<FilteredCombo>>& lists_;
  const BoardList& boards_;
  GameType game_;
  int threads_;
  double work_;
  RunMonitor& monitor_;
  std::vector<uint64_t> masks_;              // distinct masks of all ranges, ascending: the cache rows
  std::vector<std::vector<uint32_t>> rows_;  // per range, per combo: its cache row
  std::array<double, kMaxRanges> scales_{};  // per range: the power of two its weights are scaled by
  std::vector<uint64_t> board_masks_;
  std::unique_ptr<uint32_t[]> cache_;
};

// Whether a list holds every hand of `cards` cards from the `left` cards
// outside the board and the dead cards, all with one weight. (Filtered lists
// hold distinct masks that miss the board and the dead cards.)
bool holds_every_hand(const std::vector<FilteredCombo>& list, uint32_t left, int cards) {
  if (list.size() != binomial(static_cast<int>(left), cards)) return false;
  return std::all_of(list.begin(), list.end(), [&](const FilteredCombo& c) { return c.weight == list[0].weight; });
}

EquityResult sample_multiway(const std::vector<std::vector<FilteredCombo>>& lists, uint64_t board, uint64_t dead,
                             GameType game, const SimulationOptions& options, RunMonitor& monitor) {
  const size_t players = lists.size();
  const int cards = hole_card_count(game);
  const BoardCompletion completion(board, dead);
  // drawn: the ranges whose combos are drawn by weight; dealt: the full ranges.
  std::vector<size_t> drawn, dealt;
  for (size_t r = 0; r < players; ++r) {
    (holds_every_hand(lists[r], completion.remaining.count, cards) ? dealt : drawn).push_back(r);
  }
  if (drawn.size() > 1 && !DealSearch(lists, drawn).found()) throw_no_deal();
  std::vector<const std::vector<FilteredCombo>*> drawn_lists;
  for (const size_t r : drawn) drawn_lists.push_back(&lists[r]);
  const MultiwayDraw draws(drawn_lists);
  const CardDealer dealer(completion.remaining);
  const int dealt_cards = cards * static_cast<int>(dealt.size());
  const bool plo = game == GameType::Plo;
  const double target = monitor.target_std_error();

  // One chunk's trials: counts of showdowns per winner set, turned into a
  // Tally at the end (the same integers as counting trial by trial).
  auto run_chunk = [&]<bool kPlo, bool kDealt, size_t kPlayers>(uint64_t trials, FastRng& rng) {
    const size_t seated = kPlayers != 0 ? kPlayers : players;  // a constant lets the loops unroll
    std::array<HandState, kMaxRanges> held{};                  // of each drawn range
    std::array<uint64_t, kMaxRanges> hand{};                   // of each dealt range
    std::array<uint32_t, kMaxRanges> strengths{};
    std::array<uint32_t, size_t{1} << kMaxRanges> by_winners{};
    uint32_t ahead = draws.draw_ahead(rng);
    for (uint64_t t = 0; t < trials; ++t) {
      if ((t & (kCheckpointTrials - 1)) == 0) monitor.checkpoint();
      // A deal exists, so the draw ends; a stop request may still end it sooner.
      const uint64_t hands = draws.next(rng, ahead, held, [&](uint64_t attempt) {
        if ((attempt & (kCheckpointTrials - 1)) == 0) monitor.checkpoint();
      });
      // The full ranges' hands, then the rest of the board, dealt around the drawn hands.
      HandState full_board = completion.known;
      if constexpr (kDealt) {
        int next = 0;
        dealer.deal(dealt_cards + completion.k, hands, rng, [&](int id) {
          if (next < dealt_cards) {
            hand[static_cast<size_t>(next / cards)] |= uint64_t{1} << id;
          } else {
            full_board += id;
          }
          ++next;
        });
      } else {
        full_board = dealer.deal_onto(full_board, completion.k, hands, rng);
      }
      // The next trial's first draw (one spare at the end of the chunk).
      ahead = draws.draw_ahead(rng);
      for (size_t d = 0; d < (kDealt ? drawn.size() : seated); ++d) {
        const uint32_t strength = kPlo ? score_plo(full_board.mask, held[d].mask) : score(held[d] + full_board);
        strengths[kDealt ? drawn[d] : d] = strength;
      }
      if constexpr (kDealt) {
        for (size_t f = 0; f < dealt.size(); ++f) {
          strengths[dealt[f]] =
              kPlo ? score_plo(full_board.mask, hand[f]) : score(HandState::of_mask(hand[f]) + full_board);
          hand[f] = 0;
        }
      }
      ++by_winners[winners_of(strengths.data(), seated)];
    }
    Tally chunk;
    for (uint32_t w = 1; w < (uint32_t{1} << players); ++w) {
      if (by_winners[w] != 0) chunk.count(w, by_winners[w]);
    }
    return chunk;
  };

  Tally total;
  run_mc_chunks(
      static_cast<uint64_t>(options.iterations), options.threads, resolve_master_seed(options),
      [&](uint64_t trials, FastRng& rng) {
        if (plo) {
          return dealt.empty() ? run_chunk.operator()<true, false, 0>(trials, rng)
                               : run_chunk.operator()<true, true, 0>(trials, rng);
        }
        if (!dealt.empty()) return run_chunk.operator()<false, true, 0>(trials, rng);
        switch (players) {
          case 2: return run_chunk.operator()<false, false, 2>(trials, rng);
          case 3: return run_chunk.operator()<false, false, 3>(trials, rng);
          case 4: return run_chunk.operator()<false, false, 4>(trials, rng);
          default: return run_chunk.operator()<false, false, 0>(trials, rng);
        }
      },
      [&](const Tally& chunk) {
        total.add(chunk);
        return total.meets(target, players);
      },
      &monitor);
  return total.result(players);
}

}  // namespace

void check_multiway_range_count(size_t count, const char* name) {
  if (count < 2 || count > kMaxMultiwayRanges) {
    throw std::invalid_argument(std::string(name) + ": between 2 and 10 ranges supported (got " +
                                std::to_string(count) + ")");
  }
}

MultiwaySize multiway_size(const std::vector<std::vector<FilteredCombo>>& lists, uint64_t board, uint64_t dead) {
  MultiwaySize size;
  const int board_cards = bit_count(board);
  const int left = kNumCards - board_cards - bit_count(dead & ~board);
  size.boards = board_completions(left, 5 - board_cards);
  size.joint = static_cast<double>(size.boards);
  for (const auto& list : lists) {
    size.joint *= static_cast<double>(list.size());
    size.combos += list.size();
  }
  const bool cache_fits = static_cast<double>(size.combos) * static_cast<double>(size.boards) * 4.0 <=
                          static_cast<double>(kRangeCacheLimitBytes);
  size.exact_fits = size.joint <= static_cast<double>(kMultiwayExactLimit) && cache_fits;
  return size;
}

}  // namespace internal

EquityResult calculate_multiway_range_equity(const std::vector<const Range*>& ranges, uint64_t board,
                                             const SimulationOptions& options, uint64_t dead_mask,
                                             const RunControl& control) {
  using namespace internal;
  check_multiway_range_count(ranges.size(), kName);
  for (size_t i = 0; i < ranges.size(); ++i) {
    if (ranges[i] == nullptr)
      throw std::invalid_argument(std::string(kName) + ": range " + std::to_string(i) + " is null");
  }
  const GameType game = ranges[0]->game();
  require_served_range_game(game, kName);
  for (size_t i = 1; i < ranges.size(); ++i) {
    const GameType other = ranges[i]->game();
    if (other != game) {
      throw std::invalid_argument(std::string(kName) + ": range 0 is " + game_name(game) + " but range " +
                                  std::to_string(i) + " is " + game_name(other) + "; all ranges must be the same game");
    }
  }
  check_iterations_and_board(options.iterations, board, kName);
  board &= kFullDeckMask;
  // The cards outside the game's deck are never dealt: dead to the engines.
  require_game_deck(board | (dead_mask & kFullDeckMask), game);
  const uint64_t dead = (dead_mask & kFullDeckMask) | (kFullDeckMask & ~deck_of(game));
  const int cards_per_hand = hole_card_count(game);
  check_dead_cards(board, dead, cards_per_hand * static_cast<int>(ranges.size()), kName);

  std::vector<std::vector<FilteredCombo>> lists;
  lists.reserve(ranges.size());
  for (const Range* range : ranges) lists.push_back(filter_combos(range->combos(), board | dead, cards_per_hand));

  EquityResult empty;
  empty.players.resize(ranges.size());
  empty.exact = options.iterations == 0;
  if (std::any_of(lists.begin(), lists.end(), [](const auto& list) { return list.empty(); })) return empty;

  if (is_added_omaha(game)) return added_game_multiway(lists, board, dead, game, options, control);
  const MultiwaySize size = multiway_size(lists, board, dead);
  if (options.iterations == 0 && !size.exact_fits) {
    throw std::runtime_error(std::string(kName) + ": too large to enumerate exactly (about " +
                             std::to_string(static_cast<uint64_t>(std::min(size.joint, 1e19))) +
                             " combo assignments times boards, limit " + std::to_string(kMultiwayExactLimit) +
                             ", with an evaluation cache of at most 512 MB); set iterations above 0 to sample");
  }
  if (size.exact(options.iterations)) {
    RunMonitor monitor(control, kName, lists[0].size());
    FastRng unused(0);
    const BoardList board_list(board, 0, unused, dead);
    return ExactMultiway(lists, board_list, game, options.threads, size.joint, monitor).run();
  }
  RunMonitor monitor(control, kName, static_cast<uint64_t>(options.iterations));
  if (is_short_deck(game)) return sample_short_deck_multiway(lists, board, dead, game, options, monitor);
  return sample_multiway(lists, board, dead, game, options, monitor);
}

}  // namespace corvu
