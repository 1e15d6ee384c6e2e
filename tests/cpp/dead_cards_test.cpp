// Dead cards: never dealt, refused in hands and on the board, filtered out of
// ranges. Checked against enumerations that deal from the deck with the dead
// cards taken out by hand.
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

// Calls visit(board) for every completion of board from the cards outside used.
void for_each_completion(uint64_t board, uint64_t used, const std::function<void(uint64_t)>& visit) {
  std::vector<int> rest;
  for (int id = 0; id < 52; ++id) {
    if (!((used | board) >> id & 1)) rest.push_back(id);
  }
  std::function<void(size_t, int, uint64_t)> walk = [&](size_t start, int left, uint64_t full) {
    if (left == 0) return visit(full);
    for (size_t i = start; i + static_cast<size_t>(left) <= rest.size(); ++i) {
      walk(i + 1, left - 1, full | uint64_t{1} << rest[i]);
    }
  };
  walk(0, 5 - std::popcount(board), board);
}

uint32_t strength(uint64_t hole, uint64_t board, bool plo) {
  return plo ? internal::score_plo(board, hole) : internal::score_mask(hole | board);
}

// Pot shares per player over every completion dealt without the dead cards.
std::vector<double> brute_force(const std::vector<uint64_t>& holes, uint64_t board, uint64_t dead, bool plo) {
  uint64_t used = dead;
  for (const uint64_t h : holes) used |= h;
  std::vector<double> share(holes.size());
  double boards = 0;
  for_each_completion(board, used, [&](uint64_t full) {
    std::vector<uint32_t> s;
    for (const uint64_t h : holes) s.push_back(strength(h, full, plo));
    const uint32_t top = *std::max_element(s.begin(), s.end());
    const double winners = static_cast<double>(std::count(s.begin(), s.end(), top));
    for (size_t i = 0; i < s.size(); ++i) share[i] += s[i] == top ? 1.0 / winners : 0.0;
    ++boards;
  });
  for (double& x : share) x /= boards;
  return share;
}

struct DeadCase {
  std::vector<std::string> hands;
  std::string board, dead;
  bool plo;
};

// Exact player equity (the rank-class engine, on a deck missing the dead
// cards) against the direct enumeration, including preflop and boards where
// dead cards thin out a flush suit.
TEST(DeadCards, PlayerEquityMatchesTheDeckWithoutThem) {
  const std::vector<DeadCase> cases = {
      {{"AhKh", "QsQd"}, "", "2h3h4h5c", false},
      {{"AhKh", "QsQd"}, "Th9h2c", "JhQh8h", false},
      {{"AsKd", "7c7d", "9h8h"}, "2h5hKs", "3h4hTc", false},
      {{"AhKhQcJc", "9s8s7d6d"}, "2h3hTs", "4h5h9c", true},
      {{"AhKh", "2c2d"}, "3h4h5h6c", "7h8h9hTh", false},
  };
  for (const auto& c : cases) {
    std::vector<uint64_t> holes;
    for (const auto& h : c.hands) holes.push_back(mask_of(h));
    const uint64_t board = mask_of(c.board);
    const uint64_t dead = mask_of(c.dead);
    const auto expected = brute_force(holes, board, dead, c.plo);
    const auto r = calculate_equity(holes, board, SimulationOptions::exact(), c.plo ? GameType::Plo : GameType::Holdem,
                                    dead, RunControl{});
    EXPECT_TRUE(r.exact);
    for (size_t i = 0; i < holes.size(); ++i) {
      EXPECT_NEAR(r.players[i].equity, expected[i], 1e-12) << c.hands[i] << " on " << c.board << " dead " << c.dead;
    }
  }
}

TEST(DeadCards, SampledPlayerEquityNeverDealsThem) {
  // Dead: every heart but the ace and king. Hero's flush then needs a heart
  // that cannot come, so sampled and exact runs agree on the reduced deck.
  const std::vector<uint64_t> holes = {mask_of("AhKh"), mask_of("QsQd")};
  const uint64_t dead = mask_of("2h3h4h5h6h7h8h9hThJhQh");
  const auto exact = calculate_equity(holes, 0, {}, GameType::Holdem, dead, RunControl{});
  const auto sampled =
      calculate_equity(holes, 0, SimulationOptions::mc_seeded(200000, 7), GameType::Holdem, dead, RunControl{});
  EXPECT_FALSE(sampled.exact);
  EXPECT_NEAR(sampled.players[0].equity, exact.players[0].equity, 5 * sampled.players[0].std_error);
  const auto multiway = calculate_equity({mask_of("AhKh"), mask_of("QsQd"), mask_of("2c2d")}, 0,
                                         SimulationOptions::mc_seeded(100000, 7), GameType::Holdem, dead, RunControl{});
  const auto multiway_exact = brute_force({mask_of("AhKh"), mask_of("QsQd"), mask_of("2c2d")}, 0, dead, false);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(multiway.players[i].equity, multiway_exact[i], 5 * multiway.players[i].std_error + 1e-9);
  }
}

TEST(DeadCards, PlayerErrorsNameTheCard) {
  const std::vector<uint64_t> holes = {mask_of("AhKh"), mask_of("QsQd")};
  auto run = [&](uint64_t board, uint64_t dead) {
    return test::runtime_error_of([&] { calculate_equity(holes, board, {}, GameType::Holdem, dead, RunControl{}); });
  };
  EXPECT_EQ(run(0, mask_of("Kh2c")), "calculate_equity: card Kh is dead");
  EXPECT_EQ(run(mask_of("2c3c4c"), mask_of("4c")), "calculate_equity: card 4c is dead");
  // 52 - 4 in hands - 45 dead leaves 3 for 5 board cards.
  uint64_t dead = 0;
  for (int id = 0, n = 0; id < 52 && n < 45; ++id) {
    if (!((holes[0] | holes[1]) >> id & 1)) {
      dead |= uint64_t{1} << id;
      ++n;
    }
  }
  EXPECT_EQ(run(0, dead), "calculate_equity: not enough cards left to complete the board (5 needed, 3 left)");
}

// Range equity on the turn with dead cards: every hero/villain pair that
// misses the dead cards and each other, on every river outside them.
TEST(DeadCards, RangeEquityMatchesTheDeckWithoutThem) {
  const Range hero({{mask_of("AhKh"), 1.0}, {mask_of("QcQd"), 2.0}, {mask_of("7s6s"), 0.5}, {mask_of("JhTh"), 1.0}});
  const Range villain({{mask_of("AsAd"), 1.0}, {mask_of("KcQc"), 1.5}, {mask_of("9h8h"), 1.0}, {mask_of("5d5c"), 3.0}});
  const uint64_t board = mask_of("2h7h9cTd");
  const uint64_t dead = mask_of("JhAd3h");  // drops JhTh and AsAd
  double sum = 0, weight = 0;
  for (const auto& h : hero.combos()) {
    if (h.mask & dead) continue;
    for (const auto& v : villain.combos()) {
      if ((v.mask & (dead | h.mask)) != 0) continue;
      double score = 0, boards = 0;
      for_each_completion(board, dead | h.mask | v.mask, [&](uint64_t full) {
        const uint32_t a = strength(h.mask, full, false), b = strength(v.mask, full, false);
        score += a > b ? 1.0 : a == b ? 0.5 : 0.0;
        ++boards;
      });
      sum += h.weight * v.weight * score / boards;
      weight += h.weight * v.weight;
    }
  }
  const auto r = calculate_range_equity(hero, villain, board, {}, RangeEquityMode::PerCombo, dead, RunControl{});
  EXPECT_NEAR(r.hero_aggregate_equity, sum / weight, 1e-12);
  EXPECT_EQ(r.hero.size(), 3u);
  EXPECT_EQ(r.villain.size(), 3u);
  EXPECT_EQ(r.trials, 45u);  // rivers outside the board and the dead cards
  for (const auto& entry : r.hero) EXPECT_EQ(entry.combo_mask & dead, 0u);

  const auto sampled = calculate_range_equity(hero, villain, board, SimulationOptions::mc_seeded(100000, 3),
                                              RangeEquityMode::AggregateOnly, dead, RunControl{});
  EXPECT_NEAR(sampled.hero_aggregate_equity, sum / weight, 5 * sampled.aggregate_std_error);

  EXPECT_EQ(test::runtime_error_of([&] {
              calculate_range_equity(hero, villain, board, {}, RangeEquityMode::PerCombo, mask_of("9c"), RunControl{});
            }),
            "calculate_range_equity: card 9c is dead");
}

}  // namespace
}  // namespace corvu
