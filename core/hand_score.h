// The evaluator's hot path: strengths of card masks, of hands given as card
// ids and of Omaha hands, from constant tables that gen_evaluator_tables.cpp
// computes from the scoring rule at build time. The incremental HandState,
// its scorer score() and the tables they read are declared with the public
// type in corvu/evaluation.h.
//
// Strengths. The hot tables hold 16-bit strengths: 1 for the weakest
// five-card hand (7-5-4-3-2) up to 7462 for a royal flush, in the order of the
// packed strengths (see corvu/evaluation.h), equal for equal hands. Half the
// size of packed strengths, they keep the tables in cache; the packed
// strength and the HandValue of a strength are one look-up away.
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
#include <cstring>

#include "corvu/evaluation.h"

#include "corvu/cards.h"

namespace corvu::internal {

// By 13-bit rank set (bit i = rank i + 2): the high card of the highest
// five-rank run (5 for ace-to-five), 0 when there is none.
CORVU_TABLE extern const std::array<uint8_t, 8192> kStraightHigh;
// By 13-bit rank set: the sum of its ranks' keys, plus kFlushFlag when the set
// holds 5 or more ranks (at most one suit of a 7-card hand can).
CORVU_TABLE extern const std::array<uint32_t, 8192> kSuitSetKey;
inline constexpr uint32_t kFlushFlag = uint32_t{1} << 31;

// By strength: the HandValue as its seven bytes (category, five kickers,
// count) in the low bytes of a word (zero for 0).
CORVU_TABLE extern const std::array<uint64_t, kStrengthCount> kHandValueBytes;
static_assert(sizeof(HandValue) == 7 && offsetof(HandValue, kickers) == 1 && offsetof(HandValue, kicker_count) == 6);

inline uint32_t packed_strength(uint32_t strength) noexcept { return kPackedStrength[strength]; }

inline HandValue hand_value_of(uint32_t strength) noexcept {
  // Copied in pieces of 4, 2 and 1 bytes: compilers turn that into one masked
  // load, while a 7-byte copy goes through the stack.
  const uint64_t bytes = kHandValueBytes[strength];
  HandValue value;
  auto* to = reinterpret_cast<unsigned char*>(&value);
  const auto* from = reinterpret_cast<const unsigned char*>(&bytes);
  std::memcpy(to, from, 4);
  std::memcpy(to + 4, from + 4, 2);
  std::memcpy(to + 6, from + 6, 1);
  return value;
}

// Number of bits set, without relying on a population-count instruction
// (the library is built for any x86-64).
constexpr int bit_count(uint64_t x) noexcept {
  x -= (x >> 1) & 0x5555555555555555ULL;
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

// The incremental hand and its scorer live with the public HandState
// (corvu/evaluation.h): score() there gives the strength of a hand.
using HandState = corvu::HandState;

// Keys of two cards at once (their HandState keys summed, without the empty
// key), by the two ids read as one little-endian 16-bit word: id a + 256 * id
// b. Scoring a hand from its card ids then takes one look-up per pair of
// cards; the 2,704 entries in use take 21 KiB.
inline constexpr std::array<uint64_t, 51 * 256 + 52> kCardPairKey = [] {
  std::array<uint64_t, 51 * 256 + 52> keys{};
  for (int a = 0; a < 52; ++a) {
    for (int b = 0; b < 52; ++b) keys[a + 256 * b] = HandState::kCardKey[a] + HandState::kCardKey[b];
  }
  return keys;
}();

// Strength of the seven different cards whose ids 0..51 are given: three pair
// look-ups and one card look-up; the card mask a flush needs is only built
// for the few hands that have one.
inline uint32_t score_seven(const uint8_t* ids) noexcept {
  const auto pair = [ids](int i) { return kCardPairKey[ids[i] | unsigned{ids[i + 1]} << 8]; };
  const uint64_t key = HandState::kEmptyKey + pair(0) + pair(2) + pair(4) + HandState::kCardKey[ids[6]];
  if (key & HandState::kFlushBits) [[unlikely]] {
    uint64_t mask = 0;
    for (int i = 0; i < 7; ++i) mask |= uint64_t{1} << ids[i];
    return flush_score(HandState{key, mask});
  }
  return rank_strength(static_cast<uint32_t>(key));
}

// Strength of the flush or straight flush of a card mask with five or more
// cards of one suit. Out of line, so that score_mask keeps no more than the
// sum of the suit keys in registers.
uint32_t flush_score_mask(uint64_t mask) noexcept;

// Strength of the 5 to 7 cards of a card mask (bits 52..63 ignored).
inline uint32_t score_mask(uint64_t mask) noexcept {
  const uint32_t sum = kSuitSetKey[suit_set(mask, 0)] + kSuitSetKey[suit_set(mask, 1)] +
                       kSuitSetKey[suit_set(mask, 2)] + kSuitSetKey[suit_set(mask, 3)];
  if (sum & kFlushFlag) [[unlikely]]
    return flush_score_mask(mask);
  return rank_strength(sum);
}

// Omaha: the largest strength of two of the hole cards with three of
// the board cards. Uses the lowest five board cards and the lowest four hole
// cards of the masks; 0 when there are fewer than three board or two hole
// cards.
uint32_t score_plo(uint64_t board_mask, uint64_t hole_mask) noexcept;

// Batch evaluation (the strength arrays of the C interface and
// evaluate_id_strengths). The Hold'em and id scorers check and score in one
// pass: they write packed strengths and return n, or the index of the first
// invalid hand, having written strengths of some hands before it and none from it on. A
// Hold'em mask must hold 5 to 7 cards in bits 0..51; a hand of ids
// cards_per_hand (5 to 7) different ids 0..51. The Omaha check returns the
// index of the first invalid entry (4 hole cards and 5 board cards in bits
// 0..51, without a common bit), n when all are valid; its scorer assumes
// valid entries. extensions false keeps the Hold'em and id scorers to their
// portable forms, so that tests reach those on any processor.
std::size_t checked_packed_strengths(const uint64_t* masks, std::size_t n, uint32_t* out,
                                     bool extensions = true) noexcept;
std::size_t checked_id_strengths(const uint8_t* ids, int cards_per_hand, std::size_t n, uint32_t* out,
                                 bool extensions = true) noexcept;
std::size_t first_invalid_plo(const uint64_t* holes, const uint64_t* boards, std::size_t n) noexcept;
void packed_plo_strengths(const uint64_t* holes, const uint64_t* boards, std::size_t n, uint32_t* out) noexcept;

// What is wrong with hand `hand` of a batch of ids that checked_id_strengths
// rejected, as text of at most kComplaintSize bytes with the NUL: "hand 12
// (ids[84..90]) repeats card id 5" or "... holds 60, not a card id".
inline constexpr std::size_t kComplaintSize = 128;
void id_hand_complaint(const uint8_t* ids, int cards_per_hand, std::size_t hand, char* text,
                       std::size_t capacity) noexcept;

// Strength of count (5 to 7) card ids, 0 when one is above 51 or repeats.
inline uint32_t score_ids(const uint8_t* ids, int count) noexcept {
  HandState hand;
  for (int i = 0; i < count; ++i) {
    if (ids[i] > 51 || (hand.mask >> ids[i] & 1) != 0) return 0;
    hand += ids[i];
  }
  return score(hand);
}

}  // namespace corvu::internal
