// Starting-hand rankings by suit class, and the strongest share of a game's
// hands that the top-fraction ranges are made of.
//
// A suit class holds the hands that a renaming of suits turns into each
// other. Its key is its canonical hand: the four 13-bit suit fields of any of
// its hands sorted descending (the largest becomes clubs), so every member has
// the same key. Hold'em has 169 classes, four-card Omaha 16,432.
//
// The Omaha ranking is data (core/omaha_ranking_data.cpp, written by
// tools/omaha_ranking): the classes strongest first, each as its ordinal among
// the class keys in ascending order, written in `digits` characters of
// kRankingDigits, most significant first. A further Omaha variant (five or six
// hole cards) adds one such text for its hole-card count.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "corvu/cards.h"

namespace corvu::internal {

// The canonical hand of the suit class of `cards` (bits 0..51).
constexpr uint64_t suit_class_key(uint64_t cards) noexcept {
  std::array<uint64_t, 4> suits{};
  for (int s = 0; s < 4; ++s) suits[s] = cards >> (13 * s) & 0x1FFF;
  std::sort(suits.begin(), suits.end(), std::greater<>());
  return suits[0] | suits[1] << 13 | suits[2] << 26 | suits[3] << 39;
}

// Base 64: each character of a ranking text is one digit, its position here.
inline constexpr std::string_view kRankingDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct RankingText {
  int hole_cards;
  uint32_t class_count;
  int digits;  // characters per class
  std::string_view text;
};
extern const RankingText kOmahaRanking4;

// The class ordinals of a ranking text, strongest first; throws
// std::logic_error unless the text is a permutation of 0..class_count - 1.
std::vector<uint32_t> decode_ranking(const RankingText& ranking);

// The hands of a game ranked by class: for every hand in ascending mask order
// the rank of its class (0 strongest; UINT16_MAX for a hand outside the
// game's deck), and per rank the number of hands of that class.
struct RankedHands {
  std::vector<uint16_t> rank_of_hand;
  std::vector<uint32_t> class_size;
};

// Built on the first call for each game (thread-safe) and kept for the process.
const RankedHands& ranked_hands(GameType game);

// Calls visit(mask) for every hand of `cards` cards (1..6) in ascending mask order.
template <class Visit>
void for_each_hand(int cards, Visit&& visit) {
  // The highest card varies slowest: it is the most significant bit.
  const auto next = [&](auto& self, int count, int below, uint64_t held) -> void {
    if (count == 0) {
      visit(held);
      return;
    }
    for (int card = count - 1; card < below; ++card) self(self, count - 1, card, held | uint64_t{1} << card);
  };
  next(next, cards, kNumCards, 0);
}

}  // namespace corvu::internal
