// Equity among several ranges: exact against a direct walk over the joint
// assignments, two ranges against the range-versus-range engine, sampling
// against exact, reproducibility and the errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "corvu/equity.h"
#include "hand_score.h"
#include "test_util.h"

namespace corvu {
namespace {

using test::mask_of;

// Serves Omaha as well, despite its name: the game argument decides, and the strings then hold
// four cards.
Range holdem(const std::vector<std::pair<std::string, double>>& combos, GameType game = GameType::Holdem) {
  std::vector<Combo> list;
  for (const auto& [hand, weight] : combos) list.push_back({mask_of(hand), weight});
  return Range(list, game);
}

// Per range: (winrate, equity), and the chop rate last, by visiting every
// compatible assignment and every completion outside the hands and the dead cards.
std::vector<double> brute_force(const std::vector<const Range*>& ranges, uint64_t board, uint64_t dead, bool plo) {
  const size_t n = ranges.size();
  // A win counts here only when it is not shared, while shares takes each player's part of a split
  // pot.
  std::vector<double> wins(n), shares(n);
  double chops = 0, total_weight = 0;
  std::vector<uint64_t> hands(n);
  // Deals one hand per range, depth first. Here r is the next range to serve, taken holds the
  // cards of the hands already chosen and weight is the product of their weights. When r reaches
  // n, the hands are complete and the boards are run out.
  std::function<void(size_t, uint64_t, double)> assign = [&](size_t r, uint64_t taken, double weight) {
    if (r == n) {
      std::vector<int> rest;
      for (int id = 0; id < 52; ++id) {
        if (!((taken | board | dead) >> id & 1)) rest.push_back(id);
      }
      // On a full board k is 0, and walk then scores that single board at once, so boards is still
      // 1 and the division below holds.
      const int k = 5 - std::popcount(board);
      std::vector<double> w(n), s(n);
      double chop = 0, boards = 0;
      // Adds the missing board cards in ascending order of their place in rest, so each set of
      // cards is visited once and not once per order.
      std::function<void(size_t, int, uint64_t)> walk = [&](size_t start, int left, uint64_t full) {
        if (left == 0) {
          std::vector<uint32_t> st;
          for (const uint64_t h : hands)
            st.push_back(plo ? internal::score_plo(full, h) : internal::score_mask(h | full));
          const uint32_t top = *std::max_element(st.begin(), st.end());
          // The number of hands sharing the top score. With two of three players tied, each of the
          // two gains 1/2 in s, nobody gains in w, and chop goes up by one.
          const auto m = static_cast<double>(std::count(st.begin(), st.end(), top));
          for (size_t i = 0; i < n; ++i) {
            if (st[i] != top) continue;
            s[i] += 1.0 / m;
            w[i] += m == 1 ? 1.0 : 0.0;
          }
          chop += m > 1 ? 1.0 : 0.0;
          ++boards;
          return;
        }
        // Stops as soon as fewer cards remain than are still needed.
        for (size_t i = start; i + static_cast<size_t>(left) <= rest.size(); ++i) {
          walk(i + 1, left - 1, full | uint64_t{1} << rest[i]);
        }
      };
      walk(0, k, board);
      for (size_t i = 0; i < n; ++i) {
        // Averaging over the boards first leaves the weight of the assignment as the only thing
        // that decides how much it counts.
        wins[i] += weight * w[i] / boards;
        shares[i] += weight * s[i] / boards;
      }
      chops += weight * chop / boards;
      total_weight += weight;
      return;
    }
    for (const Combo& c : ranges[r]->combos()) {
      // Skipping clashing combos here is what brings card removal in: an assignment that would use
      // a card twice adds neither results nor weight.
      if (c.mask & (taken | board | dead)) continue;
      // No reset is needed after the recursion, because the slot is overwritten before the hands
      // are read again.
      hands[r] = c.mask;
      assign(r + 1, taken | c.mask, weight * c.weight);
    }
  };
  assign(0, 0, 1.0);
  // The layout is winrate and equity in turn for each range, then the chop rate, so with three
  // ranges the chop rate is at index 6. At least one assignment must be possible, as total_weight
  // is the divisor.
  std::vector<double> out;
  for (size_t i = 0; i < n; ++i) {
    out.push_back(wins[i] / total_weight);
    out.push_back(shares[i] / total_weight);
  }
  out.push_back(chops / total_weight);
  return out;
}

// The three ranges overlap on purpose: AhKh is in both kA and kB, and kC holds KhQh and AsAd.
// Together with the uneven weights this makes a result wrong if clashes or weights are ignored.
const Range kA = holdem({{"AhAd", 1.0}, {"AhKh", 2.0}, {"KsKd", 1.0}, {"QhJh", 0.5}, {"7c7d", 1.0}});
const Range kB = holdem({{"AsKs", 1.0}, {"9h8h", 1.5}, {"QcQd", 1.0}, {"Td9d", 1.0}, {"AhKh", 1.0}});
const Range kC = holdem({{"JcTc", 1.0}, {"5s5d", 2.0}, {"Ac2c", 1.0}, {"KhQh", 0.25}, {"AsAd", 1.0}});

TEST(MultiwayEquity, ExactMatchesJointAssignmentsOnTheTurn) {
  const uint64_t board = mask_of("Th7h2sKc");
  // None of the combos holds 6h or 9c, so the second round changes the river alone: 40 cards can
  // come instead of 42.
  for (const uint64_t dead : {uint64_t{0}, mask_of("6h9c")}) {
    const std::vector<const Range*> ranges = {&kA, &kB, &kC};
    const auto expected = brute_force(ranges, board, dead, false);
    const auto r = calculate_multiway_range_equity(ranges, board, SimulationOptions::exact(), dead);
    ASSERT_TRUE(r.exact);
    ASSERT_EQ(r.players.size(), 3u);
    double equity_sum = 0;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(r.players[i].winrate, expected[2 * i], 1e-12) << i;
      EXPECT_NEAR(r.players[i].equity, expected[2 * i + 1], 1e-12) << i;
      // An enumerated result has no sampling error, so this must be exactly zero.
      EXPECT_EQ(r.players[i].std_error, 0.0);
      equity_sum += r.players[i].equity;
    }
    EXPECT_NEAR(r.chop_rate, expected[6], 1e-12);
    // Each board hands out one whole pot, split or not, so the equities have to add up to one.
    EXPECT_NEAR(equity_sum, 1.0, 1e-12);
  }
  // Omaha, four ranges on the turn.
  const Range p1 = holdem({{"AhKhQcJc", 1.0}, {"9s8s7d6d", 2.0}}, GameType::Plo);
  // One pair of hands clashes in these four ranges: AhKhQcJc and AcAhTsTd share the Ah. That
  // removes 4 of the 2 * 2 * 2 * 2 = 16 assignments, and each of the 12 left sees 52 - 16 - 4 = 32
  // rivers.
  const Range p2 = holdem({{"AsAdKsKd", 1.0}, {"5h5c4h4c", 1.0}}, GameType::Plo);
  const Range p3 = holdem({{"Th9h8c7c", 1.0}, {"QsQdJsJd", 0.5}}, GameType::Plo);
  const Range p4 = holdem({{"2c3c4d5d", 1.0}, {"AcAhTsTd", 1.0}}, GameType::Plo);
  const std::vector<const Range*> plo = {&p1, &p2, &p3, &p4};
  const uint64_t plo_board = mask_of("2h3hTc6s");
  const auto expected = brute_force(plo, plo_board, 0, true);
  const auto r = calculate_multiway_range_equity(plo, plo_board, {});
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(r.players[i].equity, expected[2 * i + 1], 1e-12) << i;
}

TEST(MultiwayEquity, TwoRangesAgreeWithRangeEquity) {
  const Range hero = holdem({{"AhAd", 1.0}, {"AhKh", 2.0}, {"KsKd", 1.0}, {"QhJh", 0.5}, {"7c7d", 1.0}, {"6c5c", 3.0}});
  const Range villain = holdem({{"AsKs", 1.0}, {"9h8h", 1.5}, {"QcQd", 1.0}, {"Td9d", 1.0}, {"AhKh", 1.0}});
  // The dead Kh takes AhKh out of both ranges, while the dead 4d5d of the turn case touches no
  // combo and just shortens the list of rivers.
  for (const auto& [board, dead] :
       {std::pair{mask_of("Th7h2s"), uint64_t{0}}, std::pair{mask_of("Th7h2s"), mask_of("Kh")},
        std::pair{mask_of("Th7h2s3d"), mask_of("4d5d")}}) {
    const auto pair =
        calculate_range_equity(hero, villain, board, {}, RangeEquityMode::AggregateOnly, dead, RunControl{});
    // Both engines enumerate here, so the tolerance has to cover rounding and nothing else.
    const auto multi = calculate_multiway_range_equity({&hero, &villain}, board, {}, dead);
    EXPECT_NEAR(multi.players[0].equity, pair.hero_aggregate_equity, 1e-12);
    EXPECT_NEAR(multi.players[1].equity, pair.villain_aggregate_equity, 1e-12);
  }
}

TEST(MultiwayEquity, SampledAgreesWithExactAndRepeatsForAnyThreadCount) {
  const uint64_t board = mask_of("Th7h2s");
  const std::vector<const Range*> ranges = {&kA, &kB, &kC};
  const auto exact = calculate_multiway_range_equity(ranges, board, {});
  // The 1176 are the ways to choose turn and river from the 49 cards off the board, which makes
  // 147000 in all. Asking for that many or more would enumerate and leave nothing sampled to
  // compare.
  auto options = SimulationOptions::mc_seeded(100000, 11);  // below the joint size 5 * 5 * 5 * 1176
  options.threads = 1;
  const auto one = calculate_multiway_range_equity(ranges, board, options);
  EXPECT_FALSE(one.exact);
  EXPECT_EQ(one.trials, 100000u);
  for (size_t i = 0; i < 3; ++i) {
    // The error must be positive before it serves as a tolerance on the next line. Five standard
    // errors is a wide margin, and the fixed seed gives the same figures on each run.
    EXPECT_GT(one.players[i].std_error, 0.0);
    EXPECT_NEAR(one.players[i].equity, exact.players[i].equity, 5 * one.players[i].std_error);
  }
  for (const int threads : {2, 8}) {
    options.threads = threads;
    const auto again = calculate_multiway_range_equity(ranges, board, options);
    for (size_t i = 0; i < 3; ++i) {
      // Equality without a tolerance: neither the draws nor the order in which the sums are formed
      // may depend on how the work is divided among threads.
      EXPECT_EQ(again.players[i].equity, one.players[i].equity);
      EXPECT_EQ(again.players[i].std_error, one.players[i].std_error);
      EXPECT_EQ(again.players[i].winrate, one.players[i].winrate);
    }
    EXPECT_EQ(again.chop_rate, one.chop_rate);
  }
}

// Ranges whose joint assignments are too many to list together are drawn in
// groups, starting over when the groups clash: the figures still agree with
// the exact walk, and a seeded run repeats for any thread count.
TEST(MultiwayEquity, SampledInClashingGroupsAgreesWithExact) {
  // 66 * 58 * 50 joint assignments on this turn: the third range is drawn apart.
  const Range pairs = Range::from_string("22+");
  // The 48 suited aces and 16 suited kings make 64 combos, and the board cards block A2, A7, A9,
  // AT, K9 and KT in one suit each, leaving 58.
  const Range suited_aces = Range::from_string("A2s+,K9s+");
  // The board blocks nothing here: 18 pairs, 16 combos of AK and 16 of AQ give the 50.
  const Range big_cards = Range::from_string("QQ+,AK,AQ");
  const std::vector<const Range*> ranges = {&pairs, &suited_aces, &big_cards};
  const uint64_t board = mask_of("2c7d9hTs");
  const auto exact = calculate_multiway_range_equity(ranges, board, {});
  ASSERT_TRUE(exact.exact);
  // More samples than there are assignments, yet still sampling, because the joint size also
  // counts the 48 river cards: 191400 * 48 is over nine million.
  auto options = SimulationOptions::mc_seeded(300000, 7);
  options.threads = 1;
  const auto one = calculate_multiway_range_equity(ranges, board, options);
  ASSERT_FALSE(one.exact);
  for (size_t i = 0; i < ranges.size(); ++i) {
    EXPECT_NEAR(one.players[i].equity, exact.players[i].equity, 5 * one.players[i].std_error) << i;
    // The winrate is held to a tolerance taken from the standard error of the equity.
    EXPECT_NEAR(one.players[i].winrate, exact.players[i].winrate, 5 * one.players[i].std_error) << i;
  }
  for (const int threads : {2, 4}) {
    options.threads = threads;
    const auto again = calculate_multiway_range_equity(ranges, board, options);
    for (size_t i = 0; i < ranges.size(); ++i) {
      EXPECT_EQ(again.players[i].equity, one.players[i].equity) << threads;
      EXPECT_EQ(again.players[i].winrate, one.players[i].winrate) << threads;
    }
    EXPECT_EQ(again.chop_rate, one.chop_rate) << threads;
  }
}

TEST(MultiwayEquity, ExactWhenSmallSampledWhenAsked) {
  // 30 combos each, three ways, on a flop: exact with iterations 0.
  std::vector<Combo> pairs;  // TT+: 30 combos
  // Rank indices start at the deuce, so 8 to 12 are ten to ace. Each rank has six suit pairs with
  // a < b, and five ranks give the 30 combos.
  for (int rank = 8; rank <= 12; ++rank) {
    for (int a = 0; a < 4; ++a) {
      for (int b = a + 1; b < 4; ++b)
        pairs.push_back({uint64_t{1} << (rank + 13 * a) | uint64_t{1} << (rank + 13 * b), 1.0});
    }
  }
  const Range wide(pairs);
  ASSERT_EQ(wide.size(), 30u);
  // The same Range object may sit in several seats; the hands dealt from it must still be
  // disjoint.
  const std::vector<const Range*> ranges = {&wide, &wide, &wide};
  const auto r = calculate_multiway_range_equity(ranges, mask_of("2c7d9h"), {});
  EXPECT_TRUE(r.exact);
  EXPECT_NEAR(r.players[0].equity + r.players[1].equity + r.players[2].equity, 1.0, 1e-12);
  EXPECT_NEAR(r.players[0].equity, 1.0 / 3, 1e-12);  // the same range in every seat

  // Iterations at or above the joint size enumerate; below it they sample.
  const auto small =
      calculate_multiway_range_equity({&kA, &kB}, mask_of("Th7h2sKc"), SimulationOptions::mc_seeded(5 * 5 * 48, 1));
  // The product 5 * 5 * 48 counts each pair of combos, even AhKh against AhKh, which can never be
  // dealt. Exactly 1200 iterations is the boundary, and it falls on the side of enumeration.
  EXPECT_TRUE(small.exact);
  const auto sampled =
      calculate_multiway_range_equity({&kA, &kB}, mask_of("Th7h2sKc"), SimulationOptions::mc_seeded(1000, 1));
  EXPECT_FALSE(sampled.exact);
  EXPECT_EQ(sampled.trials, 1000u);
}

// Ranges that hold every hand are dealt from the cards the others leave: any
// number of them samples without starving, and the figures agree with the
// exact walk over the joint assignments (card removal included).
TEST(MultiwayEquity, AnyHandRangesNeverStarve) {
  const Range any_plo = Range::all(GameType::Plo);
  // Ten Omaha hands and a board use 45 of the 52 cards, so independently drawn hands would nearly
  // always clash.
  for (const size_t players : {7u, 10u}) {
    const std::vector<const Range*> ranges(players, &any_plo);
    auto options = SimulationOptions::mc_seeded(20000, 3);
    options.threads = 1;
    const auto one = calculate_multiway_range_equity(ranges, 0, options);
    // No trial may be lost to a clash: the count equals the number asked for.
    ASSERT_EQ(one.trials, 20000u) << players;
    double sum = 0;
    for (const auto& p : one.players) {
      // All seats hold the same range, so by symmetry each one is worth 1 / players.
      EXPECT_NEAR(p.equity, 1.0 / static_cast<double>(players), 5 * p.std_error) << players;
      sum += p.equity;
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
    options.threads = 2;
    const auto two = calculate_multiway_range_equity(ranges, 0, options);
    for (size_t i = 0; i < players; ++i) EXPECT_EQ(two.players[i].equity, one.players[i].equity) << players;
  }
  // Weighted ranges beside ranges of every hand, sampled against exact, Hold'em and Omaha.
  const Range any = Range::all(GameType::Holdem);
  const Range p1 = holdem({{"AhKhQcJc", 1.0}, {"9s8s7d6d", 2.0}, {"AsAdKsKd", 0.5}}, GameType::Plo);
  const Range p2 = holdem({{"AcAhTsTd", 1.0}, {"QsQdJsJd", 1.0}}, GameType::Plo);
  const struct {
    std::vector<const Range*> ranges;
    uint64_t board;
  } cases[] = {
      {{&kA, &any, &any}, mask_of("Th7h2sKc5d")},
      {{&kA, &any, &kB}, mask_of("Th7h2sKc")},
      {{&p1, &any_plo, &p2}, mask_of("2h3hTc6s9d")},
  };
  for (const auto& c : cases) {
    const auto exact = calculate_multiway_range_equity(c.ranges, c.board, {});
    ASSERT_TRUE(exact.exact);
    // The smallest of the cases is the Omaha one, with 3 * 178365 * 2 = 1070190 combinations on a
    // full board, so 200000 iterations stay below the joint size in all three.
    const auto sampled = calculate_multiway_range_equity(c.ranges, c.board, SimulationOptions::mc_seeded(200000, 5));
    ASSERT_FALSE(sampled.exact);
    for (size_t i = 0; i < c.ranges.size(); ++i) {
      // The small constant leaves room for rounding if the standard error is close to zero.
      EXPECT_NEAR(sampled.players[i].equity, exact.players[i].equity, 5 * sampled.players[i].std_error + 1e-9) << i;
    }
  }
}

// Weights far below 1 multiply to nothing in floating point unless scaled:
// the exact walk still finds the deals and gives the figures of equal weights.
TEST(MultiwayEquity, TinyWeightsStillDeal) {
  // One factor for a whole range leaves the ratios between its combos alone, so the equities must
  // not move.
  auto scaled = [](const Range& range, double weight) {
    std::vector<Combo> combos = range.combos();
    for (Combo& c : combos) c.weight *= weight;
    return Range(combos);
  };
  // Three such weights multiply to 1e-600, far below the smallest positive double, about 5e-324,
  // so an unscaled product would be zero.
  const Range a = scaled(kA, 1e-200), b = scaled(kB, 1e-200), c = scaled(kC, 1e-200);
  const uint64_t board = mask_of("Th7h2sKc");
  const auto tiny = calculate_multiway_range_equity({&a, &b, &c}, board, {});
  const auto plain = calculate_multiway_range_equity({&kA, &kB, &kC}, board, {});
  // Equal trials show that no deal was dropped for having a vanished weight.
  ASSERT_EQ(tiny.trials, plain.trials);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(tiny.players[i].equity, plain.players[i].equity, 1e-12) << i;
}

TEST(MultiwayEquity, EmptyRangeGivesZeros) {
  // Its one combo holds the Th of the board, so this range is empty before any dealing. That gives
  // zeros, unlike ranges that have hands but collide with each other, which throw.
  const Range blocked = holdem({{"Th9h", 1.0}});
  const auto r = calculate_multiway_range_equity({&kA, &blocked, &kC}, mask_of("Th7h2s"), {});
  ASSERT_EQ(r.players.size(), 3u);
  EXPECT_EQ(r.trials, 0u);
  for (const auto& p : r.players) EXPECT_EQ(p.equity, 0.0);
}

TEST(MultiwayEquity, Errors) {
  const Range plo = holdem({{"AhKhQcJc", 1.0}}, GameType::Plo);
  EXPECT_EQ(test::invalid_argument_of([&] { calculate_multiway_range_equity({&kA}, 0, {}); }),
            "calculate_multiway_range_equity: between 2 and 10 ranges supported (got 1)");
  EXPECT_EQ(test::invalid_argument_of(
                [&] { calculate_multiway_range_equity(std::vector<const Range*>(11, &kA), 0, {}); }),
            "calculate_multiway_range_equity: between 2 and 10 ranges supported (got 11)");
  // The message names the first range and the one that differs from it, so the indices 0 and 2 are
  // part of what is checked.
  EXPECT_EQ(test::invalid_argument_of([&] {
              calculate_multiway_range_equity({&kA, &kB, &plo}, 0, {});
            }),
            "calculate_multiway_range_equity: range 0 is Hold'em but range 2 is PLO; all ranges must be the same game");
  EXPECT_EQ(test::runtime_error_of([&] {
              calculate_multiway_range_equity({&kA, &kB}, 0, SimulationOptions::mc_random(-1));
            }),
            "calculate_multiway_range_equity: iterations must be >= 0");
  EXPECT_EQ(test::runtime_error_of([&] {
              calculate_multiway_range_equity({&kA, &kB}, mask_of("2c3c"), {});
            }),
            "calculate_multiway_range_equity: board must have 0 (preflop) or 3-5 (flop/turn/river) cards");
  EXPECT_EQ(test::runtime_error_of([&] {
              calculate_multiway_range_equity({&kA, &kB}, mask_of("2c3c4c"), {}, mask_of("3c"));
            }),
            "calculate_multiway_range_equity: card 3c is dead");
  const Range all = Range::all(GameType::Holdem);
  // Just the start of the message is compared, so the text after it may change freely.
  EXPECT_NE(test::runtime_error_of([&] {
              calculate_multiway_range_equity({&all, &all, &all}, 0, {});
            }).find("calculate_multiway_range_equity: too large to enumerate exactly"),
            std::string::npos);
  const Range one = holdem({{"AhKh", 1.0}});
  // With the Ah gone to the first range, each aces range is left with AdAc, AdAs and AcAs. Any two
  // of these share an ace, so the two ranges cannot both be served.
  const Range aces = holdem({{"AhAd", 1.0}, {"AhAc", 1.0}, {"AhAs", 1.0}, {"AdAc", 1.0}, {"AdAs", 1.0}, {"AcAs", 1.0}});
  EXPECT_EQ(test::runtime_error_of([&] {
              calculate_multiway_range_equity({&one, &aces, &aces}, mask_of("2c3c4c"), {});
            }),
            "calculate_multiway_range_equity: no deal gives every range a hand (the ranges, board and dead cards "
            "always collide)");
  // Sampling finds out as well, before it draws, and says the same.
  const Range other = holdem({{"AhQh", 1.0}});
  EXPECT_EQ(test::runtime_error_of([&] {
              calculate_multiway_range_equity({&one, &other}, 0, SimulationOptions::mc_seeded(10, 1));
            }),
            "calculate_multiway_range_equity: no deal gives every range a hand (the ranges, board and dead cards "
            "always collide)");
  EXPECT_EQ(test::runtime_error_of([&] {
              // Adding a range of every hand does not help, since the three listed ranges already
              // collide among themselves.
              calculate_multiway_range_equity({&one, &aces, &aces, &all}, 0, SimulationOptions::mc_seeded(10, 1));
            }),
            "calculate_multiway_range_equity: no deal gives every range a hand (the ranges, board and dead cards "
            "always collide)");
}

}  // namespace
}  // namespace corvu
