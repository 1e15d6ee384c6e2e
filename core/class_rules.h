// The per-game description the hand classifier works from: which category
// beats which, the straights, the ranks of the deck, the hole cards and the
// Omaha rule, plus the look-up tables derived from them. A new game is one
// more entry (make_class_rules with its facts) and its tests.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "corvu/cards.h"
#include "corvu/evaluation.h"
#include "hand_class.h"

namespace corvu::internal {

// A 13-bit rank set (bit rank - 2) of the given ranks 2..14.
constexpr uint32_t rank_set(std::initializer_list<int> ranks) noexcept {
  uint32_t set = 0;
  for (const int rank : ranks) set |= 1u << (rank - 2);
  return set;
}

// The five-rank runs from `lowest_high` (the high card of the lowest run) up
// to ace high, after an optional wheel-like straight whose ace plays low.
struct StraightList {
  std::array<uint32_t, 10> sets{};  // rank sets, weakest first
  int count = 0;
};
constexpr StraightList straight_list(uint32_t low_ace_straight, int lowest_high) noexcept {
  StraightList list;
  if (low_ace_straight) list.sets[list.count++] = low_ace_straight;
  for (int high = lowest_high; high <= 14; ++high) list.sets[list.count++] = 0x1Fu << (high - 6);
  return list;
}

struct ClassRules {
  int hole_cards = 2;
  bool omaha = false;  // the best hand takes exactly two hole and three board cards
  uint32_t ranks = 0;  // the deck's ranks, a rank set
  uint64_t deck = 0;   // the deck's cards, a card mask
  StraightList straights;
  // By HandCategory (1..9): its place in the game's order; a larger place wins.
  std::array<uint8_t, 10> place{};
  // By rank set: the rank set of the strongest straight it holds, 0 for none.
  std::array<uint16_t, 8192> strongest_straight{};
  // By rank set: the ranks whose addition makes a straight (a rank set), and
  // the straights two ranks away (bit i for straight i).
  std::array<uint16_t, 8192> one_rank_away{};
  std::array<uint16_t, 8192> two_ranks_away{};
  // By the set of categories a hand can form (bit = HandCategory): the best.
  std::array<HandCategory, 1024> best_category{};
  // The classes and the draw flags (bit indices) the game has, in the order
  // tables list them: strongest class first, then the flags.
  std::array<MadeClass, kMadeClassCount> classes{};
  int class_count = 0;
  std::array<uint8_t, kDrawFlagCount> flags{};
  int flag_count = 0;

  constexpr bool beats_or_ties(HandCategory a, HandCategory b) const noexcept {
    return place[static_cast<int>(a)] >= place[static_cast<int>(b)];
  }
  // The strongest straight in a rank set (0 when it holds none).
  constexpr uint32_t best_straight(uint32_t ranks_held) const noexcept {
    return strongest_straight[ranks_held & 0x1FFF];
  }
};

// The rules of a game: its categories from weakest to strongest, its
// straights, its deck's ranks and its hole cards.
constexpr ClassRules make_class_rules(std::initializer_list<HandCategory> weakest_first, StraightList straights,
                                      uint32_t ranks, int hole_cards, bool omaha) noexcept {
  ClassRules rules;
  rules.hole_cards = hole_cards;
  rules.omaha = omaha;
  rules.ranks = ranks;
  for (int suit = 0; suit < 4; ++suit) rules.deck |= uint64_t{ranks} << (13 * suit);
  rules.straights = straights;
  uint8_t place = 1;
  for (const HandCategory category : weakest_first) rules.place[static_cast<int>(category)] = place++;
  for (uint32_t set = 0; set < 8192; ++set) {
    for (int i = 0; i < straights.count; ++i) {
      const uint32_t missing = straights.sets[i] & ~set;
      if (!missing) rules.strongest_straight[set] = static_cast<uint16_t>(straights.sets[i]);
      if (std::popcount(missing) == 1) rules.one_rank_away[set] |= static_cast<uint16_t>(missing);
      if (std::popcount(missing) == 2) rules.two_ranks_away[set] |= static_cast<uint16_t>(1u << i);
    }
  }
  for (uint32_t present = 0; present < 1024; ++present) {
    HandCategory best = HandCategory::HighCard;
    for (int c = 1; c <= 9; ++c) {
      const auto category = static_cast<HandCategory>(c);
      if ((present >> c & 1) && rules.place[c] > rules.place[static_cast<int>(best)]) best = category;
    }
    rules.best_category[present] = best;
  }
  // Classes: the five best-hand classes in the game's order, the three-card
  // holdings placed among them where three of a kind stands, then the rest.
  const auto add_class = [&rules](MadeClass made) { rules.classes[rules.class_count++] = made; };
  constexpr std::array<std::pair<HandCategory, MadeClass>, 5> made_by_category = {{
      {HandCategory::StraightFlush, MadeClass::StraightFlush},
      {HandCategory::FourOfAKind, MadeClass::Quads},
      {HandCategory::FullHouse, MadeClass::FullHouse},
      {HandCategory::Flush, MadeClass::Flush},
      {HandCategory::Straight, MadeClass::Straight},
  }};
  for (int p = 9; p >= 1; --p) {
    for (const auto& [category, made] : made_by_category) {
      if (rules.place[static_cast<int>(category)] == p) add_class(made);
    }
    if (rules.place[static_cast<int>(HandCategory::ThreeOfAKind)] == p) {
      if (omaha) add_class(MadeClass::TopSet);
      add_class(MadeClass::Set);
      add_class(MadeClass::Trips);
    }
  }
  for (int c = static_cast<int>(MadeClass::TopTwoPair); c < kMadeClassCount; ++c) add_class(static_cast<MadeClass>(c));
  const auto add_flag = [&rules](DrawFlag flag) {
    rules.flags[rules.flag_count++] = static_cast<uint8_t>(std::countr_zero(static_cast<uint32_t>(flag)));
  };
  if (omaha) {
    for (const DrawFlag flag : {kNuts, kFlushDraw, kNutFlushDraw, kWrap, kOpenEnded, kGutshot}) add_flag(flag);
  } else {
    for (const DrawFlag flag :
         {kComboDraw, kFlushDraw, kNutFlushDraw, kOpenEnded, kGutshot, kBackdoorFlushDraw, kBackdoorStraightDraw}) {
      add_flag(flag);
    }
  }
  return rules;
}

// The rules of a game; the hi-lo games take those of their high hand.
const ClassRules& class_rules(GameType game) noexcept;

// Short deck (36 cards, 6 to ace; A-6-7-8-9 is the lowest straight; a flush
// beats a full house), in its two forms: three of a kind above a straight
// ("shortdeck") or below it ("shortdeck-straight").
extern const ClassRules kShortDeckRules;
extern const ClassRules kShortDeckStraightRules;

}  // namespace corvu::internal
