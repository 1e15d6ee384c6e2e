// Range-versus-range equity: the entry point, combo filtering and the exact
// cached engine. The sampler is in range_sampling.cpp.
//
// The exact engine scores every hero/villain pair on every board of a list
// (all completions of the board, or a sample of them). Each distinct combo
// mask is evaluated once per board into an evaluation cache, one row of
// strengths per mask (0 where the board touches the mask); a pair is
// then scored by walking its two rows. Per pair only integers are counted, so
// the order of counting cannot change a result; the floating-point sums are
// formed afterwards in a fixed order (64 blocks of hero combos, merged in
// block order), which makes results bit-identical for every worker count.
//
// Three ways to run it give the same counts:
// - held: the whole cache is filled (split over workers), then the pairs are
//   counted block by block, walking the boards in tiles that stay in cache;
// - streamed, for caches too large to visit twice at memory speed (preflop):
//   workers take tiles of boards, fill the cache of every mask for that tile
//   only, count every pair on it into their own integer totals, and the
//   totals are added up;
// - mirrored, for held caches of few rows on every completion: the cache in
//   16-bit entries, and each pair of distinct rows compared once (sixteen
//   boards per instruction) and read both ways, the hero's wins against a
//   villain being that villain's wins against the hero.
// Before anything is allocated, everything the run would allocate (the full
// cache, also when streamed, the pair counters or the mirrored pair table, a
// sampled board list, the accumulators) is counted against one 512 MB limit.
//
// Preflop Hold'em and short deck on every board need no cache: each pair's
// counts are in the game's preflop table, and the sums of the engine that
// would enumerate (the pair scan, or short deck's strength sweep where it is
// taken) are formed from them.
#include "range_equity.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "constants.h"
#include "equity_plan.h"
#include "flat_u64_set.h"
#include "game_range_equity.h"
#include "game_rules.h"
#include "hand_score.h"
#include "player_equity.h"
#include "preflop_table.h"
#include "range_cache.h"
#include "range_internal.h"
#include "range_kernels.h"
#include "simulation.h"
#include "workers.h"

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

void check_dead_cards(uint64_t board, uint64_t dead, int hand_cards, const char* name) {
  reject_dead_cards(board, dead, name);
  const int missing = 5 - bit_count(board);
  const int left = kNumCards - bit_count(board) - bit_count(dead) - hand_cards;
  if (left < missing) {
    throw std::runtime_error(std::string(name) + ": not enough cards left to complete the board (" +
                             std::to_string(missing) + " needed, " + std::to_string(std::max(left, 0)) + " left)");
  }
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
// Held caches of at most this many rows, on every completion, are scanned
// mirrored (see ExactEngine::count_mirrored).
constexpr uint64_t kMirrorMaxMasks = 512;
// Entries per vector of the 16-bit pair scan.
constexpr uint64_t kMirrorVector = 16;
// Pieces the cache fill is cut into when progress is reported.
constexpr uint64_t kReportedFillPieces = 256;
// What one board costs per combo in the strength sweep, per mask to fill the
// pair scan's cache and per hero/villain pair to compare, in nanoseconds on
// one core (Omaha scores a hand by its best of 60 five-card hands).
constexpr double kSweepNanos = 8.0;
constexpr double kShortDeckSweepNanos = 16.0;
constexpr double kFillNanos = 1.0;
constexpr double kPloSweepNanos = 160.0;
constexpr double kPloFillNanos = 140.0;
constexpr double kPairNanos = 0.15;
// Hold'em with a mirrored scan at hand, in nanoseconds per run: the sweep
// per combo and board, per combo and board chunk (its per-chunk set-up) and
// per run; the mirrored scan per combo and board to fill its cache, per
// distinct row pair and (padded) board to compare, and per hero/villain pair
// to form its sums.
constexpr double kHoldemSweepBoardNanos = 13.0;
constexpr double kSweepChunkNanos = 40.0;
constexpr double kSweepRunNanos = 4000.0;
constexpr double kMirrorFillNanos = 0.5;
constexpr double kMirrorPairBoardNanos = 0.06;
constexpr double kPairSumNanos = 14.0;

uint64_t ceil_div(uint64_t a, uint64_t b) noexcept { return (a + b - 1) / b; }

struct PairTotals {
  double sum = 0.0;
  double weight = 0.0;
};

// One scored pair: the hero's wins and the ties over the boards that miss
// both hands, and the number of those boards.
struct PairScore {
  int64_t wins;
  int64_t ties;
  int64_t boards;
};

// The weighted sums of one block of hero combos.
struct BlockTotals {
  double equity = 0.0;
  double weight = 0.0;
  double wins = 0.0;
  double ties = 0.0;
};

// The floating-point sums of the exact engine, formed from integer pair
// scores in a fixed order: pair by pair in hero then villain order within
// blocks of hero combos, then the blocks in order. The layout depends only on
// the hero count, so every way of counting (and every worker count) that
// gives the same integers gives bit-identical results.
class PairSums {
 public:
  PairSums(const std::vector<FilteredCombo>& hero, const std::vector<FilteredCombo>& villain)
      : hero_(hero),
        villain_(villain),
        blocks_(std::min(hero.size(), kMaxBlocks)),
        block_size_(blocks_ == 0 ? 0 : ceil_div(hero.size(), blocks_)),
        hero_pairs_(hero.size()),
        accum_(blocks_),
        block_totals_(blocks_) {}

  size_t blocks() const noexcept { return blocks_; }
  // Hero combos [first, last) of block b; trailing blocks may be empty.
  std::pair<size_t, size_t> block_range(size_t b) const noexcept {
    const size_t heroes = hero_.size();
    return {std::min(b * block_size_, heroes), std::min((b + 1) * block_size_, heroes)};
  }

  // Adds the pairs of block b; each block is added once, by one worker.
  // hero_scores(h) returns the scorer of hero combo h: villain index ->
  // PairScore, asked only for villains that share no card with h. Pairs
  // without a board contribute nothing.
  template <class HeroScores>
  void add_block(size_t b, HeroScores&& hero_scores) {
    const auto [h0, h1] = block_range(b);
    if (h0 == h1) return;
    const size_t villains = villain_.size();
    std::vector<PairTotals>& accum = accum_[b];
    accum.assign(villains, {});
    BlockTotals totals;
    for (size_t h = h0; h < h1; ++h) {
      PairTotals& hero_pair = hero_pairs_[h];
      const uint64_t hero_mask = hero_[h].mask;
      const double wh = hero_[h].weight;
      auto&& score_of = hero_scores(h);
      for (size_t v = 0; v < villains; ++v) {
        if (hero_mask & villain_[v].mask) continue;
        const PairScore score = score_of(v);
        if (score.boards <= 0) continue;
        const double eq = static_cast<double>(2 * score.wins + score.ties) / static_cast<double>(2 * score.boards);
        const double wv = villain_[v].weight;
        hero_pair.sum += eq * wv;
        hero_pair.weight += wv;
        accum[v].sum += (1.0 - eq) * wh;
        accum[v].weight += wh;
        const double pair_weight = wv * wh;
        totals.equity += eq * pair_weight;
        totals.weight += pair_weight;
        const double per_board = pair_weight / static_cast<double>(score.boards);
        totals.wins += static_cast<double>(score.wins) * per_board;
        totals.ties += static_cast<double>(score.ties) * per_board;
      }
    }
    block_totals_[b] = totals;
  }

  RangeEquityAccum reduce(uint64_t trials, bool exact) const {
    RangeEquityAccum out;
    std::vector<PairTotals> villain_pairs(villain_.size());
    for (size_t b = 0; b < accum_.size(); ++b) {
      for (size_t v = 0; v < accum_[b].size(); ++v) {
        villain_pairs[v].sum += accum_[b][v].sum;
        villain_pairs[v].weight += accum_[b][v].weight;
      }
      out.weighted_equity_sum += block_totals_[b].equity;
      out.weight_sum += block_totals_[b].weight;
      out.weighted_win_sum += block_totals_[b].wins;
      out.weighted_tie_sum += block_totals_[b].ties;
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
    out.trials = trials;
    out.exact = exact;
    return out;
  }

 private:
  const std::vector<FilteredCombo>& hero_;
  const std::vector<FilteredCombo>& villain_;
  size_t blocks_;
  size_t block_size_;
  std::vector<PairTotals> hero_pairs_;
  std::vector<std::vector<PairTotals>> accum_;  // per block: one (sum, weight) per villain
  std::vector<BlockTotals> block_totals_;
};

// Boards per tile so that `rows` rows of a tile fill kScanTileBytes, in
// whole vectors of eight.
size_t scan_tile(size_t rows) {
  const size_t tile = kScanTileBytes / (4 * std::max<size_t>(rows, 1));
  return std::max<size_t>(64, tile & ~size_t{7});
}

// The size of one exact run, known before anything is allocated: the counts
// of hero combos, villain combos, distinct masks and boards. It decides how
// the run goes (held or streamed, how many workers) and what that costs.
struct ExactShape {
  uint64_t heroes = 0;
  uint64_t villains = 0;
  uint64_t masks = 0;
  uint64_t boards = 0;
  bool enumerated = true;
  GameType game = GameType::Holdem;
  int threads = 0;
  int board_cards = 0;
  ExactWay way = ExactWay::Cheaper;

  // The strength sweep scores every completion of a board of 3 to 5 cards
  // at a cost per combo and board; the pair scan pays per mask and board to
  // fill its cache and per pair and board to compare. The sweep runs where it
  // costs less.
  // (A short-deck board of any size: its preflop boards are few enough.)
  bool sweeps() const { return enumerated && (board_cards >= 3 || is_short_deck(game)); }
  bool swept() const {
    if (!sweeps() || way == ExactWay::PairScan || way == ExactWay::UnmirroredScan) return false;
    if (way == ExactWay::Sweep) return true;
    // A short-deck scan whose cache does not fit (preflop) goes by sweep.
    if (is_short_deck(game) && scan_bytes() > kRangeCacheLimitBytes) return true;
    if (game == GameType::Holdem && mirrored()) return holdem_sweep_nanos() < mirrored_scan_nanos();
    const bool plo = game == GameType::Plo;
    const double per_combo = plo ? kPloSweepNanos : is_short_deck(game) ? kShortDeckSweepNanos : kSweepNanos;
    const double sweep = per_combo * static_cast<double>(masks);
    const double scan = (plo ? kPloFillNanos : kFillNanos) * static_cast<double>(masks) +
                        kPairNanos * static_cast<double>(heroes) * static_cast<double>(villains);
    return sweep < scan;
  }

  double holdem_sweep_nanos() const {
    const auto m = static_cast<double>(masks);
    const auto chunks = static_cast<double>(std::min(boards, kSweepChunks));
    return kHoldemSweepBoardNanos * m * static_cast<double>(boards) + kSweepChunkNanos * m * chunks + kSweepRunNanos;
  }
  double mirrored_scan_nanos() const {
    // Rows in both ranges pair up twice in heroes x villains but are scanned once.
    const double shared = static_cast<double>(heroes + villains - masks);
    const double pairs = static_cast<double>(heroes) * static_cast<double>(villains);
    const double row_pairs = pairs - shared * (shared - 1.0) / 2.0;
    const auto padded = static_cast<double>(ceil_div(boards, kMirrorVector) * kMirrorVector);
    return kMirrorFillNanos * static_cast<double>(masks) * static_cast<double>(boards) +
           kMirrorPairBoardNanos * row_pairs * padded + kPairSumNanos * pairs;
  }

  uint64_t blocks() const { return std::min<uint64_t>(heroes, kMaxBlocks); }
  uint64_t block_size() const { return ceil_div(heroes, blocks()); }
  uint64_t cache_bytes() const { return boards * masks * 4; }
  uint64_t fill_work() const { return masks * boards * (game == GameType::Plo ? 60 : 1); }
  uint64_t pair_work() const { return heroes * boards * villains; }
  // One pair counter: the wins and losses, and the valid boards of a sampled list.
  uint64_t pair_counter_bytes() const { return enumerated ? 8 : 16; }

  int pair_workers() const { return worker_count(threads, blocks(), pair_work() >= kThreadWorkThreshold); }

  int stream_workers() const {
    const uint64_t tiles = ceil_div(boards, scan_tile(masks));
    return worker_count(threads, tiles, fill_work() >= kThreadWorkThreshold || pair_work() >= kThreadWorkThreshold);
  }

  // Streaming pays when the full cache is large, the tiles of every row are
  // still long enough to scan efficiently, and the per-worker pair totals
  // stay small next to the cache.
  bool streamed() const {
    if (cache_bytes() <= kStreamMinBytes || kScanTileBytes / (4 * masks) < kMinStreamTile) return false;
    const uint64_t pair_bytes = heroes * villains * pair_counter_bytes();
    return pair_bytes * static_cast<uint64_t>(stream_workers()) <= cache_bytes() / 4;
  }

  // A held cache of few rows on every completion is kept in 16-bit entries
  // and each pair of rows is scanned once, for both orders.
  bool mirrored() const {
    return enumerated && masks <= kMirrorMaxMasks && way != ExactWay::UnmirroredScan && !streamed();
  }

  // Every allocation of the run that grows with the work. The full cache
  // counts also when streamed (where it stands for the workers' tiles of
  // it), so the limit does not depend on the path. (No product can
  // overflow: at most 2,598,960 boards, 541,450 masks, 270,725 combos a side.)
  uint64_t working_bytes() const {
    if (swept()) return sweep_range_bytes(heroes, villains, masks, boards, game, threads);
    return scan_bytes();
  }
  uint64_t scan_bytes() const {
    uint64_t bytes = cache_bytes();
    if (!enumerated) bytes += boards * 8;  // the sampled board list
    if (mirrored()) {
      // 16-bit entries in rows padded to whole vectors, and a pair counter
      // per two rows.
      bytes = masks * ceil_div(boards, kMirrorVector) * kMirrorVector * 2 + masks * masks * pair_counter_bytes();
    } else if (streamed()) {
      bytes += static_cast<uint64_t>(stream_workers()) * heroes * villains * pair_counter_bytes();
    } else {
      bytes += static_cast<uint64_t>(pair_workers()) * block_size() * villains * pair_counter_bytes();
    }
    // Per-block villain totals, per-hero totals and the entry lists.
    bytes += blocks() * villains * sizeof(PairTotals) + heroes * sizeof(PairTotals);
    bytes += (heroes + villains) * sizeof(RangeEquityEntry);
    return bytes;
  }
};

// Refuses a run whose working memory would exceed kRangeCacheLimitBytes,
// before any of it is allocated.
void check_memory_limit(const ExactShape& shape) {
  const uint64_t bytes = shape.working_bytes();
  if (bytes <= kRangeCacheLimitBytes) return;
  std::string middle = "~";
  middle += std::to_string(bytes >> 20);
  middle += " MB of evaluation cache (limit 512 MB). ";
  if (shape.game == GameType::Plo) {
    throw std::runtime_error(
        "calculate_range_equity: this PLO range-vs-range request would allocate " + middle +
        "PLO hands are 4 cards, so a range expands into far more combos than the Hold'em equivalent and the "
        "per-combo engine does not scale to wide PLO ranges. Use RangeEquityMode::AggregateOnly with "
        "SimulationOptions::mc_seeded(iterations, seed), or narrow the range / fix more board cards.");
  }
  throw std::runtime_error("calculate_range_equity: would allocate " + middle +
                           "Reduce SimulationOptions::iterations or narrow the range / fix more board cards.");
}

// The distinct masks of both lists, ascending: the rows of the cache.
std::vector<uint64_t> distinct_masks(const std::vector<FilteredCombo>& hero,
                                     const std::vector<FilteredCombo>& villain) {
  std::vector<uint64_t> masks;
  masks.reserve(hero.size() + villain.size());
  for (const auto& c : hero) masks.push_back(c.mask);
  for (const auto& c : villain) masks.push_back(c.mask);
  std::sort(masks.begin(), masks.end());
  masks.erase(std::unique(masks.begin(), masks.end()), masks.end());
  return masks;
}

class ExactEngine {
 public:
  // masks are the distinct masks of both lists (distinct_masks) and shape
  // their counts; check_memory_limit has passed.
  ExactEngine(const std::vector<FilteredCombo>& hero, const std::vector<FilteredCombo>& villain,
              std::vector<uint64_t> masks, const BoardList& boards, const ExactShape& shape, RunMonitor& monitor)
      : hero_(hero),
        villain_(villain),
        boards_(boards),
        shape_(shape),
        threads_(shape.threads),
        game_(shape.game),
        monitor_(monitor),
        masks_(std::move(masks)) {
    auto row_of = [&](uint64_t mask) {
      return static_cast<uint32_t>(std::lower_bound(masks_.begin(), masks_.end(), mask) - masks_.begin());
    };
    for (const auto& c : hero_) hero_row_.push_back(row_of(c.mask));
    for (const auto& c : villain_) villain_row_.push_back(row_of(c.mask));
    monitor_.set_total((masks_.size() + hero_.size()) * boards_.size());
    // On every completion of the board, all disjoint pairs have the same
    // number of boards missing both hands, and the same number touching one
    // hand only (see count_pairs); a sampled list is counted board by board.
    if (boards_.enumerated()) {
      const int cards = hole_card_count(game_);
      common_valid_ = static_cast<int64_t>(binomial(boards_.remaining() - 2 * cards, boards_.missing()));
      one_side_blocked_ =
          static_cast<int64_t>(binomial(boards_.remaining() - cards, boards_.missing())) - common_valid_;
    }
  }

  RangeEquityAccum run() {
    const size_t blocks = sums_.blocks();
    auto block_range = [&](size_t b) { return sums_.block_range(b); };

    const int pair_workers = shape_.pair_workers();
    if (shape_.mirrored()) {
      const std::vector<Outcomes> table = count_mirrored();
      const size_t masks = masks_.size();
      run_tasks(blocks, pair_workers, [&](uint64_t b) {
        accumulate_block(b, [&](size_t h) {
          const Outcomes* row = table.data() + size_t{hero_row_[h]} * masks;
          return [this, row](size_t v) { return row[villain_row_[v]]; };
        });
      });
    } else if (shape_.streamed()) {
      const PairCounts counts = count_streamed();
      run_tasks(blocks, pair_workers, [&](uint64_t b) {
        const auto [h0, h1] = block_range(b);
        accumulate_block(b, h0, counts.outcomes.data() + h0 * villain_.size(),
                         counts.valid.empty() ? nullptr : counts.valid.data() + h0 * villain_.size());
      });
    } else {
      fill_held_cache();
      run_tasks(blocks, pair_workers, [&](uint64_t b) {
        const auto [h0, h1] = block_range(b);
        if (h0 == h1) return;
        PairCounts counts(h1 - h0, villain_.size(), !boards_.enumerated());
        std::vector<uint32_t> open;
        open.reserve(villain_.size());
        const size_t tile = scan_tile(villain_.size());
        for (uint64_t col = 0; col < boards_.size(); col += tile) {
          monitor_.checkpoint();
          const size_t n = static_cast<size_t>(std::min<uint64_t>(tile, boards_.size() - col));
          count_pairs(cache_.get(), boards_.size(), col, n, h0, h1, counts, open);
        }
        monitor_.add_done((h1 - h0) * boards_.size());
        accumulate_block(b, h0, counts.outcomes.data(), counts.valid.empty() ? nullptr : counts.valid.data());
      });
      cache_.reset();
    }
    return sums_.reduce(boards_.size(), boards_.enumerated());
  }

 private:
  // The hero's wins and losses against one villain over the boards that
  // miss both hands (or over all boards, see count_pairs); below 2^32, since
  // no list holds that many boards.
  struct Outcomes {
    uint32_t wins = 0;
    uint32_t losses = 0;
  };

  // Per hero/villain pair, row-major by hero: the outcomes and, for a
  // sampled board list, the number of boards that miss both hands.
  struct PairCounts {
    PairCounts() = default;
    PairCounts(size_t heroes, size_t villains, bool count_valid)
        : outcomes(heroes * villains), valid(count_valid ? heroes * villains : 0) {}
    std::vector<Outcomes> outcomes;
    std::vector<int64_t> valid;
    void add(const PairCounts& other) {
      for (size_t i = 0; i < outcomes.size(); ++i) {
        outcomes[i].wins += other.outcomes[i].wins;
        outcomes[i].losses += other.outcomes[i].losses;
      }
      for (size_t i = 0; i < valid.size(); ++i) valid[i] += other.valid[i];
    }
  };

  // run_chunks_parallel, or its monitored form when progress is reported.
  template <class Task>
  void run_tasks(uint64_t n, int workers, Task&& task) const {
    if (!monitor_.reporting()) return run_chunks_parallel(n, workers, task);
    run_chunks_monitored(n, workers, monitor_, task, [](uint64_t) { return false; });
  }

  uint64_t fill_work() const { return shape_.fill_work(); }

  // Phase 1 of the held way: every entry of the cache, split over workers
  // along masks (or along boards when there are fewer masks than workers).
  void fill_held_cache() {
    cache_ = std::make_unique_for_overwrite<uint32_t[]>(masks_.size() * boards_.size());
    fill_held(cache_.get(), boards_.size());
  }

  // The same into rows of `stride` entries.
  template <class Entry>
  void fill_held(Entry* cache, uint64_t stride) {
    const uint64_t boards = boards_.size();
    const size_t masks = masks_.size();
    const CacheFiller filler(masks_, game_);
    // The request before the split: with fewer masks than workers the boards are split instead.
    const int request =
        worker_count(threads_, std::numeric_limits<uint64_t>::max(), fill_work() >= kThreadWorkThreshold);
    const bool by_mask = masks >= static_cast<size_t>(request);
    const uint64_t items = by_mask ? masks : boards;
    const uint64_t workers = std::min<uint64_t>(items, static_cast<uint64_t>(request));
    uint64_t chunk = ceil_div(items, workers);
    // Smaller pieces when reporting, so that progress moves and a stop is seen.
    if (monitor_.reporting()) chunk = std::min(chunk, ceil_div(items, kReportedFillPieces));
    run_tasks(ceil_div(items, chunk), static_cast<int>(workers), [&](uint64_t c) {
      const uint64_t lo = c * chunk, hi = std::min(items, lo + chunk);
      auto scratch = std::make_unique<FillScratch>();
      if (by_mask) {
        filler.fill(boards_, lo, hi, 0, boards, cache + lo * stride, stride, *scratch);
      } else {
        filler.fill(boards_, 0, masks, lo, hi, cache + lo, stride, *scratch);
      }
      monitor_.add_done((hi - lo) * (by_mask ? boards : masks));
    });
  }

  // The streamed way: each worker takes tiles of boards from a shared
  // counter, fills every row for its tile and counts every pair on it.
  PairCounts count_streamed() const {
    const size_t tile = scan_tile(masks_.size());
    const uint64_t tiles = ceil_div(boards_.size(), tile);
    const int workers = shape_.stream_workers();
    const CacheFiller filler(masks_, game_);
    std::vector<PairCounts> totals(static_cast<size_t>(workers));
    std::atomic<uint64_t> next{0};
    run_tasks(static_cast<uint64_t>(workers), workers, [&](uint64_t w) {
      PairCounts counts(hero_.size(), villain_.size(), !boards_.enumerated());
      auto scratch = std::make_unique<FillScratch>();
      auto rows = std::make_unique_for_overwrite<uint32_t[]>(masks_.size() * tile);
      std::vector<uint32_t> open;
      open.reserve(villain_.size());
      for (uint64_t t; (t = next.fetch_add(1)) < tiles;) {
        const uint64_t first = t * tile, last = std::min<uint64_t>(boards_.size(), first + tile);
        filler.fill(boards_, 0, masks_.size(), first, last, rows.get(), tile, *scratch);
        count_pairs(rows.get(), tile, 0, static_cast<size_t>(last - first), 0, hero_.size(), counts, open);
        monitor_.add_done((masks_.size() + hero_.size()) * (last - first));
        monitor_.checkpoint();
      }
      totals[w] = std::move(counts);
    });
    for (size_t w = 1; w < totals.size(); ++w) totals[0].add(totals[w]);
    return std::move(totals[0]);
  }

  // Adds the counts of hero combos [h0, h1) against every villain over n
  // boards, starting at column col of rows with the given stride.
  //
  // On every completion of the board the empty entries need no test: an
  // empty entry loses to any hand, so each board that touches the villain
  // only counts as a hero win and each that touches the hero only as a loss,
  // and a pair of disjoint hands of equal size has the same number of both
  // (one_side_blocked_); boards that touch both count as neither.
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
      Outcomes* outcomes = counts.outcomes.data() + (h - h0) * villains;
      int64_t* valid = count_valid ? counts.valid.data() + (h - h0) * villains : nullptr;
      for (size_t g = 0; g < open.size(); g += kScanVillains) {
        const size_t in_group = std::min<size_t>(kScanVillains, open.size() - g);
        const uint32_t* group[kScanVillains];
        for (size_t j = 0; j < kScanVillains; ++j) {
          group[j] = rows + villain_row_[open[g + std::min(j, in_group - 1)]] * stride + col;
        }
        uint32_t won[kScanVillains] = {}, lost[kScanVillains] = {}, scored[kScanVillains] = {};
        if (count_valid) {
          add_valid_pair_outcomes(hero, group, n, won, lost, scored);
        } else {
          add_pair_outcomes(hero, group, n, won, lost);
        }
        for (size_t j = 0; j < in_group; ++j) {
          outcomes[open[g + j]].wins += won[j];
          outcomes[open[g + j]].losses += lost[j];
          if (count_valid) valid[open[g + j]] += scored[j];
        }
      }
    }
  }

  // The mirrored way (every completion, few rows): the cache in 16-bit
  // entries, then each pair of disjoint rows that some hero/villain pair
  // needs is scanned once, in the order of its rows, and read both ways.
  // Returns the outcomes of every needed row pair, row-major (row a against
  // row b at a * masks + b).
  std::vector<Outcomes> count_mirrored() {
    const size_t masks = masks_.size();
    const uint64_t boards = boards_.size();
    // Rows padded with zeros to whole vectors: a zero against a zero counts
    // for neither side, so the scan needs no tail.
    const uint64_t stride = ceil_div(boards, kMirrorVector) * kMirrorVector;
    const auto cache = std::make_unique_for_overwrite<uint16_t[]>(masks * stride);
    fill_held(cache.get(), stride);
    for (size_t m = 0; m < masks; ++m) std::fill(cache.get() + m * stride + boards, cache.get() + (m + 1) * stride, 0);
    // Which side each row plays: bit 0 hero, bit 1 villain.
    std::vector<uint8_t> side(masks, 0);
    for (const uint32_t r : hero_row_) side[r] |= 1;
    for (const uint32_t r : villain_row_) side[r] |= 2;
    std::vector<Outcomes> table(masks * masks);
    // Rows of 16-bit entries take half the room of the scan tile's rows
    // (whose boards come in multiples of the vector).
    const size_t tile = scan_tile((masks + 1) / 2) / kMirrorVector * kMirrorVector;
    run_tasks(masks, shape_.pair_workers(), [&](uint64_t a) {
      std::vector<uint32_t> partners;
      for (size_t b = a + 1; b < masks; ++b) {
        const bool needed = (side[a] & 1 && side[b] & 2) || (side[b] & 1 && side[a] & 2);
        if (needed && (masks_[a] & masks_[b]) == 0) partners.push_back(static_cast<uint32_t>(b));
      }
      Outcomes* row = table.data() + a * masks;
      for (uint64_t col = 0; col < stride && !partners.empty(); col += tile) {
        monitor_.checkpoint();
        const size_t n = static_cast<size_t>(std::min<uint64_t>(tile, stride - col));
        const uint16_t* mine = cache.get() + a * stride + col;
        for (size_t g = 0; g < partners.size(); g += kScanVillains) {
          const size_t in_group = std::min<size_t>(kScanVillains, partners.size() - g);
          const uint16_t* group[kScanVillains];
          for (size_t j = 0; j < kScanVillains; ++j) {
            group[j] = cache.get() + partners[g + std::min(j, in_group - 1)] * stride + col;
          }
          uint32_t won[kScanVillains] = {}, lost[kScanVillains] = {};
          add_pair_outcomes(mine, group, n, won, lost);
          for (size_t j = 0; j < in_group; ++j) {
            row[partners[g + j]].wins += won[j];
            row[partners[g + j]].losses += lost[j];
          }
        }
      }
      for (const uint32_t b : partners) table[b * masks + a] = {row[b].losses, row[b].wins};
      if (side[a] & 1) monitor_.add_done(boards);
    });
    return table;
  }

  // Block b from the outcomes on every completion: outcomes_of(h) gives the
  // outcomes of hero combo h by villain index.
  template <class OutcomesOf>
  void accumulate_block(size_t b, OutcomesOf&& outcomes_of) {
    sums_.add_block(b, [&](size_t h) {
      return [this, of = outcomes_of(h)](size_t v) {
        const Outcomes o = of(v);
        const int64_t wins = int64_t{o.wins} - one_side_blocked_;
        const int64_t losses = int64_t{o.losses} - one_side_blocked_;
        return PairScore{wins, common_valid_ - wins - losses, common_valid_};
      };
    });
  }

  // A pair's ties are the scored boards that neither side won.
  void accumulate_block(size_t b, size_t h0, const Outcomes* outcomes, const int64_t* valid) {
    const size_t villains = villain_.size();
    const int64_t blocked = valid ? 0 : one_side_blocked_;
    sums_.add_block(b, [&](size_t h) {
      const size_t row = (h - h0) * villains;
      return [&, row](size_t v) {
        const int64_t scored = valid ? valid[row + v] : common_valid_;
        const int64_t wins = int64_t{outcomes[row + v].wins} - blocked;
        const int64_t losses = int64_t{outcomes[row + v].losses} - blocked;
        return PairScore{wins, scored - wins - losses, scored};
      };
    });
  }

  const std::vector<FilteredCombo>& hero_;
  const std::vector<FilteredCombo>& villain_;
  const BoardList& boards_;
  ExactShape shape_;
  int threads_;
  GameType game_;
  RunMonitor& monitor_;
  std::vector<uint64_t> masks_;  // distinct masks of both ranges, ascending: the cache rows
  std::vector<uint32_t> hero_row_, villain_row_;
  int64_t common_valid_ = 0;      // boards missing both hands of a pair, on every completion
  int64_t one_side_blocked_ = 0;  // boards touching the hero only (as many touch the villain only)
  std::unique_ptr<uint32_t[]> cache_;
  PairSums sums_{hero_, villain_};
};

}  // namespace

uint64_t exact_range_bytes(size_t heroes, size_t villains, size_t masks, int board_cards, BoardList::Plan plan,
                           GameType game, int threads) {
  return ExactShape{heroes, villains, masks, plan.count, plan.enumerated, game, threads, board_cards}.working_bytes();
}

bool exact_range_swept(size_t heroes, size_t villains, size_t masks, int board_cards, BoardList::Plan plan,
                       GameType game) {
  return ExactShape{heroes, villains, masks, plan.count, plan.enumerated, game, 0, board_cards}.swept();
}

RangeEquityAccum enumerate_range_equity(const std::vector<FilteredCombo>& hero,
                                        const std::vector<FilteredCombo>& villain, uint64_t board, int iterations,
                                        FastRng& rng, int threads, GameType game, uint64_t dead, RunMonitor* monitor,
                                        ExactWay way) {
  std::vector<uint64_t> masks = distinct_masks(hero, villain);
  const BoardList::Plan plan = BoardList::plan(board, iterations, dead);
  const ExactShape shape{hero.size(),
                         villain.size(),
                         masks.size(),
                         plan.count,
                         plan.enumerated,
                         game,
                         threads,
                         bit_count(board & kFullDeckMask),
                         way};
  check_memory_limit(shape);
  const BoardList boards(board, iterations, rng, dead);
  RunMonitor unmonitored;
  if (shape.swept()) {
    return sweep_range_equity(hero, villain, masks, boards, game, threads, monitor ? *monitor : unmonitored);
  }
  return ExactEngine(hero, villain, std::move(masks), boards, shape, monitor ? *monitor : unmonitored).run();
}

namespace {

// The pair's cards as two ids, for PreflopTable look-ups.
std::vector<std::array<uint8_t, 2>> card_pairs(const std::vector<FilteredCombo>& combos) {
  std::vector<std::array<uint8_t, 2>> cards;
  cards.reserve(combos.size());
  for (const auto& c : combos) {
    cards.push_back(
        {static_cast<uint8_t>(std::countr_zero(c.mask)), static_cast<uint8_t>(63 - std::countl_zero(c.mask))});
  }
  return cards;
}

// The sums of the strength sweep (range_sweep.cpp), which short deck takes
// preflop for all but small ranges, from the table: per combo the opponent
// weight it beats and ties, each pair's counts times the opponent's weight.
// The sweep adds the same weights board by board; with whole (or other
// exactly summed) weights both sums are exact, so the figures are the
// sweep's own bits, and otherwise they equal them to rounding.
RangeEquityAccum preflop_sweep_sums(const std::vector<FilteredCombo>& hero, const std::vector<FilteredCombo>& villain,
                                    const PreflopTable& table, uint64_t trials) {
  const double scored = table.boards();
  // Per combo of `own`: its wins and ties against the disjoint combos of
  // `other`, weighted by theirs, and their weight; false when there are none.
  struct Faced {
    double wins = 0.0, ties = 0.0, weight = 0.0;
  };
  const auto face = [&](const FilteredCombo& combo, const std::vector<FilteredCombo>& other,
                        const std::vector<std::array<uint8_t, 2>>& other_cards, Faced& out) {
    const PreflopTable::HeroView view = table.view(combo.mask);
    bool any = false;
    for (size_t o = 0; o < other.size(); ++o) {
      if (combo.mask & other[o].mask) continue;
      const PreflopTable::Outcome outcome = PreflopTable::outcome(view, other_cards[o][0], other_cards[o][1]);
      out.wins += other[o].weight * outcome.wins;
      out.ties += other[o].weight * outcome.ties;
      out.weight += other[o].weight;
      any = true;
    }
    return any;
  };
  const auto hero_cards = card_pairs(hero), villain_cards = card_pairs(villain);
  RangeEquityAccum out;
  for (const FilteredCombo& h : hero) {
    Faced f;
    if (!face(h, villain, villain_cards, f)) continue;
    const double points = (2.0 * f.wins + f.ties) / (2.0 * scored);
    out.hero.push_back({h.mask, points / f.weight, h.weight});
    out.weighted_equity_sum += h.weight * points;
    out.weight_sum += h.weight * f.weight;
    out.weighted_win_sum += h.weight * (f.wins / scored);
    out.weighted_tie_sum += h.weight * (f.ties / scored);
  }
  for (const FilteredCombo& v : villain) {
    Faced f;
    if (!face(v, hero, hero_cards, f)) continue;
    const double points = (2.0 * f.wins + f.ties) / (2.0 * scored);
    out.villain.push_back({v.mask, points / f.weight, v.weight});
  }
  out.trials = trials;
  out.exact = true;
  return out;
}

// The pair scan's sums (PairSums) from the table; the board count is a
// constant so that each pair's division compiles as the engine's does.
template <uint32_t Boards>
RangeEquityAccum preflop_pair_sums(const std::vector<FilteredCombo>& hero, const std::vector<FilteredCombo>& villain,
                                   const PreflopTable& table, int threads, uint64_t trials) {
  const auto villain_cards = card_pairs(villain);
  PairSums sums(hero, villain);
  // A look-up per pair: threads only pay for very many pairs, or on request.
  const int workers = worker_count(threads, sums.blocks(), hero.size() * villain.size() >= kThreadWorkThreshold);
  run_chunks_parallel(sums.blocks(), workers, [&](uint64_t b) {
    sums.add_block(b, [&](size_t h) {
      return [view = table.view(hero[h].mask), &villain_cards](size_t v) {
        const PreflopTable::Outcome o = PreflopTable::outcome(view, villain_cards[v][0], villain_cards[v][1]);
        return PairScore{o.wins, o.ties, Boards};
      };
    });
  });
  return sums.reduce(trials, true);
}

}  // namespace

RangeEquityAccum preflop_range_equity(const std::vector<FilteredCombo>& hero, const std::vector<FilteredCombo>& villain,
                                      int threads, GameType game) {
  const PreflopTable& table = preflop_table(game);
  const uint64_t trials = binomial(std::popcount(deck_of(game)), 5);
  if (!is_short_deck(game)) return preflop_pair_sums<kPreflopBoards>(hero, villain, table, threads, trials);
  // The figures of the engine that enumerate_range_equity would take.
  const BoardList::Plan plan = BoardList::plan(0, 0, kFullDeckMask & ~deck_of(game));
  if (exact_range_swept(hero.size(), villain.size(), distinct_masks(hero, villain).size(), 0, plan, game)) {
    return preflop_sweep_sums(hero, villain, table, trials);
  }
  return preflop_pair_sums<kShortDeckPreflopBoards>(hero, villain, table, threads, trials);
}

}  // namespace internal

RangeEquityResult calculate_range_equity(const Range& hero, const Range& villain, uint64_t board,
                                         const SimulationOptions& options, RangeEquityMode mode) {
  return calculate_range_equity(hero, villain, board, options, mode, 0, RunControl{});
}

RangeEquityResult calculate_range_equity(const Range& hero, const Range& villain, uint64_t board,
                                         const SimulationOptions& options, RangeEquityMode mode, uint64_t dead_mask,
                                         const RunControl& control) {
  if (hero.game() != villain.game()) {
    throw std::invalid_argument(std::string("calculate_range_equity: hero range is ") +
                                internal::game_name(hero.game()) + " but villain range is " +
                                internal::game_name(villain.game()) + "; both ranges must be the same game");
  }
  const GameType game = hero.game();
  internal::require_served_range_game(game, "calculate_range_equity");
  internal::check_iterations_and_board(options.iterations, board, "calculate_range_equity");
  board &= kFullDeckMask;
  // The cards outside the game's deck are never dealt: dead to the engines.
  internal::require_game_deck(board | (dead_mask & kFullDeckMask), game);
  const uint64_t dead = (dead_mask & kFullDeckMask) | (kFullDeckMask & ~deck_of(game));
  const int cards_per_hand = hole_card_count(hero.game());
  internal::check_dead_cards(board, dead, 2 * cards_per_hand, "calculate_range_equity");
  const auto heroes = internal::filter_combos(hero.combos(), board | dead, cards_per_hand);
  const auto villains = internal::filter_combos(villain.combos(), board | dead, cards_per_hand);

  RangeEquityResult result;
  if (heroes.empty() || villains.empty()) {
    result.exact = options.iterations == 0;
    return result;
  }
  if (internal::is_added_omaha(game)) {
    return internal::added_game_range_equity(heroes, villains, board, dead, game, options, mode, control);
  }

  if (mode == RangeEquityMode::AggregateOnly && options.iterations != 0) {
    const uint64_t seed = internal::resolve_master_seed(options);
    internal::RunMonitor monitor(control, "calculate_range_equity", static_cast<uint64_t>(options.iterations));
    const auto sample = internal::sample_range_equity_of(game, heroes, villains, board, options.iterations, seed,
                                                         options.threads, dead, &monitor);
    result.exact = false;
    result.trials = sample.trials;
    result.hero_aggregate_equity = sample.mean;
    result.villain_aggregate_equity = 1.0 - sample.mean;
    result.aggregate_std_error = sample.std_error;
    const double trials = static_cast<double>(sample.trials);
    result.hero_aggregate_win = static_cast<double>(sample.wins) / trials;
    result.aggregate_tie = static_cast<double>(sample.ties) / trials;
    result.villain_aggregate_win = static_cast<double>(sample.trials - sample.wins - sample.ties) / trials;
    return result;
  }

  internal::RangeEquityAccum accum;
  const bool boards_sampled =
      internal::samples_boards(options.iterations, internal::BoardList::plan(board, 0, dead).count);
  if (internal::reads_preflop_table(game, board, dead, boards_sampled)) {
    accum = internal::preflop_range_equity(heroes, villains, options.threads, game);
  } else {
    // The seed only matters when the boards may be sampled.
    FastRng rng(options.iterations != 0 ? internal::resolve_master_seed(options) : 0);
    internal::RunMonitor monitor(control, "calculate_range_equity", 0);
    accum = internal::enumerate_range_equity(heroes, villains, board, options.iterations, rng, options.threads, game,
                                             dead, &monitor);
  }
  result.hero = std::move(accum.hero);
  result.villain = std::move(accum.villain);
  result.trials = accum.trials;
  result.exact = accum.exact;
  internal::set_aggregates(accum, result);
  if (mode == RangeEquityMode::AggregateOnly) {
    result.hero.clear();
    result.villain.clear();
  }
  return result;
}

}  // namespace corvu
