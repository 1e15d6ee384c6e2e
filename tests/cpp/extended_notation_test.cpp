// The range text users write: the game's notation plus random/any, top
// percentages and weights in percent, with messages naming the item.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "corvu/ranges.h"
#include "test_util.h"

namespace {

using corvu::Combo;
using corvu::GameType;
using corvu::parse_extended_range;
using corvu::Range;
using corvu::strongest_hands;
using corvu::test::invalid_argument_of;
using corvu::test::mask_of;

// Keys the weights by card mask, so a test can look up a single hand and use count to prove that
// another is absent.
std::map<uint64_t, double> weights(const Range& range) {
  std::map<uint64_t, double> out;
  for (const Combo& combo : range.combos()) out[combo.mask] = combo.weight;
  return out;
}

TEST(ExtendedNotation, PlainTextReadsAsTheGamesNotation) {
  // The list includes stray spaces and the doubled comma in AA,,KK, which Hold'em text tolerates;
  // an empty PLO item is refused, as the message cases below show.
  for (const char* text : {"", "AA", "QQ+,AKs,T9s-76s:0.5", " AhKh , 22+ ", "AA,,KK", "AKo:0.25,K9s+"}) {
    EXPECT_EQ(parse_extended_range(text, GameType::Holdem).combos(), Range::from_string(text).combos()) << text;
  }
  for (const char* text : {"AA**:0.5, JT98-8765, KKQQds", "AsAdKhKc", "AA**:0.5, AAKK:0.5", "****r"}) {
    EXPECT_EQ(parse_extended_range(text, GameType::Plo).combos(), Range::from_string(text, GameType::Plo).combos())
        << text;
  }
}

TEST(ExtendedNotation, RandomIsEveryHand) {
  for (const char* text : {"random", "any", "Random", " ANY "}) {
    // 1326 is C(52,2), the number of two-card hands; the PLO count below is C(52,4) = 270725. Case
    // and surrounding spaces must make no difference.
    EXPECT_EQ(parse_extended_range(text, GameType::Holdem).size(), 1326u) << text;
  }
  const Range omaha = parse_extended_range("random:0.5", GameType::Plo);
  EXPECT_EQ(omaha.size(), 270725u);
  EXPECT_EQ(omaha.game(), GameType::Plo);
  EXPECT_EQ(omaha.combos().front().weight, 0.5);
}

TEST(ExtendedNotation, PercentagesAreTheStrongestHands) {
  for (const GameType game : {GameType::Holdem, GameType::Plo}) {
    // 15% must select the same hands as the fraction 0.15. The third text also drops the leading
    // zero and puts a space before the sign.
    EXPECT_EQ(parse_extended_range("15%", game).combos(), strongest_hands(0.15, game).combos());
    EXPECT_EQ(parse_extended_range("2.5%", game).combos(), strongest_hands(0.025, game).combos());
    EXPECT_EQ(parse_extended_range(".5 %", game).combos(), strongest_hands(0.005, game).combos());
    EXPECT_EQ(parse_extended_range("100%", game).size(), game == GameType::Plo ? 270725u : 1326u);
  }
}

TEST(ExtendedNotation, MixedItemsJoinWithTheLargerWeight) {
  const Range mixed = parse_extended_range("15%,A2s+", GameType::Holdem);
  // range_union has no using declaration above; it is found through the namespace of its Range
  // arguments.
  EXPECT_EQ(mixed.combos(), range_union(strongest_hands(0.15, GameType::Holdem), Range::from_string("A2s+")).combos());
  const auto w = weights(parse_extended_range("15%:0.5, AA, 72o:25%", GameType::Holdem));
  EXPECT_EQ(w.at(mask_of("AsAh")), 1.0);   // named by both: the larger weight
  EXPECT_EQ(w.at(mask_of("KsKh")), 0.5);   // the percentage alone
  // Were 72o inside the top 15%, the larger weight 0.5 would win, so 0.25 also shows it is
  // outside. 7s2s, being suited, is named by neither item and must be absent.
  EXPECT_EQ(w.at(mask_of("7s2h")), 0.25);  // a weight in percent
  EXPECT_EQ(w.count(mask_of("7s2s")), 0u);
  const auto omaha = weights(parse_extended_range("AA**:50%, 1%", GameType::Plo));
  // AsAh3c2d matches only AA** and keeps 0.5, while AsAhKsKh is also in the top 1%, whose weight
  // defaults to 1 and wins.
  EXPECT_EQ(omaha.at(mask_of("AsAh3c2d")), 0.5);
  EXPECT_EQ(omaha.at(mask_of("AsAhKsKh")), 1.0);
}

TEST(ExtendedNotation, PercentWeightsEqualDecimalWeights) {
  EXPECT_EQ(parse_extended_range("AKs:50%,QQ:100%", GameType::Holdem).combos(),
            Range::from_string("AKs:0.5,QQ:1").combos());
  // Neither 33.3 nor 0.333 has an exact binary form, so this is the pair where the percent route
  // could round to a different value.
  EXPECT_EQ(parse_extended_range("AA**:33.3%", GameType::Plo).combos(),
            Range::from_string("AA**:0.333", GameType::Plo).combos());
}

TEST(ExtendedNotation, MessagesNameTheItem) {
  struct Case {
    const char* text;
    GameType game;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"15x%", GameType::Holdem, "'15x%': a share of hands is a number followed by '%', as in 15%"},
      {"AA,150%", GameType::Holdem, "'150%': a share of hands must be above 0% and at most 100%"},
      {"0%", GameType::Holdem, "'0%': a share of hands must be above 0% and at most 100%"},
      {"AKs:50x%", GameType::Holdem, "'AKs:50x%': a weight in percent is a number followed by '%', as in AKs:50%"},
      {"AKs:0%", GameType::Holdem, "'AKs:0%': a weight must be above 0% and at most 100%"},
      {"15%:2", GameType::Holdem, "'15%:2': range weight must be in (0.0, 1.0]"},
      {"random:x", GameType::Holdem, "'random:x': range weight is not a number"},
      {"QQ+ KK", GameType::Holdem, "'QQ+ KK': unexpected characters"},
      {"KK, AKx", GameType::Holdem, "'AKx': non-pair starting hand must end with 's' or 'o'"},
      {"QQ,ZZ", GameType::Holdem, "'ZZ': invalid rank char"},
      {"AA,KK,AcAd", GameType::Holdem, "'AcAd': AdAc is already in the range (from 'AA')"},
      {"15%,AKx:50%", GameType::Holdem, "'AKx:50%': non-pair starting hand must end with 's' or 'o'"},
      {"15x%", GameType::Plo, "PLO range item \"15x%\": a share of hands is a number followed by '%', as in 15%"},
      {"AAxx:50%", GameType::Plo,
       "PLO range item \"AAxx:50%\": 'x' is not part of the v0.1 notation; write '*' for an unknown card, or a "
       "\"ds\" / \"ss\" / \"r\" suffix to constrain suits"},
      {"random:x", GameType::Plo, "PLO range item \"random:x\": \"x\" is not a number; "},
      {"10%,,AA**", GameType::Plo, "PLO range: item 2 is empty"},
  };
  for (const Case& c : cases) {
    const std::string message = invalid_argument_of([&] { parse_extended_range(c.text, c.game); });
    // Only a prefix is compared, as long as the expected text, so a case may stop early, as the
    // PLO random:x one does. A message shorter than expected still fails.
    EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message) << c.text;
  }
}

TEST(ExtendedNotation, NumbersBeyondAnyDoubleAreOutOfRange) {
  // The first is 1e400, above the largest double (about 1.8e308); the second is 1e-401, below the
  // smallest positive one (about 4.9e-324). Neither fits a double, and both must still end as an
  // ordinary range error.
  const std::string huge = "1" + std::string(400, '0') + "%", tiny = "0." + std::string(400, '0') + "1%";
  for (const std::string& text : {huge, tiny}) {
    const std::string message = invalid_argument_of([&] { parse_extended_range(text, GameType::Holdem); });
    EXPECT_NE(message.find("a share of hands must be above 0% and at most 100%"), std::string::npos) << message;
  }
}

}  // namespace
