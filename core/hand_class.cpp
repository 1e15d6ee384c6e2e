// The hand classifier. Two-card games work on rank sets alone: the ranks held
// once, twice, three and four times (four ORs of the suits' rank sets), the
// suits' rank sets and the game's straight table give every category a hand
// can form, the game's order picks the best, and draws are straights one or
// two ranks away. Omaha games score the hole-card pairs with the evaluator
// (only two hole cards play) and apply the two-card rules to the pair that
// makes the best hand.
#include "hand_class.h"

#include <algorithm>
#include <bit>

#include "class_rules.h"
#include "hand_score.h"

namespace corvu::internal {
namespace {

constexpr uint32_t kAceRank = 1u << 12;
constexpr int kMaxBoardCards = 5;
constexpr int kMaxTriples = 10;  // C(5, 3)

// The highest rank of a rank set as a one-rank set (0 for the empty set).
constexpr uint32_t top_rank(uint32_t set) noexcept { return set ? 1u << (31 - std::countl_zero(set)) : 0; }
// The ranks above a one-rank set.
constexpr uint32_t ranks_above(uint32_t rank) noexcept { return ~((rank << 1) - 1) & kRankSetMask; }
// A rank set without its lowest rank.
constexpr uint32_t drop_lowest(uint32_t set) noexcept { return set & (set - 1); }
// The rank set of a card id.
constexpr uint32_t rank_of(int id) noexcept { return 1u << (id % 13); }

// The ranks of a card mask held at least once, twice, three and four times.
struct RankCounts {
  uint32_t ge1 = 0, ge2 = 0, ge3 = 0, ge4 = 0;
};
constexpr RankCounts rank_counts(uint64_t mask) noexcept {
  RankCounts c;
  for (int suit = 0; suit < 4; ++suit) {
    const uint32_t x = suit_set(mask, suit);
    c.ge4 |= c.ge3 & x;
    c.ge3 |= c.ge2 & x;
    c.ge2 |= c.ge1 & x;
    c.ge1 |= x;
  }
  return c;
}

// The board's ranks: all of them, those it holds exactly once and exactly
// twice, the top two (B1, B2; 0 when absent) and the lowest.
struct BoardRanks {
  uint32_t all, once, twice, top, second, lowest;
  explicit BoardRanks(uint64_t board) noexcept {
    const RankCounts c = rank_counts(board);
    all = c.ge1;
    once = c.ge1 & ~c.ge2;
    twice = c.ge2 & ~c.ge3;
    top = top_rank(all);
    second = top_rank(all & ~top);
    lowest = all & (0u - all);
  }
};

// What two hole cards of ranks high >= low (one-rank sets) do with the board:
// the first of the classes from top set down to nothing whose rule holds.
// Every rule is worked out, one bit each in the classes' order, and the
// lowest bit set picks the class: no branch on the (unpredictable) cards.
MadeClass holding_class(uint32_t high, uint32_t low, const BoardRanks& b, const ClassRules& rules) noexcept {
  static_assert(static_cast<int>(MadeClass::Nothing) - static_cast<int>(MadeClass::TopSet) == 15);
  const bool pocket = high == low;
  const bool set = pocket && (high & b.once);
  const bool both_paired = !pocket && (high & b.all) && (low & b.all);
  const bool top_pair = !pocket && (high == b.top || low == b.top);
  // A top pair's kicker: its place among the ranks of the deck that are not on the board.
  const uint32_t better_kickers = rules.ranks & ~b.all & ranks_above(high == b.top ? low : high);
  const uint32_t rules_held =
      uint32_t{set && rules.omaha && high == b.top} << 0 | uint32_t{set} << 1 |
      uint32_t{((high & b.twice) != 0) + ((low & b.twice) != 0) == 1} << 2 |
      uint32_t{both_paired && high == b.top && low == b.second} << 3 | uint32_t{both_paired} << 4 |
      uint32_t{pocket && high > b.top} << 5 | uint32_t{top_pair && better_kickers == 0} << 6 |
      uint32_t{top_pair && drop_lowest(drop_lowest(better_kickers)) == 0} << 7 | uint32_t{top_pair} << 8 |
      uint32_t{pocket && high < b.top && high > b.lowest} << 9 |
      uint32_t{b.second != 0 && (high == b.second || low == b.second)} << 10 |
      uint32_t{((high | low) & b.all) != 0} << 11 | uint32_t{pocket && high < b.lowest} << 12 |
      uint32_t{!pocket && low > b.top} << 13 | uint32_t{((high | low) & kAceRank) != 0} << 14 | uint32_t{1} << 15;
  return static_cast<MadeClass>(static_cast<int>(MadeClass::TopSet) + std::countr_zero(rules_held));
}

// The class a best hand of one of the five top categories gets when it uses a
// hole card; Nothing for the other categories.
MadeClass category_class(HandCategory category) noexcept {
  switch (category) {
    case HandCategory::StraightFlush: return MadeClass::StraightFlush;
    case HandCategory::FourOfAKind: return MadeClass::Quads;
    case HandCategory::FullHouse: return MadeClass::FullHouse;
    case HandCategory::Flush: return MadeClass::Flush;
    case HandCategory::Straight: return MadeClass::Straight;
    default: return MadeClass::Nothing;
  }
}

// The card counts of the four suits of a mask, suit s in bits 16s..16s+15:
// the suits' rank sets moved into 16-bit lanes, then counted lane by lane.
constexpr uint64_t suit_counts(uint64_t mask) noexcept {
  uint64_t x =
      (mask & 0x1FFF) | (mask >> 13 & 0x1FFF) << 16 | (mask >> 26 & 0x1FFF) << 32 | (mask >> 39 & 0x1FFF) << 48;
  x -= (x >> 1) & 0x5555555555555555ULL;
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return (x + (x >> 8)) & 0x001F001F001F001FULL;
}
constexpr int suit_count(uint64_t counts, int suit) noexcept { return static_cast<int>(counts >> (16 * suit) & 0x1F); }

// The five highest ranks of a rank set.
constexpr uint32_t top_five(uint32_t set) noexcept {
  while (bit_count(set) > 5) set = drop_lowest(set);
  return set;
}

constexpr uint32_t category_bit(HandCategory category) noexcept { return 1u << static_cast<int>(category); }

// The category of a strength of hand_score.h.
HandCategory category_of(uint32_t strength) noexcept {
  return static_cast<HandCategory>(packed_strength(strength) >> 20);
}

uint32_t straight_draw_flags(int ranks, bool omaha) noexcept {
  if (ranks >= 3 && omaha) return kWrap;
  if (ranks >= 2) return kOpenEnded;
  return ranks == 1 ? uint32_t{kGutshot} : 0u;
}

// The card ids of a mask, ascending; returns their number.
int ids_of(uint64_t mask, int* ids) noexcept {
  int n = 0;
  for (; mask; mask &= mask - 1) ids[n++] = std::countr_zero(mask);
  return n;
}

// The hand states of every three-card subset of a board's cards; returns
// their number.
int board_triples(const int* board, int n, HandState* triples) noexcept {
  int count = 0;
  for (int a = 0; a < n; ++a) {
    for (int b = a + 1; b < n; ++b) {
      for (int c = b + 1; c < n; ++c) triples[count++] = HandState{} + board[a] + board[b] + board[c];
    }
  }
  return count;
}

}  // namespace

uint32_t classify_two_card(uint64_t hole, uint64_t board, const ClassRules& rules) noexcept {
  const uint64_t all = hole | board;
  const RankCounts c = rank_counts(all);
  const uint32_t hole_ranks = rank_counts(hole).ge1;

  const uint64_t counts = suit_counts(all);
  // Five or more cards of a suit (one suit at most in seven cards): bit 2 of its count.
  const uint64_t five_plus = counts & (counts << 1 | counts << 2) & 0x0004000400040004ULL;
  const int flush_suit = five_plus ? std::countr_zero(five_plus) / 16 : -1;
  const uint32_t flush_ranks = five_plus ? suit_set(all, flush_suit) : 0;

  // Every category some five of the cards form; the game's order picks the best.
  uint32_t present = category_bit(HandCategory::HighCard);
  const bool two_paired = drop_lowest(c.ge2) != 0;
  if (c.ge2) present |= category_bit(HandCategory::OnePair);
  if (two_paired) present |= category_bit(HandCategory::TwoPair);
  if (c.ge3) present |= category_bit(HandCategory::ThreeOfAKind);
  if (c.ge3 && two_paired) present |= category_bit(HandCategory::FullHouse);
  if (c.ge4) present |= category_bit(HandCategory::FourOfAKind);
  if (rules.best_straight(c.ge1)) present |= category_bit(HandCategory::Straight);
  if (flush_ranks) {
    present |= category_bit(HandCategory::Flush);
    if (rules.best_straight(flush_ranks)) present |= category_bit(HandCategory::StraightFlush);
  }
  const HandCategory best = rules.best_category[present];

  // A straight or better counts when some best five cards take a hole card:
  // ranks that any of several cards can fill take the hole card's.
  bool uses_hole = false;
  switch (best) {
    case HandCategory::StraightFlush:
      uses_hole = (suit_set(hole, flush_suit) & rules.best_straight(flush_ranks)) != 0;
      break;
    case HandCategory::FourOfAKind: uses_hole = (hole_ranks & (c.ge4 | top_rank(c.ge1 & ~c.ge4))) != 0; break;
    case HandCategory::FullHouse: {
      const uint32_t three = top_rank(c.ge3);
      uses_hole = (hole_ranks & (three | top_rank(c.ge2 & ~three))) != 0;
      break;
    }
    case HandCategory::Flush: uses_hole = (suit_set(hole, flush_suit) & top_five(flush_ranks)) != 0; break;
    case HandCategory::Straight: uses_hole = (hole_ranks & rules.best_straight(c.ge1)) != 0; break;
    default: break;
  }
  const BoardRanks board_ranks(board);
  const uint32_t high = top_rank(hole_ranks);
  const uint32_t low = hole_ranks == high ? high : hole_ranks & ~high;
  const MadeClass made = uses_hole ? category_class(best) : holding_class(high, low, board_ranks, rules);

  const int board_cards = bit_count(board);
  if (board_cards > 4) return class_code(made, 0);
  uint32_t flags = 0;
  if (!rules.beats_or_ties(best, HandCategory::Flush)) {
    // Suits (16-bit lanes, counts below 8 here) holding a hole card and four,
    // or three, cards in all; four of one suit leave no room for three of another.
    const uint64_t held = suit_counts(hole);
    const uint64_t held_any = (held | held >> 1) & 0x0001000100010001ULL;
    const uint64_t b0 = counts & 0x0001000100010001ULL, b1 = counts >> 1 & 0x0001000100010001ULL,
                   b2 = counts >> 2 & 0x0001000100010001ULL;
    if (const uint64_t four = held_any & b2 & ~b1 & ~b0) {
      const int s = std::countr_zero(four) / 16;
      flags |= kFlushDraw;
      if (suit_set(hole, s) & top_rank(rules.ranks & ~suit_set(board, s))) flags |= kNutFlushDraw;
    } else if (board_cards == 3 && (held_any & ~b2 & b1 & b0)) {
      flags |= kBackdoorFlushDraw;
    }
  }
  if (!rules.beats_or_ties(best, HandCategory::Straight)) {
    // A rank new to the hand adds a straight and no pair, so the best hand
    // becomes that straight; it counts when the strongest straight formed
    // takes a hole card. Two new ranks likewise, for the backdoor draw.
    uint32_t one_away = 0;
    for (uint32_t rest = rules.one_rank_away[c.ge1]; rest; rest &= rest - 1) {
      const uint32_t rank = rest & (0u - rest);
      if (rules.best_straight(c.ge1 | rank) & hole_ranks) one_away |= rank;
    }
    bool two_away = false;
    if (!one_away && board_cards == 3) {
      for (uint32_t rest = rules.two_ranks_away[c.ge1]; rest && !two_away; rest &= rest - 1) {
        const uint32_t straight = rules.straights.sets[std::countr_zero(rest)];
        two_away = (rules.best_straight(c.ge1 | straight) & hole_ranks) != 0;
      }
    }
    flags |= straight_draw_flags(bit_count(one_away), false);
    if (!one_away && two_away) flags |= kBackdoorStraightDraw;
  }
  if ((flags & kFlushDraw) && (flags & (kOpenEnded | kGutshot))) flags |= kComboDraw;
  return class_code(made, flags);
}

BoardNuts::BoardNuts(uint64_t board) noexcept : board_(board) {
  std::array<int, kNumCards> board_ids{};
  HandState triples[kMaxTriples];
  const int triple_count = board_triples(board_ids.data(), ids_of(board, board_ids.data()), triples);
  std::array<Holding, kNumCards*(kNumCards - 1) / 2> all;
  size_t n = 0;
  for (int a = 0; a < kNumCards; ++a) {
    if (board >> a & 1) continue;
    for (int b = a + 1; b < kNumCards; ++b) {
      if (board >> b & 1) continue;
      uint32_t strength = 0;
      for (int t = 0; t < triple_count; ++t) strength = std::max(strength, score(triples[t] + a + b));
      all[n++] = {(uint64_t{1} << a) | (uint64_t{1} << b), strength};
    }
  }
  count_ = std::min(n, kKept);
  std::partial_sort_copy(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n), best_.begin(),
                         best_.begin() + static_cast<std::ptrdiff_t>(count_),
                         [](const Holding& x, const Holding& y) { return x.strength > y.strength; });
}

bool BoardNuts::beaten(uint64_t hole, uint32_t strength) const noexcept {
  for (size_t i = 0; i < count_; ++i) {
    if (!(best_[i].cards & hole)) return best_[i].strength > strength;
  }
  return false;
}

uint32_t classify_omaha(uint64_t hole, uint64_t board, const ClassRules& rules, const BoardNuts& nuts) noexcept {
  int hole_ids[kMaxHoleCards + 1], board_ids[kMaxBoardCards + 1];
  const int holes = ids_of(hole, hole_ids);
  const int board_cards = ids_of(board, board_ids);
  HandState triples[kMaxTriples];
  const int triple_count = board_triples(board_ids, board_cards, triples);

  // Each pair of hole cards with its best three board cards.
  constexpr int kMaxPairs = kMaxHoleCards * (kMaxHoleCards - 1) / 2;
  uint32_t pair_strength[kMaxPairs];
  uint32_t best = 0;
  for (int i = 0, p = 0; i < holes; ++i) {
    for (int j = i + 1; j < holes; ++j, ++p) {
      const HandState pair = HandState{} + hole_ids[i] + hole_ids[j];
      uint32_t strength = 0;
      for (int t = 0; t < triple_count; ++t) strength = std::max(strength, score(pair + triples[t]));
      pair_strength[p] = strength;
      best = std::max(best, strength);
    }
  }
  const HandCategory category = category_of(best);
  const BoardRanks board_ranks(board);
  MadeClass made = category_class(category);
  if (made == MadeClass::Nothing) {
    // The pair that makes the best hand; of several, the one whose class comes first.
    for (int i = 0, p = 0; i < holes; ++i) {
      for (int j = i + 1; j < holes; ++j, ++p) {
        if (pair_strength[p] != best) continue;
        const uint32_t a = rank_of(hole_ids[i]), b = rank_of(hole_ids[j]);
        made = std::min(made, holding_class(std::max(a, b), std::min(a, b), board_ranks, rules));
      }
    }
  }

  uint32_t flags = nuts.beaten(hole, best) ? 0u : uint32_t{kNuts};
  uint32_t straight_outs = 0;
  if (board_cards <= 4 && !rules.beats_or_ties(category, HandCategory::Flush)) {
    for (int s = 0; s < 4; ++s) {
      const uint32_t held = suit_set(hole, s), on_board = suit_set(board, s);
      if (bit_count(held) >= 2 && bit_count(on_board) == 2) {
        flags |= kFlushDraw;
        if (held & top_rank(rules.ranks & ~on_board)) flags |= kNutFlushDraw;
      }
    }
  }
  if (board_cards <= 4 && !rules.beats_or_ties(category, HandCategory::Straight)) {
    // Ranks that complete a straight with some pair of hole cards and two
    // board cards; each is kept when the best hand with it is that straight
    // (flushes aside, which a suit of the card avoids).
    uint32_t candidates = 0;
    for (int i = 0; i < holes; ++i) {
      for (int j = i + 1; j < holes; ++j) {
        const uint32_t pair = rank_of(hole_ids[i]) | rank_of(hole_ids[j]);
        if (bit_count(pair) != 2) continue;
        for (int k = 0; k < rules.straights.count; ++k) {
          const uint32_t straight = rules.straights.sets[k];
          if ((straight & pair) != pair) continue;
          const uint32_t missing = straight & ~pair & ~board_ranks.all;
          if (bit_count(missing) == 1) candidates |= missing;
        }
      }
    }
    uint32_t completing = 0;
    for (uint32_t rest = candidates; rest; rest &= rest - 1) {
      const int rank = std::countr_zero(rest);
      uint32_t after = best;
      for (int i = 0; i < holes; ++i) {
        for (int j = i + 1; j < holes; ++j) {
          const uint32_t pair_key = kRankKey[hole_ids[i] % 13] + kRankKey[hole_ids[j] % 13] + kRankKey[rank];
          for (int a = 0; a < board_cards; ++a) {
            for (int b = a + 1; b < board_cards; ++b) {
              after =
                  std::max(after, rank_strength(pair_key + kRankKey[board_ids[a] % 13] + kRankKey[board_ids[b] % 13]));
            }
          }
        }
      }
      if (category_of(after) == HandCategory::Straight) completing |= 1u << rank;
    }
    flags |= straight_draw_flags(bit_count(completing), true);
    const RankCounts held = rank_counts(hole);
    for (uint32_t rest = completing; rest; rest &= rest - 1) {
      const uint32_t rank = rest & (0u - rest);
      straight_outs +=
          4 - ((held.ge1 & rank) != 0) - ((held.ge2 & rank) != 0) - ((held.ge3 & rank) != 0) - ((held.ge4 & rank) != 0);
    }
  }
  return class_code(made, flags, straight_outs);
}

uint32_t classify_hand(uint64_t hole, uint64_t board, const ClassRules& rules) noexcept {
  hole &= kFullDeckMask;
  board &= kFullDeckMask;
  if (!rules.omaha) return classify_two_card(hole, board, rules);
  const BoardNuts nuts(board);
  return classify_omaha(hole, board, rules, nuts);
}

ClassInputError class_input_error(uint64_t hole, uint64_t board, const ClassRules& rules) noexcept {
  hole &= kFullDeckMask;
  board &= kFullDeckMask;
  if (bit_count(hole) != rules.hole_cards) return ClassInputError::HoleCount;
  const int board_cards = bit_count(board);
  if (board_cards < 3 || board_cards > kMaxBoardCards) return ClassInputError::BoardCount;
  if (hole & board) return ClassInputError::Overlap;
  if ((hole | board) & ~rules.deck) return ClassInputError::OffDeck;
  return ClassInputError::None;
}

size_t first_invalid_class_input(const uint64_t* holes, const uint64_t* boards, size_t n,
                                 const ClassRules& rules) noexcept {
  for (size_t i = 0; i < n; ++i) {
    if (class_input_error(holes[i], boards[i], rules) != ClassInputError::None) return i;
  }
  return n;
}

void classify_hands(const uint64_t* holes, const uint64_t* boards, size_t n, const ClassRules& rules,
                    uint32_t* out) noexcept {
  if (!rules.omaha) {
    for (size_t i = 0; i < n; ++i)
      out[i] = classify_two_card(holes[i] & kFullDeckMask, boards[i] & kFullDeckMask, rules);
    return;
  }
  if (n == 0) return;
  BoardNuts nuts(boards[0] & kFullDeckMask);
  for (size_t i = 0; i < n; ++i) {
    const uint64_t board = boards[i] & kFullDeckMask;
    if (board != nuts.board()) nuts = BoardNuts(board);
    out[i] = classify_omaha(holes[i] & kFullDeckMask, board, rules, nuts);
  }
}

}  // namespace corvu::internal
