// Player equity, evaluation and showdowns of 5- and 6-card Omaha, short deck
// and Omaha hi-lo, checked against an enumeration written here on top of the
// public judges (whose scorers the evaluator tests check by brute force).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "corvu/cards.h"
#include "corvu/equity.h"
#include "corvu/evaluation.h"
#include "corvu/run_control.h"
#include "reference_hands.h"
#include "test_util.h"

namespace corvu {
namespace {

using test::mask_of;

// Per-player lists are indexed by seat. enumerate first uses the fields as running totals over
// boards, then divides all but boards, so callers see averages.
struct Figures {
  std::vector<double> equity, scoop, win_high, win_low;
  double splits = 0;
  uint64_t boards = 0;
};

// Every completion from the game's deck, the pot split by the rule written out
// once more: the high half (all of the pot without a low) among the high
// winners, the low half among the low winners.
Figures enumerate(const std::vector<uint64_t>& holes, uint64_t board, uint64_t dead, GameType game) {
  // Cards outside the game's deck are marked as used, so a short-deck board is never completed
  // with a two, and the same loop serves each game.
  uint64_t used = dead | (kFullDeckMask & ~deck_of(game));
  for (const uint64_t hole : holes) used |= hole;
  const size_t n = holes.size();
  Figures f{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)};
  reference::for_each_completion(board, used, [&](uint64_t full) {
    const std::vector<int> high = judge(holes, full, game);
    // Games without a low get an empty list, the same as a hi-lo board on which nobody makes a
    // low. Either way high_pot is 1.0 and the low loop adds nothing.
    const std::vector<int> low = is_hi_lo(game) ? judge_low(holes, full, game) : std::vector<int>{};
    const double high_pot = low.empty() ? 1.0 : 0.5;
    // Each half is shared evenly among its winners. If player 0 alone has the high and ties player
    // 1 for the low, player 0 gets 0.5 + 0.25 = 0.75 and player 1 gets 0.25.
    for (const int p : high) f.equity[static_cast<size_t>(p)] += high_pot / static_cast<double>(high.size());
    for (const int p : low) f.equity[static_cast<size_t>(p)] += 0.5 / static_cast<double>(low.size());
    if (high.size() == 1) f.win_high[static_cast<size_t>(high[0])] += 1;
    if (low.size() == 1) f.win_low[static_cast<size_t>(low[0])] += 1;
    // A scoop needs one high winner who takes the low too, or no low at all. Two different players
    // winning a half each counts as a split, though neither half was tied.
    if (high.size() == 1 && (low.empty() || low == high)) {
      f.scoop[static_cast<size_t>(high[0])] += 1;
    } else {
      f.splits += 1;
    }
    ++f.boards;
  });
  for (auto* list : {&f.equity, &f.scoop, &f.win_high, &f.win_low}) {
    for (double& x : *list) x /= static_cast<double>(f.boards);
  }
  f.splits /= static_cast<double>(f.boards);
  return f;
}

std::vector<uint64_t> masks(const std::vector<std::string>& hands) {
  std::vector<uint64_t> out;
  for (const auto& hand : hands) out.push_back(mask_of(hand));
  return out;
}

struct Case {
  GameType game;
  std::vector<std::string> hands;
  std::string board, dead;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {GameType::Plo5, {"AsKsQhJd9c", "8h8d7c6c5s"}, "Ts9s2d", ""},
      {GameType::Plo5, {"AsKsQhJd9c", "8h8d7c6c5s", "2c2d3h4hKd"}, "Ts9s2sJh", "Ac"},
      {GameType::Plo6, {"AsKsQhJd9c6d", "8h8d7c6c5s4s"}, "Ts9s2d", ""},
      {GameType::ShortDeck, {"AsKs", "QhQd"}, "Ts9s6d", ""},
      {GameType::ShortDeck, {"Ah6c", "7d7s", "KcQc"}, "8h9dJs", "Tc"},
      {GameType::ShortDeckStraight, {"Ah6c", "7d7s", "KcQc"}, "8h9dJs", ""},
      {GameType::Plo8, {"As2dKcKh", "QsQd3c4c"}, "5h6d8s", ""},
      {GameType::Plo8, {"As2dKcKh", "Ac2cQd4h", "7h8h9cTc"}, "5h6d8sJd", ""},
      {GameType::BigO, {"As2dKcKh3s", "QsQd3c4c5c"}, "6h7d8s", "2h"},
  };
  return all;
}

EquityResult run(const Case& c, SimulationOptions options = {}) {
  return calculate_equity(masks(c.hands), mask_of(c.board), options, c.game, mask_of(c.dead), RunControl{});
}

TEST(GameEquity, ExactMatchesTheEnumeration) {
  for (const Case& c : cases()) {
    const EquityResult result = run(c);
    const Figures want = enumerate(masks(c.hands), mask_of(c.board), mask_of(c.dead), c.game);
    ASSERT_TRUE(result.exact);
    ASSERT_EQ(result.trials, want.boards) << c.hands[0];
    EXPECT_NEAR(result.chop_rate, want.splits, 1e-12) << c.hands[0];
    double sum = 0;
    for (size_t p = 0; p < c.hands.size(); ++p) {
      const PlayerEquity& got = result.players[p];
      EXPECT_NEAR(got.equity, want.equity[p], 1e-12) << c.hands[0] << " player " << p;
      EXPECT_NEAR(got.winrate, want.scoop[p], 1e-12) << c.hands[0] << " player " << p;
      EXPECT_EQ(got.std_error, 0.0);
      // The high and low win rates are expected only for hi-lo games. enumerate fills win_high for
      // each game, so other games are compared with 0 here.
      EXPECT_NEAR(got.win_high, is_hi_lo(c.game) ? want.win_high[p] : 0.0, 1e-12) << c.hands[0];
      EXPECT_NEAR(got.win_low, is_hi_lo(c.game) ? want.win_low[p] : 0.0, 1e-12) << c.hands[0];
      sum += got.equity;
    }
    EXPECT_NEAR(sum, 1.0, 1e-9);
  }
}

// z-scores of seeded estimates against the exact figures over many seeds.
TEST(GameEquity, SampledEstimatesAreUnbiased) {
  for (const Case& c : cases()) {
    if (c.board.size() > 6) continue;  // a turn board has too few rivers to sample
    const EquityResult exact = run(c);
    double z_sum = 0, z_sq = 0;
    constexpr int kSeeds = 20;
    for (int seed = 1; seed <= kSeeds; ++seed) {
      const EquityResult sampled = run(c, SimulationOptions::mc_seeded(200, static_cast<uint64_t>(seed)));
      ASSERT_FALSE(sampled.exact);
      ASSERT_EQ(sampled.trials, 200u);
      const double z = (sampled.players[0].equity - exact.players[0].equity) / sampled.players[0].std_error;
      z_sum += z;
      z_sq += z * z;
    }
    // The sum of 20 unit-variance scores has a spread of sqrt(20), so this is about a standard
    // normal value and 4.0 is four deviations. The mean score may thus drift by up to 4 /
    // sqrt(20), about 0.89.
    EXPECT_LT(std::abs(z_sum / std::sqrt(kSeeds)), 4.0) << c.hands[0];
    // The mean square should be near 1 when the standard errors are right; errors reported too
    // small push it up.
    EXPECT_LT(z_sq / kSeeds, 2.5) << c.hands[0];
  }
}

TEST(GameEquity, SeededRunsRepeatForEveryWorkerCount) {
  const Case c{GameType::Plo5, {"AsKsQhJd9c", "8h8d7c6c5s"}, "", ""};
  // An odd trial count cannot be halved evenly between two workers. The figures are compared with
  // exact equality, so the totals must not depend on which worker finishes first.
  auto options = SimulationOptions::mc_seeded(200001, 9);
  options.threads = 1;
  const EquityResult reference = run(c, options);
  for (const int threads : {2, 3}) {
    options.threads = threads;
    const EquityResult again = run(c, options);
    EXPECT_EQ(again.players[0].equity, reference.players[0].equity);
    EXPECT_EQ(again.players[1].winrate, reference.players[1].winrate);
    EXPECT_EQ(again.chop_rate, reference.chop_rate);
  }
}

TEST(GameEquity, TargetStandardErrorStopsEarly) {
  const Case c{GameType::Plo8, {"As2dKcKh", "QsQd3c4c"}, "", ""};
  RunControl control;
  // Equity per trial lies between 0 and 1, so its deviation is at most 0.5 and 0.5 / sqrt(2500) =
  // 0.01: some 2,500 independent trials are enough, far below the budget of a million.
  control.target_std_error = 0.01;
  const EquityResult stopped =
      calculate_equity(masks(c.hands), 0, SimulationOptions::mc_seeded(1000000, 5), c.game, 0, control);
  EXPECT_FALSE(stopped.exact);
  EXPECT_LT(stopped.trials, 1000000u);
  EXPECT_LE(stopped.players[0].std_error, 0.01);
}

TEST(GameEquity, ShortDeckCardsAndCountsAreChecked) {
  const auto shortdeck = [](const std::vector<std::string>& hands, const std::string& board, const std::string& dead) {
    return test::error_of<std::invalid_argument>(
        [&] { calculate_equity(masks(hands), mask_of(board), {}, GameType::ShortDeck, mask_of(dead), RunControl{}); });
  };
  // 6h belongs to the short deck, so only 5h is named. The three calls put the foreign card in a
  // hand, on the board and among the dead cards.
  EXPECT_EQ(shortdeck({"AsKs", "5h6h"}, "", ""), "'5h' is not in the short deck");
  EXPECT_EQ(shortdeck({"AsKs", "QhQd"}, "2c7d8d", ""), "'2c' is not in the short deck");
  EXPECT_EQ(shortdeck({"AsKs", "QhQd"}, "", "4d"), "'4d' is not in the short deck");
  EXPECT_EQ(test::runtime_error_of([&] {
              calculate_equity(masks({"AsKsQhJd", "8h8d7c6c5s"}), 0, {}, GameType::Plo5, 0, RunControl{});
            }),
            "calculate_equity: invalid hole mask card count");
  // Eleven players are one too many outside PLO.
  std::vector<uint64_t> eleven;
  for (int p = 0; p < 11; ++p) eleven.push_back(uint64_t{3} << (2 * p));
  EXPECT_THROW(calculate_equity(eleven, 0, {}, GameType::ShortDeck), std::invalid_argument);
}

TEST(GameEvaluation, HandsLowsAndShowdowns) {
  // The ace plays below the six here: A-6-7-8-9 is a straight with nine as its top card.
  EXPECT_EQ(evaluate_hand(mask_of("7d8s9hKcKd"), mask_of("Ah6c"), GameType::ShortDeck),
            make_hand_value(HandCategory::Straight, {9}));
  // Exactly two hole cards play: the nine pairs the board and the ace is the kicker, with ten and
  // two from the board.
  EXPECT_EQ(evaluate_hand(mask_of("Ts9s2d"), mask_of("AsKsQhJd9c"), GameType::Plo5),
            make_hand_value(HandCategory::OnePair, {9, 14, 10, 2}));
  // A and 2 join 3, 4 and 8. Adding the 5 would use three hole cards, so 5-4-3-2-1 is not
  // available.
  EXPECT_EQ(evaluate_low(mask_of("3h4dKc8sQd"), mask_of("As2d5c9h"), GameType::Plo8),
            (std::array<int, 5>{8, 4, 3, 2, 1}));
  // Only 4 and 8 on this board are eight or lower, and a low needs three such cards from it, so
  // the result is all zeros.
  EXPECT_EQ(evaluate_low(mask_of("9h4dKc8sQd"), mask_of("As2d5c9s"), GameType::Plo8), (std::array<int, 5>{}));
  EXPECT_THROW(evaluate_low(mask_of("3h4dKc8sQd"), mask_of("As2d5c9h"), GameType::Plo), std::invalid_argument);
  EXPECT_EQ(test::error_of<std::invalid_argument>(
                [] { evaluate_hand(mask_of("7d8s9hKcKd"), mask_of("Ah5c"), GameType::ShortDeckStraight); }),
            "'5c' is not in the short deck");
  // Quartering: both hold A-2 for the low, one of them the high.
  const std::vector<uint64_t> holes = masks({"As2dKcKh", "Ac2cQd4h"});
  // Both make 8-6-5-2-1 for the low; the kings in player 0's hand meet Kd for three of a kind and
  // take the high alone.
  EXPECT_EQ(judge(holes, mask_of("5h6d8sKd9c"), GameType::Plo8), (std::vector<int>{0}));
  EXPECT_EQ(judge_low(holes, mask_of("5h6d8sKd9c"), GameType::Plo8), (std::vector<int>{0, 1}));
  EXPECT_EQ(judge_low(holes, mask_of("5h9dTsKd9c"), GameType::Plo8), (std::vector<int>{}));
  // Short deck: the flush beats the full house; the rulings differ on trips and straights.
  EXPECT_EQ(judge(masks({"AhJh", "KcKd"}), mask_of("Kh9h7hTs7c"), GameType::ShortDeck), (std::vector<int>{0}));
  // Jack-high straight against three nines: ShortDeck ranks the trips higher, ShortDeckStraight
  // the straight.
  EXPECT_EQ(judge(masks({"JcTd", "9c9d"}), mask_of("9h8s7cAdKs"), GameType::ShortDeck), (std::vector<int>{1}));
  EXPECT_EQ(judge(masks({"JcTd", "9c9d"}), mask_of("9h8s7cAdKs"), GameType::ShortDeckStraight), (std::vector<int>{0}));
}

}  // namespace
}  // namespace corvu
