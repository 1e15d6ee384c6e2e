// The evaluator's hot path: packed strengths (see corvu/evaluation.h) of card
// masks, of incrementally built hands and of Omaha hands, from constant tables
// that gen_evaluator_tables.cpp computes from the scoring rule at build time.
//
// How a hand is scored. Each rank has an additive key, chosen so that the key
// sums of all rank multisets of up to seven cards (at most four per rank) are
// distinct. A hand without a flush is worth what its rank multiset is worth,
// looked up through a perfect hash of those sums. A hand with five or more
// cards of one suit is a flush or straight flush of that suit (seven cards
// cannot hold a flush and a full house or quads), looked up by the suit's
// 13-bit rank set.
//
// For hands of fewer than 5 or more than 7 cards the results are meaningless,
// but every look-up still stays inside its table.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "corvu/cards.h"

namespace corvu::internal {

// Additive keys of the ranks 2..14 (index rank - 2).
inline constexpr std::array<uint32_t, 13> kRankKey = {
    1, 5, 24, 112, 521, 2247, 9244, 30823, 103066, 250154, 667453, 1526359, 3453520};

// Perfect hash of the rank-key sums of all 5-, 6- and 7-card rank multisets:
// h = sum * multiplier (mod 2^64); the bucket is bits 18..31 of h, the slot
// the top 17 bits of h xor the bucket's displacement. (Both extractions are a
// single shift.)
inline constexpr uint64_t kRankHashMultiplier = 0x9E3779B97F4A7C15ULL;
inline constexpr int kRankBucketBits = 14;
inline constexpr int kRankSlotBits = 17;

constexpr uint32_t rank_bucket(uint64_t h) noexcept { return static_cast<uint32_t>(h) >> (32 - kRankBucketBits); }
constexpr uint32_t rank_slot_hash(uint64_t h) noexcept { return static_cast<uint32_t>(h >> (64 - kRankSlotBits)); }

// A displacement is one byte, so the slot stays below 2^kRankSlotBits.
static_assert(kRankSlotBits >= 8);

struct RankHashTables {
  std::array<uint8_t, std::size_t{1} << kRankBucketBits> displacement;
  std::array<uint32_t, std::size_t{1} << kRankSlotBits> strength;  // packed strength by slot; 0 when unused
};
extern const RankHashTables kRankHash;

// By 13-bit rank set (bit i = rank i + 2): the high card of the highest
// five-rank run (5 for ace-to-five), 0 when there is none.
extern const std::array<uint8_t, 8192> kStraightHigh;
// By the 13-bit rank set of a suit holding 5 or more cards: the packed
// strength of the flush or straight flush it makes.
extern const std::array<uint32_t, 8192> kFlushStrength;
// By 13-bit rank set: the sum of its ranks' keys, plus kFlushFlag when the set
// holds 5 or more ranks (at most one suit of a 7-card hand can).
extern const std::array<uint32_t, 8192> kSuitSetKey;
inline constexpr uint32_t kFlushFlag = uint32_t{1} << 31;

inline constexpr uint32_t kRankSetMask = 0x1FFF;

constexpr uint32_t suit_set(uint64_t mask, int suit) noexcept {
  return static_cast<uint32_t>(mask >> (13 * suit)) & kRankSetMask;
}

// Packed strength of the rank multiset (5 to 7 cards) whose key sum times
// kRankHashMultiplier (mod 2^64) is given. Multiplication distributes over
// the sum, so callers may add up premultiplied partial sums.
inline uint32_t rank_strength_of_product(uint64_t h) noexcept {
  return kRankHash.strength[rank_slot_hash(h) ^ kRankHash.displacement[rank_bucket(h)]];
}

// Packed strength of the rank multiset (5 to 7 cards) whose key sum is given,
// ignoring suits.
inline uint32_t rank_strength(uint32_t key_sum) noexcept {
  return rank_strength_of_product(uint64_t{key_sum} * kRankHashMultiplier);
}

// Number of bits set, without relying on a population-count instruction
// (the library is built for any x86-64).
constexpr int bit_count(uint64_t x) noexcept {
  x -= (x >> 1) & 0x5555555555555555ULL;
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

// A hand built card by card: `HandState{} + card + card ...`. Adding a card
// is one add and one or; score() then needs two look-ups.
struct HandState {
  // Bits 0..31: sum of the cards' rank keys. Bits 32..47: one 4-bit counter
  // per suit, starting at 3, so that bit 3 of a counter is set exactly when
  // the suit holds 5 or more cards (up to 12 cards per suit fit).
  uint64_t key = kEmptyKey;
  uint64_t mask = 0;  // the cards, as a card mask

  static constexpr uint64_t kEmptyKey = uint64_t{0x3333} << 32;
  static constexpr uint64_t kFlushBits = uint64_t{0x8888} << 32;

  // Key of each card id 0..51: its rank key plus one in its suit's counter.
  static constexpr std::array<uint64_t, 52> kCardKey = [] {
    std::array<uint64_t, 52> keys{};
    for (int id = 0; id < 52; ++id) keys[id] = kRankKey[id % 13] + (uint64_t{1} << (32 + 4 * (id / 13)));
    return keys;
  }();

  // Adds card id 0..51, which must not be in the hand yet.
  constexpr HandState& operator+=(int id) noexcept {
    key += kCardKey[static_cast<std::size_t>(id)];
    mask |= uint64_t{1} << id;
    return *this;
  }
  friend constexpr HandState operator+(HandState hand, int id) noexcept { return hand += id; }

  // Union of two hands without common cards (a board and hole cards).
  friend constexpr HandState operator+(const HandState& a, const HandState& b) noexcept {
    return {a.key + b.key - kEmptyKey, a.mask | b.mask};
  }

  // The hand of the cards in bits 0..51 of a mask.
  static constexpr HandState of_mask(uint64_t mask) noexcept {
    HandState hand;
    for (mask &= kFullDeckMask; mask != 0; mask &= mask - 1) hand += std::countr_zero(mask);
    return hand;
  }
};

// Packed strength of the flush or straight flush of a hand with five or more
// cards of one suit.
inline uint32_t flush_score(const HandState& hand) noexcept {
  const int suit = (std::countr_zero(hand.key & HandState::kFlushBits) - 35) / 4;
  return kFlushStrength[suit_set(hand.mask, suit)];
}

// Packed strength of a hand of 5 to 7 cards.
inline uint32_t score(const HandState& hand) noexcept {
  if (hand.key & HandState::kFlushBits) [[unlikely]] return flush_score(hand);
  return rank_strength(static_cast<uint32_t>(hand.key));
}

// Packed strength of the 5 to 7 cards of a card mask (bits 52..63 ignored).
inline uint32_t score_mask(uint64_t mask) noexcept {
  const uint32_t c = suit_set(mask, 0), d = suit_set(mask, 1), h = suit_set(mask, 2), s = suit_set(mask, 3);
  const uint32_t sum = kSuitSetKey[c] + kSuitSetKey[d] + kSuitSetKey[h] + kSuitSetKey[s];
  if (sum & kFlushFlag) [[unlikely]] {
    const uint32_t flush_set = (kSuitSetKey[c] & kFlushFlag)   ? c
                               : (kSuitSetKey[d] & kFlushFlag) ? d
                               : (kSuitSetKey[h] & kFlushFlag) ? h
                                                               : s;
    return kFlushStrength[flush_set];
  }
  return rank_strength(sum);
}

// Omaha: the largest packed strength of two of the hole cards with three of
// the board cards. Uses the lowest five board cards and the lowest four hole
// cards of the masks; 0 when there are fewer than three board or two hole
// cards.
uint32_t score_plo(uint64_t board_mask, uint64_t hole_mask) noexcept;

}  // namespace corvu::internal
