// The strength sweep: what every hand on a river board wins and ties against
// the weight of the other hands, with card removal, for the cost of a sort.
// Shared by the hand-strength tables and the exact range engine.
//
// Every hand that misses the board is scored once and the hands are sorted by
// strength. Walking them from weakest to strongest, a running sum gives the
// weight below each hand, and one running sum per card gives the part of it
// held by hands that share that card; a hand's wins are then the weight below
// it minus the sums of its two cards (no hand below it holds both: that would
// be the hand itself). Ties come the same way from the group of equal
// strength, where the hand itself is subtracted twice and added back once.
//
// Weights are any value type with +=, + and - (a double, or a few weights
// side by side); every sum is formed in the same order on every call, so
// results do not depend on who calls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "constants.h"
#include "hand_score.h"

namespace corvu::internal {

// A two-card hand of the sweep: its cards and its weight.
template <class Weight>
struct SweepHand {
  HandState cards;
  Weight weight{};
  uint8_t card1 = 0;  // the lower card id
  uint8_t card2 = 0;  // the higher card id
};

template <class Weight>
class StrengthSweep {
 public:
  explicit StrengthSweep(std::vector<SweepHand<Weight>> hands)
      : hands_(std::move(hands)), order_(hands_.size()), spare_(hands_.size()) {}

  const std::vector<SweepHand<Weight>>& hands() const noexcept { return hands_; }

  // Scores the hands that miss the complete board `river` and calls
  // visit(i, wins, ties) for each of them (i indexes hands()): wins is the
  // weight of the weaker hands that share no card with hand i, ties the
  // weight of the equally strong ones, hand i left out. With kFaced,
  // faced(i) gives the weight of all those hands (during the visits and
  // until the next sweep).
  template <bool kFaced, class Visit>
  void sweep(const HandState& river, Visit&& visit) {
    const size_t n = score_live<kFaced>(river);
    const uint64_t* sorted = sort_by_strength(n);
    Weight below{};
    std::array<Weight, kNumCards> card_below{};
    std::array<Weight, kNumCards> card_level{};
    for (size_t g0 = 0, g1 = 0; g0 < n; g0 = g1) {
      const uint64_t strength = sorted[g0] >> 32;
      Weight level{};  // weight of the hands of this strength
      for (g1 = g0; g1 < n && (sorted[g1] >> 32) == strength; ++g1) {
        const SweepHand<Weight>& hand = hands_[sorted[g1] & 0xFFFFFFFF];
        level += hand.weight;
        card_level[hand.card1] += hand.weight;
        card_level[hand.card2] += hand.weight;
      }
      for (size_t i = g0; i < g1; ++i) {
        const uint32_t index = sorted[i] & 0xFFFFFFFF;
        const SweepHand<Weight>& hand = hands_[index];
        visit(index, below - card_below[hand.card1] - card_below[hand.card2],
              level - card_level[hand.card1] - card_level[hand.card2] + hand.weight);
      }
      for (size_t i = g0; i < g1; ++i) {
        const SweepHand<Weight>& hand = hands_[sorted[i] & 0xFFFFFFFF];
        card_below[hand.card1] += hand.weight;
        card_below[hand.card2] += hand.weight;
        card_level[hand.card1] = Weight{};
        card_level[hand.card2] = Weight{};
      }
      below += level;
    }
  }

  Weight faced(size_t i) const noexcept {
    const SweepHand<Weight>& hand = hands_[i];
    return total_ - card_total_[hand.card1] - card_total_[hand.card2] + hand.weight;
  }

 private:
  // Fills order_[0..n) with strength << 32 | index for the live hands, in
  // index order, and returns n.
  template <bool kFaced>
  size_t score_live(const HandState& river) {
    const uint64_t dealt = river.mask;
    if constexpr (kFaced) {
      total_ = Weight{};
      card_total_.fill(Weight{});
    }
    size_t n = 0;
    for (size_t i = 0; i < hands_.size(); ++i) {
      const SweepHand<Weight>& hand = hands_[i];
      if (hand.cards.mask & dealt) continue;
      order_[n++] = uint64_t{score(river + hand.cards)} << 32 | i;
      if constexpr (kFaced) {
        total_ += hand.weight;
        card_total_[hand.card1] += hand.weight;
        card_total_[hand.card2] += hand.weight;
      }
    }
    return n;
  }

  // Sorts order_[0..n) by strength (bits 32..44, below kStrengthCount) with a
  // stable two-pass radix sort, which for about a thousand keys takes a
  // fraction of a comparison sort's time; returns the sorted array (order_
  // or spare_).
  const uint64_t* sort_by_strength(size_t n) {
    static_assert(kStrengthCount <= 1 << 14);
    constexpr int kBits = 7;
    constexpr uint32_t kDigits = 1u << kBits;
    std::array<std::array<uint32_t, kDigits>, 2> count{};
    for (size_t i = 0; i < n; ++i) {
      ++count[0][(order_[i] >> 32) & (kDigits - 1)];
      ++count[1][(order_[i] >> (32 + kBits)) & (kDigits - 1)];
    }
    uint64_t* from = order_.data();
    uint64_t* to = spare_.data();
    for (int pass = 0; pass < 2; ++pass) {
      uint32_t start = 0;
      for (uint32_t& c : count[pass]) start += std::exchange(c, start);
      const int shift = 32 + kBits * pass;
      for (size_t i = 0; i < n; ++i) to[count[pass][(from[i] >> shift) & (kDigits - 1)]++] = from[i];
      std::swap(from, to);
    }
    return from;
  }

  std::vector<SweepHand<Weight>> hands_;
  std::vector<uint64_t> order_;  // strength << 32 | hand index, per board
  std::vector<uint64_t> spare_;  // the radix sort's other buffer
  Weight total_{};
  std::array<Weight, kNumCards> card_total_{};
};

}  // namespace corvu::internal
