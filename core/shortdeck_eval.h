// Short deck (36 cards, six to ace; best five of the hole and board cards):
// strengths of card masks and of incrementally built hands, from constant
// tables that gen_shortdeck_tables.cpp computes from the game's rule at
// build time.
//
// The game. A-6-7-8-9 is the lowest straight (and straight flush), with
// high card 9. A flush beats a full house. Two rulings are in use: three of a
// kind beats a straight (ShortDeckRules::TripsBeatStraight), or a straight
// beats three of a kind (StraightBeatsTrips); they differ in nothing else.
//
// Strengths. The hot tables hold 16-bit strengths: 1 for the weakest hand
// (J-9-8-7-6) up to kShortDeckStrengthCount - 1 for a royal flush, larger is
// stronger in the ruling's order, equal for equal hands. Only strengths of
// the same ruling compare.
//
// Packed short-deck strength (what a strength converts to): the packed
// strength of the five cards as corvu/evaluation.h defines it (the standard
// HandCategory in bits 20..23 and the kickers below, so that
// hand_value_from_strength decodes it), plus the category's place in the
// ruling's order, 1..9, in bits 24..27. Larger is stronger in the game's
// order. A straight's kicker is its high card (9 for A-6-7-8-9).
//
// How a hand is scored. Each rank has an additive key, and each suit's
// 9-bit rank set a key sum, so that a hand's key is four look-ups. A hand with
// five or more cards of one suit is a flush or straight flush (seven cards
// hold neither quads nor a full house beside a flush): its key carries that
// suit's rank set, looked up directly. Any other hand is worth what its rank
// multiset is worth, looked up through a perfect hash of the key sums. The
// short deck's own keys keep those tables small enough for the first-level
// cache. For hands of fewer than 5 or more than 7 cards the results are
// meaningless, and cards below six are ignored, but every look-up stays
// inside its table.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "corvu/evaluation.h"
#include "hand_score.h"

namespace corvu::internal {

enum class ShortDeckRules : uint8_t { TripsBeatStraight = 0, StraightBeatsTrips = 1 };

// The 36 cards of the short deck: ranks 6..14 of every suit.
inline constexpr uint64_t kShortDeckMask = kShortDeckCards;

// Strengths run from 1 to kShortDeckStrengthCount - 1; 0 stands for no hand.
inline constexpr int kShortDeckStrengthCount = 1405;

// The place of a category in a ruling's order, 1 (high card) to 9 (straight
// flush): the flush above the full house, and the straight below or above
// three of a kind.
constexpr int shortdeck_category_order(HandCategory category, ShortDeckRules rules) noexcept {
  switch (category) {
    case HandCategory::ThreeOfAKind: return rules == ShortDeckRules::TripsBeatStraight ? 5 : 4;
    case HandCategory::Straight: return rules == ShortDeckRules::TripsBeatStraight ? 4 : 5;
    case HandCategory::Flush: return 7;
    case HandCategory::FullHouse: return 6;
    default: return static_cast<int>(category);
  }
}

// The packed short-deck strength of a hand value (see above).
constexpr uint32_t shortdeck_strength_of(const HandValue& value, ShortDeckRules rules) noexcept {
  return static_cast<uint32_t>(shortdeck_category_order(value.category, rules)) << 24 | strength_of(value);
}

// Rank keys of the ranks 6..14 (index rank - 6): 1, 4, 16, 67, 295, 1334,
// 5734, 23800, 60883, the smallest found one after the other whose sums over
// the rank multisets of 5 to 7 cards (at most four per rank) are distinct and
// below 2^19, times 0x9E3779B1 mod 2^19. Multiplying by an odd number is
// one-to-one mod 2^19, so the sums stay distinct; it spreads them evenly, so
// that the rows of the perfect hash pack densely. The generator checks that
// the sums stay distinct.
inline constexpr int kShortDeckKeyBits = 19;
inline constexpr uint32_t kShortDeckKeyMask = (uint32_t{1} << kShortDeckKeyBits) - 1;
inline constexpr std::array<uint32_t, 9> kShortDeckRankKey = [] {
  constexpr std::array<uint32_t, 9> keys = {1, 4, 16, 67, 295, 1334, 5734, 23800, 60883};
  std::array<uint32_t, 9> spread{};
  for (size_t i = 0; i < 9; ++i) spread[i] = keys[i] * 0x9E3779B1u & kShortDeckKeyMask;
  return spread;
}();

// A suit's 9-bit rank set (bit i = rank i + 6) in a card mask.
constexpr uint32_t shortdeck_suit_set(uint64_t mask, int suit) noexcept {
  return static_cast<uint32_t>(mask >> (13 * suit + 4)) & 0x1FF;
}

// By 9-bit rank set: the sum of its ranks' keys mod 2^19, plus the set itself
// from bit kShortDeckFlushShift when it holds 5 or more ranks (at most one
// suit of a 7-card hand can). Four of them add up to a hand's key: a nonzero
// flush part, or a rank part (mod 2^19) for the perfect hash.
inline constexpr int kShortDeckFlushShift = 22;
inline constexpr std::array<uint32_t, 512> kShortDeckSuitKey = [] {
  std::array<uint32_t, 512> keys{};
  for (uint32_t set = 0; set < 512; ++set) {
    uint32_t sum = 0;
    for (size_t i = 0; i < 9; ++i) sum += (set >> i & 1) * kShortDeckRankKey[i];
    keys[set] = (sum & kShortDeckKeyMask) | (std::popcount(set) >= 5 ? set << kShortDeckFlushShift : 0);
  }
  return keys;
}();

// The perfect hash of the rank parts: a part's row is its top
// kShortDeckKeyBits - kShortDeckRowBits bits, its slot in
// kShortDeckRankStrength the row's base (per ruling; the rulings' slots share
// one array) plus its low kShortDeckRowBits bits.
inline constexpr int kShortDeckRowBits = 11;
inline constexpr size_t kShortDeckRows = size_t{1} << (kShortDeckKeyBits - kShortDeckRowBits);
extern const std::array<std::array<uint16_t, kShortDeckRows>, 2> kShortDeckRowBase;
extern const uint16_t kShortDeckRankStrength[];  // by slot; 0 when unused
// By ruling and the 9-bit rank set of a suit holding 5 or more cards: the
// strength of the flush or straight flush it makes.
extern const std::array<std::array<uint16_t, 512>, 2> kShortDeckFlushStrength;
// By ruling and strength: the packed short-deck strength (0 for 0).
extern const std::array<std::array<uint32_t, kShortDeckStrengthCount>, 2> kShortDeckPackedStrength;

constexpr size_t rules_index(ShortDeckRules rules) noexcept { return static_cast<size_t>(rules); }

// Strength of the rank multiset (5 to 7 cards) of a rank part, ignoring suits.
inline uint32_t shortdeck_rank_strength(uint32_t rank_part, ShortDeckRules rules) noexcept {
  const uint32_t row = rank_part >> kShortDeckRowBits, column = rank_part & ((uint32_t{1} << kShortDeckRowBits) - 1);
  return kShortDeckRankStrength[kShortDeckRowBase[rules_index(rules)][row] + column];
}

// Strength of the 5 to 7 short-deck cards of a card mask (bits 52..63 ignored).
inline uint32_t score_shortdeck_mask(uint64_t mask, ShortDeckRules rules) noexcept {
  const uint32_t key = kShortDeckSuitKey[shortdeck_suit_set(mask, 0)] + kShortDeckSuitKey[shortdeck_suit_set(mask, 1)] +
                       kShortDeckSuitKey[shortdeck_suit_set(mask, 2)] + kShortDeckSuitKey[shortdeck_suit_set(mask, 3)];
  if (const uint32_t flush = key >> kShortDeckFlushShift) [[unlikely]]
    return kShortDeckFlushStrength[rules_index(rules)][flush & 0x1FF];
  return shortdeck_rank_strength(key & kShortDeckKeyMask, rules);
}

// A short-deck hand built card by card, as HandState is for Hold'em:
// `ShortDeckHand{} + card + card ...`; score_shortdeck then needs two
// look-ups.
struct ShortDeckHand {
  // Bits 0..31: sum of the cards' rank keys. Bits 32..47: one 4-bit counter
  // per suit, starting at 3, so that bit 3 of a counter is set exactly when
  // the suit holds 5 or more cards. Cards below six add nothing.
  uint64_t key = HandState::kEmptyKey;
  uint64_t mask = 0;  // the cards, as a card mask

  static constexpr std::array<uint64_t, 52> kCardKey = [] {
    std::array<uint64_t, 52> keys{};
    for (size_t id = 0; id < 52; ++id) {
      if (id % 13 >= 4) keys[id] = kShortDeckRankKey[id % 13 - 4] + (uint64_t{1} << (32 + 4 * (id / 13)));
    }
    return keys;
  }();

  // Adds card id 0..51, which must not be in the hand yet.
  constexpr ShortDeckHand& operator+=(int id) noexcept {
    key += kCardKey[static_cast<uint32_t>(id)];
    mask |= uint64_t{1} << id;
    return *this;
  }
  friend constexpr ShortDeckHand operator+(ShortDeckHand hand, int id) noexcept { return hand += id; }

  // Union of two hands without common cards (a board and hole cards).
  friend constexpr ShortDeckHand operator+(const ShortDeckHand& a, const ShortDeckHand& b) noexcept {
    return {a.key + b.key - HandState::kEmptyKey, a.mask | b.mask};
  }

  // The hand of the cards in bits 0..51 of a mask.
  static constexpr ShortDeckHand of_mask(uint64_t mask) noexcept {
    ShortDeckHand hand;
    for (mask &= kFullDeckMask; mask != 0; mask &= mask - 1) hand += std::countr_zero(mask);
    return hand;
  }
};

// Strength of a short-deck hand of 5 to 7 cards.
inline uint32_t score_shortdeck(const ShortDeckHand& hand, ShortDeckRules rules) noexcept {
  if (hand.key & HandState::kFlushBits) [[unlikely]] {
    const auto suit = static_cast<int>(static_cast<unsigned>(std::countr_zero((hand.key >> 35) & 0x1111)) / 4);
    return kShortDeckFlushStrength[rules_index(rules)][shortdeck_suit_set(hand.mask, suit)];
  }
  return shortdeck_rank_strength(static_cast<uint32_t>(hand.key) & kShortDeckKeyMask, rules);
}

// The packed short-deck strength and the HandValue of a strength.
inline uint32_t shortdeck_packed_strength(uint32_t strength, ShortDeckRules rules) noexcept {
  return kShortDeckPackedStrength[rules_index(rules)][strength];
}
inline HandValue shortdeck_hand_value(uint32_t strength, ShortDeckRules rules) noexcept {
  return hand_value_from_strength(shortdeck_packed_strength(strength, rules));
}

}  // namespace corvu::internal
