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
#include <cstdint>
#include <vector>

#include "equity_plan.h"
#include "hand_score.h"
#include "range_equity.h"

namespace corvu::internal {

class MultiwayDraw {
 public:
  // Joint assignments a group may list: at most 2^17 entries of 8 bytes, so
  // that the list stays near the second-level cache and builds in well under
  // a millisecond.
  static constexpr double kJointLimit = 131072.0;

  // `lists` are filtered and not empty; with more than one, some assignment
  // of them must be card-compatible (else a draw never ends).
  explicit MultiwayDraw(const std::vector<const std::vector<FilteredCombo>*>& lists) {
    const size_t n = lists.size();
    for (size_t r = 0; r < n; ++r) {
      for (const auto& combo : *lists[r]) {
        masks_[r].push_back(combo.mask);
        states_[r].push_back(HandState::of_mask(combo.mask));
      }
    }
    for (size_t r = 0; r < n;) {
      size_t end = r + 1;
      double joint = static_cast<double>(lists[r]->size());
      while (end < n && joint * static_cast<double>(lists[end]->size()) <= kJointLimit) {
        joint *= static_cast<double>(lists[end++]->size());
      }
      groups_.push_back(make_group(lists, r, end));
      r = end;
    }
  }

  // Draws one combo per range into picked (indices into each list) and
  // returns the union of their masks. on_restart(attempt) follows each clash
  // between groups, for the caller's stop checks.
  template <class OnRestart>
  uint64_t next(FastRng& rng, std::array<uint32_t, kMaxMultiwayRanges>& picked, OnRestart&& on_restart) const {
    for (uint64_t attempt = 1;; ++attempt) {
      uint64_t hands = 0;
      size_t g = 0;
      for (; g < groups_.size(); ++g) {
        const Group& group = groups_[g];
        const uint64_t tuple = group.picker.size() == 1 ? group.picker.first_value() : group.picker.pick(rng);
        uint64_t mask = 0;
        for (size_t r = group.begin; r < group.end; ++r) {
          const auto c = static_cast<uint32_t>(tuple >> shifts_[r] & index_masks_[r]);
          picked[r] = c;
          mask |= masks_[r][c];
        }
        if (mask & hands) break;
        hands |= mask;
      }
      if (g == groups_.size()) return hands;
      on_restart(attempt);
    }
  }

  const HandState& state(size_t r, uint32_t c) const noexcept { return states_[r][c]; }
  uint64_t mask(size_t r, uint32_t c) const noexcept { return masks_[r][c]; }

 private:
  struct Group {
    size_t begin, end;   // the ranges it draws
    AliasPicker picker;  // of packed assignments: combo index c of range r at bit shifts_[r]
  };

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
    std::vector<uint64_t> tuples;
    std::vector<double> weights;
    // Depth-first over the group's ranges, first range outermost.
    auto extend = [&](auto& self, size_t r, uint64_t taken, uint64_t tuple, double weight) -> void {
      if (r == end) {
        tuples.push_back(tuple);
        weights.push_back(weight);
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
    return Group{begin, end, AliasPicker(tuples, weights)};
  }

  std::array<std::vector<uint64_t>, kMaxMultiwayRanges> masks_;
  std::array<std::vector<HandState>, kMaxMultiwayRanges> states_;
  std::array<int, kMaxMultiwayRanges> shifts_{};
  std::array<uint64_t, kMaxMultiwayRanges> index_masks_{};
  std::vector<Group> groups_;
};

}  // namespace corvu::internal
