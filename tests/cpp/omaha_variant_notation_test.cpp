// The Omaha notation for 5 and 6 hole cards and the hi-lo games (PLO5, PLO6,
// PLO8, Big O), the extended items ("random", "15%") and the strongest hands
// of those games, checked against a matcher written here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <stdexcept>
#include <string>
#include <vector>

#include "corvu/ranges.h"
#include "hand_ranking.h"
#include "range_internal.h"
#include "test_util.h"
#include "variant_ranking.h"

namespace corvu {
namespace {

// Independent matcher: the hand holds at least the pattern's ranks, and its
// suit counts fit the shape (no suit above two; ds two or more suits of two,
// ss one, r none).
bool oracle_matches(uint64_t hand, const std::string& ranks, const std::string& shape) {
  // A card id holds the suit in id / 13 and the rank in id % 13, so adding 2 puts ranks at 2 to
  // 14. The arrays have 15 slots for that reason, and slots 0 and 1 stay zero.
  std::array<int, 15> have{}, need{};
  std::array<int, 4> suits{};
  for (int id = 0; id < 52; ++id) {
    if (hand >> id & 1) {
      ++have[id % 13 + 2];
      ++suits[id / 13];
    }
  }
  // A '*' adds no need, so it accepts any card. Repeated symbols add up: "AA***" sets need[14] to
  // 2, and a hand with three aces still matches because the test below is "at least". The lookup
  // result is dereferenced unchecked, so patterns may hold rank symbols and '*' only.
  for (const char ch : ranks) {
    if (ch != '*') ++need[*try_rank_from_char(ch)];
  }
  for (int r = 2; r <= 14; ++r) {
    if (have[r] < need[r]) return false;
  }
  // Without a shape the suits are free, even three or more cards of one suit. With a shape, such a
  // hand is refused on the next line before pairs are counted.
  if (shape.empty()) return true;
  if (*std::max_element(suits.begin(), suits.end()) > 2) return false;
  const auto pairs = std::count(suits.begin(), suits.end(), 2);
  // "ds" is two or more because six cards with no suit above two fall 2-2-2-0 or 2-2-1-1. Five
  // cards fall 2-2-1-0 or 2-1-1-1. So five cards are never rainbow and six are never single
  // suited, which the refusal cases below rely on.
  return shape == "ds" ? pairs >= 2 : shape == "ss" ? pairs == 1 : pairs == 0;
}

uint64_t random_hand(FastRng& rng, int cards) {
  uint64_t used = 0;
  return test::draw_cards(rng, kFullDeckMask, used, cards);
}

TEST(OmahaVariantNotation, PatternsMatchTheMatcher) {
  const struct {
    GameType game;
    const char* ranks;
    const char* shape;
  } cases[] = {
      {GameType::Plo5, "AA***", ""},    {GameType::Plo5, "AKQJT", ""},  {GameType::Plo5, "KK***", "ds"},
      {GameType::Plo5, "9876*", "ss"},  {GameType::BigO, "A2***", ""},  {GameType::BigO, "A23**", "ds"},
      {GameType::Plo6, "AAKK**", "ds"}, {GameType::Plo6, "QQ****", ""}, {GameType::Plo8, "A2**", ""},
      {GameType::Plo8, "A23*", "ss"},   {GameType::Plo8, "****", "r"},
  };
  FastRng rng(19);
  for (const auto& c : cases) {
    const std::string text = std::string(c.ranks) + c.shape;
    SCOPED_TRACE(text);
    const Range range = Range::from_string(text, c.game);
    EXPECT_EQ(range.game(), c.game);
    const std::vector<Combo>& combos = range.combos();
    // The binary searches below need ascending masks, so the order is checked first.
    EXPECT_TRUE(
        std::is_sorted(combos.begin(), combos.end(), [](const Combo& a, const Combo& b) { return a.mask < b.mask; }));
    const int cards = hole_card_count(c.game);
    // Five-card games can be enumerated in full. An equal count, together with the loop below that
    // tests each combo of the range, leaves no room for a missing hand as long as masks are
    // distinct. Games with four or six cards rely on the random hands instead.
    if (cards == 5) {  // every hand
      uint64_t count = 0;
      internal::for_each_hand(5, [&](uint64_t hand) { count += oracle_matches(hand, c.ranks, c.shape); });
      EXPECT_EQ(range.size(), count);
    }
    for (const Combo& combo : combos) ASSERT_TRUE(oracle_matches(combo.mask, c.ranks, c.shape));
    // Hands that match are in the range (random hands, and the range's own
    // hands with one card changed).
    for (int i = 0; i < 20000; ++i) {
      const uint64_t hand = random_hand(rng, cards);
      // The comparison reads masks only, so the weight of the probe combo has no effect on the
      // search.
      const bool in = std::binary_search(combos.begin(), combos.end(), Combo{hand, 1.0},
                                         [](const Combo& a, const Combo& b) { return a.mask < b.mask; });
      ASSERT_EQ(in, oracle_matches(hand, c.ranks, c.shape)) << internal::describe_mask(hand);
    }
  }
  // Six cards: the count of hands with at least two aces, by formula.
  EXPECT_EQ(Range::from_string("AA****", GameType::Plo6).size(), 6u * 194580 + 4u * 17296 + 1u * 1128);
}

TEST(OmahaVariantNotation, ItemsWeightsAndProgressions) {
  const struct {
    GameType game;
    const char* text;
    std::vector<const char*> same_as;  // items whose union the text must equal
  } cases[] = {
      {GameType::Plo5, "JJ***+", {"JJ***", "QQ***", "KK***", "AA***"}},
      {GameType::Plo5, "AKQJT-QJT98", {"AKQJT", "KQJT9", "QJT98"}},
      {GameType::Plo6, "KK****-QQ****", {"KK****", "QQ****"}},
      {GameType::Plo8, "A2**,A3**", {"A2**", "A3**"}},
      {GameType::BigO, "AsAd2c3hKd", {"AsAd2c3hKd"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The union starts from an empty range of the same game, so the expected side is built from
    // single patterns and never uses the progression or comma syntax under test.
    Range expected({}, c.game);
    for (const char* item : c.same_as) expected = range_union(expected, Range::from_string(item, c.game));
    EXPECT_EQ(Range::from_string(c.text, c.game).combos(), expected.combos());
  }
  const Range weighted = parse_extended_range("AA***:50%, KKQQ*:0.25", GameType::Plo5);
  EXPECT_EQ(weighted.game(), GameType::Plo5);
  for (const Combo& combo : weighted.combos()) {
    // The constant has bits 12, 25, 38 and 51 set, the ace of each suit. A hand with two aces and
    // KKQQ would need six cards, so the two items share no five-card hand and their different
    // weights cannot conflict.
    const bool aces = std::popcount(combo.mask & 0x8004002001000ULL) >= 2;
    EXPECT_EQ(combo.weight, aces ? 0.5 : 0.25);
  }
  // C(52, 5) = 2,598,960 five-card hands, and C(52, 4) = 270,725 for the four-card game below.
  EXPECT_EQ(parse_extended_range("random", GameType::Plo5).size(), 2598960u);
  EXPECT_EQ(parse_extended_range("any", GameType::BigO).size(), 2598960u);
  EXPECT_EQ(parse_extended_range("****", GameType::Plo8).size(), 270725u);
}

TEST(OmahaVariantNotation, RefusalsNameTheGameAndTheItem) {
  const struct {
    GameType game;
    const char* text;
    const char* message;  // a piece of the message
  } cases[] = {
      {GameType::Plo5, "AA**", "PLO5 range item \"AA**\": \"AA**\" has 4 rank symbol(s); a rank pattern is exactly 5"},
      {GameType::Plo5, "AA****", "a PLO5 pattern has exactly 5 rank symbols"},
      {GameType::Plo5, "AA***r", "no 5-card hand is rainbow"},
      {GameType::Plo6, "AA****ss", "no 6-card hand is single suited"},
      {GameType::BigO, "AsAsKhKcQd", "Big O range item \"AsAsKhKcQd\": duplicate card \"As\""},
      {GameType::Plo8, "AA***", "PLO8 range item"},
      {GameType::Plo5, "AA***:2", "is not in (0.0, 1.0]"},
      {GameType::Plo5, "AA***:0.5,AsAdKsKdQs:1", "conflicting weights for combo"},
      {GameType::Plo6, "******", "more hands than a PLO6 range may hold (4194304)"},
      {GameType::Plo6, "AA****,KK****,QQ****,JJ****", "more than a PLO6 range may hold"},
  };
  // Only a piece of each message is searched for, so a case pins the wording that tells the
  // refusals apart and leaves the rest free.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string message =
        test::error_of<std::invalid_argument>([&] { (void)Range::from_string(c.text, c.game); });
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
  // C(52, 6) = 20,358,520 hands is above the limit of 4,194,304 quoted in the cases, so the full
  // PLO6 range is refused. A share of 0.3 is about 6.1 million and is refused too, while the 0.1
  // used in the ranking test is about 2 million and fits.
  const std::string random =
      test::error_of<std::invalid_argument>([] { (void)parse_extended_range("random", GameType::Plo6); });
  EXPECT_NE(random.find("PLO6 range item \"random\": every PLO6 hand"), std::string::npos) << random;
  EXPECT_THROW((void)Range::all(GameType::Plo6), std::invalid_argument);
  EXPECT_THROW((void)strongest_hands(0.3, GameType::Plo6), std::invalid_argument);
}

TEST(OmahaVariantRanking, StrongestHandsTakeWholeKeysStrongestFirst) {
  for (const GameType game : {GameType::Plo5, GameType::Plo8, GameType::BigO}) {
    SCOPED_TRACE(static_cast<int>(game));
    const Range top = strongest_hands(0.05, game);
    const Range wider = strongest_hands(0.2, game);
    EXPECT_EQ(top.game(), game);
    const double all = game == GameType::Plo8 ? 270725.0 : 2598960.0;
    // Hands are taken a whole key at a time, so the size can miss the asked share a little. The
    // tolerance is one percentage point of all hands.
    EXPECT_NEAR(static_cast<double>(top.size()) / all, 0.05, 0.01);
    EXPECT_EQ(range_intersection(top, wider).size(), top.size());
    // Whole keys: every hand of a taken key is in the range.
    std::vector<uint64_t> keys;
    // Hands of the same key add it repeatedly. The duplicates do no harm, since the search only
    // asks whether a key is present.
    for (const Combo& c : top.combos()) keys.push_back(internal::variant_class_key(c.mask));
    std::sort(keys.begin(), keys.end());
    size_t members = 0;
    // Each hand of the game whose key was taken is counted. A key taken only in part would bring
    // in hands that the range lacks and make members larger than top.size().
    internal::for_each_hand(hole_card_count(game), [&](uint64_t hand) {
      members += std::binary_search(keys.begin(), keys.end(), internal::variant_class_key(hand));
    });
    EXPECT_EQ(members, top.size());
    // Aces rank high, a low rainbow without pairs does not.
    const bool hi_lo = is_hi_lo(game);
    // The patterns follow the number of hole cards and the kind of game: four symbols for PLO8,
    // five for the others, with low cards beside the aces in hi-lo games. The "r" suffix is used
    // for four cards only, because a five-card rainbow pattern is refused.
    const Range aces = Range::from_string(game == GameType::Plo8 ? "AA23" : hi_lo ? "AA23*" : "AAKK*", game);
    const Range rags = Range::from_string(game == GameType::Plo8 ? "Q962r" : "Q962*", game);
    // One shared hand is enough for the aces, while the rags must have none at all in the top
    // range.
    EXPECT_FALSE(range_intersection(aces, top).empty());
    EXPECT_TRUE(range_intersection(rags, top).empty());
  }
  EXPECT_NEAR(static_cast<double>(strongest_hands(0.1, GameType::Plo6).size()) / 20358520.0, 0.1, 0.01);
}

}  // namespace
}  // namespace corvu
