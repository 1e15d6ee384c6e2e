// The exact range engine by strength sweep, for every completion of a board
// of 3 to 5 cards (and, in the short deck, of any board).
//
// Every distinct combo of both ranges is one hand of the sweep
// (strength_sweep.h), weighted by its hero weight and its villain weight side
// by side. On each board the sweep gives every hand the villain weight it
// beats and ties (its wins as a hero) and the hero weight it beats and ties
// (its wins as a villain), each without the combos it shares a card with.
// Summed over the boards, these are the weighted sums of the pair engine's
// counts, so a board costs a sort of the combos instead of a scan of every
// hero/villain pair. On every completion all disjoint pairs are scored on
// the same number of boards, which turns the sums into equities.
//
// The boards are cut into a fixed number of chunks whatever the worker
// count; each chunk sums its boards in order and the chunks are added in
// order, so results are bit-identical for every worker count. They equal the
// pair engine's to rounding (its floating-point sums run pair by pair).
#include <algorithm>
#include <bit>
#include <memory>

#include "constants.h"
#include "range_equity.h"
#include "strength_sweep.h"
#include "workers.h"

namespace corvu::internal {
namespace {

// Combos x boards from which an automatic request starts workers.
constexpr uint64_t kSweepThreadWork = 200000;

// A figure per side: a hand's weight in the hero and the villain range
// (SideWeights), or whether it is in each at all, counted exactly (SideCounts).
template <class T>
struct Sides {
  T hero{};
  T villain{};
  Sides& operator+=(const Sides& o) noexcept {
    hero += o.hero;
    villain += o.villain;
    return *this;
  }
  friend Sides operator+(Sides a, const Sides& b) noexcept { return a += b; }
  friend Sides operator-(const Sides& a, const Sides& b) noexcept { return {a.hero - b.hero, a.villain - b.villain}; }
};
using SideWeights = Sides<double>;
using SideCounts = Sides<int64_t>;

// Per combo over a chunk of boards: the weight it beat and tied, per side.
struct ComboSums {
  SideWeights wins;
  SideWeights ties;
};

uint64_t ceil_div(uint64_t a, uint64_t b) noexcept { return (a + b - 1) / b; }

int sweep_workers(int threads, uint64_t chunks, uint64_t boards, uint64_t masks) {
  return worker_count(threads, chunks, boards * masks >= kSweepThreadWork);
}

template <GameType Game>
uint64_t sweep_bytes(uint64_t heroes, uint64_t villains, uint64_t masks, uint64_t boards, int threads) {
  const uint64_t chunks = std::min(boards, kSweepChunks);
  const auto workers = static_cast<uint64_t>(sweep_workers(threads, chunks, boards, masks));
  // Per combo: its weights, its hand in the sweep and in the opponent
  // counts, and one set of sums per chunk; per worker a sweep; the index
  // lists and the entry lists.
  uint64_t bytes = masks * (sizeof(SideWeights) + sizeof(SweepHand<SideWeights, Game>) +
                            sizeof(SweepHand<SideCounts, Game>) + chunks * sizeof(ComboSums));
  bytes +=
      workers * (sizeof(StrengthSweep<SideWeights, Game>) + StrengthSweep<SideWeights, Game>::scratch_bytes(masks));
  bytes += (heroes + villains) * (sizeof(uint32_t) + sizeof(RangeEquityEntry));
  return bytes;
}

}  // namespace

uint64_t sweep_range_bytes(uint64_t heroes, uint64_t villains, uint64_t masks, uint64_t boards, GameType game,
                           int threads) {
  if (game == GameType::Plo) return sweep_bytes<GameType::Plo>(heroes, villains, masks, boards, threads);
  if (is_short_deck(game)) return sweep_bytes<GameType::ShortDeck>(heroes, villains, masks, boards, threads);
  return sweep_bytes<GameType::Holdem>(heroes, villains, masks, boards, threads);
}

namespace {

template <GameType Game>
RangeEquityAccum sweep_game(const std::vector<FilteredCombo>& hero, const std::vector<FilteredCombo>& villain,
                            const std::vector<uint64_t>& masks, const BoardList& boards, int threads,
                            RunMonitor& monitor) {
  using Hand = SweepHand<SideWeights, Game>;
  const auto index_of = [&](uint64_t mask) {
    return static_cast<uint32_t>(std::lower_bound(masks.begin(), masks.end(), mask) - masks.begin());
  };
  std::vector<SideWeights> weights(masks.size());
  std::vector<uint32_t> hero_index, villain_index;
  hero_index.reserve(hero.size());
  villain_index.reserve(villain.size());
  for (const FilteredCombo& c : hero) {
    hero_index.push_back(index_of(c.mask));
    weights[hero_index.back()].hero = c.weight;
  }
  for (const FilteredCombo& c : villain) {
    villain_index.push_back(index_of(c.mask));
    weights[villain_index.back()].villain = c.weight;
  }
  std::vector<Hand> hands;
  hands.reserve(masks.size());
  for (size_t m = 0; m < masks.size(); ++m) hands.push_back(Hand::of_mask(masks[m], weights[m]));

  const uint64_t board_count = boards.size();
  const uint64_t chunks = std::min(board_count, kSweepChunks);
  const uint64_t per_chunk = ceil_div(board_count, chunks);
  std::vector<std::vector<ComboSums>> chunk_sums(chunks);
  monitor.set_total(board_count);
  const auto run_chunk = [&](uint64_t c) {
    StrengthSweep<SideWeights, Game> sweep(hands, true);
    std::vector<ComboSums> sums(masks.size());
    auto tile = std::make_unique<std::array<HandState, kFillTile>>();
    const uint64_t last = std::min(board_count, (c + 1) * per_chunk);
    for (uint64_t first = c * per_chunk; first < last; first += kFillTile) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(kFillTile, last - first));
      boards.load(first, n, tile->data());
      for (size_t b = 0; b < n; ++b) {
        sweep.template sweep<false>((*tile)[b], [&](size_t i, const SideWeights& wins, const SideWeights& ties) {
          sums[i].wins += wins;
          sums[i].ties += ties;
        });
        monitor.add_done(1);
        monitor.checkpoint();
      }
    }
    chunk_sums[c] = std::move(sums);
  };
  const int workers = sweep_workers(threads, chunks, board_count, masks.size());
  if (monitor.reporting()) {
    run_chunks_monitored(chunks, workers, monitor, run_chunk, [](uint64_t) { return false; });
  } else {
    run_chunks_parallel(chunks, workers, run_chunk);
  }
  std::vector<ComboSums>& sums = chunk_sums[0];
  for (uint64_t c = 1; c < chunks; ++c) {
    for (size_t i = 0; i < sums.size(); ++i) {
      sums[i].wins += chunk_sums[c][i].wins;
      sums[i].ties += chunk_sums[c][i].ties;
    }
  }

  // The weight (and number) of the opponents that share no card with a
  // combo, by inclusion and exclusion over its cards.
  std::vector<SweepHand<SideCounts, Game>> counted;
  counted.reserve(hands.size());
  CardSums<SideWeights, Game> all_weights;
  CardSums<SideCounts, Game> all_counts;
  SideWeights total_weight;
  SideCounts total_count;
  for (const Hand& hand : hands) {
    const SideCounts in{hand.weight.hero > 0.0 ? 1 : 0, hand.weight.villain > 0.0 ? 1 : 0};
    counted.push_back(SweepHand<SideCounts, Game>::of_mask(hand.cards_mask(), in));
    all_weights.add(hand);
    all_counts.add(counted.back());
    total_weight += hand.weight;
    total_count += in;
  }
  const auto faced = [&](size_t i) { return all_weights.disjoint(total_weight, hands[i]) + hands[i].weight; };
  const auto faced_count = [&](size_t i) { return all_counts.disjoint(total_count, counted[i]) + counted[i].weight; };

  // Every disjoint pair is scored on the boards that miss both hands.
  const int hand_cards = hole_card_count(Game);
  const auto scored = static_cast<double>(binomial(boards.remaining() - 2 * hand_cards, boards.missing()));
  RangeEquityAccum out;
  for (size_t h = 0; h < hero.size(); ++h) {
    const size_t i = hero_index[h];
    if (faced_count(i).villain == 0) continue;
    const double weight = faced(i).villain;
    const double wins = sums[i].wins.villain, ties = sums[i].ties.villain;
    const double points = (2.0 * wins + ties) / (2.0 * scored);
    out.hero.push_back({hero[h].mask, points / weight, hero[h].weight});
    out.weighted_equity_sum += hero[h].weight * points;
    out.weight_sum += hero[h].weight * weight;
    out.weighted_win_sum += hero[h].weight * (wins / scored);
    out.weighted_tie_sum += hero[h].weight * (ties / scored);
  }
  for (size_t v = 0; v < villain.size(); ++v) {
    const size_t i = villain_index[v];
    if (faced_count(i).hero == 0) continue;
    const double weight = faced(i).hero;
    const double points = (2.0 * sums[i].wins.hero + sums[i].ties.hero) / (2.0 * scored);
    out.villain.push_back({villain[v].mask, points / weight, villain[v].weight});
  }
  out.trials = board_count;
  out.exact = true;
  return out;
}

}  // namespace

RangeEquityAccum sweep_range_equity(const std::vector<FilteredCombo>& hero, const std::vector<FilteredCombo>& villain,
                                    const std::vector<uint64_t>& masks, const BoardList& boards, GameType game,
                                    int threads, RunMonitor& monitor) {
  switch (game) {
    case GameType::Plo: return sweep_game<GameType::Plo>(hero, villain, masks, boards, threads, monitor);
    case GameType::ShortDeck: return sweep_game<GameType::ShortDeck>(hero, villain, masks, boards, threads, monitor);
    case GameType::ShortDeckStraight:
      return sweep_game<GameType::ShortDeckStraight>(hero, villain, masks, boards, threads, monitor);
    default: return sweep_game<GameType::Holdem>(hero, villain, masks, boards, threads, monitor);
  }
}

}  // namespace corvu::internal
