/*
 * Checks the strength rows that fill_strength_rows writes for a board against the same figures
 * computed river by river through calculate_range_equity. expect_rows_match carries the main path:
 * it makes the board canonical, lets Rows size the buffers and run the fill, then compares a
 * spread of rows with from_range_equity. The other tests cover the numbering of hands, the lists
 * of canonical boards and heroes, properties the rows must have, and the error texts. The board
 * has to be canonical before the fill, since any other board is refused.
 */
#include "strength_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "corvu/canonicalization.h"
#include "corvu/equity.h"
#include "corvu/ranges.h"
#include "situations.h"
#include "test_util.h"

namespace corvu::internal {
namespace {

using test::mask_of;

// The rows of one board, held in vectors.
struct Rows {
  explicit Rows(uint64_t board, const std::vector<double>& weights, int bins_, GameType game = GameType::Holdem)
      : bins(bins_) {
    // The buffers are sized from the same hero list the fill walks, because the fill gets bare
    // pointers. The count it returns must then equal n, or some rows were left out.
    const size_t n = canonical_heroes(board, deck_of(game)).size();
    hero.resize(n);
    boards.resize(n);
    equity.resize(n);
    ehs2.resize(n);
    histogram.resize(n * static_cast<size_t>(bins));
    const size_t written =
        fill_strength_rows(board, weights, bins,
                           {hero.data(), boards.data(), equity.data(), ehs2.data(), histogram.data()}, nullptr, game);
    EXPECT_EQ(written, n);
  }
  int bins;
  std::vector<uint64_t> hero, boards;
  // Both are NaN in a row whose hero blocks the whole villain range.
  std::vector<double> equity, ehs2;
  // One flat array, row after row: bin b of row r is at r * bins + b, so with 10 bins, bin 3 of
  // row 2 is entry 23.
  std::vector<float> histogram;
};

// The row's figures from range equity: the one-combo hero range against the
// villain on the board, and on every completed river board one by one.
struct Expected {
  double equity = 0.0;
  double ehs2 = 0.0;
  std::vector<double> histogram;
};

// Plays out the missing board cards by hand. From a Hold'em flop 47 cards are left, giving 47 * 46
// / 2 = 1081 rivers; from a turn there are 46, and a full board is its own single river.
Expected from_range_equity(uint64_t hero, uint64_t board, const Range& villain, int bins) {
  const Range hero_range({{hero, 1.0}}, villain.game());
  const uint64_t deck = deck_of(villain.game());
  Expected expected;
  // Equity is asked for on the board as it stands, not averaged from the rivers below. There each
  // scored river counts the same, however many villain combos survive on it.
  expected.equity =
      calculate_range_equity(hero_range, villain, board, SimulationOptions::exact()).hero_aggregate_equity;
  expected.histogram.assign(static_cast<size_t>(bins), 0.0);
  std::vector<int> rest;
  for (int id = 0; id < 52; ++id) {
    if (!((board | hero) >> id & 1) && (deck >> id & 1)) rest.push_back(id);
  }
  std::vector<uint64_t> rivers;
  const int missing = 5 - std::popcount(board);
  if (missing == 0) rivers.push_back(board);
  for (size_t i = 0; i < rest.size() && missing > 0; ++i) {
    if (missing == 1) rivers.push_back(board | uint64_t{1} << rest[i]);
    // Starting j at i + 1 takes each pair of cards once, so no river is counted twice.
    for (size_t j = i + 1; j < rest.size() && missing == 2; ++j) {
      rivers.push_back(board | uint64_t{1} << rest[i] | uint64_t{1} << rest[j]);
    }
  }
  int scored = 0;
  for (const uint64_t river : rivers) {
    const auto result = calculate_range_equity(hero_range, villain, river, SimulationOptions::exact());
    // A river that leaves the hero without an opposing combo has no equity. It is left out of the
    // sums and of the divisor alike.
    if (result.hero.empty()) continue;
    const double e = result.hero[0].equity;
    expected.ehs2 += e * e;
    // The min puts an equity of exactly 1 into the last bin: with 10 bins, 1.0 gives 10 and is
    // held to 9, while 0.55 gives 5.
    expected.histogram[static_cast<size_t>(std::min(static_cast<int>(e * bins), bins - 1))] += 1.0;
    ++scored;
  }
  expected.ehs2 /= scored;
  for (double& h : expected.histogram) h /= scored;
  return expected;
}

// The villain's combos are used as written while the board is made canonical. That is fair even
// for a range that is uneven in suits, because both sides of the comparison see the same board and
// combos.
void expect_rows_match(const std::string& board_text, const Range& villain, int bins, int samples) {
  const uint64_t board = canonicalize_board(mask_of(board_text));
  const Rows rows(board, villain_weights(villain.combos()), bins, villain.game());
  ASSERT_FALSE(rows.hero.empty());
  // First, last and evenly spread rows.
  for (int s = 0; s < samples; ++s) {
    // Needs at least two samples, as samples - 1 is the divisor. With 101 rows and 3 samples this
    // picks rows 0, 50 and 100.
    const size_t row = (rows.hero.size() - 1) * static_cast<size_t>(s) / static_cast<size_t>(samples - 1);
    SCOPED_TRACE(board_text + " row " + std::to_string(row));
    EXPECT_EQ(rows.boards[row], board);
    const Expected expected = from_range_equity(rows.hero[row], board, villain, bins);
    EXPECT_NEAR(rows.equity[row], expected.equity, 1e-12);
    EXPECT_NEAR(rows.ehs2[row], expected.ehs2, 1e-12);
    for (int b = 0; b < bins; ++b) {
      // The bins are stored as floats, hence a wider tolerance than for the two doubles above.
      EXPECT_NEAR(rows.histogram[row * static_cast<size_t>(bins) + static_cast<size_t>(b)],
                  expected.histogram[static_cast<size_t>(b)], 1e-6)
          << "bin " << b;
    }
  }
}

// Pairs are numbered with the lower card first: (0,1) is 0, (0,51) is 50, (1,2) is 51 and (50,51)
// is 1325, which makes 1326 hands.
TEST(StrengthTable, HandIndexCountsPairsInOrder) {
  int index = 0;
  for (int c1 = 0; c1 < 51; ++c1) {
    for (int c2 = c1 + 1; c2 < 52; ++c2) EXPECT_EQ(holdem_hand_index(c1, c2), index++);
  }
  EXPECT_EQ(index, kHoldemHandCount);
}

TEST(StrengthTable, BoardsAndHeroesAreTheCanonicalSituations) {
  const std::vector<uint64_t> flops = canonical_boards(3);
  // 286 sets of three ranks with 5 suit patterns, 156 paired boards with 2 and 13 trips with 1:
  // 1430 + 312 + 13 = 1755.
  EXPECT_EQ(flops.size(), 1755u);
  EXPECT_TRUE(std::is_sorted(flops.begin(), flops.end()));
  std::vector<MaskPair> rows;
  for (const uint64_t board : flops) {
    for (const uint64_t hero : canonical_heroes(board)) rows.emplace_back(hero, board);
  }
  auto generated = generate_canonical_situations(3, CanonVersion::Strict);
  // Sorting both lists makes the comparison independent of the order of generation, while a
  // missing, extra or repeated pair still shows.
  std::sort(rows.begin(), rows.end());
  std::sort(generated.begin(), generated.end());
  EXPECT_EQ(rows, generated);

  const std::vector<uint64_t> turns = canonical_boards(4);
  EXPECT_EQ(turns.size(), 16432u);
  size_t turn_rows = 0;
  // For turns just the number of rows is compared, which avoids holding and sorting nearly 14
  // million pairs.
  for (const uint64_t board : turns) turn_rows += canonical_heroes(board).size();
  EXPECT_EQ(turn_rows, 13'960'050u);
}

TEST(StrengthTable, UniformVillainMatchesRangeEquityOnEveryStreet) {
  const Range all = Range::all(GameType::Holdem);
  expect_rows_match("Ts9s2d", all, 10, 3);
  expect_rows_match("AhAd7c", all, 7, 2);
  expect_rows_match("Kd5dKc7c", all, 10, 4);
  // The board is itself a straight flush, so a hero with 7c wins outright (last bin). Any other
  // hero ties, except against a villain with 7c: 0.5 * 946 / 990 is about 0.478, bin 4.
  expect_rows_match("2c3c4c5c6c", all, 10, 4);
  expect_rows_match("AsKd9h4c2s", all, 3, 4);
}

TEST(StrengthTable, WeightedVillainMatchesRangeEquity) {
  // KhQh names a single combo, so this range is not symmetric in suits and a table that merged
  // suits on the villain's side would fail here.
  const Range villain = Range::from_string("JJ+,AKs:0.5,T9s-65s:0.25,A5o:0.75,22,KhQh:0.3");
  expect_rows_match("QsJs4d", villain, 10, 3);
  expect_rows_match("Ah8d8c3s", villain, 10, 4);
  expect_rows_match("9c8c7dTh2s", villain, 10, 5);
}

TEST(StrengthTable, ShortDeckBoardsAndHeroesAreTheGameSituations) {
  const uint64_t deck = deck_of(GameType::ShortDeck);
  const std::vector<uint64_t> flops = canonical_boards(3, deck);
  // The count for nine ranks: 84 * 5 + 72 * 2 + 9 = 573.
  EXPECT_EQ(flops.size(), 573u);
  std::vector<MaskPair> rows;
  for (const uint64_t board : flops) {
    for (const uint64_t hero : canonical_heroes(board, deck)) {
      EXPECT_EQ(hero & ~deck, 0u);
      rows.emplace_back(hero, board);
    }
  }
  auto generated = generate_canonical_situations(3, CanonVersion::Strict, RunControl{}, GameType::ShortDeck);
  std::sort(rows.begin(), rows.end());
  std::sort(generated.begin(), generated.end());
  EXPECT_EQ(rows, generated);
}

// Both rulings, against range equity of the same game on every street.
TEST(StrengthTable, ShortDeckMatchesRangeEquityUnderEitherRuling) {
  for (const GameType game : {GameType::ShortDeck, GameType::ShortDeckStraight}) {
    SCOPED_TRACE(game_name(game));
    const Range all = Range::all(game);
    expect_rows_match("Ts9s6d", all, 10, 3);
    expect_rows_match("Kd7dKc8c", all, 10, 3);
    expect_rows_match("6c7d8h9sJc", all, 5, 4);
    const Range villain = Range::from_string("TT+,AKs:0.5,T9s-76s:0.25,A6o:0.75,66", game);
    expect_rows_match("9h8h7c", villain, 10, 3);
    expect_rows_match("AhAd9c6s", villain, 10, 3);
    expect_rows_match("6c6d6h7s8c", villain, 10, 4);
  }
}

// On 6c6d6h7s8c, T9 makes a straight: under the trips-beat-straight ruling
// its best hand is the board's trips; the other ruling plays the straight.
TEST(StrengthTable, ShortDeckRulingsDifferWhereAStraightMeetsTrips) {
  // The two games share cards and combos and differ in how hands rank, so one weight list serves
  // both tables.
  const auto weights = villain_weights(Range::all(GameType::ShortDeck).combos());
  const uint64_t board = canonicalize_board(mask_of("6c6d6h7s8c"));
  const Rows trips(board, weights, 10, GameType::ShortDeck);
  const Rows straight(board, weights, 10, GameType::ShortDeckStraight);
  ASSERT_EQ(trips.hero, straight.hero);
  // Hero and board go in together so that the hero's suits are renamed along with the board's; the
  // hero alone could not be matched to a row.
  const uint64_t hero = canonicalize_hero_and_board_strict(mask_of("Tc9d"), mask_of("6c6d6h7s8c")).first;
  const auto row = static_cast<size_t>(std::find(trips.hero.begin(), trips.hero.end(), hero) - trips.hero.begin());
  // A hero that was not found gives a row equal to the size, which stops the test before it reads
  // past the end.
  ASSERT_LT(row, trips.hero.size());
  EXPECT_LT(trips.equity[row], 0.1) << straight.equity[row];
  EXPECT_GT(straight.equity[row], 0.4) << trips.equity[row];
}

TEST(StrengthTable, HistogramsSumToOneAndTheRiverIsOneHot) {
  const auto weights = villain_weights(Range::all(GameType::Holdem).combos());
  for (const std::string text : {"KsQs2d", "7c7d7h8s", "AcKcQcJc9d"}) {
    const Rows rows(canonicalize_board(mask_of(text)), weights, 10);
    for (size_t row = 0; row < rows.hero.size(); ++row) {
      const auto first = rows.histogram.begin() + static_cast<std::ptrdiff_t>(row * 10);
      EXPECT_NEAR(std::accumulate(first, first + 10, 0.0), 1.0, 1e-6) << text << " row " << row;
      // Ten characters are five cards. With no card to come there is one river, so one bin holds
      // exactly 1 and the mean square is the square of the equity.
      if (text.size() == 10) {
        EXPECT_EQ(std::count(first, first + 10, 1.0f), 1);
        EXPECT_DOUBLE_EQ(rows.ehs2[row], rows.equity[row] * rows.equity[row]);
      }
    }
  }
}

TEST(StrengthTable, HeroWithoutAnyVillainGetsNaN) {
  // The only villain hand, AhAs, is dead for every hero holding either card.
  const auto weights = villain_weights(Range::from_string("AhAs").combos());
  const uint64_t board = canonicalize_board(mask_of("2c7d9h"));
  const Rows rows(board, weights, 4);
  int blocked = 0;
  for (size_t row = 0; row < rows.hero.size(); ++row) {
    const bool dead = (rows.hero[row] & mask_of("AhAs")) != 0;
    EXPECT_EQ(std::isnan(rows.equity[row]), dead) << row;
    if (!dead) continue;
    ++blocked;
    EXPECT_TRUE(std::isnan(rows.ehs2[row]));
    for (int b = 0; b < 4; ++b) EXPECT_EQ(rows.histogram[row * 4 + static_cast<size_t>(b)], 0.0f);
  }
  // Guards against a pass in which no hero was blocked and the NaN checks did not run.
  EXPECT_GT(blocked, 0);
}

TEST(StrengthTable, Errors) {
  const auto weights = villain_weights(Range::all(GameType::Holdem).combos());
  std::vector<uint64_t> u(2000);
  std::vector<double> d(2000);
  std::vector<float> f(20000);
  // One array serves as both hero and board output, which is enough because the calls below are
  // expected to throw.
  const StrengthRowsOut out{u.data(), u.data(), d.data(), d.data(), f.data()};
  const std::string board_message = "fill_strength_rows: the board must be a canonical board of 3 to 5 cards";
  for (const uint64_t board :
       {mask_of("2c3d4d"), mask_of("2c3c"), mask_of("2c3c4c5c6c7c"), mask_of("2c3c4c") | uint64_t{1} << 60}) {
    EXPECT_EQ(test::invalid_argument_of([&] { fill_strength_rows(board, weights, 10, out); }), board_message);
  }
  for (const int bins : {0, 1001}) {
    EXPECT_EQ(test::invalid_argument_of([&] { fill_strength_rows(mask_of("2c3c4c"), weights, bins, out); }),
              "fill_strength_rows: bins must be between 1 and 1000");
  }
  EXPECT_EQ(test::invalid_argument_of(
                [&] { fill_strength_rows(mask_of("6c7c8c"), weights, 10, out, nullptr, GameType::Plo); }),
            "fill_strength_rows: tables have two hero cards (Hold'em and short deck), and PLO hands have 4");
  EXPECT_EQ(test::invalid_argument_of(
                [&] { fill_strength_rows(mask_of("2c3c4c"), weights, 10, out, nullptr, GameType::ShortDeck); }),
            "fill_strength_rows: the board must be of the short deck's cards");
  EXPECT_EQ(test::invalid_argument_of([] { canonical_boards(6); }),
            "canonical_boards: board_size must be 3 (flop), 4 (turn), or 5 (river)");
}

}  // namespace
}  // namespace corvu::internal
