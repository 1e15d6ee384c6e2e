// The joint draw of several ranges' combos for the multiway sampler: one
// combo per range, by the product of their weights, among the assignments
// whose combos share no card.
//
// Consecutive ranges whose joint assignments are few (kJointLimit) form a
// group: its card-compatible assignments are listed once, so one pick draws
// the whole group without a clash. The groups are then drawn one after the
// other, starting over when a group clashes with an earlier one (rejection).
// Within a group the pick is by the weight product over compatible
// assignments; across groups the rejection keeps only compatible ones; so the
// joint draw has exactly the product distribution. A range too large to join
// its neighbour forms a group alone, drawn by its own weights.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "equity_plan.h"
#include "hand_score.h"
#include "range_equity.h"
#include "remaining_cards.h"

namespace corvu::internal {

class MultiwayDraw {
 public:
  // Joint assignments a group may list: at most 2^17 entries of 8 bytes, so
  // that the list stays near the second-level cache and builds in well under
  // a millisecond.
  static constexpr double kJointLimit = 131072.0;

  // Each list is filtered and not empty (there may be no list: then a draw
  // gives no hand); with more than one, some assignment of them must be
  // card-compatible (else a draw never ends).
  explicit MultiwayDraw(const std::vector<const std::vector<FilteredCombo>*>& lists) {
    const size_t n = lists.size();
    for (size_t r = 0; r < n; ++r) {
      for (const auto& combo : *lists[r]) {
        states_[r].push_back(HandState::of_mask(combo.mask));
      }
    }
    for (size_t r = 0; r < n;) {
      size_t end = r + 1;
      while (end < n && joint(lists, r, end + 1) <= kJointLimit) ++end;
      groups_.push_back(make_group(lists, r, end));
      r = end;
    }
  }

  // The first draw of a trial, made ahead: for a first group of several
  // equal-weight assignments, the position of its pick, whose entry is
  // fetched from memory while the caller finishes the previous trial; 0 (and
  // no draw) otherwise. The generator outputs are used in the same order as
  // when next() draws that pick itself.
  uint32_t draw_ahead(FastRng& rng) const noexcept {
    if (groups_.empty() || groups_[0].equal.size() <= 1) return 0;
    const std::vector<uint32_t>& equal = groups_[0].equal;
    const uint32_t slot = bounded_draw32(rng, static_cast<uint32_t>(equal.size()));
    __builtin_prefetch(&equal[slot]);
    return slot;
  }

  // Draws one combo per range into held (the hands, by range), its first
  // pick from `ahead` (draw_ahead's result), and returns the union of their
  // masks. on_restart(attempt) follows each clash between groups, for the
  // caller's stop checks.
  template <class OnRestart>
  uint64_t next(FastRng& rng, uint32_t ahead, std::array<HandState, kMaxMultiwayRanges>& held,
                OnRestart&& on_restart) const {
    for (uint64_t attempt = 1;; ++attempt) {
      uint64_t hands = 0;
      size_t g = 0;
      for (; g < groups_.size(); ++g) {
        const Group& group = groups_[g];
        const uint64_t tuple = g == 0 && attempt == 1 && group.equal.size() > 1 ? group.equal[ahead] : group.pick(rng);
        uint64_t mask = 0;
        for (size_t r = group.begin; r < group.end; ++r) {
          held[r] = states_[r][tuple >> shifts_[r] & index_masks_[r]];
          mask |= held[r].mask;
        }
        if (mask & hands) break;
        hands |= mask;
      }
      if (g == groups_.size()) return hands;
      on_restart(attempt);
    }
  }

 private:
  // The compatible assignments of ranges begin..end-1, packed: combo index c
  // of range r at bit shifts_[r] (27 bits at most). Drawn as AliasPicker
  // draws them; equal weights keep them in 4 bytes each, half the footprint
  // of the picker's values, for a cheaper random access.
  struct Group {
    size_t begin, end;
    std::vector<uint32_t> equal;  // the assignments when their weights are equal
    AliasPicker picker;           // by weight otherwise

    uint64_t pick(FastRng& rng) const noexcept {
      if (!equal.empty()) {
        return equal.size() == 1 ? equal[0] : equal[bounded_draw32(rng, static_cast<uint32_t>(equal.size()))];
      }
      return picker.size() == 1 ? picker.first_value() : picker.pick(rng);
    }
  };

  // The number of assignments of ranges begin..end-1, compatible or not.
  static double joint(const std::vector<const std::vector<FilteredCombo>*>& lists, size_t begin, size_t end) {
    double product = 1.0;
    for (size_t r = begin; r < end; ++r) product *= static_cast<double>(lists[r]->size());
    return product;
  }

  Group make_group(const std::vector<const std::vector<FilteredCombo>*>& lists, size_t begin, size_t end) {
    int shift = 0;
    std::array<double, kMaxMultiwayRanges> scale{};
    for (size_t r = begin; r < end; ++r) {
      const auto size = static_cast<uint32_t>(lists[r]->size());
      shifts_[r] = shift;
      index_masks_[r] = (uint64_t{1} << std::bit_width(size - 1)) - 1;
      shift += std::bit_width(size - 1);
      // A power of two that brings the range's largest weight into [1, 2):
      // products of small weights then do not vanish.
      double largest = 0.0;
      for (const auto& combo : *lists[r]) largest = std::max(largest, combo.weight);
      scale[r] = std::ldexp(1.0, -std::ilogb(largest));
    }
    // Depth-first over the group's ranges, first range outermost:
    // emit(tuple, weight) for each compatible assignment.
    auto each_assignment = [&](auto&& emit) {
      auto extend = [&](auto& self, size_t r, uint64_t taken, uint64_t tuple, double weight) -> void {
        if (r == end) {
          emit(tuple, weight);
          return;
        }
        const auto& list = *lists[r];
        for (size_t c = 0; c < list.size(); ++c) {
          if (list[c].mask & taken) continue;
          self(self, r + 1, taken | list[c].mask, tuple | uint64_t{c} << shifts_[r],
               weight * (list[c].weight * scale[r]));
        }
      };
      extend(extend, begin, 0, 0, 1.0);
    };
    const bool one_weight = std::all_of(lists.begin() + static_cast<std::ptrdiff_t>(begin),
                                        lists.begin() + static_cast<std::ptrdiff_t>(end), [](const auto* list) {
                                          return std::all_of(list->begin(), list->end(), [&](const FilteredCombo& c) {
                                            return c.weight == (*list)[0].weight;
                                          });
                                        });
    if (one_weight) {
      std::vector<uint32_t> equal;
      equal.reserve(static_cast<size_t>(joint(lists, begin, end)));
      each_assignment([&](uint64_t tuple, double) { equal.push_back(static_cast<uint32_t>(tuple)); });
      return Group{begin, end, std::move(equal), AliasPicker({0}, {1.0})};
    }
    // Weighted: AliasPicker finds equal products itself and then draws as
    // the equal list would.
    std::vector<uint64_t> tuples;
    std::vector<double> weights;
    each_assignment([&](uint64_t tuple, double weight) {
      tuples.push_back(tuple);
      weights.push_back(weight);
    });
    return Group{begin, end, {}, AliasPicker(tuples, weights)};
  }

  std::array<std::vector<HandState>, kMaxMultiwayRanges> states_;
  std::array<int, kMaxMultiwayRanges> shifts_{};
  std::array<uint64_t, kMaxMultiwayRanges> index_masks_{};
  std::vector<Group> groups_;
};

// Deals cards from a fixed set around the cards already out: each generator
// output gives two 32-bit draws (its low half first), each an unbiased
// multiply-and-reject draw of a position among the set's cards; a position
// whose card is out already is drawn again. Nothing is permuted, so the
// draws form no chain through memory.
class CardDealer {
 public:
  explicit CardDealer(const RemainingCards& cards) noexcept
      : cards_(cards), threshold_((0u - cards.count) % cards.count) {}

  // on_card(id) for each of k cards not in `out` (which must leave k).
  template <class OnCard>
  void deal(int k, uint64_t out, FastRng& rng, OnCard&& on_card) const noexcept {
    for (int i = 0; i < k;) {
      uint64_t bits = rng();
      for (int half = 0; half < 2 && i < k; ++half, bits >>= 32) {
        const int id = draw(bits, out);
        if (id < 0) continue;
        out |= uint64_t{1} << id;
        on_card(id);
        ++i;
      }
    }
  }

  // `board` with k cards not in `out` added, dealt as deal() deals them.
  // Branch-free per draw: a refused draw adds nothing (who gets refused is
  // unpredictable).
  HandState deal_onto(HandState board, int k, uint64_t out, FastRng& rng) const noexcept {
    // The key and the cards taken are all the loop carries; the board's mask
    // follows from the cards taken.
    const uint64_t before = out;
    uint64_t key = board.key;
    for (int i = 0; i < k;) {
      const uint64_t bits = rng();
      for (int half = 0; half < 2; ++half) {
        const uint64_t m = (bits >> (32 * half) & 0xFFFFFFFF) * cards_.count;
        const int id = cards_.ids[m >> 32];
        const uint64_t take = static_cast<uint64_t>(static_cast<uint32_t>(m) >= threshold_ && i < k) & ~(out >> id);
        out |= take << id;
        key += HandState::kCardKey[static_cast<uint32_t>(id)] & (0 - take);
        i += static_cast<int>(take);
      }
    }
    return {key, board.mask | (out & ~before)};
  }

 private:
  // The card drawn by the low 32 bits, or -1 when they are rejected or give
  // a card of `out`.
  int draw(uint64_t bits, uint64_t out) const noexcept {
    const uint64_t m = (bits & 0xFFFFFFFF) * cards_.count;
    if (static_cast<uint32_t>(m) < threshold_) [[unlikely]]
      return -1;
    const int id = cards_.ids[m >> 32];
    return out >> id & 1 ? -1 : id;
  }

  RemainingCards cards_;
  uint32_t threshold_;  // 2^32 mod count: the low products that would bias a draw
};

}  // namespace corvu::internal
