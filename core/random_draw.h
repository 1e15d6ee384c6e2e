// Unbiased bounded draws and the deck shuffle built on them. Their exact use
// of generator outputs fixes every seeded deck order and sampled result.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "corvu/deck.h"

namespace corvu::internal {

// Uniform integer in [a, b] from a generator whose outputs span all 64 bits,
// by multiply-and-reject (unbiased).
template <class Gen>
uint64_t bounded_draw(Gen& g, uint64_t a, uint64_t b) {
  const uint64_t r = b - a + 1;
  if (r == 0) return a + static_cast<uint64_t>(g());
  auto product = static_cast<unsigned __int128>(static_cast<uint64_t>(g())) * r;
  if (static_cast<uint64_t>(product) < r) {
    const uint64_t threshold = (0 - r) % r;
    while (static_cast<uint64_t>(product) < threshold) {
      product = static_cast<unsigned __int128>(static_cast<uint64_t>(g())) * r;
    }
  }
  return a + static_cast<uint64_t>(product >> 64);
}

// Fisher-Yates that takes two positions from one draw where n * n fits in
// 64 bits; the exact sequence of draws fixes the seeded deck orders.
template <class T, class Gen>
void shuffle_with(std::vector<T>& v, Gen& g) {
  const uint64_t n = v.size();
  if (n == 0) return;
  if (n <= 0xFFFFFFFFULL) {
    uint64_t i = 1;
    if (n % 2 == 0) {
      std::swap(v[1], v[bounded_draw(g, 0, 1)]);
      i = 2;
    }
    for (; i < n; i += 2) {
      const uint64_t b0 = i + 1;
      const uint64_t b1 = i + 2;
      const uint64_t x = bounded_draw(g, 0, b0 * b1 - 1);
      std::swap(v[i], v[x / b1]);
      std::swap(v[i + 1], v[x % b1]);
    }
  } else {
    for (uint64_t i = 1; i < n; ++i) std::swap(v[i], v[bounded_draw(g, 0, i)]);
  }
}

// Uniform value in 0..bound-1 (1 <= bound < 2^32) by 32-bit multiply-and-reject;
// one generator output per draw unless a rejection happens.
inline uint32_t bounded_draw32(FastRng& rng, uint32_t bound) noexcept {
  uint64_t m = static_cast<uint64_t>(static_cast<uint32_t>(rng())) * bound;
  if (static_cast<uint32_t>(m) < bound) {
    const uint32_t threshold = (0u - bound) % bound;
    while (static_cast<uint32_t>(m) < threshold) m = static_cast<uint64_t>(static_cast<uint32_t>(rng())) * bound;
  }
  return static_cast<uint32_t>(m >> 32);
}

}  // namespace corvu::internal
