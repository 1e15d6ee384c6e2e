// Range equity of PLO5, PLO6, PLO8 and Big O (heads-up and multiway), checked
// against an enumeration written here on top of the public judges (whose
// scorers the evaluator tests check by brute force), and sampled runs by
// z-scores over seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "corvu/equity.h"
#include "corvu/evaluation.h"
#include "corvu/ranges.h"
#include "corvu/run_control.h"
#include "reference_hands.h"
#include "test_util.h"

namespace corvu {
namespace {

using test::mask_of;

// Each player's expected pot share over every compatible assignment of the
// ranges' combos (weighted by the product of weights) and every completion.
std::vector<double> brute_force(const std::vector<Range>& ranges, uint64_t board, uint64_t dead, GameType game) {
  const size_t n = ranges.size();
  std::vector<double> equity(n);
  double total_weight = 0.0;
  std::vector<uint64_t> holes(n);
  // A lambda cannot name itself, so it receives itself as self. Level p picks player p's combo.
  // used carries the board and the holes picked so far, and weight is the product of their
  // weights.
  const auto assign = [&](const auto& self, size_t p, uint64_t used, double weight) -> void {
    if (p == n) {
      std::vector<double> share(n);
      uint64_t boards = 0;
      // used already contains the board, because the recursion starts from it. Adding dead keeps
      // those cards out of the completions too.
      reference::for_each_completion(board, used | dead, [&](uint64_t full) {
        const std::vector<int> high = judge(holes, full, game);
        // An empty low list means that the game has no low or that no hand made one on this board.
        // The high hand then plays for the whole pot instead of half.
        const std::vector<int> low = is_hi_lo(game) ? judge_low(holes, full, game) : std::vector<int>{};
        const double high_pot = low.empty() ? 1.0 : 0.5;
        // Tied winners split their part evenly. If two players tie for high and one of them takes
        // the low alone, that one gets 0.25 + 0.5 = 0.75 and the other 0.25.
        for (const int w : high) share[static_cast<size_t>(w)] += high_pot / static_cast<double>(high.size());
        for (const int w : low) share[static_cast<size_t>(w)] += 0.5 / static_cast<double>(low.size());
        ++boards;
      });
      // Dividing by the number of boards first makes an assignment count by its weight alone,
      // however many completions it has.
      for (size_t i = 0; i < n; ++i) equity[i] += weight * share[i] / static_cast<double>(boards);
      total_weight += weight;
      return;
    }
    for (const Combo& c : ranges[p].combos()) {
      // A combo that collides with the board, a dead card or an earlier hole is skipped before it
      // reaches total_weight, so the result is conditional on a deal that can happen.
      if (c.mask & (used | dead)) continue;
      holes[p] = c.mask;
      self(self, p + 1, used | c.mask, weight * c.weight);
    }
  };
  assign(assign, 0, board, 1.0);
  // total_weight holds just the compatible assignments, so the ranges must leave at least one, or
  // this divides zero by zero.
  for (double& e : equity) e /= total_weight;
  return equity;
}

struct Case {
  const char* name;
  GameType game;
  std::vector<const char*> ranges;
  const char* board;
  const char* dead;
};

// Boards of four or five cards keep the enumeration short. In the dead-card case each pairing
// leaves 52 - 4 - 1 - 8 = 39 river cards. The weights of 0.5 and 0.25 make an engine that ignores
// weights give a different average.
const std::vector<Case> kSmallCases = {
    {"PLO5 river", GameType::Plo5, {"AsAdKhQc9s,JhJd9c6c4d", "Js9h8d5c2c:0.5,7c7d6s5s4h"}, "Ts8c7h3d2h", ""},
    {"PLO6 turn", GameType::Plo6, {"AsAdKhKcQs9d", "JsTs9h8h7c2c,6c6d5s5h4d4s:0.25"}, "Qh8c7d2s", ""},
    {"PLO8 turn with a dead card", GameType::Plo8, {"As2sKhQd,Ah3h4c5c", "AcAd2d3c,8s7s6d5d:0.5"}, "Kc9d4h3s", "Td"},
    {"Big O turn", GameType::BigO, {"As2s3dKhQd", "Ac4c5dJhJd,8s8h7c6c2h"}, "Kc9d4h7s", ""},
};

std::vector<Range> ranges_of(const Case& c) {
  std::vector<Range> ranges;
  for (const char* text : c.ranges) ranges.push_back(Range::from_string(text, c.game));
  return ranges;
}

TEST(GameRangeEquity, ExactHeadsUpMatchesEnumeration) {
  for (const Case& c : kSmallCases) {
    SCOPED_TRACE(c.name);
    const std::vector<Range> ranges = ranges_of(c);
    const uint64_t board = mask_of(c.board), dead = mask_of(c.dead);
    const std::vector<double> expected = brute_force(ranges, board, dead, c.game);
    // PerCombo is needed here because the loops below read the entries of r.hero and r.villain.
    const RangeEquityResult r = calculate_range_equity(ranges[0], ranges[1], board, SimulationOptions::exact(),
                                                       RangeEquityMode::PerCombo, dead, RunControl{});
    EXPECT_TRUE(r.exact);
    // Both sides are full enumerations, so the tolerance has to cover rounding and no sampling
    // error.
    EXPECT_NEAR(r.hero_aggregate_equity, expected[0], 1e-12);
    EXPECT_NEAR(r.villain_aggregate_equity, expected[1], 1e-12);
    EXPECT_NEAR(r.hero_aggregate_win + r.villain_aggregate_win + r.aggregate_tie, 1.0, 1e-12);
    // Each entry is its combo's share against the other range.
    ASSERT_EQ(r.hero.size(), ranges[0].size());
    for (const RangeEquityEntry& e : r.hero) {
      // The weight 1.0 is right even for a combo listed at 0.5: with a single combo in the range,
      // its own weight cancels when brute_force normalizes. The weights of the other range still
      // matter.
      const Range alone({{e.combo_mask, 1.0}}, c.game);
      EXPECT_NEAR(e.equity, brute_force({alone, ranges[1]}, board, dead, c.game)[0], 1e-12);
    }
    for (const RangeEquityEntry& e : r.villain) {
      const Range alone({{e.combo_mask, 1.0}}, c.game);
      // The villain's combo stays in second place, so its share is at index 1.
      EXPECT_NEAR(e.equity, brute_force({ranges[0], alone}, board, dead, c.game)[1], 1e-12);
    }
  }
}

TEST(GameRangeEquity, ExactMultiwayMatchesEnumerationAndSharesSumToOne) {
  const std::vector<Case> cases = {
      {"PLO8 three ranges", GameType::Plo8, {"As2sKhQd,Ah3h4c5c", "AcAd2d3c,8s7s6d5d:0.5", "KsKdJcTc"}, "Kc9d4h3s", ""},
      {"PLO5 three ranges", GameType::Plo5, {"AsAdKhQc9s", "JsTs9h8h2c", "7c7d6s5s4h,QsQdJdTd3c"}, "Ks8c7h3d", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Range> ranges = ranges_of(c);
    // These point into the local vector, which must stay alive and must not grow while they are in
    // use.
    const std::vector<const Range*> pointers{&ranges[0], &ranges[1], &ranges[2]};
    const uint64_t board = mask_of(c.board);
    const std::vector<double> expected = brute_force(ranges, board, 0, c.game);
    const EquityResult r = calculate_multiway_range_equity(pointers, board, SimulationOptions::exact());
    EXPECT_TRUE(r.exact);
    double sum = 0.0;
    for (size_t i = 0; i < ranges.size(); ++i) {
      EXPECT_NEAR(r.players[i].equity, expected[i], 1e-12);
      sum += r.players[i].equity;
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
  }
}

TEST(GameRangeEquity, SampledAggregateWithinErrorsOfExact) {
  for (const Case& c : kSmallCases) {
    SCOPED_TRACE(c.name);
    const std::vector<Range> ranges = ranges_of(c);
    const uint64_t board = mask_of(c.board), dead = mask_of(c.dead);
    const double exact = brute_force(ranges, board, dead, c.game)[0];
    double z_sum = 0.0;
    constexpr int kSeeds = 8;
    // Fixed seeds make a pass or a failure repeatable.
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
      const RangeEquityResult r =
          calculate_range_equity(ranges[0], ranges[1], board, SimulationOptions::mc_seeded(20000, seed),
                                 RangeEquityMode::AggregateOnly, dead, RunControl{});
      EXPECT_FALSE(r.exact);
      // This is an assertion, not an expectation, because the next line divides by the error.
      ASSERT_GT(r.aggregate_std_error, 0.0);
      const double z = (r.hero_aggregate_equity - exact) / r.aggregate_std_error;
      EXPECT_LT(std::abs(z), 4.5);
      z_sum += z;
    }
    // The sum of n independent z-scores divided by sqrt(n) is again on the scale of one z-score,
    // which exposes a bias too small for a single seed. Eight runs each 2 errors too high pass the
    // check above, but 16 / 2.83 = 5.7 fails here.
    EXPECT_LT(std::abs(z_sum / std::sqrt(kSeeds)), 4.5);
  }
}

// A range of every hand is dealt from the cards the others leave: the same
// distribution as drawing its combos by weight.
TEST(GameRangeEquity, SampledRandomRangeMatchesExactOnTheRiver) {
  const Range hero = Range::from_string("AsAdKhQc9s,JsTs9h8h2c", GameType::Plo5);
  const Range any = Range::all(GameType::Plo5);
  const uint64_t board = mask_of("Ks8c7h3d2h");
  // With five board cards there is nothing left to deal, so enumerating every hand is affordable:
  // each hero combo faces C(42, 5) = 850,668 holdings.
  const RangeEquityResult exact = calculate_range_equity(hero, any, board, SimulationOptions::exact());
  for (uint64_t seed = 1; seed <= 4; ++seed) {
    const std::vector<const Range*> pointers{&hero, &any};
    // The sampled figure comes from the multiway call and the exact one from the heads-up call, so
    // this also checks the two against each other.
    const EquityResult r = calculate_multiway_range_equity(pointers, board, SimulationOptions::mc_seeded(40000, seed));
    EXPECT_LT(std::abs(r.players[0].equity - exact.hero_aggregate_equity) / r.players[0].std_error, 4.5);
  }
}

TEST(GameRangeEquity, SeededResultsAreTheSameForEveryThreadCount) {
  const Range hero = Range::from_string("AA**", GameType::Plo8);
  const Range villain = Range::from_string("A2**ds", GameType::Plo8);
  const Range third = Range::from_string("KKQQ", GameType::Plo8);
  const std::vector<const Range*> pointers{&hero, &villain, &third};
  const uint64_t board = mask_of("9c7d3h");
  std::vector<EquityResult> multiway;
  std::vector<RangeEquityResult> heads_up;
  for (const int threads : {-1, 1, 2, 3}) {
    // The trial count and the seed stay fixed, so the thread count is the one thing that varies
    // between runs.
    SimulationOptions options = SimulationOptions::mc_seeded(300000, 7);
    options.threads = threads;
    multiway.push_back(calculate_multiway_range_equity(pointers, board, options));
    heads_up.push_back(calculate_range_equity(hero, villain, board, options, RangeEquityMode::AggregateOnly));
  }
  for (size_t i = 1; i < multiway.size(); ++i) {
    for (size_t p = 0; p < 3; ++p) {
      // The doubles are compared for equality, without a tolerance. Floating-point sums depend on
      // their order, so adding up results in whatever order threads finish could break this.
      EXPECT_EQ(multiway[i].players[p].equity, multiway[0].players[p].equity);
      EXPECT_EQ(multiway[i].players[p].win_low, multiway[0].players[p].win_low);
    }
    EXPECT_EQ(heads_up[i].hero_aggregate_equity, heads_up[0].hero_aggregate_equity);
    EXPECT_EQ(heads_up[i].aggregate_std_error, heads_up[0].aggregate_std_error);
  }
  // Hi-lo figures: shares add up to the pot, high and low wins are fractions.
  double sum = 0.0;
  for (const PlayerEquity& p : multiway[0].players) {
    sum += p.equity;
    EXPECT_GE(p.win_high, p.winrate);
    EXPECT_LE(p.win_low, 1.0);
  }
  // This holds to rounding even for a sampled run, since each trial hands out exactly one pot.
  EXPECT_NEAR(sum, 1.0, 1e-12);
}

TEST(GameRangeEquity, TargetErrorStopsEarlyAndProgressCancels) {
  const Range hero = Range::from_string("AA***", GameType::BigO);
  const Range villain = Range::from_string("A2***", GameType::BigO);
  RunControl control;
  control.target_std_error = 0.01;
  const RangeEquityResult r = calculate_range_equity(hero, villain, 0, SimulationOptions::mc_seeded(50000000, 3),
                                                     RangeEquityMode::AggregateOnly, 0, control);
  // Ending below the requested count shows that the target stopped the run, not the trial limit.
  EXPECT_LT(r.trials, 50000000u);
  EXPECT_LE(r.aggregate_std_error, 0.01);

  RunControl cancel;
  // A nonzero return asks the run to stop, and the call must then throw instead of returning a
  // partial result.
  cancel.progress = [](void*, uint64_t, uint64_t) { return 1; };
  const std::vector<const Range*> pointers{&hero, &villain};
  EXPECT_THROW(calculate_multiway_range_equity(pointers, 0, SimulationOptions::mc_seeded(200000000, 3), 0, cancel),
               Cancelled);
}

TEST(GameRangeEquity, RefusesWhatItCannotScore) {
  const Range wide = Range::from_string("AA***", GameType::Plo5);
  const std::string message = test::error_of<std::runtime_error>(
      [&] { calculate_range_equity(wide, wide, mask_of("Ks8c7h"), SimulationOptions::exact()); });
  // Matching a fragment leaves the rest of the message free to change.
  EXPECT_NE(message.find("too large to enumerate exactly"), std::string::npos) << message;
  const std::vector<const Range*> pointers{&wide, &wide};
  EXPECT_THROW(calculate_multiway_range_equity(pointers, 0, SimulationOptions::exact()), std::runtime_error);
  const Range holdem = Range::from_string("AA");
  // Ranges of different games are a bad argument, not a matter of size. std::invalid_argument does
  // not derive from std::runtime_error, so a refusal for size would fail this check.
  EXPECT_THROW(calculate_range_equity(wide, holdem, 0, SimulationOptions::exact()), std::invalid_argument);
}

// The plan says what these engines will do before they run.
TEST(GameRangeEquity, PlanFollowsTheEngines) {
  const Range hero = Range::from_string("AsAdKhQc9s,JhJd9c6c4d", GameType::Plo5);
  const Range villain = Range::from_string("Js9h8d5c2c:0.5,7c7d6s5s4h", GameType::Plo5);
  EquityRequest request;
  request.engine = EquityEngine::RangePerCombo;
  request.game = GameType::Plo5;
  // The request stores pointers, so the ranges must outlive its use.
  request.ranges = {&hero, &villain};
  request.board = mask_of("Ts8c7h3d");
  const EquityPlan exact = plan_equity(request);
  EXPECT_TRUE(exact.exact);
  EXPECT_TRUE(exact.fits);
  // The plan takes just the board off the deck: 52 - 4 = 48. One pairing of hands can meet 52 - 4
  // - 10 = 38 of those rivers.
  EXPECT_EQ(exact.boards, 48u);
  // Two hero combos against two villain combos give 4 pairings, each counted on all 48 boards, 192
  // in total.
  EXPECT_EQ(exact.showdowns, 4u * 48);
  // For an exact run trials counts boards, not showdowns, and must agree with the plan.
  EXPECT_EQ(calculate_range_equity(hero, villain, request.board, SimulationOptions::exact()).trials, exact.boards);

  const Range wide = Range::from_string("AA***", GameType::Plo5);
  request.ranges = {&wide, &wide};
  request.board = mask_of("Ks8c7h");
  // This is the same range and flop that the exact engine refuses in the test above, so plan and
  // engine must agree on the limit.
  EXPECT_FALSE(plan_equity(request).fits);
  request.engine = EquityEngine::RangeAggregate;
  request.options = SimulationOptions::mc_seeded(1000, 1);
  // The same ranges and board now fit, because a sampled run costs its trial count, here 1000
  // showdowns, whatever the size of the ranges.
  const EquityPlan sampled = plan_equity(request);
  EXPECT_FALSE(sampled.exact);
  EXPECT_TRUE(sampled.fits);
  EXPECT_EQ(sampled.showdowns, 1000u);
}

}  // namespace
}  // namespace corvu
