// Range equity in the added Omaha games (PLO5, PLO6, PLO8, Big O).
//
// Exact: the strengths of every distinct combo on every completion of the
// board are cached once (high, and low in hi-lo), then every compatible pair
// (heads-up) or assignment (multiway) is scored on every board that misses
// its cards. Per pair or assignment only integers are counted; the weighted
// floating-point sums are formed per block of first-range combos and merged
// in block order, so results do not depend on the worker count.
//
// Sampled: as the Hold'em and PLO multiway sampler draws its deals. Ranges
// that hold every hand of the game with one weight are "full": given the
// other hands, their hands are a uniform deal from the cards left, so they
// are dealt with the rest of the board. The other ranges are drawn by weight,
// starting over when a combo clashes with an earlier one. Chunks of the Monte
// Carlo runner count in integers, so seeded results are the same for any
// worker count.
#include "game_range_equity.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "constants.h"
#include "game_rules.h"
#include "game_tally.h"
#include "multiway_tally.h"
#include "remaining_cards.h"
#include "simulation.h"
#include "workers.h"

namespace corvu::internal {
namespace {

// The block count is fixed and does not follow the number of workers, so the same floating-point
// sums are formed and added in the same order however many threads run. A first range shorter than
// this gets one block per combo.
constexpr uint64_t kExactBlocks = 64;
// Exact work from which an automatic request starts worker threads.
constexpr double kThreadWorkThreshold = 10000000.0;

// Works in doubles so that huge counts cannot wrap. After step i the value is the binomial
// coefficient of n over i + 1, so each division comes out whole while the product stays exact:
// choose(49, 2) goes 49, then 49 * 48 / 2 = 1176. A k outside 0..n gives 0.
double choose(int n, int k) {
  if (k < 0 || k > n) return 0.0;
  double c = 1.0;
  for (int i = 0; i < k; ++i) c = c * static_cast<double>(n - i) / static_cast<double>(i + 1);
  return std::round(c);
}

// Every completion of the board from the cards outside board and dead cards.
std::vector<uint64_t> board_completions(uint64_t board, uint64_t dead) {
  // Hole cards are not removed here, because they differ from one assignment to the next. Boards
  // that hit a player's hand are therefore in the list, and every user of it has to skip them.
  const RemainingCards left(board | dead);
  const int k = 5 - std::popcount(board);
  std::vector<uint64_t> boards;
  // Adds cards in ascending position, so each set of cards comes up once. A board that is already
  // complete makes the recursion end at once and is its own single completion.
  const auto next = [&](auto& self, int count, uint32_t from, uint64_t held) -> void {
    if (count == 0) {
      boards.push_back(held);
      return;
    }
    // The bound leaves enough later cards for the rest of the draw: with 5 cards left and 2 to
    // draw, i stops at 3. If too few cards remain, the loop does not run and no board is produced.
    for (uint32_t i = from; i + static_cast<uint32_t>(count) <= left.count; ++i) {
      self(self, count - 1, i + 1, held | uint64_t{1} << left.ids[i]);
    }
  };
  next(next, k, 0, board);
  return boards;
}

// The strengths of every distinct mask on every board, board-major; a mask
// that shares a card with a board is never read there and is left 0.
template <GameType Game>
class StrengthCache {
 public:
  static constexpr bool kHiLo = is_hi_lo(Game);

  StrengthCache(const std::vector<uint64_t>& masks, const std::vector<uint64_t>& boards, int workers,
                RunMonitor& monitor)
      : masks_(masks.size()), high_(masks.size() * boards.size()), low_(kHiLo ? high_.size() : 0) {
    // Hands are prepared once up front, since the same prepared hand is scored against every
    // board.
    std::vector<OmahaHole<hole_card_count(Game)>> holes;
    holes.reserve(masks.size());
    for (const uint64_t mask : masks) holes.push_back(omaha_hole<hole_card_count(Game)>(mask));
    run_chunks_monitored(
        boards.size(), workers, monitor,
        [&](uint64_t b) {
          // One chunk is one board and writes only that board's row of masks_ entries, so workers
          // share the arrays without locking.
          const uint64_t board_mask = boards[b];
          const OmahaBoard board = omaha_board(board_mask);
          // The low table is indexed by two sets of low ranks, the board's from bit 8 up and the
          // hand's below. A board set of 5 and a hand set of 3 give 5 * 256 + 3 = 1283. The board
          // part is the same for the whole row, so it is computed once.
          const uint32_t board_low = kHiLo ? low_rank_set(board_mask) << 8 : 0;
          uint32_t* high = &high_[b * masks_];
          for (size_t m = 0; m < masks_; ++m) {
            if (holes[m].mask & board_mask) continue;
            high[m] = score_omaha(board, holes[m]);
            if constexpr (kHiLo) low_[b * masks_ + m] = kLowStrength[board_low | low_rank_set(holes[m].mask)];
          }
          // Progress is counted in mask-board pairs, the unit the callers use when they add masks
          // times boards to the monitor's total.
          monitor.add_done(masks_);
        },
        [](uint64_t) { return false; });
  }

  const uint32_t* high(size_t board) const noexcept { return &high_[board * masks_]; }
  // low_ is empty outside hi-lo, so there is no row to point at; callers read it only under kHiLo.
  const uint32_t* low(size_t board) const noexcept { return kHiLo ? &low_[board * masks_] : nullptr; }

 private:
  size_t masks_;
  // high_ must stay declared before low_, because the constructor sizes low_ from high_.size() and
  // members are initialized in declaration order.
  std::vector<uint32_t> high_, low_;
};

// The distinct masks of the lists, ascending, and each entry's position there.
struct MaskIndex {
  std::vector<uint64_t> masks;
  std::vector<std::vector<uint32_t>> of_list;

  // A hand held by several ranges gets one cache column. Lists {A, B} and {B, C} with A < B < C
  // give masks {A, B, C} and positions {0, 1} and {1, 2}. Positions follow each list's own order,
  // so of_list[p][c] belongs to lists[p][c].
  explicit MaskIndex(const std::vector<std::vector<FilteredCombo>>& lists) {
    for (const auto& list : lists) {
      for (const auto& combo : list) masks.push_back(combo.mask);
    }
    std::sort(masks.begin(), masks.end());
    masks.erase(std::unique(masks.begin(), masks.end()), masks.end());
    for (const auto& list : lists) {
      auto& index = of_list.emplace_back();
      index.reserve(list.size());
      for (const auto& combo : list) {
        index.push_back(
            static_cast<uint32_t>(std::lower_bound(masks.begin(), masks.end(), combo.mask) - masks.begin()));
      }
    }
  }
};

// Weighted sums of a block of exact assignments: each adds its weight times
// its per-showdown figures.
struct WeightedSums {
  std::array<double, kTallySeats> share{}, scoops{}, high_wins{}, low_wins{};
  double splits = 0.0, weight = 0.0;
  uint64_t showdowns = 0;

  // Divides by the assignment's own board count, so it carries its weight once no matter how many
  // boards miss its cards. With w = 0.5, 4 boards and 3 scoops, scoops grows by 0.375 and weight
  // by 0.5. An assignment without any board adds nothing, which also keeps its weight out of the
  // final denominator.
  void add(const GameTally& tally, double w) noexcept {
    if (tally.trials == 0) return;
    const double per = w / static_cast<double>(tally.trials);
    for (size_t p = 0; p < kTallySeats; ++p) {
      share[p] += per * static_cast<double>(tally.share[p]) / static_cast<double>(kPotUnits);
      scoops[p] += per * static_cast<double>(tally.scoops[p]);
      high_wins[p] += per * static_cast<double>(tally.high_wins[p]);
      low_wins[p] += per * static_cast<double>(tally.low_wins[p]);
    }
    splits += per * static_cast<double>(tally.splits);
    weight += w;
    showdowns += tally.trials;
  }

  // Adds plain sums without rescaling, since both sides already carry their weights.
  void add(const WeightedSums& other) noexcept {
    for (size_t p = 0; p < kTallySeats; ++p) {
      share[p] += other.share[p];
      scoops[p] += other.scoops[p];
      high_wins[p] += other.high_wins[p];
      low_wins[p] += other.low_wins[p];
    }
    splits += other.splits;
    weight += other.weight;
    showdowns += other.showdowns;
  }
};

template <GameType Game>
EquityResult exact_multiway(const std::vector<std::vector<FilteredCombo>>& lists, uint64_t board, uint64_t dead,
                            int threads, RunMonitor& monitor) {
  // Runs in two passes: the cache is filled for all masks and boards first, then the assignments
  // only look strengths up. The second pass must not start before the cache is complete.
  const size_t players = lists.size();
  const MaskIndex index(lists);
  const std::vector<uint64_t> boards = board_completions(board, dead);
  const AddedGameExactSize size = added_game_exact_size(lists, board, dead, Game);
  const int workers = worker_count(threads, boards.size(), size.showdowns >= kThreadWorkThreshold);
  // The total joins the units of both passes: one per mask and board for the cache, then one per
  // combo of the first range.
  monitor.set_total(index.masks.size() * boards.size() + lists[0].size());
  const StrengthCache<Game> cache(index.masks, boards, workers, monitor);

  // Capping at the list size gives every block at least one combo.
  const uint64_t blocks = std::min<uint64_t>(kExactBlocks, lists[0].size());
  std::vector<WeightedSums> parts(blocks);
  run_chunks_monitored(
      blocks, worker_count(threads, blocks, size.showdowns >= kThreadWorkThreshold), monitor,
      [&](uint64_t block) {
        // Neighbouring blocks share a bound, so the combos are covered without gap or overlap. For
        // 100 combos in 64 blocks, block 0 is [0, 1), block 1 is [1, 3) and block 63 is [98, 100).
        const size_t first = lists[0].size() * block / blocks, last = lists[0].size() * (block + 1) / blocks;
        std::array<uint32_t, kTallySeats> at{};  // each player's mask position
        WeightedSums& sums = parts[block];
        // Seats the players one after another. held collects the cards taken so far, weight is the
        // product of the chosen combos' weights, and at[p] remembers the mask position for the
        // lookups at the bottom of the recursion.
        const auto assign = [&](auto& self, size_t p, uint64_t held, double weight) -> void {
          if (p == players) {
            GameTally tally;
            std::array<uint32_t, kTallySeats> high{}, low{};
            for (size_t b = 0; b < boards.size(); ++b) {
              // Besides being impossible deals, these boards have 0 in the cache for the hand they
              // clash with, which would be compared as if it were a real strength.
              if (boards[b] & held) continue;
              const uint32_t* h = cache.high(b);
              for (size_t q = 0; q < players; ++q) high[q] = h[at[q]];
              if constexpr (StrengthCache<Game>::kHiLo) {
                const uint32_t* l = cache.low(b);
                for (size_t q = 0; q < players; ++q) low[q] = l[at[q]];
              }
              const auto [hw, lw] = game_winners<StrengthCache<Game>::kHiLo>(high.data(), low.data(), players);
              tally.count(hw, lw);
            }
            // The integer tally becomes floating point only here, once per assignment.
            sums.add(tally, weight);
            return;
          }
          const auto& list = lists[p];
          for (size_t c = 0; c < list.size(); ++c) {
            // Prunes the whole subtree: once two hands share a card, no choice for the later
            // players can repair it.
            if (list[c].mask & held) continue;
            at[p] = index.of_list[p][c];
            self(self, p + 1, held | list[c].mask, weight * list[c].weight);
          }
        };
        for (size_t c = first; c < last; ++c) {
          // A stop request is looked for once per first-range combo, outside the hot loops.
          monitor.checkpoint();
          at[0] = index.of_list[0][c];
          assign(assign, 1, lists[0][c].mask, lists[0][c].weight);
          monitor.add_done(1);
        }
      },
      [](uint64_t) { return false; });

  WeightedSums total;
  // parts is walked by block index, not in the order in which workers finished.
  for (const WeightedSums& part : parts) total.add(part);
  EquityResult result;
  result.exact = true;
  result.players.resize(players);
  result.trials = total.showdowns;
  // Nothing was scored, because no set of disjoint hands had a board that misses it. The players
  // keep their default figures, and the divisions by the total weight are avoided.
  if (total.weight <= 0.0) return result;
  for (size_t p = 0; p < players; ++p) {
    result.players[p].equity = total.share[p] / total.weight;
    result.players[p].winrate = total.scoops[p] / total.weight;
    if constexpr (is_hi_lo(Game)) {
      result.players[p].win_high = total.high_wins[p] / total.weight;
      result.players[p].win_low = total.low_wins[p] / total.weight;
    }
  }
  result.chop_rate = total.splits / total.weight;
  return result;
}

// One range's combos drawn by weight.
struct WeightedDraw {
  explicit WeightedDraw(const std::vector<FilteredCombo>& list) : picker(make_picker(list)) {}

  // Splits the combos into two parallel arrays, entry i of each belonging to the same combo.
  static AliasPicker make_picker(const std::vector<FilteredCombo>& list) {
    std::vector<uint64_t> masks;
    std::vector<double> weights;
    masks.reserve(list.size());
    weights.reserve(list.size());
    for (const auto& combo : list) {
      masks.push_back(combo.mask);
      weights.push_back(combo.weight);
    }
    return AliasPicker(masks, weights);
  }

  AliasPicker picker;
};

// Whether a list holds every hand of `cards` cards from `left` cards, with one weight.
bool holds_every_hand(const std::vector<FilteredCombo>& list, uint32_t left, int cards) {
  // The count is enough because the combos are distinct and avoid the board and dead cards:
  // five-card hands from 49 cards number 1,906,884, so a list of that length has them all. It also
  // settles most lists without reading their weights.
  if (static_cast<double>(list.size()) != choose(static_cast<int>(left), cards)) return false;
  return std::all_of(list.begin(), list.end(), [&](const FilteredCombo& c) { return c.weight == list[0].weight; });
}

template <GameType Game>
GameTally sample_deals(const std::vector<std::vector<FilteredCombo>>& lists, uint64_t board, uint64_t dead,
                       const SimulationOptions& options, RunMonitor& monitor, const char* name) {
  constexpr int kCards = hole_card_count(Game);
  const size_t players = lists.size();
  const RemainingCards remaining(board | dead);
  const int k = 5 - std::popcount(board);
  std::vector<size_t> drawn, dealt;
  // Each range goes to exactly one of the two groups. One drawn range alone has nothing to clash
  // with, so the search for a possible deal is needed only from two on.
  for (size_t r = 0; r < players; ++r) {
    (holds_every_hand(lists[r], remaining.count, kCards) ? dealt : drawn).push_back(r);
  }
  // A deal must exist for the redraws below to end.
  if (drawn.size() > 1 && !DealSearch(lists, drawn).found()) {
    throw std::runtime_error(std::string(name) +
                             ": no deal gives every range a hand (the ranges, board and dead cards always collide)");
  }
  std::vector<WeightedDraw> draws;
  draws.reserve(drawn.size());
  for (const size_t r : drawn) draws.emplace_back(lists[r]);
  const int dealt_cards = kCards * static_cast<int>(dealt.size());
  const double target = monitor.target_std_error();

  GameTally total;
  run_mc_chunks(
      static_cast<uint64_t>(options.iterations), options.threads, resolve_master_seed(options),
      [&](uint64_t trials, FastRng& rng) {
        RemainingCards deck = remaining;  // permuted by this chunk's draws
        std::array<uint64_t, kTallySeats> holes{};
        GameTally chunk;
        for (uint64_t t = 0; t < trials; ++t) {
          if ((t & (kCheckpointTrials - 1)) == 0) monitor.checkpoint();
          uint64_t held = 0;
          for (uint64_t attempt = 1;; ++attempt) {
            // A clash discards the earlier picks too; redrawing only the clashing range would skew
            // the odds. Say X and Y weigh the same and face ten equal combos, X clashing with nine
            // and Y with none. X belongs in 1 of the 11 valid pairs, but keeping it and redrawing
            // the other hand would give it half the deals.
            held = 0;
            size_t d = 0;
            for (; d < draws.size(); ++d) {
              const uint64_t mask = draws[d].picker.pick(rng);
              if (mask & held) break;
              holes[drawn[d]] = mask;
              held |= mask;
            }
            if (d == draws.size()) break;
            // A deal exists, so this ends; a stop request may still end it sooner.
            if ((attempt & (kCheckpointTrials - 1)) == 0) monitor.checkpoint();
          }
          // These hands are built up with |=, so the previous trial's cards must be cleared first.
          // Drawn hands are overwritten and need no reset.
          for (const size_t r : dealt) holes[r] = 0;
          uint64_t full_board = board;
          int next = 0;
          // Hands are filled before the board. In a five-card game with two dealt ranges and a
          // flop, 12 cards are drawn: numbers 0 to 4 go to the first range, 5 to 9 to the second,
          // and 10 and 11 complete the board.
          draw_cards_avoiding(dealt_cards + k, deck.ids.data(), deck.count, held, rng, [&](int id) {
            if (next < dealt_cards) {
              holes[dealt[static_cast<size_t>(next / kCards)]] |= uint64_t{1} << id;
            } else {
              full_board |= uint64_t{1} << id;
            }
            ++next;
          });
          // Built anew for each trial because the hands change. holes has room for kTallySeats
          // hands, and the span passes on only those in play.
          const GameScorer<Game> scorer(std::span<const uint64_t>(holes.data(), players));
          count_board(scorer, full_board, chunk);
        }
        return chunk;
      },
      [&](const GameTally& chunk) {
        total.add(chunk);
        // The error is tested after each merged chunk; a target of zero turns early stopping off
        // and all iterations are run.
        return target > 0.0 && total.within(target, players);
      },
      &monitor);
  return total;
}

// Calls f(std::integral_constant<GameType, G>{}) for an added Omaha game.
template <class F>
decltype(auto) with_omaha_game(GameType game, F&& f) {
  // Turns the runtime game into a compile-time constant, so card counts and the hi-lo branches are
  // fixed inside the templates. f is instantiated for all four games and must return the same type
  // for each.
  switch (game) {
    case GameType::Plo5: return f(std::integral_constant<GameType, GameType::Plo5>{});
    case GameType::Plo6: return f(std::integral_constant<GameType, GameType::Plo6>{});
    case GameType::Plo8: return f(std::integral_constant<GameType, GameType::Plo8>{});
    case GameType::BigO: return f(std::integral_constant<GameType, GameType::BigO>{});
    default:
      throw std::invalid_argument(std::string("range equity: ") + game_name(game) + " is not an added Omaha game");
  }
}

// Heads-up exact: per pair, the hero's pot share in quarters summed over the
// boards that miss both hands, and the pots each side scoops.
struct PairCount {
  // Quarters keep every split exact in integers: half a pot is 2, a tied half is 1.
  uint64_t quarters = 0, boards = 0, hero_scoops = 0, villain_scoops = 0;
};

template <GameType Game>
PairCount count_pair(const StrengthCache<Game>& cache, const std::vector<uint64_t>& boards, uint64_t held, uint32_t h,
                     uint32_t v) noexcept {
  PairCount count;
  for (size_t b = 0; b < boards.size(); ++b) {
    if (boards[b] & held) continue;
    const uint32_t* high = cache.high(b);
    // The high half: 2 for a win, 1 for a tie, 0 for a loss.
    uint64_t q = high[h] > high[v] ? 2 : high[h] == high[v] ? 1 : 0;
    if constexpr (StrengthCache<Game>::kHiLo) {
      const uint32_t* low = cache.low(b);
      // A low of 0 means no qualifying low. If neither side has one, the high result counts twice
      // and decides the whole pot. Otherwise the larger low value takes 2 quarters: a hero who
      // wins the high and ties the low ends with 2 + 1 = 3, and one who wins the high but loses
      // the low with 2.
      q += low[h] == 0 && low[v] == 0 ? q : low[h] > low[v] ? 2 : low[h] == low[v] ? 1 : 0;
    } else {
      q *= 2;
    }
    // Only 4 and 0 are scoops; 1 to 3 quarters leave the pot divided and are counted for neither
    // side.
    count.quarters += q;
    count.hero_scoops += q == 4;
    count.villain_scoops += q == 0;
    ++count.boards;
  }
  return count;
}

// Weighted sums of a block of hero rows; the villain columns of the block.
struct PairBlock {
  double equity = 0.0, hero_win = 0.0, villain_win = 0.0, weight = 0.0;
  // Workers on different hero rows reach the same villain, so each block keeps its own villain
  // columns until the merge.
  std::vector<double> villain_equity, villain_weight;
};

template <GameType Game>
RangeEquityAccum exact_pairs(const std::vector<FilteredCombo>& hero, const std::vector<FilteredCombo>& villain,
                             uint64_t board, uint64_t dead, int threads, RunMonitor& monitor) {
  const std::vector<std::vector<FilteredCombo>> lists{hero, villain};
  const MaskIndex index(lists);
  const std::vector<uint64_t> boards = board_completions(board, dead);
  const AddedGameExactSize size = added_game_exact_size(lists, board, dead, Game);
  const int workers = worker_count(threads, boards.size(), size.showdowns >= kThreadWorkThreshold);
  monitor.set_total(index.masks.size() * boards.size() + hero.size());
  const StrengthCache<Game> cache(index.masks, boards, workers, monitor);

  RangeEquityAccum accum;
  accum.exact = true;
  // Counts the completions of the board itself, before those that hit a particular pair's hands
  // are skipped.
  accum.trials = boards.size();
  // Sized before the workers start; each hero row belongs to one block, which fills that entry
  // directly.
  accum.hero.resize(hero.size());
  const uint64_t blocks = std::min<uint64_t>(kExactBlocks, hero.size());
  std::vector<PairBlock> parts(blocks);
  run_chunks_monitored(
      blocks, worker_count(threads, blocks, size.showdowns >= kThreadWorkThreshold), monitor,
      [&](uint64_t block) {
        PairBlock& part = parts[block];
        part.villain_equity.assign(villain.size(), 0.0);
        part.villain_weight.assign(villain.size(), 0.0);
        for (size_t h = hero.size() * block / blocks; h < hero.size() * (block + 1) / blocks; ++h) {
          monitor.checkpoint();
          double equity = 0.0, weight = 0.0, win = 0.0, lose = 0.0;
          for (size_t v = 0; v < villain.size(); ++v) {
            if (hero[h].mask & villain[v].mask) continue;
            const PairCount c =
                count_pair(cache, boards, hero[h].mask | villain[v].mask, index.of_list[0][h], index.of_list[1][v]);
            // Every board hits one of the two hands, so the pair has no result and must not add to
            // either side's weight.
            if (c.boards == 0) continue;
            const double n = static_cast<double>(c.boards);
            // For 10 boards and 26 quarters the hero's share is 26 / 40 = 0.65, and the villain's
            // column below receives the other 0.35.
            const double share = static_cast<double>(c.quarters) / (4.0 * n);
            equity += villain[v].weight * share;
            win += villain[v].weight * static_cast<double>(c.hero_scoops) / n;
            lose += villain[v].weight * static_cast<double>(c.villain_scoops) / n;
            weight += villain[v].weight;
            part.villain_equity[v] += hero[h].weight * (1.0 - share);
            part.villain_weight[v] += hero[h].weight;
          }
          // The row's sums carry villain weights only, so a hero combo's equity does not depend on
          // its own weight. A combo that no villain hand can face gets 0.
          accum.hero[h] = {hero[h].mask, weight > 0.0 ? equity / weight : 0.0, hero[h].weight};
          // The hero's weight enters here, making each pair count by the product of both weights.
          part.equity += hero[h].weight * equity;
          part.hero_win += hero[h].weight * win;
          part.villain_win += hero[h].weight * lose;
          part.weight += hero[h].weight * weight;
          monitor.add_done(1);
        }
      },
      [](uint64_t) { return false; });

  std::vector<double> villain_equity(villain.size()), villain_weight(villain.size());
  double hero_win = 0.0, villain_win = 0.0;
  for (const PairBlock& part : parts) {
    accum.weighted_equity_sum += part.equity;
    hero_win += part.hero_win;
    villain_win += part.villain_win;
    accum.weight_sum += part.weight;
    for (size_t v = 0; v < villain.size(); ++v) {
      villain_equity[v] += part.villain_equity[v];
      villain_weight[v] += part.villain_weight[v];
    }
  }
  accum.weighted_win_sum = hero_win;
  // Whatever neither side scooped is a divided pot, including uneven hi-lo splits. Rounding in the
  // subtraction can leave a tiny negative number, hence the clamp.
  accum.weighted_tie_sum = std::max(0.0, accum.weight_sum - hero_win - villain_win);
  accum.villain.resize(villain.size());
  for (size_t v = 0; v < villain.size(); ++v) {
    accum.villain[v] = {villain[v].mask, villain_weight[v] > 0.0 ? villain_equity[v] / villain_weight[v] : 0.0,
                        villain[v].weight};
  }
  return accum;
}

}  // namespace

AddedGameExactSize added_game_exact_size(const std::vector<std::vector<FilteredCombo>>& lists, uint64_t board,
                                         uint64_t dead, GameType game) {
  AddedGameExactSize size;
  // Masking out the board keeps a card that is both dead and on the board from being subtracted
  // twice.
  const int left = kNumCards - std::popcount(board) - std::popcount(dead & ~board);
  size.boards = static_cast<uint64_t>(choose(left, 5 - std::popcount(board)));
  // An upper bound, since hands that clash with each other or the board are not taken out. It is a
  // double because the product of several wide ranges can exceed 64 bits.
  size.showdowns = static_cast<double>(size.boards);
  double combos = 0.0;
  for (const auto& list : lists) {
    size.showdowns *= static_cast<double>(list.size());
    combos += static_cast<double>(list.size());
  }
  // Each cached strength takes 4 bytes, and hi-lo stores a second one. Two ranges of 1000 combos
  // on 1176 boards need 2000 * 1176 * 4 = 9,408,000 bytes, or twice that in hi-lo. Masks shared
  // between ranges are counted in each, so the cache may turn out smaller.
  size.cache_bytes = combos * static_cast<double>(size.boards) * (is_hi_lo(game) ? 8.0 : 4.0);
  return size;
}

EquityResult added_game_multiway(const std::vector<std::vector<FilteredCombo>>& lists, uint64_t board, uint64_t dead,
                                 GameType game, const SimulationOptions& options, const RunControl& control) {
  constexpr const char* kName = "calculate_multiway_range_equity";
  const AddedGameExactSize size = added_game_exact_size(lists, board, dead, game);
  if (options.iterations == 0 && !size.fits()) {
    // The count is capped at 1e19 before the cast because a larger double might not fit in
    // uint64_t, and converting it would be undefined.
    throw std::runtime_error(std::string(kName) + ": too large to enumerate exactly (about " +
                             std::to_string(static_cast<uint64_t>(std::min(size.showdowns, 1e19))) +
                             " combo assignments times boards, limit " + std::to_string(kAddedGameExactLimit) +
                             ", with an evaluation cache of at most 512 MB); set iterations above 0 to sample");
  }
  // Enumeration is also chosen over sampling when it needs no more showdowns than the iterations
  // asked for: 80,000 showdowns against 100,000 iterations are counted exactly.
  const bool exact = size.fits() && (options.iterations == 0 || size.showdowns <= options.iterations);
  // An exact run starts with a total of 0, and exact_multiway sets the real one once it knows its
  // masks and boards.
  RunMonitor monitor(control, kName, exact ? 0 : static_cast<uint64_t>(options.iterations));
  return with_omaha_game(game, [&](auto tag) {
    constexpr GameType kGame = decltype(tag)::value;
    if (exact) return exact_multiway<kGame>(lists, board, dead, options.threads, monitor);
    const GameTally tally = sample_deals<kGame>(lists, board, dead, options, monitor, kName);
    return tally_result(tally, lists.size(), is_hi_lo(kGame), true);
  });
}

RangeEquityResult added_game_range_equity(const std::vector<FilteredCombo>& hero,
                                          const std::vector<FilteredCombo>& villain, uint64_t board, uint64_t dead,
                                          GameType game, const SimulationOptions& options, RangeEquityMode mode,
                                          const RunControl& control) {
  constexpr const char* kName = "calculate_range_equity";
  RangeEquityResult result;
  // Sampling yields only the aggregate, so a per-combo request goes on to the exact path whatever
  // its iterations.
  if (mode == RangeEquityMode::AggregateOnly && options.iterations > 0) {
    RunMonitor monitor(control, kName, static_cast<uint64_t>(options.iterations));
    const GameTally tally = with_omaha_game(game, [&](auto tag) {
      return sample_deals<decltype(tag)::value>({hero, villain}, board, dead, options, monitor, kName);
    });
    // Divides by the trials actually run, which may be fewer than requested when a target error
    // ends the sampling early.
    const double n = static_cast<double>(tally.trials);
    result.trials = tally.trials;
    result.hero_aggregate_equity = static_cast<double>(tally.share[0]) / static_cast<double>(kPotUnits) / n;
    // Two players share each whole pot, so the villain's equity is the complement and one standard
    // error describes both.
    result.villain_aggregate_equity = 1.0 - result.hero_aggregate_equity;
    result.aggregate_std_error = tally.std_error(0);
    result.hero_aggregate_win = static_cast<double>(tally.scoops[0]) / n;
    result.villain_aggregate_win = static_cast<double>(tally.scoops[1]) / n;
    result.aggregate_tie = static_cast<double>(tally.splits) / n;
    return result;
  }
  const AddedGameExactSize size = added_game_exact_size({hero, villain}, board, dead, game);
  // Checked before the boards and strengths are allocated, so an oversized request fails without
  // using that memory.
  if (!size.fits()) {
    throw std::runtime_error(std::string(kName) + ": " + game_name(game) +
                             " ranges this wide are too large to enumerate exactly (about " +
                             std::to_string(static_cast<uint64_t>(std::min(size.showdowns, 1e19))) +
                             " pairs times boards, limit " + std::to_string(kAddedGameExactLimit) +
                             ", with an evaluation cache of at most 512 MB); ask for the aggregate only with "
                             "iterations above 0 to sample");
  }
  RunMonitor monitor(control, kName, 0);
  RangeEquityAccum accum = with_omaha_game(game, [&](auto tag) {
    return exact_pairs<decltype(tag)::value>(hero, villain, board, dead, options.threads, monitor);
  });
  result.exact = true;
  result.trials = accum.trials;
  // Must come before the moves below, which take the rows out of accum.
  set_aggregates(accum, result);
  if (mode == RangeEquityMode::PerCombo) {
    result.hero = std::move(accum.hero);
    result.villain = std::move(accum.villain);
  }
  return result;
}

}  // namespace corvu::internal
