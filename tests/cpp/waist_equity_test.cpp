/*
 * Checks the equity calls of the corvu C API: building simulation options, asking which mode they
 * select, and running the calculation into caller arrays and a summary. Players are passed as
 * 64-bit hole card masks, next to a board mask that may be 0. The calculation takes its mode from
 * the options, and a zeroed struct selects the exact one. The tests also pin the order of the
 * argument checks, which outputs a call leaves alone, and that seeded runs repeat.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "corvu/corvu.h"
#include "waist_test_util.h"

namespace {

TEST(EquityFamily, OptionConstructorsAndModes) {
  // Non-zero fields to start with, so the sum below is 0 only if the constructor clears them.
  corvu_sim_options_t o{1, 2, 3, 4};
  ASSERT_EQ(corvu_sim_options_exact(&o), CORVU_OK);
  EXPECT_EQ(o.seed + o.iterations + o.deterministic + o.threads, 0u);
  // The count is stored as given, without a range check. The mode query treats -5 as exact, while
  // corvu_calculate_equity refuses a negative count.
  ASSERT_EQ(corvu_sim_options_mc_random(-5, &o), CORVU_OK);
  EXPECT_EQ(o.iterations, -5);
  EXPECT_EQ(o.deterministic, 0);
  int mode = -1;
  ASSERT_EQ(corvu_sim_options_effective_mode(&o, &mode), CORVU_OK);
  EXPECT_EQ(mode, CORVU_MODE_EXACT);
  ASSERT_EQ(corvu_sim_options_mc_seeded(100, 9, &o), CORVU_OK);
  EXPECT_EQ(o.seed, 9u);
  EXPECT_EQ(o.deterministic, 1);
  ASSERT_EQ(corvu_sim_options_effective_mode(&o, &mode), CORVU_OK);
  EXPECT_EQ(mode, CORVU_MODE_MC_SEEDED);
  // Only the flag changes: the count of 100 still selects Monte Carlo, and the flag decides
  // between seeded and random.
  o.deterministic = 0;
  ASSERT_EQ(corvu_sim_options_effective_mode(&o, &mode), CORVU_OK);
  EXPECT_EQ(mode, CORVU_MODE_MC_RANDOM);
}

// Later arguments are often wrong too, so the message shows which check wins. The last case passes
// one real output array and two NULL ones: a single non-NULL array is enough to demand room for
// all 3 players.
TEST(EquityFamily, ArgumentErrorsInOrder) {
  corvu_sim_options_t o{};
  int mode = 0;
  const uint64_t holes[3] = {c_mask_of("AhKh"), c_mask_of("QsQd"), c_mask_of("2c2d")};
  double out[3];
  const struct {
    std::function<int()> call;
    const char* message;
  } cases[] = {
      {[&] { return corvu_sim_options_exact(nullptr); }, "corvu_sim_options_exact: out_options must not be NULL"},
      {[&] { return corvu_sim_options_mc_random(5, nullptr); },
       "corvu_sim_options_mc_random: out_options must not be NULL"},
      {[&] { return corvu_sim_options_mc_seeded(5, 1, nullptr); },
       "corvu_sim_options_mc_seeded: out_options must not be NULL"},
      {[&] { return corvu_sim_options_effective_mode(nullptr, nullptr); },
       "corvu_sim_options_effective_mode: options must not be NULL"},
      {[&] { return corvu_sim_options_effective_mode(&o, nullptr); },
       "corvu_sim_options_effective_mode: out_mode must not be NULL"},
      {[&] { return corvu_calculate_equity(holes, -1, 0, nullptr, 7, out, out, out, 0, nullptr); },
       "corvu_calculate_equity: options must not be NULL"},
      {[&] { return corvu_calculate_equity(holes, -1, 0, &o, 7, out, out, out, 0, nullptr); },
       "corvu_calculate_equity: num_players must not be negative"},
      {[&] { return corvu_calculate_equity(nullptr, 2, 0, &o, 7, out, out, out, 0, nullptr); },
       "corvu_calculate_equity: hole_masks must not be NULL when num_players > 0"},
      {[&] { return corvu_calculate_equity(holes, 2, 0, &o, 8, out, out, out, 0, nullptr); },
       "corvu_calculate_equity: unknown game"},
      {[&] { return corvu_calculate_equity(holes, 3, 0, &o, 0, nullptr, out, nullptr, 2, nullptr); },
       "corvu_calculate_equity: players_capacity must be >= num_players"},
  };
  for (const auto& c : cases) {
    corvu_clear_last_error();
    EXPECT_EQ(c.call(), CORVU_E_INVALID) << c.message;
    EXPECT_STREQ(corvu_last_error_message(), c.message);
  }
  (void)mode;
}

TEST(EquityFamily, CoreErrorsKeepTheirTextAndStatus) {
  corvu_sim_options_t o{};
  corvu_equity_summary_t summary{0.5, 99, 1};
  // Both players hold Ah.
  const uint64_t overlap[2] = {c_mask_of("AhKh"), c_mask_of("AhQd")};
  EXPECT_EQ(corvu_calculate_equity(overlap, 2, 0, &o, 0, nullptr, nullptr, nullptr, 0, &summary), CORVU_E_OTHER);
  EXPECT_STREQ(corvu_last_error_message(), "calculate_equity: overlapping cards between players or board");
  EXPECT_EQ(summary.trials, 99u);  // untouched on failure

  std::vector<uint64_t> eleven;
  // Player p gets ids 2p and 2p + 1, so 11 players use ids 0 to 21 without overlap and the player
  // limit is the only rule broken.
  for (int p = 0; p < 11; ++p) eleven.push_back(uint64_t{3} << (2 * p));
  EXPECT_EQ(corvu_calculate_equity(eleven.data(), 11, 0, &o, 0, nullptr, nullptr, nullptr, 0, nullptr),
            CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "calculate_equity: at most 10 players supported for Hold'em (got 11)");

  // The hands still overlap, but the iteration count is checked first.
  ASSERT_EQ(corvu_sim_options_mc_random(-1, &o), CORVU_OK);
  EXPECT_EQ(corvu_calculate_equity(overlap, 2, 0, &o, 0, nullptr, nullptr, nullptr, 0, nullptr), CORVU_E_OTHER);
  EXPECT_STREQ(corvu_last_error_message(), "calculate_equity: iterations must be >= 0");
}

TEST(EquityFamily, OutputsFollowTheCapacity) {
  corvu_sim_options_t o{};
  corvu_equity_summary_t summary{1, 1, 1};
  // No players is a valid call that yields zeros; exact is 0 too, although the options select the
  // exact mode.
  ASSERT_EQ(corvu_calculate_equity(nullptr, 0, 0, &o, 0, nullptr, nullptr, nullptr, 0, &summary), CORVU_OK);
  EXPECT_EQ(summary.chop_rate, 0.0);
  EXPECT_EQ(summary.trials, 0u);
  EXPECT_EQ(summary.exact, 0);

  // With all five board cards known there is a single runout to score, so trials is 1.
  const uint64_t board = c_mask_of("2c7d9hJcQs");
  const uint64_t holes[3] = {c_mask_of("AhAd"), c_mask_of("KhKd"), c_mask_of("3c4c")};
  ASSERT_EQ(corvu_calculate_equity(holes, 3, board, &o, 0, nullptr, nullptr, nullptr, 0, &summary), CORVU_OK);
  EXPECT_EQ(summary.trials, 1u);
  EXPECT_EQ(summary.exact, 1);

  // Real results cannot be -1, so the marker shows which slots were written. Aces beat kings on
  // this board, which fixes the shares at 1 and 0.
  double win[5] = {-1, -1, -1, -1, -1}, eq[5] = {-1, -1, -1, -1, -1}, se[5] = {-1, -1, -1, -1, -1};
  ASSERT_EQ(corvu_calculate_equity(holes, 2, board, &o, 0, win, eq, se, 5, nullptr), CORVU_OK);
  EXPECT_EQ(win[0], 1.0);
  EXPECT_EQ(eq[1], 0.0);
  EXPECT_EQ(se[1], 0.0);
  EXPECT_EQ(win[2], -1.0);  // only num_players entries written
  EXPECT_EQ(eq[2], -1.0);
}

TEST(EquityFamily, SeededRunsRepeatAndAnyNonZeroFlagIsDeterministic) {
  corvu_sim_options_t o{};
  ASSERT_EQ(corvu_sim_options_mc_seeded(20000, 5, &o), CORVU_OK);
  const uint64_t holes[2] = {c_mask_of("AhKh"), c_mask_of("QsQd")};
  double a[2], b[2];
  corvu_equity_summary_t sa{}, sb{};
  ASSERT_EQ(corvu_calculate_equity(holes, 2, 0, &o, 0, nullptr, a, nullptr, 2, &sa), CORVU_OK);
  // The flag is a truth value: 7 must act like the 1 set by the constructor and give the identical
  // double.
  o.deterministic = 7;
  ASSERT_EQ(corvu_calculate_equity(holes, 2, 0, &o, 0, nullptr, b, nullptr, 2, &sb), CORVU_OK);
  EXPECT_EQ(a[0], b[0]);
  EXPECT_EQ(sa.trials, 20000u);
  EXPECT_EQ(sa.exact, 0);
}

}  // namespace
