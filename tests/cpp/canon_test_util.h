// Helpers shared by the canonicalization tests: suit renamings and random
// situations.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corvu/cards.h"
#include "corvu/deck.h"
#include "test_util.h"

namespace corvu::test {

// Cards of a mask in ascending id order, e.g. "2cAcKd".
inline std::string text_of(uint64_t mask) {
  std::string text;
  for (const Card c : mask_to_cards(mask)) text += c.to_string();
  return text;
}

using SuitMap = std::array<int, 4>;  // new suit of old suit s

// All 24 renamings of the suits, identity first.
inline std::vector<SuitMap> all_suit_maps() {
  std::vector<SuitMap> maps;
  SuitMap m{0, 1, 2, 3};
  do maps.push_back(m);
  while (std::next_permutation(m.begin(), m.end()));
  return maps;
}

inline uint64_t rename_suits(uint64_t mask, const SuitMap& m) {
  uint64_t out = 0;
  for (int s = 0; s < 4; ++s) out |= ((mask >> (13 * s)) & 0x1FFF) << (13 * m[s]);
  return out;
}

// Random disjoint hero (0..2 cards) and board (0..5 cards) masks, reproducible.
struct RandomSituations {
  explicit RandomSituations(uint64_t seed) : rng(seed) {}
  std::pair<uint64_t, uint64_t> next() {
    uint64_t hero = 0;
    uint64_t board = 0;
    const int hero_cards = static_cast<int>(rng() % 3);
    const int board_cards = static_cast<int>(rng() % 6);
    uint64_t used = 0;
    auto draw = [&] {
      for (;;) {
        const uint64_t bit = uint64_t{1} << (rng() % 52);
        if (!(used & bit)) {
          used |= bit;
          return bit;
        }
      }
    };
    for (int i = 0; i < hero_cards; ++i) hero |= draw();
    for (int i = 0; i < board_cards; ++i) board |= draw();
    return {hero, board};
  }
  FastRng rng;
};

}  // namespace corvu::test
