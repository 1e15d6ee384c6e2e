// The games' entries for the hand classifier.
#include "class_rules.h"

namespace corvu::internal {
namespace {

using enum HandCategory;

constexpr uint32_t kAllRanks = 0x1FFF;
// Six to ace.
constexpr uint32_t kShortDeckRanks = rank_set({6, 7, 8, 9, 10, 11, 12, 13, 14});

// A-2-3-4-5 up to T-J-Q-K-A.
constexpr StraightList kStraights = straight_list(rank_set({14, 2, 3, 4, 5}), 6);
// A-6-7-8-9 up to T-J-Q-K-A.
constexpr StraightList kShortDeckStraights = straight_list(rank_set({14, 6, 7, 8, 9}), 10);

// The 52-card games: Hold'em, and Omaha with its hole cards.
constexpr ClassRules standard_rules(int hole_cards, bool omaha) {
  return make_class_rules({HighCard, OnePair, TwoPair, ThreeOfAKind, Straight, Flush, FullHouse, FourOfAKind,
                           StraightFlush},
                          kStraights, kAllRanks, hole_cards, omaha);
}

constexpr ClassRules kHoldemRules = standard_rules(2, false);
constexpr ClassRules kPloRules = standard_rules(4, true);
constexpr ClassRules kPlo5Rules = standard_rules(5, true);
constexpr ClassRules kPlo6Rules = standard_rules(6, true);

}  // namespace

constexpr ClassRules kShortDeckRules =
    make_class_rules({HighCard, OnePair, TwoPair, Straight, ThreeOfAKind, FullHouse, Flush, FourOfAKind, StraightFlush},
                     kShortDeckStraights, kShortDeckRanks, 2, false);
constexpr ClassRules kShortDeckStraightRules =
    make_class_rules({HighCard, OnePair, TwoPair, ThreeOfAKind, Straight, FullHouse, Flush, FourOfAKind, StraightFlush},
                     kShortDeckStraights, kShortDeckRanks, 2, false);

// Hi-lo games are classified by their high hand.
const ClassRules& class_rules(GameType game) noexcept {
  switch (game) {
    case GameType::Plo:
    case GameType::Plo8: return kPloRules;
    case GameType::Plo5:
    case GameType::BigO: return kPlo5Rules;
    case GameType::Plo6: return kPlo6Rules;
    case GameType::ShortDeck: return kShortDeckRules;
    case GameType::ShortDeckStraight: return kShortDeckStraightRules;
    default: return kHoldemRules;
  }
}

}  // namespace corvu::internal
