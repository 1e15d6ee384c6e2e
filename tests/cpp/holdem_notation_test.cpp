/*
 * Checks the two-card range notation: which hands a text expands to, in what order and with what
 * weights, and which message a bad text gives. Expansions are compared with an oracle that never
 * calls the parser: it names the class of each two-card hand and collects the masks of the wanted
 * classes in ascending order. Failure texts go through both Range::from_string, which throws, and
 * try_parse_range, which returns an empty optional. The later tests call the trimming and weight
 * helpers directly, so that a fault in them shows apart from the item grammar.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <locale>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "range_internal.h"
#include "test_util.h"

namespace corvu {
namespace {

using test::mask_of;

// Keeps the order of the range's combos and does not sort, so comparing the result with
// oracle_masks checks the order of the hands as well as their set.
std::vector<uint64_t> masks_of(const Range& range) {
  std::vector<uint64_t> masks;
  for (const Combo& c : range.combos()) masks.push_back(c.mask);
  return masks;
}

// Independent of the parser: the class name of every two-card hand ("AA",
// "AKs", "T9o"), and the ascending masks of the hands whose class is listed.
std::string class_of(int a, int b) {
  // A card id is 13 * suit + rank index, so ids 12 and 11 share a suit and give ranks 14 and 13,
  // "AKs", while 12 and 24 differ in suit and give "AKo".
  const int ra = a % 13 + 2, rb = b % 13 + 2;
  // The braces build a string of these two characters, higher rank first; with parentheses the
  // first character would be taken as a repeat count.
  std::string name{RANK_CHARS[std::max(ra, rb) - 2], RANK_CHARS[std::min(ra, rb) - 2]};
  if (ra != rb) name += a / 13 == b / 13 ? 's' : 'o';
  return name;
}

// Starting b at a + 1 visits each of the 1326 hands once and never pairs a card with itself.
std::vector<uint64_t> oracle_masks(const std::set<std::string>& classes) {
  std::vector<uint64_t> masks;
  for (int a = 0; a < 52; ++a) {
    for (int b = a + 1; b < 52; ++b) {
      // The one must be 64 bits wide, since ids reach 51.
      if (classes.count(class_of(a, b))) masks.push_back(uint64_t{1} << a | uint64_t{1} << b);
    }
  }
  // The loops do not yield ascending masks: cards 0 and 3 (mask 9) come before cards 1 and 2 (mask
  // 6).
  std::sort(masks.begin(), masks.end());
  return masks;
}

// The '+' cases show two ways to climb. With adjacent ranks both cards rise, so T9s+ runs up to
// AKs; with a gap only the lower card rises, so J8s+ stops at JTs. Spans either keep the high card
// (A5s-A2s) or slide both cards at a fixed gap (Q9o-85o), and their ends may come in either order.
TEST(HoldemNotation, ItemsExpandToTheirClasses) {
  const struct {
    const char* text;
    std::set<std::string> classes;
  } cases[] = {
      {"AA", {"AA"}},
      {"ak", {"AKs", "AKo"}},
      {"KA", {"AKs", "AKo"}},
      {"aks", {"AKs"}},
      {"AKO", {"AKo"}},
      {"AA**", {"AA"}},
      {"AAs", {"AA"}},
      {"aao", {"AA"}},
      {"AA**+", {"AA"}},
      {"KKs-QQo", {"KK", "QQ"}},
      {"22+", {"22", "33", "44", "55", "66", "77", "88", "99", "TT", "JJ", "QQ", "KK", "AA"}},
      {"TT+", {"TT", "JJ", "QQ", "KK", "AA"}},
      {"AA+", {"AA"}},
      {"AK+", {"AKs", "AKo"}},
      {"A9s+", {"A9s", "ATs", "AJs", "AQs", "AKs"}},
      {"A2o+", {"A2o", "A3o", "A4o", "A5o", "A6o", "A7o", "A8o", "A9o", "ATo", "AJo", "AQo", "AKo"}},
      {"T9s+", {"T9s", "JTs", "QJs", "KQs", "AKs"}},
      {"32s+", {"32s", "43s", "54s", "65s", "76s", "87s", "98s", "T9s", "JTs", "QJs", "KQs", "AKs"}},
      {"KQo+", {"KQo", "AKo"}},
      {"AKs+", {"AKs"}},
      {"K9o+", {"K9o", "KTo", "KJo", "KQo"}},
      {"J8s+", {"J8s", "J9s", "JTs"}},
      {"Q2o+", {"Q2o", "Q3o", "Q4o", "Q5o", "Q6o", "Q7o", "Q8o", "Q9o", "QTo", "QJo"}},
      {"99-66", {"99", "88", "77", "66"}},
      {"66-99", {"99", "88", "77", "66"}},
      {" 99 - 66 ", {"99", "88", "77", "66"}},
      {"A5s-A2s", {"A5s", "A4s", "A3s", "A2s"}},
      {"A2s-A5s", {"A5s", "A4s", "A3s", "A2s"}},
      {"T9s-65s", {"T9s", "98s", "87s", "76s", "65s"}},
      {"Q9o-85o", {"Q9o", "J8o", "T7o", "96o", "85o"}},
      {"53o-J9o", {"J9o", "T8o", "97o", "86o", "75o", "64o", "53o"}},
      {"AKs-KQs", {"AKs", "KQs"}},
      {"KK-KK", {"KK"}},
  };
  for (const auto& c : cases) {
    const Range r = Range::from_string(c.text);
    EXPECT_EQ(r.game(), GameType::Holdem) << c.text;
    EXPECT_EQ(masks_of(r), oracle_masks(c.classes)) << c.text;
    for (const Combo& combo : r.combos()) EXPECT_EQ(combo.weight, 1.0) << c.text;
  }
}

// A pair class has 6 hands, a suited one 4 and an offsuit one 12. So 22+ is 13 * 6 = 78, K9o+ is 4
// * 12 = 48 and AK+ is 4 + 12 = 16.
TEST(HoldemNotation, SizesOfCommonItems) {
  const struct {
    const char* text;
    size_t size;
  } cases[] = {{"22+", 78},     {"A2s+", 48},    {"T9s+", 20}, {"K9o+", 48}, {"99-66", 24},
               {"A5s-A2s", 16}, {"T9s-65s", 20}, {"AK+", 16},  {"AsKs", 1},  {"asks", 1}};
  for (const auto& c : cases) EXPECT_EQ(Range::from_string(c.text).size(), c.size) << c.text;
  // Four letters in lower case still read as two cards, not as a class with a suffix.
  EXPECT_EQ(Range::from_string("asks").combos(), Range::from_string("AsKs").combos());
}

TEST(HoldemNotation, ItemOrderThenAscendingMasks) {
  const Range aces = Range::from_string("AA");
  // The higher card decides the mask order, so all pairs without the spade ace come before those
  // with it.
  const std::vector<Combo> expected_aces = {{mask_of("AcAd"), 1.0}, {mask_of("AcAh"), 1.0}, {mask_of("AdAh"), 1.0},
                                            {mask_of("AcAs"), 1.0}, {mask_of("AdAs"), 1.0}, {mask_of("AhAs"), 1.0}};
  EXPECT_EQ(aces.combos(), expected_aces);

  // Kings are written first and must stay first: a sort over the whole range would put AcAd (top
  // bit 25) before the kings that hold the king of spades (top bit 50). Six kings, six aces and
  // one AsKs make 13.
  const Range r = Range::from_string("KK, AA:0.5 ,,AsKs: .25,");
  ASSERT_EQ(r.size(), 13u);
  const auto kings = oracle_masks({"KK"});
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(r.combos()[i], (Combo{kings[i], 1.0}));
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(r.combos()[6 + i], (Combo{expected_aces[i].mask, 0.5}));
  EXPECT_EQ(r.combos()[12], (Combo{mask_of("AsKs"), 0.25}));
}

// An item that is blank after trimming is dropped, unlike ":0.5" below, where a weight without a
// hand is an error.
TEST(HoldemNotation, EmptyItemsAreSkipped) {
  for (const char* text : {"", " ", " , , ", ",", "\t\n"}) EXPECT_TRUE(Range::from_string(text).empty()) << text;
  EXPECT_EQ(Range::from_string("AA,").size(), 6u);
  EXPECT_EQ(Range::from_string(",AA,,KK").size(), 12u);
}

// The comparison is exact, so each text must convert to the same double as the compiler's literal.
TEST(HoldemNotation, Weights) {
  const struct {
    const char* text;
    double weight;
  } cases[] = {{"AA: 0.5", 0.5}, {"AA:.5", 0.5},           {"AA:1", 1.0}, {"AA : 1e-1", 0.1}, {"AA:2.5E-1", 0.25},
               {"AA:1.", 1.0},   {"AA:0.000001", 0.000001}};
  for (const auto& c : cases) {
    const Range r = Range::from_string(c.text);
    ASSERT_EQ(r.size(), 6u) << c.text;
    for (const Combo& combo : r.combos()) EXPECT_EQ(combo.weight, c.weight) << c.text;
  }
}

// Messages are part of the contract and are compared in full. Some quote only the piece that
// failed: "A+" reports "A", and "AKs-Q" reports "Q".
TEST(HoldemNotation, EveryFailureMessage) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"AA:0.5:1", "range token contains multiple ':' separators: AA:0.5:1"},
      {"AA::", "range token contains multiple ':' separators: AA::"},
      {":0.5", "range notation is empty"},
      {" : ", "range notation is empty"},
      {"AA:", "range weight is empty"},
      {"AA:-0.5", "range weight is not a number: -0.5"},
      {"AA:KK", "range weight is not a number: KK"},
      {"AA:1e", "range weight has trailing characters: 1e"},
      {"AA:1e999", "range weight is out of the representable range: 1e999"},
      {"AA:5.", "range weight must be in (0.0, 1.0]"},
      {"AA:0", "range weight must be in (0.0, 1.0]"},
      {"AA:1.0000001", "range weight must be in (0.0, 1.0]"},
      {"AsAs", "range token contains duplicate cards: AsAs"},
      {"asAS", "range token contains duplicate cards: asAS"},
      {"AKs, AKs", "range contains duplicate combo"},
      {"AA:0.5, AcAd", "range contains duplicate combo"},
      {"22+, 99-66", "range contains duplicate combo"},
      {"A", "notation too short for starting hand: A"},
      {"A+", "notation too short for starting hand: A"},
      {"AKs-Q", "notation too short for starting hand: Q"},
      {"XX", "invalid rank char"},
      {"AX", "invalid rank char"},
      {"AKx", "non-pair starting hand must end with 's' or 'o': AKx"},
      {"AKx+", "non-pair starting hand must end with 's' or 'o': AKx"},
      {"-AA", "invalid '-' range token: -AA"},
      {"AA-", "invalid '-' range token: AA-"},
      {"99+-66", "'-' range must not contain '+': 99+-66"},
      {"99-AKs", "'-' range must be both pair or both non-pair: 99-AKs"},
      {"AKs-AQo", "'-' range non-pair must have same suitedness (s/o): AKs-AQo"},
      {"AK-AQ", "'-' range non-pair must specify 's' or 'o': AK-AQ"},
      {"T9s-64s", "'-' range for connectors must preserve gap: T9s-64s"},
      {"AQ+", "unsupported unsuffixed '+' range (only AK+ is supported): AQ+"},
      {"KQ+", "unsupported unsuffixed '+' range (only AK+ is supported): KQ+"},
      // A hand is read whole: nothing may follow the ranks and the suffix
      // (a pair's "s", "o" or "**" aside), in a plain hand, on either side of
      // a span and in the base of a progression.
      {"QQ+ KK", "range token has unexpected characters: QQ+ KK"},
      {"QQ+abc", "range token has unexpected characters: QQ+abc"},
      {"A2s+ and more", "range token has unexpected characters: A2s+ and more"},
      {"AKsfoo", "range token has unexpected characters: AKsfoo"},
      {"AKsXYZ", "range token has unexpected characters: AKsXYZ"},
      {"AA;KK", "range token has unexpected characters: AA;KK"},
      {"AA-KK-QQ", "range token has unexpected characters: AA-KK-QQ"},
      {"AKsx-AQs", "range token has unexpected characters: AKsx-AQs"},
      {"AA++", "range token has unexpected characters: AA++"},
      {"AKso+", "range token has unexpected characters: AKso+"},
      {"AAx", "range token has unexpected characters: AAx"},
      {"AA*", "range token has unexpected characters: AA*"},
      {"AA***", "range token has unexpected characters: AA***"},
      {"AAss", "range token has unexpected characters: AAss"},
      {"KK:0.5, AA x", "range token has unexpected characters: AA x"},
      // Items are checked left to right: the first problem wins.
      {"AA:2, XX", "range weight must be in (0.0, 1.0]"},
      {"XX, AA:2", "invalid rank char"},
  };
  for (const auto& c : cases) {
    try {
      Range::from_string(c.text);
      ADD_FAILURE() << c.text << " parsed";
    } catch (const std::invalid_argument& e) {
      // Only std::invalid_argument is caught, so an exception of another type fails the test.
      EXPECT_STREQ(e.what(), c.message) << c.text;
    }
    EXPECT_FALSE(try_parse_range(c.text).has_value()) << c.text;
  }
}

TEST(HoldemNotation, TryParse) {
  EXPECT_FALSE(try_parse_range("AK,AK"));
  EXPECT_FALSE(try_parse_range("AA:2"));
  // An empty text is a successful parse of an empty range, which callers can tell apart from the
  // empty optional of a failure.
  const auto empty = try_parse_range("");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(empty->game(), GameType::Holdem);
  const auto aces = try_parse_range("AA**");
  ASSERT_TRUE(aces);
  EXPECT_EQ(aces->combos(), Range::from_string("AA").combos());
}

TEST(HoldemNotation, Trim) {
  EXPECT_EQ(internal::trim(" \t\n\v\f\rAA K\r\n"), "AA K");
  EXPECT_EQ(internal::trim("   "), "");
  EXPECT_EQ(internal::trim(""), "");
  // The hex escape ends at 'x', which is no hex digit, so the text is three bytes long.
  EXPECT_EQ(internal::trim("\xA0x\xA0"), "\xA0x\xA0");  // only ASCII white space
}

// Result 0 is success, 1 a text that does not begin as an unsigned number, 2 a number followed by
// something else, and 3 a value too large for a double, such as 99999999999999999999e300, about
// 1e320. The range limit of 1.0 is not applied here: "5." converts, and only the range parser
// rejects it. Blanks are not skipped either.
TEST(WeightLiteral, ShapeThenConversion) {
  const struct {
    const char* text;
    int result;
    double value;
  } cases[] = {
      {"0.5", 0, 0.5},  {".5", 0, 0.5},
      {"5.", 0, 5.0},   {"1", 0, 1.0},
      {"1e-1", 0, 0.1}, {"2.5E+0", 0, 2.5},
      {"007", 0, 7.0},  {"1e3", 0, 1000.0},
      {"", 1, 0},       {"-0.5", 1, 0},
      {"+1", 1, 0},     {"abc", 1, 0},
      {"nan", 1, 0},    {"inf", 1, 0},
      {".", 1, 0},      {".e1", 1, 0},
      {" 1", 1, 0},     {"0.5x", 2, 0},
      {"1e", 2, 0},     {"1e+", 2, 0},
      {"0,5", 2, 0},    {"1..2", 2, 0},
      {"1e1.5", 2, 0},  {"1 ", 2, 0},
      {"1e999", 3, 0},  {"99999999999999999999e300", 3, 0},
  };
  for (const auto& c : cases) {
    // No case converts to -7.0, so finding it afterwards proves that out was left alone.
    double out = -7.0;
    EXPECT_EQ(internal::parse_weight_literal(c.text, out), c.result) << c.text;
    EXPECT_EQ(out, c.result == 0 ? c.value : -7.0) << c.text;  // written only on success
  }
}

// A locale whose decimal separator is a comma.
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(WeightLiteral, IgnoresTheGlobalLocale) {
  // The new locale owns the facet and frees it, so there is no delete here.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  double out = 0;
  const int result = internal::parse_weight_literal("0.25", out);
  const auto r = try_parse_range("AA:0.5");
  // Restored before the checks, because a failing ASSERT_TRUE returns at once and would leave the
  // comma locale in force for later tests.
  std::locale::global(previous);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(out, 0.25);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->combos()[0].weight, 0.5);
}

}  // namespace
}  // namespace corvu
