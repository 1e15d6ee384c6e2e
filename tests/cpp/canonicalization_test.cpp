/*
 * Checks the suit canonicalization functions, which rename suits so that situations differing only
 * in suits can share one form, and the two-card hand names such as AKs. Fixed examples pin exact
 * outputs, then random situations test the general properties. strict_by_brute_force supplies the
 * expected strict form, and is_renaming_of confirms that hero and board moved together. The strict
 * form has to be the same for all renamings of an input, while the unversioned one is only held to
 * be an idempotent renaming. Error tests compare whole messages, so rewording one in the library
 * breaks them.
 */
#include "corvu/canonicalization.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>

#include "canon_test_util.h"

namespace corvu {
namespace {

using test::invalid_argument_of;
using test::mask_of;

using test::all_suit_maps;
using test::rename_suits;
using test::text_of;

// Bits 52 to 63, which stand for no card. Tests OR them into valid masks to show that the result
// does not change.
constexpr uint64_t kHighBits = ~kFullDeckMask;

// Independent definition of the strict form: of all 24 renamings, the one whose
// per-suit keys (board pattern, hero pattern), read from clubs to spades, are
// lexicographically largest.
MaskPair strict_by_brute_force(uint64_t hero, uint64_t board) {
  MaskPair best{};
  std::array<uint64_t, 4> best_keys{};
  bool first = true;
  for (const auto& m : all_suit_maps()) {
    const uint64_t h = rename_suits(hero, m);
    const uint64_t b = rename_suits(board, m);
    std::array<uint64_t, 4> keys{};
    // Packs a suit into 26 bits, board pattern in the upper 13 and hero pattern in the lower 13,
    // so hero cards count only between suits with equal board patterns. For Ad on KcKd the clubs
    // key is 0x800 << 13 and the diamonds key is that plus 0x1000, so the renaming that swaps the
    // two wins and the hero becomes Ac.
    for (int s = 0; s < 4; ++s) keys[s] = (((b >> (13 * s)) & 0x1FFF) << 13) | ((h >> (13 * s)) & 0x1FFF);
    // std::array compares from index 0, so clubs decide first and spades last. Renamings with
    // equal keys give equal masks, because the keys hold all 52 card bits of both, so it does not
    // matter which of them is kept.
    if (first || keys > best_keys) {
      best = {h, b};
      best_keys = keys;
      first = false;
    }
  }
  return best;
}

// Applies one map to both masks at a time, so a hero and board renamed by different maps do not
// pass unless some single map explains both.
bool is_renaming_of(MaskPair result, uint64_t hero, uint64_t board) {
  for (const auto& m : all_suit_maps()) {
    if (MaskPair{rename_suits(hero, m), rename_suits(board, m)} == result) return true;
  }
  return false;
}

// suit_map holds the new suit at the index of the old one. For AhKd2h the patterns are hearts
// 0x1001, diamonds 0x800 and zero for the rest, so hearts become clubs, diamonds stay, and the
// empty clubs and spades follow in their old order: {2, 1, 0, 3}.
TEST(CanonicalBoard, Examples) {
  const struct {
    const char* board;
    const char* canonical;  // ascending ids
    std::array<int, 4> suit_map;
  } cases[] = {
      {"AhKd2h", "2cAcKd", {2, 1, 0, 3}},  // hearts (A, 2) above diamonds (K)
      {"KsQs2d", "QcKc2d", {2, 1, 3, 0}},
      {"KhQh2c", "QcKc2d", {1, 2, 0, 3}},
      {"7c7d", "7c7d", {0, 1, 2, 3}},  // equal patterns keep their order
      {"", "", {0, 1, 2, 3}},
      {"2s", "2c", {1, 2, 3, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.board);
    const uint64_t board = mask_of(c.board);
    EXPECT_EQ(text_of(canonicalize_board(board)), c.canonical);
    // Starts at -1, which is no suit, so an entry the call leaves unwritten fails the comparison
    // below.
    std::array<int, 4> map{-1, -1, -1, -1};
    EXPECT_EQ(canonicalize_board_with_suit_map(board, map.data()), canonicalize_board(board));
    EXPECT_EQ(map, c.suit_map);
    // Applying the returned map by hand must lead to the same board, which ties the map to the
    // mask result.
    EXPECT_EQ(rename_suits(board, map), canonicalize_board(board));
    EXPECT_EQ(canonicalize_board(board | kHighBits), canonicalize_board(board));
    EXPECT_EQ(canonicalize_board_cards(mask_to_cards(board)), mask_to_cards(canonicalize_board(board)));
  }
}

// In the third case the board ranks hearts (4) above diamonds (3) above clubs (2), so clubs and
// hearts trade places: Ac turns into Ah while Ad stays. The hero follows the suits the board has
// settled.
TEST(CanonicalHeroAndBoard, StrictExamples) {
  const struct {
    const char* hero;
    const char* board;
    const char* canonical_hero;
    const char* canonical_board;
  } cases[] = {
      {"AhKs", "QhJd2c", "AcKs", "QcJd2h"},
      {"Ad", "KcKd", "Ac", "KcKd"},  // equal board patterns, larger hero pattern first
      {"AcAd", "2c3d4h", "AdAh", "4c3d2h"},
      {"", "Kc5cKd7d", "", "7cKc5dKd"},  // both renamings of this board agree
      {"", "Kd5dKc7c", "", "7cKc5dKd"},
      {"Ks2h", "", "Kc2d", ""},  // with an empty board the hero patterns decide
      {"2h3h", "", "2c3c", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.hero) + " / " + c.board);
    const auto [h, b] = canonicalize_hero_and_board_strict(mask_of(c.hero), mask_of(c.board));
    EXPECT_EQ(text_of(h), c.canonical_hero);
    EXPECT_EQ(text_of(b), c.canonical_board);
  }
  EXPECT_EQ(canonicalize_hero_and_board_strict(mask_of("AhKs") | kHighBits, mask_of("QhJd2c") | kHighBits),
            (MaskPair{mask_of("AcKs"), mask_of("QcJd2h")}));
}

// Suits are ordered here by top board rank, not by the full pattern the strict form compares. In
// the first case clubs (K, 5) and diamonds (K, 7) tie on the king and stay put, whereas the strict
// form swaps them because 0x820 is above 0x808.
TEST(CanonicalHeroAndBoard, UnversionedExamples) {
  const struct {
    const char* hero;
    const char* board;
    const char* canonical_hero;
    const char* canonical_board;
  } cases[] = {
      {"", "Kc5cKd7d", "", "5cKc7dKd"},  // ties on the top board rank keep the old order,
      {"", "Kd5dKc7c", "", "7cKc5dKd"},  // so renamings of one board can differ
      {"Ad", "KcKd", "Ad", "KcKd"},      // hero cards do not break board ties
      {"As", "2c", "Ad", "2c"},          // a suit with board cards comes first
      {"2sAh", "", "Ac2d", ""},          // without board cards, by top hero rank
      {"AhKs", "QhJd2c", "AcKs", "QcJd2h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.hero) + " / " + c.board);
    const uint64_t hero = mask_of(c.hero);
    const uint64_t board = mask_of(c.board);
    const auto [h, b] = canonicalize_hero_and_board(hero, board);
    EXPECT_EQ(text_of(h), c.canonical_hero);
    EXPECT_EQ(text_of(b), c.canonical_board);
    EXPECT_EQ(canonicalize_hero_and_board(hero | kHighBits, board | kHighBits), (MaskPair{h, b}));
    // The board-only helper has to agree with the board half computed for an empty hero.
    EXPECT_EQ(detail::legacy_canonicalize_board(board), canonicalize_hero_and_board(0, board).second);
    const auto [hc, bc] = canonicalize_hero_and_board_cards(mask_to_cards(hero), mask_to_cards(board));
    EXPECT_EQ(hc, mask_to_cards(h));
    EXPECT_EQ(bc, mask_to_cards(b));
  }
}

// The defining properties on many random situations: every renaming of the
// suits gives the same strict form, the form is a renaming of the input,
// canonicalizing it again changes nothing, and it matches the brute force.
TEST(CanonicalHeroAndBoard, StrictFormIsInvariantUnderEverySuitRenaming) {
  // The fixed seed replays the same situations on each run, and the trace in the loop prints the
  // cards of a failing one.
  test::RandomSituations random(20240611);
  const auto maps = all_suit_maps();
  for (int n = 0; n < 20000; ++n) {
    const auto [hero, board] = random.next();
    const MaskPair canonical = canonicalize_hero_and_board_strict(hero, board);
    SCOPED_TRACE(text_of(hero) + " / " + text_of(board));
    ASSERT_EQ(canonical, strict_by_brute_force(hero, board));
    ASSERT_TRUE(is_renaming_of(canonical, hero, board));
    ASSERT_EQ(canonicalize_hero_and_board_strict(canonical.first, canonical.second), canonical);
    ASSERT_EQ(canonicalize_hero_and_board_v(hero, board, CanonVersion::Strict), canonical);
    // With no hero the low 13 bits of each key are zero, so only the board patterns decide, and
    // canonicalize_board must order suits the same way.
    ASSERT_EQ(canonicalize_hero_and_board_strict(0, board).second, canonicalize_board(board));
    for (const auto& m : maps) {
      ASSERT_EQ(canonicalize_hero_and_board_strict(rename_suits(hero, m), rename_suits(board, m)), canonical);
    }
  }
}

TEST(CanonicalBoard, InvariantUnderEverySuitRenaming) {
  test::RandomSituations random(7);
  const auto maps = all_suit_maps();
  for (int n = 0; n < 20000; ++n) {
    // Joins the board of one situation with the hero of another, giving 0 to 7 cards. The two
    // draws are independent and may share a card, which the OR merges.
    const uint64_t board = random.next().second | random.next().first;
    const uint64_t canonical = canonicalize_board(board);
    SCOPED_TRACE(text_of(board));
    ASSERT_EQ(canonicalize_board(canonical), canonical);
    ASSERT_EQ(canonical, strict_by_brute_force(0, board).second);
    // Suits with equal patterns can be mapped in more than one valid way, so the map is judged by
    // its effect on the board, not by its entries.
    std::array<int, 4> map{};
    ASSERT_EQ(canonicalize_board_with_suit_map(board, map.data()), canonical);
    ASSERT_EQ(rename_suits(board, map), canonical);
    for (const auto& m : maps) ASSERT_EQ(canonicalize_board(rename_suits(board, m)), canonical);
  }
}

// The renaming loop of the strict test would not hold here: ties on the top board rank keep the
// input's suit order, so the result depends on which renaming came in.
TEST(CanonicalHeroAndBoard, UnversionedFormIsARenamingAndIdempotent) {
  test::RandomSituations random(99);
  for (int n = 0; n < 2000; ++n) {
    const auto [hero, board] = random.next();
    const MaskPair canonical = canonicalize_hero_and_board(hero, board);
    ASSERT_TRUE(is_renaming_of(canonical, hero, board));
    ASSERT_EQ(canonicalize_hero_and_board(canonical.first, canonical.second), canonical);
  }
}

TEST(CanonVersion, ParsingAndNaming) {
  // Shared end of the parser messages for version 1 and its names. Those are recognised and
  // refused with an explanation, while other unsupported values get the shorter "unknown" text.
  const std::string removed_tail =
      " was removed: this build cannot reproduce its keys, so every lookup against a legacy-keyed artefact would "
      "miss. Rebuild the artefact with the strict (canon=2) form, or read it with a build from before the removal.";
  EXPECT_EQ(canon_version_from_u32(2), CanonVersion::Strict);
  EXPECT_EQ(canon_version_from_string("strict"), CanonVersion::Strict);
  EXPECT_EQ(canon_version_from_string("2"), CanonVersion::Strict);
  EXPECT_STREQ(canon_version_name(CanonVersion::Strict), "strict");
  // Naming an unsupported value returns a fallback text, where the parsers throw.
  EXPECT_STREQ(canon_version_name(static_cast<CanonVersion>(1)), "unknown");
  // Numbers appear bare in the messages and strings in quotes. Names are matched with case, so
  // 'Strict' is refused, and the largest 32-bit value is printed unsigned.
  const struct {
    std::function<void()> f;
    std::string message;
  } cases[] = {
      {[] { canon_version_from_u32(1); }, "canonicalization version 1 (legacy)" + removed_tail},
      {[] { canon_version_from_u32(7); }, "unknown canonicalization version 7 (this build understands 2=strict)"},
      {[] { canon_version_from_u32(0); }, "unknown canonicalization version 0 (this build understands 2=strict)"},
      {[] { canon_version_from_string("1"); }, "canonicalization version '1' (legacy)" + removed_tail},
      {[] { canon_version_from_string("legacy"); }, "canonicalization version 'legacy' (legacy)" + removed_tail},
      {[] { canon_version_from_string("Strict"); }, "unknown canonicalization version 'Strict' (expected 'strict')"},
      {[] { canon_version_from_string(""); }, "unknown canonicalization version '' (expected 'strict')"},
      // The versioned call names its own failure, for the legacy version too.
      {[] { canonicalize_hero_and_board_v(1, 2, static_cast<CanonVersion>(1)); },
       "canonicalize_hero_and_board_v: unknown canonicalization version 1"},
      {[] { canonicalize_hero_and_board_v(1, 2, static_cast<CanonVersion>(0xFFFFFFFFu)); },
       "canonicalize_hero_and_board_v: unknown canonicalization version 4294967295"},
  };
  for (const auto& c : cases) EXPECT_EQ(invalid_argument_of(c.f), c.message);
}

// The higher rank comes first whatever the card order. Different ranks add s for one suit or o for
// two, and a pair has no suffix.
TEST(CanonicalHand, Texts) {
  const struct {
    const char* cards;
    const char* text;
  } cases[] = {
      {"KdAd", "AKs"}, {"AdKd", "AKs"},  // suited in either order
      {"9h9s", "99"},  {"2c2d", "22"},  {"Th9c", "T9o"}, {"9cTh", "T9o"}, {"3s2s", "32s"}, {"Ac2d", "A2o"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    const std::string text(c.cards);
    const std::vector<Card> cards{Card::from_string(text.substr(0, 2)), Card::from_string(text.substr(2, 2))};
    EXPECT_EQ(canonicalize_hand(cards), c.text);
    EXPECT_EQ(canonicalize_hand_mask(cards_to_mask(cards)), c.text);
  }
}

TEST(CanonicalHand, EveryPairNamesItsClass) {
  std::set<std::string> classes;
  for (int a = 0; a < 52; ++a) {
    // b starts above a, so the loops meet each of the 52 * 51 / 2 = 1326 unordered pairs once; the
    // reversed order is checked inside.
    for (int b = a + 1; b < 52; ++b) {
      const Card x = Card::from_id(static_cast<uint8_t>(a));
      const Card y = Card::from_id(static_cast<uint8_t>(b));
      const std::string text = canonicalize_hand({x, y});
      EXPECT_EQ(canonicalize_hand({y, x}), text);
      const int high = std::max(x.rank(), y.rank());
      const int low = std::min(x.rank(), y.rank());
      // Braces pick the initializer-list constructor and give a two-character string; parentheses
      // would take the first character as a repeat count.
      std::string expected{rank_to_char(high), rank_to_char(low)};
      if (high != low) expected += x.suit() == y.suit() ? "s" : "o";
      EXPECT_EQ(text, expected);
      classes.insert(text);
    }
  }
  // 13 pairs, plus 13 * 12 / 2 = 78 suited and 78 offsuit rank combinations.
  EXPECT_EQ(classes.size(), 169u);
}

// The table fixes the order of checks in canonicalize_hand: count, then ids, then distinctness. So
// {as, invalid, invalid} reports the count, and {invalid, invalid} an invalid id although its
// cards are equal. The board and hero card-list functions report a bad card under the name of
// cards_to_mask.
TEST(CanonicalHand, Errors) {
  const Card as = Card::from_string("As");
  const Card ks = Card::from_string("Ks");
  // from_id turns an id outside the deck into an invalid card instead of throwing, so the error
  // can only come from the call under test.
  const Card invalid = Card::from_id(255);
  const struct {
    std::function<void()> f;
    const char* message;
  } cases[] = {
      {[&] { canonicalize_hand({as}); }, "canonicalize_hand expects exactly 2 cards"},
      {[&] {
         canonicalize_hand({as, ks, as});
       },
       "canonicalize_hand expects exactly 2 cards"},
      {[&] { canonicalize_hand({}); }, "canonicalize_hand expects exactly 2 cards"},
      {[&] {
         canonicalize_hand({as, invalid, invalid});
       },
       "canonicalize_hand expects exactly 2 cards"},
      {[&] {
         canonicalize_hand({as, invalid});
       },
       "canonicalize_hand: invalid Card id"},
      {[&] {
         canonicalize_hand({invalid, invalid});
       },
       "canonicalize_hand: invalid Card id"},
      {[&] {
         canonicalize_hand({as, as});
       },
       "canonicalize_hand: cards must be distinct"},
      {[&] { canonicalize_hand_mask(mask_of("As")); }, "canonicalize_hand expects exactly 2 cards"},
      {[&] { canonicalize_hand_mask(mask_of("AsKsQs")); }, "canonicalize_hand expects exactly 2 cards"},
      {[&] { canonicalize_hand_mask(kHighBits); }, "canonicalize_hand expects exactly 2 cards"},
      {[&] {
         canonicalize_board_cards({as, invalid});
       },
       "cards_to_mask: invalid Card id"},
      {[&] { canonicalize_hero_and_board_cards({invalid}, {}); }, "cards_to_mask: invalid Card id"},
      {[&] { canonicalize_hero_and_board_cards({}, {invalid}); }, "cards_to_mask: invalid Card id"},
  };
  for (const auto& c : cases) EXPECT_EQ(invalid_argument_of(c.f), c.message);
}

}  // namespace
}  // namespace corvu
