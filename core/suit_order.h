// Suit patterns and the strict relabelling, inline for the situation
// enumeration, which runs them billions of times.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "corvu/canonicalization.h"

namespace corvu::internal {

inline constexpr uint64_t kPatternBits = 0x1FFF;

constexpr uint64_t suit_pattern(uint64_t mask, int suit) noexcept { return (mask >> (13 * suit)) & kPatternBits; }

// Sorts four values in descending order with a five-exchange network of
// branch-free min/max: the sorted keys are data-dependent, branches would
// mispredict.
constexpr void sort4_descending(std::array<uint64_t, 4>& v) noexcept {
  const auto exchange = [&v](int i, int j) {
    const uint64_t hi = std::max(v[i], v[j]);
    const uint64_t lo = std::min(v[i], v[j]);
    v[i] = hi;
    v[j] = lo;
  };
  exchange(0, 1);
  exchange(2, 3);
  exchange(0, 2);
  exchange(1, 3);
  exchange(1, 2);
}

// The strict form: suits ordered by (board pattern << 13 | hero pattern),
// largest first. Suits with equal keys carry equal patterns, so the stable
// order the definition asks for and any other order give the same masks, and
// sorting the keys alone is enough.
constexpr MaskPair strict_relabel(uint64_t hero, uint64_t board) noexcept {
  std::array<uint64_t, 4> key{};
  for (int s = 0; s < 4; ++s) key[s] = (suit_pattern(board, s) << 13) | suit_pattern(hero, s);
  sort4_descending(key);
  uint64_t h = 0;
  uint64_t b = 0;
  for (int i = 0; i < 4; ++i) {
    h |= (key[i] & kPatternBits) << (13 * i);
    b |= (key[i] >> 13) << (13 * i);
  }
  return {h, b};
}

}  // namespace corvu::internal
