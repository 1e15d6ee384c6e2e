// Hand evaluation: hand categories and values, the packed strength, the
// five-to-seven-card evaluator with the Omaha best-of rule, showdown judging
// and hand descriptions.
//
// Packed strength: a 32-bit value, larger is stronger, equal is a tie. Bits
// 20..23 hold the category, then five 4-bit kicker ranks from bit 16 down to
// bit 0 (2..14, 0 when absent). Every evaluated hand is at least 1 << 20.
#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstdint>
#include <string>
#include <vector>

#include "corvu/cards.h"

namespace corvu {

enum class HandCategory : uint8_t {
  HighCard = 1,
  OnePair = 2,
  TwoPair = 3,
  ThreeOfAKind = 4,
  Straight = 5,
  Flush = 6,
  FullHouse = 7,
  FourOfAKind = 8,
  StraightFlush = 9,
};

// A hand's category and kicker ranks in order of significance (see the
// evaluator for what each category's kickers are). Ordered by category, then
// the five kicker bytes, then the kicker count.
struct HandValue {
  HandCategory category{};
  std::array<uint8_t, 5> kickers{};  // ranks 2..14; 0 beyond kicker_count
  uint8_t kicker_count = 0;          // 0..5

  friend constexpr bool operator==(const HandValue&, const HandValue&) noexcept = default;
  friend constexpr std::strong_ordering operator<=>(const HandValue&, const HandValue&) noexcept = default;
};

// "High Card" ... "Straight Flush"; "Unknown" outside 1..9.
std::string to_string(HandCategory category);

// A value from parts: the kickers in the given order, then zeros. Throws
// std::runtime_error for a category outside 1..9, more than 5 kickers or a
// kicker outside 0..14. Does not check that the kickers fit the category.
HandValue make_hand_value(HandCategory category, const std::vector<int>& kickers);

// The value of a packed strength: category from bits 20..23, the kickers from
// the five nibbles below, the count up to the last non-zero nibble.
constexpr HandValue hand_value_from_strength(uint32_t strength) noexcept {
  const auto nibble = [strength](int shift) { return static_cast<uint8_t>((strength >> shift) & 0xF); };
  const uint32_t kicker_bits = strength & 0xFFFFF;
  HandValue value;
  value.category = static_cast<HandCategory>(nibble(20));
  value.kickers = {nibble(16), nibble(12), nibble(8), nibble(4), nibble(0)};
  value.kicker_count = static_cast<uint8_t>(kicker_bits == 0 ? 0 : 5 - std::countr_zero(kicker_bits) / 4);
  return value;
}

// The packed strength of a value (low nibbles of the category and kickers).
// For every value the evaluator produces, the inverse of the function above.
constexpr uint32_t strength_of(const HandValue& value) noexcept {
  uint32_t strength = (static_cast<uint32_t>(value.category) & 0xF) << 20;
  for (int i = 0; i < 5; ++i) strength |= (uint32_t{value.kickers[i]} & 0xF) << (16 - 4 * i);
  return strength;
}

// Best five-card hand of 5 to 7 distinct valid cards. Throws std::runtime_error
// for another count, std::invalid_argument for an invalid or repeated card.
HandValue evaluate_cards(const std::vector<Card>& cards);

// Best five-card hand of the 5 to 7 cards in bits 0..51 (bits 52..63 are
// ignored); std::runtime_error for another count.
HandValue evaluate_mask(uint64_t mask);

// Best hand of a 3..5-card board and disjoint hole cards: Hold'em and short
// deck (2 cards) use any five of the seven; the Omaha games (4, 5 or 6 cards)
// exactly two hole cards and three board cards; hi-lo games give their high
// hand. Throws std::runtime_error for a wrong board size, hole count or an
// overlap, checked in that order, then std::invalid_argument "'5h' is not in
// the short deck" for a short-deck game. A short-deck value is the hand's
// category and kickers (A-6-7-8-9 is a straight with kicker 9); its order
// differs from the packed strength's (see core/shortdeck_eval.h).
HandValue evaluate_hand(uint64_t board_mask, uint64_t hole_mask, GameType game);

// The low hand of Omaha hi-lo (Plo8, BigO): the five ranks, highest first,
// the ace 1, or all 0 when no low of eight or better qualifies. Checks as
// evaluate_hand; std::invalid_argument for a game without a low.
std::array<int, 5> evaluate_low(uint64_t board_mask, uint64_t hole_mask, GameType game);

// Ascending indices of the players holding the best hand (all of them on a
// tie; the best high hand in hi-lo games). Validates the board (3..5 cards),
// the player count and every player's hole cards; throws std::runtime_error
// naming "judge (Hold'em)", "judge (PLO)" or the game.
std::vector<int> judge(const std::vector<uint64_t>& player_hole_masks, uint64_t board_mask, GameType game);

// The players holding the best qualifying low of a hi-lo game (empty when
// none qualifies); checks as judge.
std::vector<int> judge_low(const std::vector<uint64_t>& player_hole_masks, uint64_t board_mask, GameType game);

// Category name, then the first kicker_count kickers as numbers in brackets:
// "Full House [14 13]", "Straight [5]", "Unknown".
std::string describe_hand(const HandValue& value);

}  // namespace corvu
