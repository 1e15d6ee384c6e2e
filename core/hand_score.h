// The evaluator's hot path: strengths of card masks, of incrementally built
// hands and of Omaha hands, from constant tables that gen_evaluator_tables.cpp
// computes from the scoring rule at build time.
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

// Additive keys of the ranks 2..14 (index rank - 2): the keys 1, 5, 24, 112,
// 521, 2247, 9244, 30823, 103066, 250154, 667453, 1526359, 3453520 (whose
// 7-card sums stay below 2^25 and are distinct) times 0xC2B2AE35 mod 2^25.
// Multiplying by an odd number is one-to-one mod 2^25, so the sums stay
// distinct; it spreads them evenly, so that the rows of the perfect hash
// below are sparse and pack densely (120,000 slots for 73,775 sums).
inline constexpr std::array<uint32_t, 13> kRankKey = {11710005, 24995593, 12604664, 2897712,  27560413, 5706547, 688588,
                                                      26013523, 17565154, 2677170,  10567073, 30901763, 29051536};

// Strengths run from 1 to kStrengthCount - 1; 0 stands for no hand.
inline constexpr int kStrengthCount = 7463;

// The perfect hash of the rank-key sums: a sum's row is its value shifted
// down by kRankRowBits, and its slot in kRankStrength is the sum plus its
// row's offset (mod 2^32). The generator packs the sparse rows into one dense
// array; rows past the largest 7-card sum exist so that any sum of up to 52
// cards stays inside the tables.
inline constexpr int kRankRowBits = 15;
inline constexpr uint32_t kMaxKeySum = [] {
  uint32_t sum = 0;
  for (const uint32_t key : kRankKey) sum += 4 * key;
  return sum;
}();
inline constexpr std::size_t kRankRows = (kMaxKeySum >> kRankRowBits) + 1;
extern const std::array<uint32_t, kRankRows> kRankRowOffset;
extern const uint16_t kRankStrength[];  // by slot; 0 when unused

// By 13-bit rank set (bit i = rank i + 2): the high card of the highest
// five-rank run (5 for ace-to-five), 0 when there is none.
extern const std::array<uint8_t, 8192> kStraightHigh;
// By the 13-bit rank set of a suit holding 5 or more cards: the strength of
// the flush or straight flush it makes.
extern const std::array<uint16_t, 8192> kFlushStrength;
// By 13-bit rank set: the sum of its ranks' keys, plus kFlushFlag when the set
// holds 5 or more ranks (at most one suit of a 7-card hand can).
extern const std::array<uint32_t, 8192> kSuitSetKey;
inline constexpr uint32_t kFlushFlag = uint32_t{1} << 31;

// By strength: the packed strength, and the HandValue as its seven bytes
// (category, five kickers, count) in the low bytes of a word (zero for 0).
extern const std::array<uint32_t, kStrengthCount> kPackedStrength;
extern const std::array<uint64_t, kStrengthCount> kHandValueBytes;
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

inline constexpr uint32_t kRankSetMask = 0x1FFF;

constexpr uint32_t suit_set(uint64_t mask, int suit) noexcept {
  return static_cast<uint32_t>(mask >> (13 * suit)) & kRankSetMask;
}

// Strength of the rank multiset (5 to 7 cards) whose key sum is given,
// ignoring suits.
inline uint32_t rank_strength(uint32_t key_sum) noexcept {
  return kRankStrength[key_sum + kRankRowOffset[key_sum >> kRankRowBits]];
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

  // Adds card id 0..51, which must not be in the hand yet. (The unsigned
  // index spares a sign extension per card.)
  constexpr HandState& operator+=(int id) noexcept {
    key += kCardKey[static_cast<uint32_t>(id)];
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

// Strength of the flush or straight flush of a hand with five or more cards
// of one suit.
inline uint32_t flush_score(const HandState& hand) noexcept {
  // Found from the counters shifted down rather than from key & kFlushBits,
  // so that compilers test the flush bits in score() without keeping their
  // value in a register for this rare path.
  const auto suit = static_cast<unsigned>(std::countr_zero((hand.key >> 35) & 0x1111)) / 4;
  return kFlushStrength[suit_set(hand.mask, suit)];
}

// Strength of a hand of 5 to 7 cards.
inline uint32_t score(const HandState& hand) noexcept {
  if (hand.key & HandState::kFlushBits) [[unlikely]]
    return flush_score(hand);
  return rank_strength(static_cast<uint32_t>(hand.key));
}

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

// Batch evaluation (the C interface's strength arrays). The checks return the
// index of the first invalid entry, n when all are valid: a Hold'em mask must
// hold 5 to 7 cards in bits 0..51; an Omaha hand 4 hole cards and 5 board
// cards there, without a common bit. The scorers write packed strengths and
// assume valid entries.
std::size_t first_invalid_holdem(const uint64_t* masks, std::size_t n) noexcept;
std::size_t first_invalid_plo(const uint64_t* holes, const uint64_t* boards, std::size_t n) noexcept;
void packed_strengths(const uint64_t* masks, std::size_t n, uint32_t* out) noexcept;
void packed_plo_strengths(const uint64_t* holes, const uint64_t* boards, std::size_t n, uint32_t* out) noexcept;

}  // namespace corvu::internal
