/*
 * Tests the four-card Omaha range notation, from text through Range::from_string to a sorted list
 * of weighted combos. Accepted text is checked by hand counts, by a matcher that deals with ranks
 * and suits card by card, and by comparing different spellings of one range. Refused text is
 * checked by its whole message, put together from the shared text constants and helper functions
 * below. A last test feeds random and oversized text to both the Hold'em and the Omaha parser and
 * accepts only a valid range or one of the expected errors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "range_internal.h"

namespace corvu {
namespace {

using namespace std::string_literals;

// D, W and P are endings shared by many messages. The tests compare whole messages, so a change of
// wording in the parser must be repeated here to the letter.
const std::string D =
    "a PLO item is 4 rank symbols ('2'-'9', 'T', 'J', 'Q', 'K', 'A' or '*') with an optional \"ds\" / \"ss\" / \"r\" "
    "suit suffix, an exact 4-card hand (e.g. \"AsAdKhKc\"), or a progression (e.g. \"JJ**+\", \"JT98-8765\")";
const std::string W =
    "':' here is a weight separator; boolean AND is not supported in v0.1 (write e.g. \"AA**:0.5\", weight in "
    "(0.0, 1.0])";
const std::string P = "progressions are defined for pair patterns (\"JJ**\") and 4-card rundowns (\"JT98\") only";

Range plo(const std::string& text) { return Range::from_string(text, GameType::Plo); }

// Keeps the order of the combos and drops the weights, so comparing two results checks order as
// well as content.
std::vector<uint64_t> masks_of(const Range& range) {
  std::vector<uint64_t> masks;
  for (const Combo& c : range.combos()) masks.push_back(c.mask);
  return masks;
}

// Independent matcher: counts ranks and suits of the hand card by card and
// compares them with a pattern written as "AA**" plus a shape name.
bool oracle_matches(uint64_t hand, const std::string& ranks, const std::string& shape) {
  // Ranks run from 2 to 14 and index the arrays directly, so slots 0 and 1 are unused.
  std::array<int, 15> have{}, need{};
  std::array<int, 4> suits{};
  for (int id = 0; id < 52; ++id) {
    if (hand >> id & 1) {
      ++have[id % 13 + 2];
      ++suits[id / 13];
    }
  }
  for (const char ch : ranks) {
    if (ch != '*') ++need[*try_rank_from_char(ch)];
  }
  for (int r = 2; r <= 14; ++r) {
    if (have[r] < need[r]) return false;
  }
  // Sorting the counts from high to low makes the shape independent of which suits are held: two
  // spades and two clubs become 2, 2, 0, 0 just as two hearts and two diamonds do. Counts of 3-1
  // or 4 match none of the three named shapes.
  std::sort(suits.begin(), suits.end(), std::greater<>());
  if (shape == "ds") return suits == std::array<int, 4>{2, 2, 0, 0};
  if (shape == "ss") return suits == std::array<int, 4>{2, 1, 1, 0};
  if (shape == "r") return suits == std::array<int, 4>{1, 1, 1, 1};
  // Reached when no shape is asked for, and then the rank test alone decides.
  return true;
}

TEST(PloNotation, PatternCounts) {
  const struct {
    const char* text;
    size_t size;
  } cases[] = {
      {"AA**", 6961},    {"AAAA", 1},        {"AAAAr", 1},    {"AAAAds", 0},    {"AKQJ", 256},
      {"AKQJr", 24},     {"AKQJds", 36},     {"AKQJss", 144}, {"****", 270725}, {"****r", 28561},
      {"****ds", 36504}, {"****ss", 158184}, {"KKQQ", 36},    {"KKQQds", 6},    {"AAA*", 193},
  };
  // The sizes follow from counting suits. AKQJ has 4^4 = 256 hands: 24 rainbow, 6 * 6 = 36 double
  // suited, 144 single suited, and 52 with three or four cards of a suit that no suffix selects.
  // AAA* is 4 * 48 + 1 = 193. Four aces have four different suits, so "AAAAds" is a valid pattern
  // with no hands, not an error.
  for (const auto& c : cases) {
    const Range r = plo(c.text);
    EXPECT_EQ(r.size(), c.size) << c.text;
    EXPECT_EQ(r.game(), GameType::Plo) << c.text;
  }
  // "AA**": 6,768 hands with exactly two aces, 192 with three, 1 with four.
  std::array<int, 5> by_aces{};
  // The mask holds the four aces, bits 12, 25, 38 and 51, so the count of common bits is the
  // number of aces and stays within the five slots. Exactly two aces give 6 * C(48, 2) = 6,768
  // hands, and three give 4 * 48 = 192.
  for (const Combo& c : plo("AA**").combos()) ++by_aces[std::popcount(c.mask & 0x8004002001000ULL)];
  EXPECT_EQ(by_aces, (std::array<int, 5>{0, 0, 6768, 192, 1}));
}

TEST(PloNotation, PatternsMatchAnIndependentMatcher) {
  std::vector<std::pair<std::string, std::string>> patterns = {{"AA**", ""},  {"KKQQ", "ds"}, {"T987", "ss"},
                                                               {"2***", "r"}, {"55*5", ""},   {"****", "ds"}};
  // A few more drawn from a fixed seed.
  std::mt19937_64 rng(20261215);
  const std::string symbols = "23456789TJQKA*";
  const char* shapes[] = {"", "ds", "ss", "r"};
  // Wildcards and ranks land in any position and in any order, so these patterns also test that
  // the parser does not depend on the order of symbols.
  for (int i = 0; i < 6; ++i) {
    std::string ranks;
    for (int k = 0; k < 4; ++k) ranks += symbols[rng() % symbols.size()];
    patterns.emplace_back(ranks, shapes[rng() % 4]);
  }
  // The expected masks are collected in the order of this range. The comparison below is of whole
  // vectors, so both ranges must list their hands in the same order.
  const Range all = Range::all(GameType::Plo);
  for (const auto& [ranks, shape] : patterns) {
    std::vector<uint64_t> expected;
    for (const Combo& c : all.combos()) {
      if (oracle_matches(c.mask, ranks, shape)) expected.push_back(c.mask);
    }
    const Range r = plo(ranks + shape);
    EXPECT_EQ(masks_of(r), expected) << ranks << shape;
    // A pattern without ':' gives each hand the full weight of 1.0.
    for (const Combo& c : r.combos()) ASSERT_EQ(c.weight, 1.0);
  }
}

TEST(PloNotation, SpellingsOfTheSameRange) {
  // The right side spells the range in plain patterns or in a canonical form. The weighted pair
  // works because each AAKK hand is also in AA**, and a repeated hand with an equal weight merges
  // instead of being refused.
  const std::pair<const char*, const char*> same[] = {
      {"*AA*", "AA**"},
      {"A*A*", "AA**"},
      {"98TJ", "JT98"},
      {"aa**", "AA**"},
      {"AA**DS", "AA**ds"},
      {"AA**Ss", "AA**ss"},
      {"AA**R", "AA**r"},
      {"asadkhkc", "AsAdKhKc"},
      {"JJ**+", "JJ**, QQ**, KK**, AA**"},
      {"JT98+", "JT98, QJT9, KQJT, AKQJ"},
      {"JJ**-", "JJ**, TT**, 99**, 88**, 77**, 66**, 55**, 44**, 33**, 22**"},
      {"99**-66**", "99**, 88**, 77**, 66**"},
      {"JT98-8765", "JT98, T987, 9876, 8765"},
      {"8T9J-5687", "JT98, T987, 9876, 8765"},
      {"QQ**ds+", "QQ**ds, KK**ds, AA**ds"},
      {"5432+", "5432, 6543, 7654, 8765, 9876, T987, JT98, QJT9, KQJT, AKQJ"},
      {"AA**:0.5, AAKK:0.5", "AA**:0.5"},
      {"AsAdKhKc, AAKK", "AAKK"},
  };
  for (const auto& [text, equal] : same) EXPECT_EQ(plo(text).combos(), plo(equal).combos()) << text;
}

TEST(PloNotation, ExactHandsWeightsAndOrder) {
  // Spaces are allowed around ',' and ':', and an item without a weight may stand next to one that
  // has it.
  const Range r = plo("  AsAdKhKc : 0.25 ,2c3c4c5c");
  ASSERT_EQ(r.size(), 2u);
  // Mask 15 is bits 0 to 3, the cards 2c3c4c5c. It sorts before the hand written first, which
  // holds the ace of spades at bit 51.
  EXPECT_EQ(r.combos()[0], (Combo{15, 1.0}));  // ascending mask, not text order
  // The cards are listed by rising card id, Kc 11, Ad 25, Kh 37 and As 51, not in the order in
  // which they were written.
  EXPECT_EQ(internal::describe_mask(r.combos()[1].mask), "KcAdKhAs");
  EXPECT_EQ(r.combos()[1].weight, 0.25);
  EXPECT_EQ(plo("AA**:0.5, AAKK:0.5").size(), 6961u);
  for (const Combo& c : plo("AA**:0.5, AAKK:0.5").combos()) ASSERT_EQ(c.weight, 0.5);
  // The two items overlap in the rainbow hands that hold two or more aces, so the result must
  // merge them.
  const auto masks = masks_of(plo("AA**, ****r"));
  EXPECT_TRUE(std::is_sorted(masks.begin(), masks.end()));
  // In a sorted list equal masks are neighbours, so finding no equal neighbours proves that no
  // hand occurs twice.
  EXPECT_EQ(std::adjacent_find(masks.begin(), masks.end()), masks.end());
}

TEST(PloNotation, OneEntryPointForBothGames) {
  EXPECT_EQ(Range::from_string("AA", GameType::Holdem).combos(), Range::from_string("AA").combos());
  // A game value made from kGameCount is treated as Hold'em instead of being refused.
  EXPECT_EQ(Range::from_string("AA", static_cast<GameType>(kGameCount)).game(), GameType::Holdem);
  EXPECT_EQ(Range::from_string("AA**", GameType::Plo).game(), GameType::Plo);
}

// Returns the message of the refusal. If the text is accepted, the fixed reply equals no expected
// message, so a missing exception shows up as a mismatch together with the text. Exceptions of
// other types are not caught and fail the test.
std::string plo_error(const std::string& text) {
  try {
    plo(text);
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "(no exception)";
}

// Builds the start common to errors about a single item. The quoted text is the item as the
// message shows it: without spaces around it, and with unprintable bytes written as \xNN.
std::string item(const std::string& quoted, const std::string& detail) {
  return "PLO range item \"" + quoted + "\": " + detail;
}

TEST(PloNotation, EveryFailureMessage) {
  // An empty item is reported by its position, counted from 1, because there is no text to quote.
  // A trailing comma therefore makes item 2 empty in "AA**,".
  const std::string items_rule =
      "is empty; items are separated by ',' and every item must hold a hand, pattern or progression";
  const std::string suit_letter =
      "'; suits cannot be written inside a rank pattern; use a \"ds\" / \"ss\" / \"r\" suffix for the suit shape, or "
      "an exact 4-card hand (e.g. \"AsAdKhKc\") to name specific suits";
  const std::string too_few =
      " rank symbol(s); a rank pattern is exactly 4 symbols; pad the unknown cards with '*' (e.g. \"AA\" -> \"AA**\")";
  const std::string too_many =
      " rank symbols; a PLO pattern has exactly 4 rank symbols, one per card (e.g. \"AA**\", \"AKQJ\"); drop the "
      "extra symbols";
  const std::string single = "; write the pattern on its own instead of using '+' / '-'";
  // The groups follow the order in which the parser refuses text: empty items, then the form and
  // weight of each item, then expansion, and last the merging of items. Where one text has several
  // faults, the expected message shows which check wins: "AAh*, KK**:2" is refused for the weight
  // of its second item, although the first has a bad pattern. Weights in conflict messages are
  // printed with 17 digits, so 0.3 appears as 0.29999999999999999.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      // Pass 1.
      {"", "PLO range: item 1 " + items_rule},
      {" ", "PLO range: item 1 " + items_rule},
      {"AA**,", "PLO range: item 2 " + items_rule},
      {"AA**,,KK**", "PLO range: item 2 " + items_rule},
      // Pass 2.
      {":0.5", item(":0.5", "the notation is empty; " + D)},
      {"AA #*", item("AA #*", "whitespace is allowed around ',' and ':' only")},
      {"AA!*", item("AA!*", "'!' is reserved for future syntax and is not part of v0.1; " + D)},
      {"(AA**)", item("(AA**)", "'(' is reserved for future syntax and is not part of v0.1; " + D)},
      {"AA**@", item("AA**@", "'@' is reserved for future syntax and is not part of v0.1; " + D)},
      {"AA**%", item("AA**%",
                     "'%' percentile ranges are not supported in v0.1 (there is no ranking table); spell "
                     "the hands out as patterns instead")},
      {"AAxx", item("AAxx",
                    "'x' is not part of the v0.1 notation; write '*' for an unknown card, or a \"ds\" / "
                    "\"ss\" / \"r\" suffix to constrain suits")},
      {"AAX*", item("AAX*",
                    "'x' is not part of the v0.1 notation; write '*' for an unknown card, or a \"ds\" / "
                    "\"ss\" / \"r\" suffix to constrain suits")},
      {"AA**:", item("AA**:", "the weight after ':' is empty; " + W)},
      {"AA**:KK**", item("AA**:KK**", "\"KK**\" is not a number; " + W)},
      {"AA**:0.5:1", item("AA**:0.5:1", "weight \"0.5:1\" has trailing characters; " + W)},
      {"AA**:1e999", item("AA**:1e999", "weight \"1e999\" is out of the representable range; " + W)},
      {"AA**:1.5", item("AA**:1.5", "weight \"1.5\" is not in (0.0, 1.0]; " + W)},
      {"AA**: 0", item("AA**: 0", "weight \"0\" is not in (0.0, 1.0]; " + W)},
      // Exact hands.
      {"AsAsKhKc", item("AsAsKhKc", "duplicate card \"As\"; an exact PLO hand is 4 distinct cards")},
      {"kckhKCas", item("kckhKCas", "duplicate card \"Kc\"; an exact PLO hand is 4 distinct cards")},
      // Progressions and spans.
      {"+", item("+", "a progression needs a pattern before '+'; " + P)},
      {"-", item("-", "a progression needs a pattern before '-'; " + P)},
      {"AK**+", item("AK**+", "\"AK**\" cannot carry a progression marker; " + P)},
      {"AA**+", item("AA**+", "the progression expands to the single pattern \"AA**\"" + single)},
      {"AKQJ+", item("AKQJ+", "the progression expands to the single pattern \"AKQJ\"" + single)},
      {"22**-", item("22**-", "the progression expands to the single pattern \"22**\"" + single)},
      {"99**-99**", item("99**-99**", "the progression expands to the single pattern \"99**\"" + single)},
      {"-66**", item("-66**", "a '-' span needs a pattern on both sides (e.g. \"99**-66**\"); " + P)},
      {"99**-88**-77**", item("99**-88**-77**", "a '-' span has exactly two endpoints; " + P)},
      {"99**+-66**", item("99**+-66**", "a '-' span cannot also carry '+'; " + P)},
      {"AK**-QJ**", item("AK**-QJ**", "\"AK**-QJ**\" is not a progression; " + P)},
      {"99**-8765", item("99**-8765",
                         "span endpoints must have the same form, but \"99**\" is a pair pattern "
                         "(\"RR**\") while \"8765\" is a rundown (\"JT98\")")},
      {"JT98-66**", item("JT98-66**",
                         "span endpoints must have the same form, but \"JT98\" is a rundown "
                         "(\"JT98\") while \"66**\" is a pair pattern (\"RR**\")")},
      {"99**ds-66**", item("99**ds-66**",
                           "span endpoints must carry the same suit suffix (\"ds\" / \"ss\" / \"r\" "
                           "or none on both sides)")},
      {"66**-99**", item("66**-99**",
                         "a '-' span is written from the higher endpoint down (e.g. \"99**-66**\", "
                         "\"JT98-8765\")")},
      // Patterns.
      {"ds", item("ds", "\"ds\" is a suit suffix, not a hand; it must follow 4 rank symbols (e.g. \"AKQJds\")")},
      {"R", item("R", "\"R\" is a suit suffix, not a hand; it must follow 4 rank symbols (e.g. \"AKQJR\")")},
      {"AAh*", item("AAh*", "unexpected suit letter 'h" + suit_letter)},
      {"AAds", item("AAds", "unexpected suit letter 'd" + suit_letter)},
      {"AA*?", item("AA*?", "unexpected character '?'; " + D)},
      {"AA", item("AA", "\"AA\" has 2" + too_few)},
      {"AA*ds", item("AA*ds", "unexpected suit letter 'd" + suit_letter)},
      {"AAKKQ", item("AAKKQ", "\"AAKKQ\" has 5" + too_many)},
      // Pass 3.
      {"AA**:0.5, AAKK:0.3",
       "PLO range: conflicting weights for combo KcAcKdAd: item \"AA**:0.5\" gives weight 0.5 but item "
       "\"AAKK:0.3\" gives weight 0.29999999999999999 (equal weights merge silently; conflicting ones are an "
       "error)"},
      {"AsAdKhKc:1, AAKK:0.25",
       "PLO range: conflicting weights for combo KcAdKhAs: item \"AsAdKhKc:1\" gives weight 1 but item "
       "\"AAKK:0.25\" gives weight 0.25 (equal weights merge silently; conflicting ones are an error)"},
      // Every item passes pass 2 before any is expanded.
      {"AAh*, KK**:2", item("KK**:2", "weight \"2\" is not in (0.0, 1.0]; " + W)},
      {"AA**:2, AAh*", item("AA**:2", "weight \"2\" is not in (0.0, 1.0]; " + W)},
      // Escaping: every byte outside printable ASCII, wherever it is quoted.
      {"AA**:0.5\t1", item("AA**:0.5\\x091", "weight \"0.5\\x091\" has trailing characters; " + W)},
      {"AA\xC3\xA9*", item("AA\\xC3\\xA9*", "unexpected character '\\xC3'; " + D)},
      {"AA*\x7F", item("AA*\\x7F", "unexpected character '\\x7F'; " + D)},
      {"AA*"s + '\0', item("AA*\\x00", "unexpected character '\\x00'; " + D)},
  };
  // The texts are std::string values, so the case that ends in a zero byte reaches the parser with
  // that byte included.
  for (const auto& c : cases) EXPECT_EQ(plo_error(c.text), c.message) << c.text;
}

// Random and hostile text: every call returns a range or throws
// std::invalid_argument; Omaha messages are printable ASCII.
TEST(NotationFuzz, BothParsersSurviveHostileText) {
  std::mt19937_64 rng(0xC0FFEE);
  // The pieces mix valid notation with separators, bad weights and raw bytes. The zero byte is
  // built with a length because a plain literal would end before it and be empty.
  const std::vector<std::string> fragments = {
      "AA",   "**",       "KK",   "QQ",  "JT98", "99**", "8765", "+",   "-", ":",        "0.5",
      "1",    "1e999",    ",",    " ",   "\t",   "ds",   "ss",   "r",   "x", "%",        "!",
      "@",    "AsAdKhKc", "AsKs", "T9s", "A2s",  "o",    "e",    "*",   ".", "\xC3\xA9", std::string(1, '\0'),
      "\xFF", "22+",      "-66",  "AK",  "\n",   "::",   "0",    "5432"};
  // Lengths run from 0 to 39, and each byte may take any value, including zero and values above
  // 127.
  auto random_bytes = [&] {
    std::string s(rng() % 40, '\0');
    for (char& ch : s) ch = static_cast<char>(rng() & 0xFF);
    return s;
  };
  // Joins one to ten pieces without separators of its own, so commas and colons appear only where
  // such a piece was drawn.
  auto fragment_soup = [&] {
    std::string s;
    for (int n = 1 + static_cast<int>(rng() % 10); n > 0; --n) s += fragments[rng() % fragments.size()];
    return s;
  };
  // Items shaped like the notation, so that expansion, spans and merging run.
  auto pick = [&](const std::string& from) { return from[rng() % from.size()]; };
  auto pattern = [&] {
    std::string p;
    if (rng() % 3 == 0) {  // a pair pattern or a rundown, which progressions accept
      // top is a rank from 5 to 14. A rundown reads the three ranks below it, and the lowest index
      // is then top - 5 = 0, which gives "5432". A smaller top would index before the start of
      // RANK_CHARS.
      const int top = 5 + static_cast<int>(rng() % 10);
      const char r = RANK_CHARS[top - 2];
      p = rng() % 2 ? std::string{r, r, '*', '*'}
                    : std::string{r, RANK_CHARS[top - 3], RANK_CHARS[top - 4], RANK_CHARS[top - 5]};
    } else {
      for (int k = 0; k < 4; ++k) p += pick("23456789TJQKA*");
    }
    // The empty suffix is listed twice, so two in five patterns have no suit shape.
    const char* shapes[] = {"", "", "ds", "ss", "r"};
    return p + shapes[rng() % 5];
  };
  auto structured = [&] {
    std::string s;
    // One to three items are joined with commas, so overlapping items with different weights can
    // occur and reach the conflict check.
    for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n) {
      if (!s.empty()) s += ", ";
      switch (rng() % 5) {
        case 0: s += pattern() + "+"; break;
        case 1: s += pattern() + "-"; break;
        case 2: s += pattern() + "-" + pattern(); break;
        case 3:
          // The four cards are drawn independently, so some hands repeat a card and test the
          // duplicate refusal.
          for (int k = 0; k < 4; ++k) s += std::string{pick(RANK_CHARS), pick(SUIT_CHARS)};
          break;
        default: s += pattern(); break;
      }
      // ":2" and ":0.5:1" are refused by the parser, and the other endings are accepted, so both
      // outcomes occur on text that is otherwise well formed.
      const char* weights[] = {"", "", ":0.5", ":1", ": 0.25", ":2", ":0.5:1"};
      s += weights[rng() % 7];
    }
    return s;
  };
  // Fixed texts reach what the random ones are unlikely to: very long patterns and weights,
  // thousands of empty items, and lists in which several progressions expand at once.
  std::vector<std::string> texts = {
      std::string(100000, 'A'),
      "AA" + std::string(100000, '*'),
      std::string(20000, ','),
      "AA," + std::string(20000, ',') + "KK",
      "AA:" + std::string(50000, '9'),
      "AA:0." + std::string(50000, '1'),
      "22**+, 5432+, AA**-22**, JT98-5432",
      "22+,A2s+,K2o+,Q2s+,32s+,T9s-32s",
      std::string("AA\0KK", 5),
      "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
  };
  for (int i = 0; i < 3000; ++i) texts.push_back(i % 2 ? random_bytes() : fragment_soup());
  for (int i = 0; i < 300; ++i) texts.push_back(structured());

  // Hold'em messages quote the input as it is; each must be one of the
  // notation's own messages, never a stray library error.
  const std::vector<std::string> holdem_messages = {"range token contains multiple ':' separators: ",
                                                    "range notation is empty",
                                                    "range weight is empty",
                                                    "range weight is not a number: ",
                                                    "range weight has trailing characters: ",
                                                    "range weight is out of the representable range: ",
                                                    "range weight must be in (0.0, 1.0]",
                                                    "range token contains duplicate cards: ",
                                                    "range contains duplicate combo",
                                                    "notation too short for starting hand: ",
                                                    "invalid rank char",
                                                    "non-pair starting hand must end with ",
                                                    "invalid '-' range token: ",
                                                    "'-' range must",
                                                    "'-' range non-pair must",
                                                    "'-' range for connectors",
                                                    "unsupported unsuffixed '+' range",
                                                    "range token has unexpected characters: "};
  int parsed = 0;
  for (const std::string& text : texts) {
    // Each text goes to both parsers, so Omaha notation also serves as bad input for Hold'em and
    // the other way round.
    for (const GameType game : {GameType::Holdem, GameType::Plo}) {
      bool ok = false;
      try {
        const Range r = Range::from_string(text, game);
        ok = true;
        ++parsed;
        // Two cards for Hold'em and four for PLO. A repeated card inside a hand would set the same
        // bit twice and lower the count.
        for (const Combo& c : r.combos()) ASSERT_EQ(std::popcount(c.mask), hole_card_count(game));
      } catch (const std::invalid_argument& e) {
        const std::string message = e.what();
        if (game == GameType::Plo) {
          ASSERT_TRUE(message.starts_with("PLO range"));
          // Where char is signed, bytes above 127 are negative and fail the first comparison.
          // Where it is unsigned they fail the second, so the check works either way.
          for (const char ch : message) ASSERT_TRUE(ch >= 0x20 && ch <= 0x7E) << message;
        } else {
          // Hold'em messages end with the quoted input, so only their beginning can be compared.
          ASSERT_TRUE(std::any_of(holdem_messages.begin(), holdem_messages.end(), [&](const std::string& m) {
            return message.starts_with(m);
          })) << message;
        }
      }
      if (game == GameType::Holdem) {
        // The variant that returns an optional must accept exactly the texts for which from_string
        // did not throw.
        ASSERT_EQ(try_parse_range(text).has_value(), ok);
      }
    }
  }
  EXPECT_GT(parsed, 100);  // the texts reach the expansion code, not only the checks
}

}  // namespace
}  // namespace corvu
