/*
 * Lists the boards an equity run must score and writes the strength of every requested mask on
 * them into cache rows. BoardList decides at construction between enumerating completions and
 * storing sampled ones, and load() then hands out any span of either kind as hand states.
 * CacheFiller sorts its masks into groups once, after which fill() pulls boards in tiles into the
 * caller's scratch and passes each tile to the routine for the game. Both objects are only read
 * while filling, so each worker needs just its own FillScratch.
 */
#include "range_cache.h"

#include <algorithm>
#include <bit>

#include "constants.h"
#include "corvu/cards.h"
#include "equity_plan.h"
#include "game_rules.h"
#include "player_equity.h"
#include "range_kernels.h"
#include "simulation.h"

namespace corvu::internal {
namespace {

// The suit counters of a hand state (each starts at 3) and what, added to
// them, sets bit 3 of a counter from three cards of its suit.
constexpr uint64_t kSuitCounters = uint64_t{0xFFFF} << 32;
// A counter holds at most 3 + 5 = 8 on a five-card board, so adding 2 reaches 10 at most and never
// carries into the next suit's four bits.
constexpr uint64_t kThreeOfSuit = uint64_t{0x2222} << 32;

}  // namespace

// Dead cards already on the board are masked out of the subtraction so that they are not taken off
// twice. With a flop and no dead cards, 49 cards are left for two places, giving C(49, 2) = 1,176
// completions.
BoardList::Plan BoardList::plan(uint64_t board, int iterations, uint64_t dead) noexcept {
  const int known = bit_count(board & kFullDeckMask);
  if (known >= 5) return {};
  const int left = kNumCards - known - bit_count(dead & kFullDeckMask & ~board);
  const uint64_t total = board_completions(left, 5 - known);
  if (samples_boards(iterations, total)) return {static_cast<uint64_t>(iterations), false};
  return {total, true};
}

BoardList::BoardList(uint64_t board, int iterations, FastRng& rng, uint64_t dead)
    : known_(HandState::of_mask(board)), remaining_(board | dead) {
  n_ = static_cast<int>(remaining_.count);
  k_ = 5 - bit_count(board);
  const Plan planned = plan(board, iterations, dead);
  count_ = planned.count;
  enumerated_ = planned.enumerated;
  // An enumerated list returns before touching rng, so the caller's generator advances only when
  // boards are sampled.
  if (enumerated_) return;
  sampled_.reserve(static_cast<size_t>(count_));
  // The draws work on a copy because load() indexes remaining_.ids, whose order defines the
  // enumeration.
  RemainingCards work = remaining_;
  for (uint64_t i = 0; i < count_; ++i) {
    sampled_.push_back(draw_board(board, k_, work.ids.data(), static_cast<uint32_t>(n_), rng));
  }
}

void BoardList::load(uint64_t first, size_t n, HandState* out) const noexcept {
  if (!enumerated_) {
    for (size_t i = 0; i < n; ++i) out[i] = HandState::of_mask(sampled_[first + i]);
    return;
  }
  // Unrank `first`, then step through the combinations, re-adding only the
  // cards after the position that changed.
  std::array<int, 5> idx{};
  // Each step skips the combinations whose j-th position is x, as long as they all lie before
  // `first`. With n_ = 49, k_ = 2 and rank 50, x = 0 accounts for 48, leaving 2; position 0
  // becomes 1, then two single steps take position 1 from 2 to 4, giving {1, 4}.
  uint64_t rank = first;
  for (int j = 0, x = 0; j < k_; ++j, ++x) {
    for (uint64_t after; (after = binomial(n_ - x - 1, k_ - j - 1)) <= rank; ++x) rank -= after;
    idx[static_cast<size_t>(j)] = x;
  }
  // prefix[j] is the known board plus the first j chosen cards.
  std::array<HandState, 6> prefix;
  prefix[0] = known_;
  int from = 0;
  for (size_t i = 0; i < n; ++i) {
    // Built in registers and stored once: reloading the freshly stored
    // prefix as a whole would stall on store forwarding.
    HandState state = prefix[from];
    for (int j = from; j < k_; ++j) prefix[j + 1] = state += remaining_.ids[static_cast<size_t>(idx[j])];
    out[i] = state;
    // Stopping here matters at the end of the list: after the last combination, or with k_ = 0,
    // the search below would run past position 0.
    if (i + 1 == n) break;
    // Finds the rightmost position not yet at its highest value, n_ - k_ + j. For n_ = 49 and k_ =
    // 2, {0, 48} moves on to {1, 2}.
    int j = k_ - 1;
    while (idx[j] == n_ - k_ + j) --j;
    ++idx[j];
    for (int t = j + 1; t < k_; ++t) idx[t] = idx[t - 1] + 1;
    from = j;
  }
}

CacheFiller::CacheFiller(const std::vector<uint64_t>& masks, GameType game)
    : masks_(masks), plo_(game == GameType::Plo), short_deck_(is_short_deck(game)) {
  if (plo_) return;
  if (short_deck_) {
    short_rules_ = shortdeck_rules(game);
    for (const uint64_t mask : masks_) short_hands_.push_back(ShortDeckHand::of_mask(mask));
    return;
  }
  std::vector<uint32_t> sums;
  // The low 32 bits of the key are the sum over ranks alone, so masks differing only in suits get
  // the same sum and share a class.
  for (const uint64_t mask : masks_) sums.push_back(static_cast<uint32_t>(HandState::of_mask(mask).key));
  std::vector<uint32_t> distinct = sums;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  class_sum_ = distinct;
  class_of_.resize(masks_.size());
  for (size_t m = 0; m < masks_.size(); ++m) {
    class_of_[m] =
        static_cast<uint32_t>(std::lower_bound(distinct.begin(), distinct.end(), sums[m]) - distinct.begin());
  }
  by_class_.resize(masks_.size());
  for (size_t m = 0; m < masks_.size(); ++m) by_class_[m] = static_cast<uint32_t>(m);
  std::stable_sort(by_class_.begin(), by_class_.end(),
                   [&](uint32_t a, uint32_t b) { return class_of_[a] < class_of_[b]; });
  // Masks are visited in ascending order, which leaves both lists sorted for the binary search in
  // fill_holdem. A suited mask enters both lists of its suit.
  for (size_t m = 0; m < masks_.size(); ++m) {
    for (int suit = 0; suit < 4; ++suit) {
      const int held = bit_count(suit_set(masks_[m], suit));
      if (held >= 1) suited_one_[static_cast<size_t>(suit)].push_back(static_cast<uint32_t>(m));
      if (held >= 2) suited_two_[static_cast<size_t>(suit)].push_back(static_cast<uint32_t>(m));
    }
  }
}

// The fills cast strengths to Entry unchecked, so this stops the build if they outgrow the 16-bit
// cache.
static_assert(kStrengthCount < 1 << 15 && kShortDeckStrengthCount < 1 << 15);

template <class Entry>
void CacheFiller::fill(const BoardList& boards, size_t m0, size_t m1, uint64_t b0, uint64_t b1, Entry* rows,
                       size_t stride, FillScratch& scratch) const {
  for (uint64_t first = b0; first < b1; first += kFillTile) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kFillTile, b1 - first));
    boards.load(first, n, scratch.boards.data());
    // Columns count from b0, not from the start of the list: with b0 = 1000, the second tile
    // starts at board 1512 and column 512.
    Entry* column = rows + (first - b0);
    if (plo_) {
      fill_plo(m0, m1, n, column, stride, scratch);
    } else if (short_deck_) {
      fill_shortdeck(m0, m1, n, column, stride, scratch);
    } else {
      fill_holdem(m0, m1, n, column, stride, scratch);
    }
  }
}

template <class Entry>
void CacheFiller::fill_plo(size_t m0, size_t m1, size_t n, Entry* column, size_t stride, const FillScratch& s) const {
  for (size_t m = m0; m < m1; ++m) {
    Entry* row = column + (m - m0) * stride;
    const uint64_t mask = masks_[m];
    for (size_t b = 0; b < n; ++b) {
      const uint64_t board = s.boards[b].mask;
      row[b] = (board & mask) != 0 ? 0 : static_cast<Entry>(score_plo(board, mask));
    }
  }
}

template <class Entry>
void CacheFiller::fill_shortdeck(size_t m0, size_t m1, size_t n, Entry* column, size_t stride, FillScratch& s) const {
  // Boards are converted once per tile, so each mask below costs only an addition and a scoring.
  for (size_t b = 0; b < n; ++b) s.short_boards[b] = ShortDeckHand::of_mask(s.boards[b].mask);
  for (size_t m = m0; m < m1; ++m) {
    Entry* row = column + (m - m0) * stride;
    const ShortDeckHand hole = short_hands_[m];
    for (size_t b = 0; b < n; ++b) {
      const ShortDeckHand& board = s.short_boards[b];
      row[b] = (board.mask & hole.mask) != 0 ? 0 : static_cast<Entry>(score_shortdeck(board + hole, short_rules_));
    }
  }
}

template <class Entry>
void CacheFiller::fill_holdem(size_t m0, size_t m1, size_t n, Entry* column, size_t stride, FillScratch& s) const {
  size_t flush_boards = 0;
  for (size_t b = 0; b < n; ++b) {
    const HandState& board = s.boards[b];
    s.low[b] = static_cast<uint32_t>(board.mask);
    s.high[b] = static_cast<uint32_t>(board.mask >> 32);
    s.rank_sum[b] = static_cast<uint32_t>(board.key);
    // Suit counters start at 3: adding 2 sets bit 3 of a counter at 3 cards.
    const uint64_t three = ((board.key & kSuitCounters) + kThreeOfSuit) & HandState::kFlushBits;
    if (three != 0) [[unlikely]] {
      // Suit 0's flag is bit 35 and each suit is four bits further on, so bit 43 means suit 2.
      const int suit = (std::countr_zero(three) - 35) / 4;
      const int count = static_cast<int>(board.key >> (32 + 4 * suit) & 0xF) - 3;
      s.flush[flush_boards++] = {static_cast<uint32_t>(b), suit, count};
    }
  }

  for (size_t i = 0; i < by_class_.size();) {
    const uint32_t cls = class_of_[by_class_[i]];
    bool computed = false;
    for (; i < by_class_.size() && class_of_[by_class_[i]] == cls; ++i) {
      const size_t m = by_class_[i];
      // Classes span all masks, while this call owns only rows m0 to m1. The strengths are looked
      // up at the first mask in range, so a class with none costs no look-ups.
      if (m < m0 || m >= m1) continue;
      if (!computed) {
        const uint32_t sum = class_sum_[cls];
        for (size_t b = 0; b < n; ++b) s.strength[b] = rank_strength(s.rank_sum[b] + sum);
        computed = true;
      }
      copy_unblocked(masks_[m], n, s.low.data(), s.high.data(), s.strength.data(), column + (m - m0) * stride);
    }
  }

  // This must follow the rank pass, which writes whole rows. Overwriting needs no comparison: five
  // suited cards have five different ranks, and the two others of the seven cannot make a full
  // house or four of a kind.
  for (size_t f = 0; f < flush_boards; ++f) {
    const auto [b, suit, count] = s.flush[f];
    const uint64_t board = s.boards[b].mask;
    auto correct = [&](size_t m) {
      if ((board & masks_[m]) == 0) {
        column[(m - m0) * stride + b] = static_cast<Entry>(kFlushStrength[suit_set(board | masks_[m], suit)]);
      }
    };
    // With five suited board cards every unblocked mask has the flush, even one holding none of
    // the suit.
    if (count >= 5) {
      for (size_t m = m0; m < m1; ++m) correct(m);
      continue;
    }
    // Four suited board cards need one more from the mask, three need two.
    const auto& list = count == 4 ? suited_one_[static_cast<size_t>(suit)] : suited_two_[static_cast<size_t>(suit)];
    for (auto it = std::lower_bound(list.begin(), list.end(), m0); it != list.end() && *it < m1; ++it) correct(*it);
  }
}

// The template bodies live in this source file, so the two entry types callers may use are
// instantiated here.
template void CacheFiller::fill(const BoardList&, size_t, size_t, uint64_t, uint64_t, uint32_t*, size_t,
                                FillScratch&) const;
template void CacheFiller::fill(const BoardList&, size_t, size_t, uint64_t, uint64_t, uint16_t*, size_t,
                                FillScratch&) const;

}  // namespace corvu::internal
