/*
 * Pins the fixed preflop ranking table and the two functions that take its top slice. The table is
 * checked first for completeness and for equities that agree with its integer counts, two of which
 * are recomputed by enumerating opponents and boards. The ranking tests then follow a fraction
 * through truncation to a list of class names, and on to a range of weighted combos. The last test
 * fixes the exact text and precedence of the errors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "exact_equity.h"
#include "range_internal.h"
#include "test_util.h"

namespace corvu {
namespace {

using test::invalid_argument_of;
using test::mask_of;

using internal::kPreflopRankTable;

// A set is filled beside the counters, so a repeated row shows as fewer than 169 names. The totals
// follow from 13 ranks: 13 pairs, and 13 * 12 / 2 = 78 unordered rank pairs, once suited and once
// offsuit.
TEST(RankingTable, HoldsEveryClassOnce) {
  std::set<std::string> names;
  int pairs = 0, suited = 0, offsuit = 0;
  for (const auto& row : kPreflopRankTable) {
    const std::string name = row.name;
    names.insert(name);
    // Each name is canonical Hold'em notation: higher rank first.
    ASSERT_TRUE(name.size() == 2 || name.size() == 3) << name;
    const int high = *try_rank_from_char(name[0]);
    const int low = *try_rank_from_char(name[1]);
    if (high == low) {
      ++pairs;
    } else {
      ASSERT_GT(high, low) << name;
      (name[2] == 's' ? suited : offsuit) += 1;
    }
  }
  EXPECT_EQ(names.size(), 169u);
  EXPECT_EQ(pairs, 13);
  EXPECT_EQ(suited, 78);
  EXPECT_EQ(offsuit, 78);
}

TEST(RankingTable, TellingRowsAndTheirEquities) {
  const struct {
    int rank;
    const char* name;
    double equity;
    uint32_t half_points;
  } rows[] = {{1, "AA", 0.8520371330210104, 3574419148u},    {2, "KK", 0.823956797867859, 3456618076u},
              {8, "AKs", 0.6704463230923519, 2812619406u},   {12, "AKo", 0.6532007178870203, 2740271595u},
              {17, "66", 0.6328474821655738, 2654886824u},   {84, "T7s", 0.5063903753691649, 2124380950u},
              {169, "32o", 0.32303228126952854, 1355167195u}};
  for (const auto& r : rows) {
    const auto& row = kPreflopRankTable[static_cast<size_t>(r.rank - 1)];
    EXPECT_STREQ(row.name, r.name);
    EXPECT_EQ(row.equity, r.equity) << r.name;
    EXPECT_EQ(row.half_points, r.half_points) << r.name;
  }
  // The two equity columns agree and descend strictly down the table.
  uint32_t previous = ~0u;
  // The start value is the largest uint32_t, so the first row passes too. Strict descent leaves no
  // ties, so the counts alone settle the order of the rows.
  for (const auto& row : kPreflopRankTable) {
    EXPECT_EQ(row.equity, row.half_points / internal::kPreflopHalfPointTotal) << row.name;
    EXPECT_LT(row.half_points, previous) << row.name;
    previous = row.half_points;
  }
}

#ifndef CORVU_SANITIZED
// A row's count is what exact enumeration gives: one hand of the class
// against every other hand, every board.
TEST(RankingTable, EquityColumnsFollowFromExactEnumeration) {
  // One hand can stand for its class because suits are interchangeable before the flop. It meets
  // 1,225 opposing hands on 1,712,304 boards each; at two half points per win the most it can
  // score is 4,195,144,800, which still fits the table's uint32_t.
  for (const auto& [rank, hero] : {std::pair{3, mask_of("QsQh")}, std::pair{100, mask_of("8s7s")}}) {
    uint64_t half_points = 0;
    for (int a = 0; a < 52; ++a) {
      for (int b = a + 1; b < 52; ++b) {
        const uint64_t villain = (uint64_t{1} << a) | (uint64_t{1} << b);
        if (villain & hero) continue;
        const auto counts = internal::count_completions({hero, villain}, 0, GameType::Holdem);
        half_points += 2 * counts.wins[0] + counts.ties;
      }
    }
    EXPECT_EQ(half_points, kPreflopRankTable[static_cast<size_t>(rank - 1)].half_points) << rank;
  }
}
#endif

// The class count is the fraction of 169 rounded down: 0.05 gives 8.45 and so 8 classes, 0.1 gives
// 16.9 and so 16, and 0.005 gives 0.845, an empty list and not an error.
TEST(Ranking, TopFractionTruncates) {
  EXPECT_EQ(rank_starting_hands(0.05, GameType::Holdem),
            (std::vector<std::string>{"AA", "KK", "QQ", "JJ", "TT", "99", "88", "AKs"}));
  EXPECT_EQ(rank_starting_hands(0.01, GameType::Holdem), (std::vector<std::string>{"AA"}));
  EXPECT_TRUE(rank_starting_hands(0.005, GameType::Holdem).empty());
  // The largest double below 1 / 169 guards the edge: a product just short of one class must not
  // be rounded up to it.
  EXPECT_TRUE(rank_starting_hands(std::nextafter(1.0 / 169, 0.0), GameType::Holdem).empty());
  const struct {
    double top;
    size_t classes;
  } cases[] = {{1.0, 169}, {0.5, 84}, {0.1, 16}, {0.2, 33}, {0.25, 42}, {0.75, 126}};
  for (const auto& c : cases) EXPECT_EQ(rank_starting_hands(c.top, GameType::Holdem).size(), c.classes) << c.top;
  const auto all = rank_starting_hands(1.0, GameType::Holdem);
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], kPreflopRankTable[i].name);
  // Any game value other than Plo ranks Hold'em.
  EXPECT_EQ(rank_starting_hands(0.05, static_cast<GameType>(9)).size(), 8u);
}

// A pair has 6 combos, a suited class 4 and an offsuit class 12. The top 5 percent is seven pairs
// and AKs, 7 * 6 + 4 = 46, and the whole table gives 78 + 312 + 936 = 1,326.
TEST(Ranking, TopPercentRanges) {
  const struct {
    double top;
    size_t combos;
  } cases[] = {{0.01, 6},  {0.05, 46},  {0.1, 104},  {0.2, 224}, {0.25, 300},
               {0.5, 616}, {0.75, 946}, {1.0, 1326}, {0.005, 0}};
  for (const auto& c : cases) {
    const Range r = generate_top_percent_range(c.top, GameType::Holdem);
    EXPECT_EQ(r.size(), c.combos) << c.top;
    EXPECT_EQ(r.game(), GameType::Holdem);
    for (size_t i = 0; i < r.size(); ++i) {
      ASSERT_EQ(r.combos()[i].weight, 1.0);
      if (i > 0) {
        // Strictly rising masks prove both the sort order and the absence of duplicates.
        ASSERT_LT(r.combos()[i - 1].mask, r.combos()[i].mask);
      }
    }
  }
  // The classes' own combos, nothing else.
  std::string text;
  for (const auto& name : rank_starting_hands(0.1, GameType::Holdem)) text += name + ",";
  EXPECT_EQ(generate_top_percent_range(0.1, GameType::Holdem).combos(),
            range_union(Range::from_string(text), Range()).combos());
  EXPECT_EQ(generate_top_percent_range(1.0, GameType::Holdem).combos(),
            range_union(Range::all(GameType::Holdem), Range()).combos());
}

TEST(Ranking, Failures) {
  const std::string plo_refusal =
      ": only Hold'em starting hands are ranked in corvu 0.1 (PLO percentile selection needs a versioned ranking "
      "table, deferred to 0.2); pass game=GameType::Holdem or build the range with Range::from_string(text, "
      "GameType::Plo)";
  const std::string bounds = ": top_percent must be in (0.0, 1.0], got ";
  // NaN compares false with every bound, so a range check made of two rejecting comparisons would
  // let it through.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Plo with 2.0 breaks both rules and must report the game, so that check comes first. The value
  // just above 1 is refused although six decimals print it as 1.000000.
  const struct {
    std::function<void()> call;
    std::string message;
  } cases[] = {
      {[] { rank_starting_hands(0.5, GameType::Plo); }, "rank_starting_hands" + plo_refusal},
      {[] { rank_starting_hands(2.0, GameType::Plo); }, "rank_starting_hands" + plo_refusal},
      {[] { generate_top_percent_range(0.5, GameType::Plo); }, "generate_top_percent_range" + plo_refusal},
      {[] { generate_top_percent_range(2.0, GameType::Plo); }, "generate_top_percent_range" + plo_refusal},
      {[] { rank_starting_hands(0.0, GameType::Holdem); }, "rank_starting_hands" + bounds + "0.000000"},
      {[] { rank_starting_hands(1.5, GameType::Holdem); }, "rank_starting_hands" + bounds + "1.500000"},
      {[] { rank_starting_hands(-0.1, GameType::Holdem); }, "rank_starting_hands" + bounds + "-0.100000"},
      {[&] { rank_starting_hands(nan, GameType::Holdem); }, "rank_starting_hands" + bounds + "nan"},
      {[&] { rank_starting_hands(inf, GameType::Holdem); }, "rank_starting_hands" + bounds + "inf"},
      {[] { rank_starting_hands(std::nextafter(1.0, 2.0), GameType::Holdem); },
       "rank_starting_hands" + bounds + "1.000000"},
      {[] { generate_top_percent_range(0.0, GameType::Holdem); }, "generate_top_percent_range" + bounds + "0.000000"},
      {[] { generate_top_percent_range(1e300, GameType::Holdem); },
       "generate_top_percent_range" + bounds + std::to_string(1e300)},
  };
  for (const auto& c : cases) EXPECT_EQ(invalid_argument_of(c.call), c.message);
}

}  // namespace
}  // namespace corvu
