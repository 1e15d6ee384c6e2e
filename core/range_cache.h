// The evaluation cache of the exact range engine: the list of boards to
// score and the computation of cache entries (the strength of a combo mask on
// a board, see hand_score.h; 0 where they share a card).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "corvu/cards.h"
#include "corvu/deck.h"
#include "hand_score.h"
#include "remaining_cards.h"
#include "shortdeck_eval.h"

namespace corvu::internal {

// The boards to score: every completion of the known board, in lexicographic
// order of the remaining cards (generated on demand), or `iterations` of them
// when that is fewer, drawn from rng with one work array for the whole list
// (stored; repeats allowed). A complete board is its own only completion.
// Dead cards are never dealt.
class BoardList {
 public:
  // How many boards the list for (board, iterations) holds and whether they
  // are every completion, known before any board is drawn or stored.
  struct Plan {
    uint64_t count = 1;
    bool enumerated = true;
  };
  static Plan plan(uint64_t board, int iterations, uint64_t dead = 0) noexcept;

  BoardList(uint64_t board, int iterations, FastRng& rng, uint64_t dead = 0);

  uint64_t size() const noexcept { return count_; }
  bool enumerated() const noexcept { return enumerated_; }  // every completion
  int remaining() const noexcept { return n_; }             // cards not on the known board
  int missing() const noexcept { return k_; }               // cards each completion adds

  // Boards [first, first + n) as hand states.
  void load(uint64_t first, size_t n, HandState* out) const noexcept;

 private:
  HandState known_;
  RemainingCards remaining_;
  int n_ = 0;
  int k_ = 0;
  uint64_t count_ = 0;
  bool enumerated_ = true;
  std::vector<uint64_t> sampled_;
};

// Boards prepared at a time while filling the cache.
inline constexpr size_t kFillTile = 512;

// Per-worker buffers of CacheFiller::fill.
struct FillScratch {
  std::array<HandState, kFillTile> boards;
  std::array<uint32_t, kFillTile> low, high, strength;
  std::array<uint32_t, kFillTile> rank_sum;
  struct FlushBoard {
    uint32_t board;
    int suit;
    int count;
  };
  std::array<FlushBoard, kFillTile> flush;
  std::array<ShortDeckHand, kFillTile> short_boards;
};

// Computes cache entries for a list of distinct masks (which it keeps a
// reference to). Read-only once built, so workers share one.
//
// Hold'em: without a flush, a hand is worth what its ranks are worth, so the
// masks are grouped by their two ranks and each group looks its strengths up
// once per board; the masks then copy them, zeroed where the board touches
// them. A flush needs three board cards of a suit (at most one suit can have
// them), so only those boards and the masks that can complete the flush are
// corrected, from the flush table. Omaha: the best-of-60 evaluation. Short
// deck: each board's hand once, plus each mask's hand.
class CacheFiller {
 public:
  CacheFiller(const std::vector<uint64_t>& masks, GameType game);

  // Fills masks [m0, m1) on boards [b0, b1) of the list: row m starts at
  // rows + (m - m0) * stride and holds board b0 first. Entries are uint32_t
  // or uint16_t (every strength is below 2^15).
  template <class Entry>
  void fill(const BoardList& boards, size_t m0, size_t m1, uint64_t b0, uint64_t b1, Entry* rows, size_t stride,
            FillScratch& scratch) const;

 private:
  template <class Entry>
  void fill_plo(size_t m0, size_t m1, size_t n, Entry* column, size_t stride, const FillScratch& s) const;
  template <class Entry>
  void fill_holdem(size_t m0, size_t m1, size_t n, Entry* column, size_t stride, FillScratch& s) const;
  template <class Entry>
  void fill_shortdeck(size_t m0, size_t m1, size_t n, Entry* column, size_t stride, FillScratch& s) const;

  const std::vector<uint64_t>& masks_;
  bool plo_;
  bool short_deck_;
  ShortDeckRules short_rules_ = ShortDeckRules::TripsBeatStraight;
  std::vector<ShortDeckHand> short_hands_;                        // short deck: the hand of each mask
  std::vector<uint32_t> class_of_;                                // rank class of each mask
  std::vector<uint32_t> class_sum_;                               // per class: its rank-key sum
  std::vector<uint32_t> by_class_;                                // mask indices ordered by class
  std::array<std::vector<uint32_t>, 4> suited_one_, suited_two_;  // masks with >= 1 / 2 cards of a suit
};

}  // namespace corvu::internal
