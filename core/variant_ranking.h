// Starting-hand rankings of PLO5, PLO6, PLO8 and Big O, and the strongest
// hands of those games.
//
// These games rank hands by a class key coarser than the suit class (which
// has 134k members in PLO5 and many more in PLO6): the multiset of ranks and
// the suit counts, sorted ("AAKQJ" with two suits of two cards and one of
// one). Hands of one key differ only in which ranks share a suit. The key
// count is 7,566 for four cards, 28,496 for five and 121,576 for six.
//
// The ranking is data (core/variant_ranking_data.cpp, written by
// tools/variant_ranking): per game, each key's Monte Carlo all-in equity
// against one random hand over random boards (hi-lo: the expected share of
// the pot), with a fixed seed, as 2 base-64 digits of kRankingDigits (the
// equity times 4095, rounded), in ascending key order. Keys rank by that
// value, strongest first; equal values by ascending key.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <string_view>

#include "corvu/ranges.h"

namespace corvu::internal {

// The class key of a hand (bits 0..51): 3 bits per rank (2..A, its count),
// then 3 bits per suit count, largest first, from bit 39.
constexpr uint64_t variant_class_key(uint64_t hand) noexcept {
  uint64_t key = 0;
  std::array<uint64_t, 4> suits{};
  for (uint64_t rest = hand; rest; rest &= rest - 1) {
    const int id = std::countr_zero(rest);
    key += uint64_t{1} << (3 * (id % 13));
    ++suits[static_cast<size_t>(id / 13)];
  }
  std::sort(suits.begin(), suits.end(), std::greater<>());
  return key | suits[0] << 39 | suits[1] << 42 | suits[2] << 45 | suits[3] << 48;
}

struct VariantRankingText {
  GameType game;
  uint32_t key_count;
  std::string_view text;  // 2 digits per key
};
// PLO5, PLO6, PLO8 and Big O.
extern const std::array<VariantRankingText, 4> kVariantRankings;

// The trial count and seed the data was made with (tools/variant_ranking).
inline constexpr uint64_t kVariantRankingSeed = 0x5EED0019;

// Whether the game ranks by this table.
constexpr bool ranked_by_variant_key(GameType game) noexcept {
  return game == GameType::Plo5 || game == GameType::Plo6 || game == GameType::Plo8 || game == GameType::BigO;
}

// strongest_hands for those games. Throws std::invalid_argument when the
// share names more hands than a range of the game may hold.
Range strongest_variant_hands(double fraction, GameType game);

}  // namespace corvu::internal
