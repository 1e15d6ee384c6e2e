// Hand evaluation: hand categories and values, the packed strength, the
// five-to-seven-card evaluator with the Omaha best-of rule, batches of hands
// given as card ids, the incremental evaluator HandState, showdown judging
// and hand descriptions.
//
// Packed strength: a 32-bit value, larger is stronger, equal is a tie. Bits
// 20..23 hold the category, then five 4-bit kicker ranks from bit 16 down to
// bit 0 (2..14, 0 when absent). Every evaluated hand is at least 1 << 20.
#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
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

// Packed strengths of hands given as card ids, cards_per_hand (5 to 7) ids per
// hand one hand after another: out[i] is the strength of ids[i * cards_per_hand]
// onwards. Throws std::invalid_argument for a cards_per_hand outside 5..7, an
// ids size other than out.size() * cards_per_hand, or a hand holding an id above
// 51 or one id twice; that message names the hand ("evaluate_id_strengths: hand
// 12 (ids[84..90]) repeats card id 5"), the strengths of the hands before it
// may have been written and the rest are untouched.
void evaluate_id_strengths(std::span<const uint8_t> ids, int cards_per_hand, std::span<uint32_t> out);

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

// ---- Incremental evaluation

namespace internal {

// What HandState's inline scoring reads; core/hand_score.h tells how a hand
// is scored, and the library computes the tables from the scoring rule at
// build time. Not part of the interface.
//
// The tables are hidden symbols: code built position-independent (as the
// library is) then reaches them directly rather than through the global
// offset table, which saves a load per look-up in every hot loop. So they
// resolve only inside the program or shared library that links libcorvu.a.
#define CORVU_TABLE [[gnu::visibility("hidden")]]

// Additive keys of the ranks 2..14 (index rank - 2): the keys 1, 5, 24, 112,
// 521, 2247, 9244, 30823, 103066, 250154, 667453, 1526359, 3453520 (whose
// 7-card sums stay below 2^25 and are distinct) times 0xC2B2AE35 mod 2^25.
// Multiplying by an odd number is one-to-one mod 2^25, so the sums stay
// distinct; it spreads them evenly, so that the rows of the perfect hash
// below are sparse and pack densely (120,000 slots for 73,775 sums).
inline constexpr std::array<uint32_t, 13> kRankKey = {11710005, 24995593, 12604664, 2897712,  27560413, 5706547, 688588,
                                                      26013523, 17565154, 2677170,  10567073, 30901763, 29051536};

// Strengths run from 1 to kStrengthCount - 1 (equal for equal hands, in the
// order of the packed strengths); 0 stands for no hand.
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
CORVU_TABLE extern const std::array<uint32_t, kRankRows> kRankRowOffset;
CORVU_TABLE extern const uint16_t kRankStrength[];  // by slot; 0 when unused
// By the 13-bit rank set of a suit holding 5 or more cards: the strength of
// the flush or straight flush it makes.
CORVU_TABLE extern const std::array<uint16_t, 8192> kFlushStrength;
// By strength: the packed strength.
CORVU_TABLE extern const std::array<uint32_t, kStrengthCount> kPackedStrength;

inline constexpr uint32_t kRankSetMask = 0x1FFF;

// The 13-bit rank set of one suit of a card mask (bit i = rank i + 2).
constexpr uint32_t suit_set(uint64_t mask, int suit) noexcept {
  return static_cast<uint32_t>(mask >> (13 * suit)) & kRankSetMask;
}

// Strength of the rank multiset (5 to 7 cards) whose key sum is given,
// ignoring suits.
inline uint32_t rank_strength(uint32_t key_sum) noexcept {
  return kRankStrength[key_sum + kRankRowOffset[key_sum >> kRankRowBits]];
}

}  // namespace internal

// A hand built card by card, the value enumeration loops add cards to:
//   const HandState board = HandState{} + Card::from_string("Ts") + ...;
//   for (const int river : rivers) best = std::max(best, (board + hole + river).strength());
// It holds the sum of the cards' rank keys, a card count per suit and the card
// mask: adding a card is one add and one or, and scoring takes two or three
// table look-ups, inline. Cards are ids 0..51 (Card::id()). Unchecked, as a
// hot path is: a card must not be added twice and no invalid card added (the
// C functions corvu_hand_state_* check both).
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
    for (int id = 0; id < 52; ++id) keys[id] = internal::kRankKey[id % 13] + (uint64_t{1} << (32 + 4 * (id / 13)));
    return keys;
  }();

  // Adds card id 0..51, which must not be in the hand yet. (The unsigned
  // index spares a sign extension per card.)
  constexpr HandState& operator+=(int id) noexcept {
    key += kCardKey[static_cast<uint32_t>(id)];
    mask |= uint64_t{1} << id;
    return *this;
  }
  constexpr HandState& operator+=(Card card) noexcept { return *this += card.id(); }
  friend constexpr HandState operator+(HandState hand, int id) noexcept { return hand += id; }
  friend constexpr HandState operator+(HandState hand, Card card) noexcept { return hand += card.id(); }

  // Union of two hands without common cards (a board and hole cards).
  friend constexpr HandState operator+(const HandState& a, const HandState& b) noexcept {
    return {a.key + b.key - kEmptyKey, a.mask | b.mask};
  }

  // The hand of the cards in bits 0..51 of a mask (bits 52..63 are ignored).
  static constexpr HandState of_mask(uint64_t mask) noexcept {
    HandState hand;
    for (mask &= kFullDeckMask; mask != 0; mask &= mask - 1) hand += std::countr_zero(mask);
    return hand;
  }

  // The number of cards (from the suit counters, which hold up to 12 a suit).
  constexpr int size() const noexcept {
    const auto counters = static_cast<uint32_t>(key >> 32);
    const uint32_t pairs = (counters & 0x0F0F) + (counters >> 4 & 0x0F0F);
    return static_cast<int>((pairs & 0xFF) + (pairs >> 8)) - 12;
  }

  // The packed strength of a hand of 5 to 7 cards (see the top of this file);
  // meaningless for other sizes, but safe.
  uint32_t strength() const noexcept;

  // The fast way to score every possible next card: calls visit(card,
  // strength) for each card id above `card` (-1..51), in increasing order,
  // with strength the packed strength of this hand plus that card, equal to
  // (*this + card).strength(). For a hand of 4 to 6 cards, none of them above
  // `card` (as in an enumeration); meaningless otherwise, but safe. Whether a
  // card can make a flush is settled once per suit instead of per card, and
  // the rank keys come from the code instead of a table. Every seven-card set:
  //   for (int f = e + 1; f < 51; ++f) {
  //     const HandState h6 = h5 + f;
  //     h6.for_each_strength_above(f, [&](int, uint32_t strength) { sum += strength; });
  //   }
  template <class Visit>
  void for_each_strength_above(int card, Visit&& visit) const;

  // The same for the cards in bits 0..51 of `cards`, which the hand must not
  // hold (the rivers of a turn: ~(board | hole | dead) & kFullDeckMask).
  template <class Visit>
  void for_each_strength_with(uint64_t cards, Visit&& visit) const;

  friend constexpr bool operator==(const HandState&, const HandState&) noexcept = default;
};

namespace internal {

// Strength of the flush or straight flush of a hand with five or more cards
// of one suit.
inline uint32_t flush_score(const HandState& hand) noexcept {
  // Found from the counters shifted down rather than from key & kFlushBits,
  // so that compilers test the flush bits in score() without keeping their
  // value in a register for this rare path.
  const auto suit = static_cast<unsigned>(std::countr_zero((hand.key >> 35) & 0x1111)) / 4;
  return kFlushStrength[suit_set(hand.mask, static_cast<int>(suit))];
}

// Strength of a hand of 5 to 7 cards: a hand with five or more cards of one
// suit is a flush or straight flush of that suit (seven cards cannot hold a
// flush and a full house or quads); any other is worth its rank multiset.
inline uint32_t score(const HandState& hand) noexcept {
  if (hand.key & HandState::kFlushBits) [[unlikely]]
    return flush_score(hand);
  return rank_strength(static_cast<uint32_t>(hand.key));
}

}  // namespace internal

inline uint32_t HandState::strength() const noexcept { return internal::kPackedStrength[internal::score(*this)]; }

namespace internal {

// The packed strength of a hand without a flush whose rank-key sum is
// key_sum plus the key of rank index R (0..12).
template <int R>
[[gnu::always_inline]] inline uint32_t packed_strength_plus_rank(uint32_t key_sum) noexcept {
  // The empty statement ties the sum to this point: without it compilers
  // compute all thirteen sums ahead of the jump into the run and spill them,
  // a load more per card.
  asm("" : "+r"(key_sum));
  key_sum += kRankKey[R];
  return kPackedStrength[rank_strength(key_sum)];
}

// visit(first_card + r, strength) for every rank r of one suit of a hand
// that cannot make a flush in it: straight-line code.
template <class Visit>
[[gnu::always_inline]] inline void visit_all_ranks(uint32_t key_sum, int first_card, Visit& visit) {
  [&]<int... R>(std::integer_sequence<int, R...>) {
    (visit(first_card + R, packed_strength_plus_rank<R>(key_sum)), ...);
  }
  (std::make_integer_sequence<int, 13>{});
}

// The same for the ranks start..12 only: one jump into straight-line code.
// (Used for the first suit only, so that the jump's target, which varies
// from call to call, does not share a branch with the later suits'.)
template <class Visit>
[[gnu::always_inline]] inline void visit_ranks_from(uint32_t key_sum, int first_card, int start, Visit& visit) {
#define CORVU_RANK_CASE(r) \
  case r: visit(first_card + (r), packed_strength_plus_rank<r>(key_sum)); [[fallthrough]];
  switch (start) {
    CORVU_RANK_CASE(0)
    CORVU_RANK_CASE(1)
    CORVU_RANK_CASE(2)
    CORVU_RANK_CASE(3)
    CORVU_RANK_CASE(4)
    CORVU_RANK_CASE(5)
    CORVU_RANK_CASE(6)
    CORVU_RANK_CASE(7)
    CORVU_RANK_CASE(8)
    CORVU_RANK_CASE(9)
    CORVU_RANK_CASE(10)
    CORVU_RANK_CASE(11)
    case 12: visit(first_card + 12, packed_strength_plus_rank<12>(key_sum));
  }
#undef CORVU_RANK_CASE
}

}  // namespace internal

namespace internal {

// What every next card of a hand finds (see HandState::for_each_strength_above):
// the suit holding 4 or more cards, where a card makes a flush (4 for none;
// at most one suit does in up to 7 cards), whether a suit already holds 5 or
// more, when every card does, and that suit's rank set.
struct NextCardFlush {
  int suit;
  bool made;
  uint32_t set;

  explicit NextCardFlush(const HandState& hand) noexcept {
    const auto counters = static_cast<uint32_t>(hand.key >> 32);
    suit = std::countr_zero(((counters + 0x1111) & 0x8888) | 0x10000) / 4;
    made = (counters & 0x8888) != 0;
    set = static_cast<uint32_t>((hand.mask & kFullDeckMask) >> (13 * suit)) & kRankSetMask;
  }
  uint32_t strength_with(int rank) const noexcept { return kPackedStrength[kFlushStrength[set | uint32_t{1} << rank]]; }
  uint32_t strength() const noexcept { return kPackedStrength[kFlushStrength[set]]; }
};

}  // namespace internal

// Always inlined: a call per hand would cost what the runs save, and keep
// the caller's running sums in memory.
template <class Visit>
[[gnu::always_inline]] inline void HandState::for_each_strength_above(int card, Visit&& visit) const {
  const auto key_sum = static_cast<uint32_t>(key);
  const int first = card + 1;
  int suit = first / 13, start = first % 13;
  if (((static_cast<uint32_t>(key >> 32) + 0x1111) & 0x8888) == 0) [[likely]] {  // no suit of 4 or more
    if (suit < 4) internal::visit_ranks_from(key_sum, 13 * suit, start, visit);
    while (++suit < 4) internal::visit_all_ranks(key_sum, 13 * suit, visit);
    return;
  }
  const internal::NextCardFlush flush(*this);
  for (; suit < 4; ++suit, start = 0) {
    if (suit == flush.suit) {
      for (int rank = start; rank < 13; ++rank) visit(13 * suit + rank, flush.strength_with(rank));
    } else if (flush.made) {
      const uint32_t strength = flush.strength();
      for (int rank = start; rank < 13; ++rank) visit(13 * suit + rank, strength);
    } else if (start == 0) {
      internal::visit_all_ranks(key_sum, 13 * suit, visit);
    } else {
      internal::visit_ranks_from(key_sum, 13 * suit, start, visit);
    }
  }
}

template <class Visit>
inline void HandState::for_each_strength_with(uint64_t cards, Visit&& visit) const {
  cards &= kFullDeckMask;
  if (cards == 0) return;
  if (cards + (cards & (0 - cards)) == kFullDeckMask + 1) {  // every card from the lowest one up
    for_each_strength_above(std::countr_zero(cards) - 1, visit);
    return;
  }
  const internal::NextCardFlush flush(*this);
  const auto key_sum = static_cast<uint32_t>(key);
  for (int suit = 0; suit < 4; ++suit) {
    for (uint32_t ranks = internal::suit_set(cards, suit); ranks != 0; ranks &= ranks - 1) {
      const int rank = std::countr_zero(ranks);
      const uint32_t strength =
          suit == flush.suit ? flush.strength_with(rank)
          : flush.made       ? flush.strength()
                             : internal::kPackedStrength[internal::rank_strength(key_sum + internal::kRankKey[rank])];
      visit(13 * suit + rank, strength);
    }
  }
}

}  // namespace corvu
