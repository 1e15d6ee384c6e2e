// Range-versus-range equity: the entry point, combo filtering and the exact
// cached engine. The sampler is in range_sampling.cpp.
//
// The exact engine scores every hero/villain pair on every board of a list
// (all completions of the board, or a sample of them). Each distinct combo
// mask is evaluated once per board into an evaluation cache, one row of
// packed strengths per mask (0 where the board touches the mask); a pair is
// then scored by walking its two rows. Per pair only integers are counted, so
// the order of counting cannot change a result; the floating-point sums are
// formed afterwards in a fixed order (64 blocks of hero combos, merged in
// block order), which makes results bit-identical for every worker count.
//
// Two ways to run it give the same counts:
// - held: the whole cache is filled (split over workers), then the pairs are
//   counted block by block, walking the boards in tiles that stay in cache;
// - streamed, for caches too large to visit twice at memory speed (preflop):
//   workers take tiles of boards, fill the cache of every mask for that tile
//   only, count every pair on it into their own integer totals, and the
//   totals are added up. The 512 MiB limit still applies to the full cache.
#include "range_equity.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "constants.h"
#include "flat_u64_set.h"
#include "hand_score.h"
#include "range_cache.h"
#include "range_kernels.h"
#include "simulation.h"

namespace corvu {
namespace internal {

std::vector<FilteredCombo> filter_combos(const std::vector<Combo>& combos, uint64_t board, int cards_per_hand) {
  // Parsed and combined ranges come in strictly ascending mask order, which
  // rules repeats out without a hash set.
  bool ascending = true;
  for (size_t i = 1; i < combos.size() && ascending; ++i) {
    ascending = (combos[i - 1].mask & kFullDeckMask) < (combos[i].mask & kFullDeckMask);
  }
  std::vector<FilteredCombo> kept;
  kept.reserve(combos.size());
  FlatU64Set taken;
  if (!ascending) taken = FlatU64Set(2 * combos.size() + 2);
  for (const Combo& combo : combos) {
    const uint64_t mask = combo.mask & kFullDeckMask;
    if (bit_count(mask) != cards_per_hand || (mask & board) != 0) continue;
    if (!std::isfinite(combo.weight) || !(combo.weight > 0.0)) continue;
    if (!ascending) {
      if (taken.contains(mask)) continue;
      taken.insert(mask);
    }
    kept.push_back({mask, combo.weight});
  }
  return kept;
}

namespace {

// Work (masks x boards, or hero x boards x villain pairs) from which an
// automatic request starts worker threads.
constexpr uint64_t kThreadWorkThreshold = 10000000;
constexpr size_t kMaxBlocks = 64;
// Bytes of cache entries that one pass over the pairs keeps hot: the villain
// rows of a tile (held) or every row of a tile (streamed).
constexpr size_t kScanTileBytes = size_t{256} << 10;
// Full caches above this size may be streamed, in tiles of at least
// kMinStreamTile boards.
constexpr uint64_t kStreamMinBytes = uint64_t{16} << 20;
constexpr size_t kMinStreamTile = 128;

// Workers for `work` units: the request when positive, one when negative,
// else one below the threshold and the hardware concurrency above it.
int requested_workers(int threads, uint64_t work) {
  if (threads > 0) return threads;
  if (threads < 0 || work < kThreadWorkThreshold) return 1;
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware == 0 ? 1 : static_cast<int>(hardware);
}

uint64_t ceil_div(uint64_t a, uint64_t b) noexcept { return (a + b - 1) / b; }

struct PairTotals {
  double sum = 0.0;
  double weight = 0.0;
};

class ExactEngine {
 public:
  ExactEngine(const std::vector<FilteredCombo>& hero, const std::vector<FilteredCombo>& villain,
              const BoardList& boards, int threads, GameType game)
      : hero_(hero), villain_(villain), boards_(boards), threads_(threads), plo_(game == GameType::Plo) {
    for (const auto& c : hero_) masks_.push_back(c.mask);
    for (const auto& c : villain_) masks_.push_back(c.mask);
    std::sort(masks_.begin(), masks_.end());
    masks_.erase(std::unique(masks_.begin(), masks_.end()), masks_.end());
    auto row_of = [&](uint64_t mask) {
      return static_cast<uint32_t>(std::lower_bound(masks_.begin(), masks_.end(), mask) - masks_.begin());
    };
    for (const auto& c : hero_) hero_row_.push_back(row_of(c.mask));
    for (const auto& c : villain_) villain_row_.push_back(row_of(c.mask));
    check_cache_limit();
    // On every completion of the board, all disjoint pairs have the same
    // number of boards missing both hands, and blocked boards cancel out of
    // the sign sums (see count_pairs); a sampled list is counted board by board.
    if (boards_.enumerated()) {
      const int cards = plo_ ? 4 : 2;
      common_valid_ = static_cast<int64_t>(choose(boards_.remaining() - 2 * cards, boards_.missing()));
    }
  }

  RangeEquityAccum run() {
    const size_t heroes = hero_.size();
    const size_t blocks = std::min(heroes, kMaxBlocks);
    const size_t block_size = ceil_div(heroes, blocks);
    hero_pairs_.assign(heroes, {});
    accum_.assign(blocks, {});
    block_sum_.assign(blocks, 0.0);
    block_weight_.assign(blocks, 0.0);
    auto block_range = [&](size_t b) {
      return std::pair{std::min(b * block_size, heroes), std::min((b + 1) * block_size, heroes)};
    };

    const uint64_t pair_work = heroes * boards_.size() * villain_.size();
    const int pair_workers = static_cast<int>(std::min<uint64_t>(blocks, requested_workers(threads_, pair_work)));
    if (streamed()) {
      const PairCounts counts = count_streamed();
      run_chunks_parallel(blocks, pair_workers, [&](uint64_t b) {
        const auto [h0, h1] = block_range(b);
        accumulate_block(b, h0, h1, counts.diff.data() + h0 * villain_.size(),
                         counts.valid.empty() ? nullptr : counts.valid.data() + h0 * villain_.size());
      });
    } else {
      fill_held_cache();
      run_chunks_parallel(blocks, pair_workers, [&](uint64_t b) {
        const auto [h0, h1] = block_range(b);
        if (h0 == h1) return;
        PairCounts counts(h1 - h0, villain_.size(), !boards_.enumerated());
        std::vector<uint32_t> open;
        open.reserve(villain_.size());
        const size_t tile = scan_tile(villain_.size());
        for (uint64_t col = 0; col < boards_.size(); col += tile) {
          const size_t n = static_cast<size_t>(std::min<uint64_t>(tile, boards_.size() - col));
          count_pairs(cache_.get(), boards_.size(), col, n, h0, h1, counts, open);
        }
        accumulate_block(b, h0, h1, counts.diff.data(), counts.valid.empty() ? nullptr : counts.valid.data());
      });
      cache_.reset();
    }
    return reduce();
  }

 private:
  // Per hero/villain pair, row-major by hero: the sign sum over the boards
  // that miss both hands (or over all boards, see count_pairs) and, for a
  // sampled board list, the number of boards that miss both hands.
  struct PairCounts {
    PairCounts() = default;
    PairCounts(size_t heroes, size_t villains, bool count_valid)
        : diff(heroes * villains), valid(count_valid ? heroes * villains : 0) {}
    std::vector<int64_t> diff;
    std::vector<int64_t> valid;
    void add(const PairCounts& other) {
      for (size_t i = 0; i < diff.size(); ++i) diff[i] += other.diff[i];
      for (size_t i = 0; i < valid.size(); ++i) valid[i] += other.valid[i];
    }
  };

  void check_cache_limit() const {
    const uint64_t bytes = cache_bytes();
    if (bytes <= kRangeCacheLimitBytes) return;
    std::string middle = "~";
    middle += std::to_string(bytes >> 20);
    middle += " MB of evaluation cache (limit 512 MB). ";
    if (plo_) {
      throw std::runtime_error(
          "calculate_range_equity: this PLO range-vs-range request would allocate " + middle +
          "PLO hands are 4 cards, so a range expands into far more combos than the Hold'em equivalent and the "
          "per-combo engine does not scale to wide PLO ranges. Use RangeEquityMode::AggregateOnly with "
          "SimulationOptions::mc_seeded(iterations, seed), or narrow the range / fix more board cards.");
    }
    throw std::runtime_error("calculate_range_equity: would allocate " + middle +
                             "Reduce SimulationOptions::iterations or narrow the range / fix more board cards.");
  }

  // Boards per tile so that `rows` rows of a tile fill kScanTileBytes, in
  // whole vectors of eight.
  static size_t scan_tile(size_t rows) {
    const size_t tile = kScanTileBytes / (4 * std::max<size_t>(rows, 1));
    return std::max<size_t>(64, tile & ~size_t{7});
  }

  uint64_t cache_bytes() const { return boards_.size() * masks_.size() * 4; }
  uint64_t fill_work() const { return masks_.size() * boards_.size() * (plo_ ? 60 : 1); }

  int stream_workers() const {
    const uint64_t pair_work = hero_.size() * boards_.size() * villain_.size();
    const uint64_t tiles = ceil_div(boards_.size(), scan_tile(masks_.size()));
    const int request = std::max(requested_workers(threads_, fill_work()), requested_workers(threads_, pair_work));
    return static_cast<int>(std::min<uint64_t>(tiles, static_cast<uint64_t>(request)));
  }

  // Streaming pays when the full cache is large, the tiles of every row are
  // still long enough to scan efficiently, and the per-worker pair totals
  // stay small next to the cache.
  bool streamed() const {
    if (cache_bytes() <= kStreamMinBytes || kScanTileBytes / (4 * masks_.size()) < kMinStreamTile) return false;
    const uint64_t pair_bytes = hero_.size() * villain_.size() * (boards_.enumerated() ? 8 : 16);
    return pair_bytes * static_cast<uint64_t>(stream_workers()) <= cache_bytes() / 4;
  }

  // Phase 1 of the held way: every entry of the cache, split over workers
  // along masks (or along boards when there are fewer masks than workers).
  void fill_held_cache() {
    const uint64_t boards = boards_.size();
    const size_t masks = masks_.size();
    cache_ = std::make_unique_for_overwrite<uint32_t[]>(masks * boards);
    const CacheFiller filler(masks_, plo_);
    const int request = requested_workers(threads_, fill_work());
    const bool by_mask = masks >= static_cast<size_t>(request);
    const uint64_t items = by_mask ? masks : boards;
    const uint64_t workers = std::min<uint64_t>(items, static_cast<uint64_t>(request));
    const uint64_t chunk = ceil_div(items, workers);
    run_chunks_parallel(ceil_div(items, chunk), static_cast<int>(workers), [&](uint64_t c) {
      const uint64_t lo = c * chunk, hi = std::min(items, lo + chunk);
      auto scratch = std::make_unique<FillScratch>();
      if (by_mask) {
        filler.fill(boards_, lo, hi, 0, boards, cache_.get() + lo * boards, boards, *scratch);
      } else {
        filler.fill(boards_, 0, masks, lo, hi, cache_.get() + lo, boards, *scratch);
      }
    });
  }

  // The streamed way: each worker takes tiles of boards from a shared
  // counter, fills every row for its tile and counts every pair on it.
  PairCounts count_streamed() const {
    const size_t tile = scan_tile(masks_.size());
    const uint64_t tiles = ceil_div(boards_.size(), tile);
    const int workers = stream_workers();
    const CacheFiller filler(masks_, plo_);
    std::vector<PairCounts> totals(static_cast<size_t>(workers));
    std::atomic<uint64_t> next{0};
    run_chunks_parallel(static_cast<uint64_t>(workers), workers, [&](uint64_t w) {
      PairCounts counts(hero_.size(), villain_.size(), !boards_.enumerated());
      auto scratch = std::make_unique<FillScratch>();
      auto rows = std::make_unique_for_overwrite<uint32_t[]>(masks_.size() * tile);
      std::vector<uint32_t> open;
      open.reserve(villain_.size());
      for (uint64_t t; (t = next.fetch_add(1)) < tiles;) {
        const uint64_t first = t * tile, last = std::min<uint64_t>(boards_.size(), first + tile);
        filler.fill(boards_, 0, masks_.size(), first, last, rows.get(), tile, *scratch);
        count_pairs(rows.get(), tile, 0, static_cast<size_t>(last - first), 0, hero_.size(), counts, open);
      }
      totals[w] = std::move(counts);
    });
    for (size_t w = 1; w < totals.size(); ++w) totals[0].add(totals[w]);
    return std::move(totals[0]);
  }

  // Adds the counts of hero combos [h0, h1) against every villain over n
  // boards, starting at column col of rows with the given stride.
  //
  // On every completion of the board the empty entries need no test: a pair
  // of disjoint hands of equal size has as many boards that touch the hero
  // only as boards that touch the villain only, and those add -1 and +1 to
  // the sign sum (an empty entry loses to any hand); boards that touch both
  // add 0. So the sum over all boards is the sum over the valid ones.
  void count_pairs(const uint32_t* rows, size_t stride, uint64_t col, size_t n, size_t h0, size_t h1,
                   PairCounts& counts, std::vector<uint32_t>& open) const {
    const size_t villains = villain_.size();
    const bool count_valid = !counts.valid.empty();
    for (size_t h = h0; h < h1; ++h) {
      // Only the villains that share no card with the hero are scanned.
      open.clear();
      for (size_t v = 0; v < villains; ++v) {
        if ((hero_[h].mask & villain_[v].mask) == 0) open.push_back(static_cast<uint32_t>(v));
      }
      const uint32_t* hero = rows + hero_row_[h] * stride + col;
      int64_t* diff = counts.diff.data() + (h - h0) * villains;
      int64_t* valid = count_valid ? counts.valid.data() + (h - h0) * villains : nullptr;
      for (size_t g = 0; g < open.size(); g += kScanVillains) {
        const size_t in_group = std::min<size_t>(kScanVillains, open.size() - g);
        const uint32_t* group[kScanVillains];
        for (size_t j = 0; j < kScanVillains; ++j) {
          group[j] = rows + villain_row_[open[g + std::min(j, in_group - 1)]] * stride + col;
        }
        int64_t d[kScanVillains] = {}, s[kScanVillains] = {};
        if (count_valid) {
          add_valid_pair_signs(hero, group, n, d, s);
        } else {
          add_pair_signs(hero, group, n, d);
        }
        for (size_t j = 0; j < in_group; ++j) {
          diff[open[g + j]] += d[j];
          if (count_valid) valid[open[g + j]] += s[j];
        }
      }
    }
  }

  // The floating-point sums of one block, pair by pair in hero then villain
  // order. A pair's equity (wins + ties / 2) / valid is computed as
  // (valid + sign sum) / (2 valid): the same exact numerator and
  // denominator, doubled.
  void accumulate_block(size_t b, size_t h0, size_t h1, const int64_t* diff, const int64_t* valid) {
    if (h0 == h1) return;
    const size_t villains = villain_.size();
    std::vector<PairTotals>& accum = accum_[b];
    accum.assign(villains, {});
    double sum = 0.0, weight = 0.0;
    for (size_t h = h0; h < h1; ++h) {
      PairTotals& hero_pair = hero_pairs_[h];
      const uint64_t hero_mask = hero_[h].mask;
      const double wh = hero_[h].weight;
      for (size_t v = 0; v < villains; ++v) {
        if (hero_mask & villain_[v].mask) continue;
        const size_t at = (h - h0) * villains + v;
        const int64_t scored = valid ? valid[at] : common_valid_;
        if (scored <= 0) continue;
        const double eq = static_cast<double>(scored + diff[at]) / static_cast<double>(2 * scored);
        const double wv = villain_[v].weight;
        hero_pair.sum += eq * wv;
        hero_pair.weight += wv;
        accum[v].sum += (1.0 - eq) * wh;
        accum[v].weight += wh;
        sum += eq * (wv * wh);
        weight += wv * wh;
      }
    }
    block_sum_[b] = sum;
    block_weight_[b] = weight;
  }

  RangeEquityAccum reduce() {
    RangeEquityAccum out;
    std::vector<PairTotals> villain_pairs(villain_.size());
    for (size_t b = 0; b < accum_.size(); ++b) {
      for (size_t v = 0; v < accum_[b].size(); ++v) {
        villain_pairs[v].sum += accum_[b][v].sum;
        villain_pairs[v].weight += accum_[b][v].weight;
      }
      out.weighted_equity_sum += block_sum_[b];
      out.weight_sum += block_weight_[b];
    }
    for (size_t h = 0; h < hero_.size(); ++h) {
      if (hero_pairs_[h].weight > 0.0) {
        out.hero.push_back({hero_[h].mask, hero_pairs_[h].sum / hero_pairs_[h].weight, hero_[h].weight});
      }
    }
    for (size_t v = 0; v < villain_.size(); ++v) {
      if (villain_pairs[v].weight > 0.0) {
        out.villain.push_back({villain_[v].mask, villain_pairs[v].sum / villain_pairs[v].weight, villain_[v].weight});
      }
    }
    out.trials = boards_.size();
    out.exact = boards_.enumerated();
    return out;
  }

  const std::vector<FilteredCombo>& hero_;
  const std::vector<FilteredCombo>& villain_;
  const BoardList& boards_;
  int threads_;
  bool plo_;
  std::vector<uint64_t> masks_;  // distinct masks of both ranges, ascending: the cache rows
  std::vector<uint32_t> hero_row_, villain_row_;
  int64_t common_valid_ = 0;  // boards missing both hands of a pair, on every completion
  std::unique_ptr<uint32_t[]> cache_;
  std::vector<PairTotals> hero_pairs_;
  std::vector<std::vector<PairTotals>> accum_;  // per block: one (sum, weight) per villain
  std::vector<double> block_sum_, block_weight_;
};

}  // namespace

RangeEquityAccum enumerate_range_equity(const std::vector<FilteredCombo>& hero,
                                        const std::vector<FilteredCombo>& villain, uint64_t board, int iterations,
                                        FastRng& rng, int threads, GameType game) {
  const BoardList boards(board, iterations, rng);
  return ExactEngine(hero, villain, boards, threads, game).run();
}

}  // namespace internal

RangeEquityResult calculate_range_equity(const Range& hero, const Range& villain, uint64_t board,
                                         const SimulationOptions& options, RangeEquityMode mode) {
  if (hero.game() != villain.game()) {
    throw std::invalid_argument(std::string("calculate_range_equity: hero range is ") +
                                internal::game_name(hero.game()) + " but villain range is " +
                                internal::game_name(villain.game()) +
                                "; both ranges must be the same game");
  }
  if (options.iterations < 0) throw std::runtime_error("calculate_range_equity: iterations must be >= 0");
  board &= kFullDeckMask;
  const int board_cards = internal::bit_count(board);
  if (board_cards != 0 && (board_cards < 3 || board_cards > 5)) {
    throw std::runtime_error(std::string("calculate_range_equity") +
                             ": board must have 0 (preflop) or 3-5 (flop/turn/river) cards");
  }
  const bool plo = hero.game() == GameType::Plo;
  const int cards_per_hand = hole_card_count(hero.game());
  const auto heroes = internal::filter_combos(hero.combos(), board, cards_per_hand);
  const auto villains = internal::filter_combos(villain.combos(), board, cards_per_hand);

  RangeEquityResult result;
  if (heroes.empty() || villains.empty()) {
    result.exact = options.iterations == 0;
    return result;
  }

  if (mode == RangeEquityMode::AggregateOnly && options.iterations != 0) {
    const uint64_t seed = internal::resolve_master_seed(options);
    const auto sample =
        plo ? internal::sample_range_equity<true>(heroes, villains, board, options.iterations, seed, options.threads)
            : internal::sample_range_equity<false>(heroes, villains, board, options.iterations, seed, options.threads);
    result.exact = false;
    result.trials = sample.trials;
    result.hero_aggregate_equity = sample.mean;
    result.villain_aggregate_equity = 1.0 - sample.mean;
    result.aggregate_std_error = sample.std_error;
    return result;
  }

  // The seed only matters when the boards may be sampled.
  FastRng rng(options.iterations != 0 ? internal::resolve_master_seed(options) : 0);
  auto accum =
      internal::enumerate_range_equity(heroes, villains, board, options.iterations, rng, options.threads, hero.game());
  result.hero = std::move(accum.hero);
  result.villain = std::move(accum.villain);
  result.trials = accum.trials;
  result.exact = accum.exact;
  if (accum.weight_sum > 0.0) {
    result.hero_aggregate_equity = accum.weighted_equity_sum / accum.weight_sum;
    result.villain_aggregate_equity = 1.0 - result.hero_aggregate_equity;
  }
  if (mode == RangeEquityMode::AggregateOnly) {
    result.hero.clear();
    result.villain.clear();
  }
  return result;
}

}  // namespace corvu
