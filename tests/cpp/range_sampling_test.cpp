/*
 * Checks the sampled estimate of range-against-range equity from its smallest part upward. The
 * alias table that turns combo weights into random picks is tested first, then whole sampled runs
 * are compared with a plain single-threaded replay of the same draws. Both sides take the same
 * outputs from the same seeds, so those comparisons are exact and catch a changed draw order, not
 * just a wrong average. Later tests vary the worker count and seed, allow statistical tolerance
 * against a reference run, and pin extreme inputs.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "corvu/cards.h"
#include "corvu/equity.h"
#include "corvu/evaluation.h"
#include "corvu/ranges.h"
#include "range_equity.h"
#include "reference_hands.h"
#include "simulation.h"
#include "test_util.h"

namespace corvu {
namespace {

using internal::AliasPicker;

using test::mask_of;

Range range_of(const std::vector<std::pair<std::string, double>>& combos, GameType game = GameType::Holdem) {
  std::vector<Combo> list;
  for (const auto& [cards, weight] : combos) list.push_back({mask_of(cards), weight});
  return Range(list, game);
}

RangeEquityResult sampled(const Range& hero, const Range& villain, uint64_t board, int iterations, uint64_t seed,
                          int threads = 0) {
  auto options = SimulationOptions::mc_seeded(iterations, seed);
  options.threads = threads;
  return calculate_range_equity(hero, villain, board, options, RangeEquityMode::AggregateOnly);
}

// ---- AliasPicker ----

TEST(AliasPicker, TablesAreBuiltInTheirFixedOrder) {
  // Weights 1 and 3: p = (0.5, 1.5); entry 0 sends half its mass to value 1.
  const AliasPicker two({10, 20}, {1.0, 3.0});
  ASSERT_FALSE(two.uniform());
  ASSERT_EQ(two.table().size(), 3u);
  const struct {
    double threshold;
    uint64_t value, alias;
  } want2[] = {{0.5, 10, 20}, {1.0, 20, 20}, {1.0, 20, 20}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(two.table()[i].threshold, want2[i].threshold) << i;
    EXPECT_EQ(two.table()[i].value, want2[i].value) << i;
    EXPECT_EQ(two.table()[i].alias, want2[i].alias) << i;
  }
  // Weights 1..4: p = (0.4, 0.8, 1.2, 1.6). The newest large entry (value 40)
  // tops up entries 1 then 0, turns small itself and is topped up by value 30.
  const AliasPicker four({10, 20, 30, 40}, {1.0, 2.0, 3.0, 4.0});
  // Each p is weight * 4 / 10. Value 40 starts at 1.6, gives 0.2 to entry 1 and 0.6 to entry 0,
  // and is left with 0.8; value 30 then gives it 0.2 and ends at 1.0. Topping up in another order
  // would put different aliases here, and seeded picks would change with them.
  const struct {
    double threshold;
    uint64_t value, alias;
  } want4[] = {{0.4, 10, 40}, {0.8, 20, 40}, {1.0, 30, 30}, {0.8, 40, 30}, {0.8, 40, 30}};
  ASSERT_EQ(four.table().size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(four.table()[i].threshold, want4[i].threshold, 1e-12) << i;
    EXPECT_EQ(four.table()[i].value, want4[i].value) << i;
    EXPECT_EQ(four.table()[i].alias, want4[i].alias) << i;
  }
}

TEST(AliasPicker, EqualWeightsAndSingleValues) {
  const AliasPicker equal({7, 8, 9}, {0.5, 0.5, 0.5});
  EXPECT_TRUE(equal.uniform());
  EXPECT_TRUE(equal.table().empty());
  // One bounded draw per pick.
  FastRng a(3), b(3);
  // Both generators start from seed 3, so they stay in step only if a pick consumes just what one
  // bounded draw does. Adding the draw to 7 works because the values are consecutive: a draw of 2
  // means value 9.
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(equal.pick(a), uint64_t{7} + internal::bounded_draw32(b, 3));
  const AliasPicker one({42}, {0.25});
  EXPECT_TRUE(one.uniform());
  EXPECT_EQ(one.size(), 1u);
  EXPECT_EQ(one.first_value(), 42u);
  EXPECT_EQ(test::invalid_argument_of([] { AliasPicker({}, {}); }), "AliasPicker: n must be >= 1");
}

TEST(AliasPicker, PickFollowsTheTable) {
  const AliasPicker picker({1, 2, 3, 4, 5}, {0.1, 2.0, 0.7, 1.3, 0.9});
  FastRng rng(11), copy(11);
  std::vector<int> counts(6);
  const int picks = 200000;
  for (int i = 0; i < picks; ++i) {
    const uint64_t got = picker.pick(rng);
    // One output: u in [0, 1) from the top 53 bits; entry floor(u n) or its alias.
    const double y = static_cast<double>(copy() >> 11) * 0x1.0p-53 * 5.0;
    // One number serves both decisions: y = 2.3 selects entry 2 and leaves the fraction 0.3 to
    // compare with its threshold. An entry with threshold 1.0 yields its own value for every
    // fraction, since the fraction stays below 1.
    const auto index = static_cast<size_t>(y);
    const auto& entry = picker.table()[index];
    ASSERT_EQ(got, entry.threshold > y - static_cast<double>(index) ? entry.value : entry.alias);
    ++counts[got];
  }
  const double total = 0.1 + 2.0 + 0.7 + 1.3 + 0.9;
  const double weights[] = {0, 0.1, 2.0, 0.7, 1.3, 0.9};
  for (int v = 1; v <= 5; ++v) {
    const double p = weights[v] / total;
    // The tolerance is five binomial standard deviations. The weights sum to 5, so value 1 has p =
    // 0.02 and may be off by about 0.0016 over 200,000 picks.
    EXPECT_NEAR(counts[v] / double(picks), p, 5 * std::sqrt(p * (1 - p) / picks)) << v;
  }
}

// ---- The sampler against an independent run of the same trials ----

// The trials as specified, chunk by chunk: pair draws (hero first, a lone
// combo without a draw, at most 10,000 attempts), the deal that skips both
// hands' cards, and the showdown by the library's hand evaluation.
struct Replayed {
  double mean, std_error;
  int wins, ties;  // of the hero
};

// Runs on one thread and returns figures the library must match bit for bit. That holds only while
// the order of the random draws here equals the sampler's: hero, villain, then board cards, with
// each rejected draw consumed as well.
Replayed replay(const Range& hero, const Range& villain, uint64_t board, int iterations, uint64_t seed, GameType game) {
  auto picker = [](const Range& r) {
    std::vector<uint64_t> masks;
    std::vector<double> weights;
    for (const auto& c : r.combos()) {
      masks.push_back(c.mask);
      weights.push_back(c.weight);
    }
    return AliasPicker(masks, weights);
  };
  const AliasPicker hp = picker(hero), vp = picker(villain);
  const std::vector<int> remaining = reference::remaining_ids(board);
  const int k = 5 - std::popcount(board);
  double s1 = 0, s2 = 0;
  int wins = 0, ties = 0;
  // Each chunk seeds its own generator from the run seed and its index, so its trials do not
  // depend on which thread runs them. With 65,537 iterations, chunk 0 has 65,536 trials and chunk
  // 1 has one.
  for (int start = 0, chunk = 0; start < iterations; start += 65536, ++chunk) {
    FastRng rng(internal::chunk_seed(seed, static_cast<uint64_t>(chunk)));
    // The deck is reset per chunk but not per trial: the swaps below carry over to the next trial,
    // and resetting it more often would map the same draws to other cards.
    std::vector<int> cards = remaining;
    for (int t = start; t < std::min(iterations, start + 65536); ++t) {
      uint64_t h = 0, v = 0;
      for (int attempt = 0; attempt < 10000; ++attempt) {
        h = hp.size() == 1 ? hp.first_value() : hp.pick(rng);
        v = vp.size() == 1 ? vp.first_value() : vp.pick(rng);
        // A clash redraws both hands. Keeping the hero and redrawing just the villain would favour
        // hero combos that are often blocked, instead of weighting each pair by the product of its
        // weights.
        if (!(h & v)) break;
      }
      uint64_t full = board;
      for (int i = 0; i < k; ++i) {
        uint32_t j;
        do {
          j = internal::bounded_draw32(rng, static_cast<uint32_t>(cards.size() - i));
        } while ((h | v) >> cards[i + j] & 1);
        std::swap(cards[i], cards[i + j]);
        full |= uint64_t{1} << cards[i];
      }
      const HandValue a = evaluate_hand(full, h, game), b = evaluate_hand(full, v, game);
      const double x = a > b ? 1.0 : a == b ? 0.5 : 0.0;
      wins += a > b;
      ties += a == b;
      s1 += x;
      // Both sums are multiples of 0.25 and far below 2^50, so they are exact in a double and the
      // order in which chunks are added cannot alter the result.
      s2 += x * x;
    }
  }
  const double mean = s1 / iterations;
  return {mean, std::sqrt(std::max(0.0, s2 / iterations - mean * mean) / iterations), wins, ties};
}

TEST(RangeSampling, ReproducesTheSpecifiedTrials) {
  const struct {
    Range hero, villain;
    std::string board;
    int iterations;
    GameType game;
  } cases[] = {
      // Two chunks, the second with one trial; weighted ranges on a flop.
      {range_of({{"AhKh", 1.0}, {"QsQd", 0.5}, {"7c7d", 0.25}}),
       range_of({{"AsKs", 1.0}, {"JcTc", 0.75}, {"2c2d", 0.3}, {"Kh8h", 0.5}}), "Ts9s2h", 65537, GameType::Holdem},
      // A lone hero combo draws nothing; equal villain weights use bounded draws; preflop.
      {range_of({{"AhKh", 1.0}}), Range::from_string("QQ+,AQs+"), "", 20000, GameType::Holdem},
      // Villains that often hold the hero's cards.
      {range_of({{"AhAd", 1.0}, {"KhKd", 2.0}}), range_of({{"AhKh", 1.0}, {"AdKd", 1.0}, {"QcQs", 0.1}}), "2c3c4c",
       20000, GameType::Holdem},
      {range_of({{"AsKsQh2d", 1.0}, {"JcTc9d8d", 0.5}}, GameType::Plo),
       range_of({{"KhKdQcJc", 1.0}, {"9h8h7s6s", 0.4}, {"AhAd7c6c", 0.7}}, GameType::Plo), "Js9s2c3h", 5000,
       GameType::Plo},
  };
  for (const auto& c : cases) {
    const auto [mean, std_error, wins, ties] = replay(c.hero, c.villain, mask_of(c.board), c.iterations, 99, c.game);
    const auto r = sampled(c.hero, c.villain, mask_of(c.board), c.iterations, 99, 2);
    EXPECT_EQ(r.hero_aggregate_equity, mean) << c.board;
    EXPECT_EQ(r.aggregate_std_error, std_error) << c.board;
    EXPECT_EQ(r.villain_aggregate_equity, 1.0 - mean) << c.board;
    EXPECT_EQ(r.hero_aggregate_win, static_cast<double>(wins) / c.iterations) << c.board;
    EXPECT_EQ(r.aggregate_tie, static_cast<double>(ties) / c.iterations) << c.board;
    EXPECT_EQ(r.villain_aggregate_win, static_cast<double>(c.iterations - wins - ties) / c.iterations) << c.board;
    EXPECT_EQ(r.trials, static_cast<uint64_t>(c.iterations));
    EXPECT_FALSE(r.exact);
    EXPECT_TRUE(r.hero.empty() && r.villain.empty());
  }
}

TEST(RangeSampling, SeededRunsRepeatForEveryWorkerCount) {
  const struct {
    Range hero, villain;
    int iterations;
  } cases[] = {
      {generate_top_percent_range(0.2, GameType::Holdem), generate_top_percent_range(0.5, GameType::Holdem), 300000},
      {Range::from_string("AA**", GameType::Plo), Range::from_string("KKQQds,JT98ds", GameType::Plo), 200000},
  };
  for (const auto& c : cases) {
    // By the chunk size in replay, 300,000 trials make five chunks and 200,000 make four, enough
    // for several workers to share.
    const auto one = sampled(c.hero, c.villain, 0, c.iterations, 5, 1);
    for (const int threads : {2, 8, 0}) {
      const auto other = sampled(c.hero, c.villain, 0, c.iterations, 5, threads);
      EXPECT_EQ(one.hero_aggregate_equity, other.hero_aggregate_equity) << threads;
      EXPECT_EQ(one.aggregate_std_error, other.aggregate_std_error) << threads;
    }
    // Another seed must move the estimate; otherwise the equal results above could come from a
    // seed that is ignored.
    EXPECT_NE(one.hero_aggregate_equity, sampled(c.hero, c.villain, 0, c.iterations, 6, 1).hero_aggregate_equity);
  }
}

TEST(RangeSampling, AgreesWithTheExactEngine) {
  const struct {
    Range hero, villain;
    std::string board;
  } cases[] = {
      {Range::from_string("QQ+,AKs"), Range::from_string("JJ-88,AQs+"), "Ts9s2d"},
      {generate_top_percent_range(0.1, GameType::Holdem), generate_top_percent_range(0.4, GameType::Holdem),
       "Kh7d2c5s"},
      {range_of({{"AhAd", 1.0}, {"KhKd", 0.5}, {"7c8c", 1.0}}), range_of({{"AsKs", 1.0}, {"QcQd", 0.3}}), "2c7d9hJcQs"},
      {range_of({{"AsKsQh2d", 1.0}, {"JcTc9d8d", 0.5}, {"AhAd7c6c", 0.7}}, GameType::Plo),
       range_of({{"KhKdQcJc", 1.0}, {"9h8h7s6s", 0.4}, {"Ts5s4d4c", 0.9}}, GameType::Plo), "Js9s2c3h"},
  };
  for (const auto& c : cases) {
    const auto exact = calculate_range_equity(c.hero, c.villain, mask_of(c.board), {}, RangeEquityMode::AggregateOnly);
    const auto r = sampled(c.hero, c.villain, mask_of(c.board), 100000, 2024);
    EXPECT_GT(r.aggregate_std_error, 0.0);
    EXPECT_NEAR(r.hero_aggregate_equity, exact.hero_aggregate_equity, 4 * r.aggregate_std_error) << c.board;
    for (const auto& [got, want] : {std::pair{r.hero_aggregate_win, exact.hero_aggregate_win},
                                    std::pair{r.villain_aggregate_win, exact.villain_aggregate_win},
                                    std::pair{r.aggregate_tie, exact.aggregate_tie}}) {
      // A win or tie share is a proportion, so its own binomial error applies: a share of 0.5 may
      // be off by about 0.0063. The 1e-9 matters when the share is 0 or 1, where that error is
      // zero.
      EXPECT_NEAR(got, want, 4 * std::sqrt(want * (1 - want) / 100000) + 1e-9) << c.board;
    }
  }
}

TEST(RangeSampling, EdgeCases) {
  // Ranges that block each other completely.
  EXPECT_EQ(test::runtime_error_of([] {
              sampled(range_of({{"AhKh", 1.0}}), range_of({{"AhKd", 1.0}}), 0, 10, 1);
            }),
            "calculate_range_equity: no card-compatible hero/villain combo pair found after 10000 draws; the two "
            "ranges appear to block each other");
  // One trial: no spread.
  const auto once = sampled(Range::from_string("AKs"), Range::from_string("QQ"), 0, 1, 8);
  // With one trial the mean of squares equals the square of the mean, for example 0.25 and 0.5
  // squared after a tie, so the variance is zero.
  EXPECT_EQ(once.aggregate_std_error, 0.0);
  EXPECT_TRUE(once.hero_aggregate_equity == 0.0 || once.hero_aggregate_equity == 0.5 ||
              once.hero_aggregate_equity == 1.0);
  // A complete board deals nothing: one pair that always wins.
  const auto river = sampled(range_of({{"AhAd", 1.0}}), range_of({{"KhKd", 1.0}}), mask_of("2c7d9hJcQs"), 1000, 4);
  EXPECT_EQ(river.hero_aggregate_equity, 1.0);
  EXPECT_EQ(river.villain_aggregate_equity, 0.0);
  EXPECT_EQ(river.aggregate_std_error, 0.0);
  EXPECT_EQ(river.trials, 1000u);
}

}  // namespace
}  // namespace corvu
