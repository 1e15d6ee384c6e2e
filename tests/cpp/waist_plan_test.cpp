// The C planning family: corvu_plan_equity for each engine against the
// calculation it plans, its argument checks, and corvu_worker_count.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "corvu/corvu.h"
#include "test_util.h"
#include "waist_test_util.h"

namespace {

// The caller owns the returned handle and must pass it to corvu_range_destroy.
corvu_range_t* range_of(const char* text, int game = CORVU_GAME_HOLDEM) {
  corvu_range_t* range = nullptr;
  EXPECT_EQ(corvu_range_create_from_string(text, game, &range), CORVU_OK) << corvu_last_error_message();
  return range;
}

TEST(PlanFamily, PlansWhatTheCalculationsDo) {
  // exact stays zeroed and sampled is seeded. Below, plan.exact is compared with what the run
  // reports, so the test fixes no rule for when an engine samples.
  corvu_sim_options_t exact{}, sampled{};
  ASSERT_EQ(corvu_sim_options_mc_seeded(700, 1, &sampled), CORVU_OK);
  const uint64_t flop = c_mask_of("Ts9s2d");
  corvu_equity_plan_t plan{};

  const uint64_t holes[2] = {c_mask_of("AhKh"), c_mask_of("QsQd")};
  corvu_equity_summary_t summary{};
  for (const corvu_sim_options_t* options : {&exact, &sampled}) {
    // This engine is planned from the player count, hence the null ranges; the hole cards go to
    // the calculation alone, so the plan cannot depend on them.
    ASSERT_EQ(corvu_plan_equity(CORVU_ENGINE_PLAYERS, CORVU_GAME_HOLDEM, 2, nullptr, flop, 0, options, &plan),
              CORVU_OK);
    ASSERT_EQ(corvu_calculate_equity(holes, 2, flop, options, CORVU_GAME_HOLDEM, nullptr, nullptr, nullptr, 0,
                                     &summary),
              CORVU_OK);
    EXPECT_EQ(plan.exact, summary.exact);
    EXPECT_EQ(plan.boards, summary.trials);
    EXPECT_EQ(plan.hands, 2u);
    EXPECT_EQ(plan.fits, 1);
  }
  // An empty board with the exact options is answered from the preflop table, so no evaluations
  // are planned.
  ASSERT_EQ(corvu_plan_equity(CORVU_ENGINE_PLAYERS, CORVU_GAME_HOLDEM, 2, nullptr, 0, 0, &exact, &plan), CORVU_OK);
  EXPECT_EQ(plan.preflop_table, 1);
  EXPECT_EQ(plan.evaluations, 0u);

  corvu_range_t* hero = range_of("QQ+,AKs");
  corvu_range_t* villain = range_of("JJ-88,AQs+");
  const corvu_range_t* pair[2] = {hero, villain};
  corvu_range_equity_t* result = nullptr;
  corvu_range_equity_summary_t range_summary{};
  for (const int mode : {CORVU_RANGE_EQUITY_PER_COMBO, CORVU_RANGE_EQUITY_AGGREGATE_ONLY}) {
    const int engine =
        mode == CORVU_RANGE_EQUITY_PER_COMBO ? CORVU_ENGINE_RANGE_PER_COMBO : CORVU_ENGINE_RANGE_AGGREGATE;
    for (const corvu_sim_options_t* options : {&exact, &sampled}) {
      ASSERT_EQ(corvu_plan_equity(engine, CORVU_GAME_HOLDEM, 2, pair, flop, 0, options, &plan), CORVU_OK);
      ASSERT_EQ(corvu_calculate_range_equity(hero, villain, flop, options, mode, &result), CORVU_OK);
      ASSERT_EQ(corvu_range_equity_summary(result, &range_summary), CORVU_OK);
      // range_summary is the test's own struct and stays readable after the result is freed.
      // Freeing inside the loop matters because the next pass overwrites result.
      corvu_range_equity_destroy(result);
      EXPECT_EQ(plan.exact, range_summary.exact) << engine;
      EXPECT_EQ(plan.boards, range_summary.trials) << engine;
    }
  }
  // Planned again because the loop left plan at the aggregate engine with sampled options.
  ASSERT_EQ(corvu_plan_equity(CORVU_ENGINE_RANGE_PER_COMBO, CORVU_GAME_HOLDEM, 2, pair, flop, 0, &exact, &plan),
            CORVU_OK);
  // Hero has 18 pairs and 4 suited combos, 22, none touched by the flop. Villain keeps 6 JJ, 3 TT,
  // 3 99, 6 88, 4 AQs and 4 AKs, 26. The product, 572, still counts pairs of combos that share a
  // card, such as the same AKs on both sides.
  EXPECT_EQ(plan.deals, 22u * 26);  // TT and 99 lose the combos with Ts and 9s
  EXPECT_EQ(plan.showdowns, plan.deals * plan.boards);
  EXPECT_GT(plan.memory_bytes, 0u);

  // One handle may stand for two players; hero is still a single object and is destroyed once.
  const corvu_range_t* three[3] = {hero, villain, hero};
  double equities[3];
  for (const corvu_sim_options_t* options : {&exact, &sampled}) {
    ASSERT_EQ(corvu_plan_equity(CORVU_ENGINE_MULTIWAY, CORVU_GAME_HOLDEM, 3, three, flop, 0, options, &plan), CORVU_OK);
    ASSERT_EQ(corvu_calculate_multiway_range_equity(three, 3, flop, 0, options, nullptr, nullptr, equities, nullptr, 3,
                                                    &summary),
              CORVU_OK);
    EXPECT_EQ(plan.exact, summary.exact);
    // The board count is compared for sampled runs alone here, while the two-player engines above
    // must match in exact runs too.
    if (!summary.exact) {
      EXPECT_EQ(plan.boards, summary.trials);
    }
  }
  corvu_range_destroy(hero);
  corvu_range_destroy(villain);
}

// The cases follow the order of the checks: the first call has a bad output, options, engine, game
// and player count at once, and the next few mend one of them at a time. The messages that start
// with plan_equity appear once the C arguments have passed.
TEST(PlanFamily, ArgumentErrorsInOrder) {
  const corvu_sim_options_t o{};
  corvu_equity_plan_t plan{};
  corvu_range_t* aces = range_of("AA");
  // The null is the second entry, so the check has to look past the first pointer.
  const corvu_range_t* with_null[2] = {aces, nullptr};
  const corvu_range_t* pair[2] = {aces, aces};
  const struct {
    std::function<int()> call;
    int status;
    const char* message;
  } cases[] = {
      {[&] { return corvu_plan_equity(9, 7, -1, nullptr, 0, 0, nullptr, nullptr); }, CORVU_E_INVALID,
       "corvu_plan_equity: out_plan must not be NULL"},
      {[&] { return corvu_plan_equity(9, 7, -1, nullptr, 0, 0, nullptr, &plan); }, CORVU_E_INVALID,
       "corvu_plan_equity: options must not be NULL"},
      {[&] { return corvu_plan_equity(9, 7, -1, nullptr, 0, 0, &o, &plan); }, CORVU_E_INVALID,
       "corvu_plan_equity: unknown engine"},
      {[&] { return corvu_plan_equity(CORVU_ENGINE_PLAYERS, 8, -1, nullptr, 0, 0, &o, &plan); }, CORVU_E_INVALID,
       "corvu_plan_equity: unknown game"},
      {[&] { return corvu_plan_equity(CORVU_ENGINE_PLAYERS, CORVU_GAME_HOLDEM, -1, nullptr, 0, 0, &o, &plan); },
       CORVU_E_INVALID, "corvu_plan_equity: num_players must not be negative"},
      {[&] { return corvu_plan_equity(CORVU_ENGINE_RANGE_PER_COMBO, CORVU_GAME_HOLDEM, 3, pair, 0, 0, &o, &plan); },
       CORVU_E_INVALID, "corvu_plan_equity: num_players must be 2 for range equity"},
      {[&] { return corvu_plan_equity(CORVU_ENGINE_MULTIWAY, CORVU_GAME_HOLDEM, 11, pair, 0, 0, &o, &plan); },
       CORVU_E_INVALID, "corvu_plan_equity: num_players must be from 2 to 10 for multiway range equity"},
      {[&] { return corvu_plan_equity(CORVU_ENGINE_MULTIWAY, CORVU_GAME_HOLDEM, 2, nullptr, 0, 0, &o, &plan); },
       CORVU_E_INVALID, "corvu_plan_equity: ranges must not be NULL"},
      {[&] { return corvu_plan_equity(CORVU_ENGINE_MULTIWAY, CORVU_GAME_HOLDEM, 2, with_null, 0, 0, &o, &plan); },
       CORVU_E_INVALID, "corvu_plan_equity: ranges must not hold NULL"},
      {[&] { return corvu_plan_equity(CORVU_ENGINE_MULTIWAY, CORVU_GAME_PLO, 2, pair, 0, 0, &o, &plan); },
       CORVU_E_INVALID, "plan_equity: range 0 is Hold'em but the request is PLO"},
      {[&] { return corvu_plan_equity(CORVU_ENGINE_PLAYERS, CORVU_GAME_HOLDEM, 11, nullptr, 0, 0, &o, &plan); },
       CORVU_E_INVALID, "plan_equity: at most 10 players supported for Hold'em (got 11)"},
      {[&] {
         // Two board cards fit no street; this case ends with CORVU_E_OTHER, unlike the others in
         // the table.
         return corvu_plan_equity(CORVU_ENGINE_PLAYERS, CORVU_GAME_HOLDEM, 2, nullptr, c_mask_of("2c3c"), 0, &o, &plan);
       },
       CORVU_E_OTHER, "plan_equity: board must have 0 (preflop) or 3-5 (flop/turn/river) cards"},
  };
  // No clearing is needed between cases: the messages in the table all differ, so a leftover one
  // could not match.
  for (const auto& c : cases) {
    EXPECT_EQ(c.call(), c.status) << c.message;
    EXPECT_STREQ(corvu_last_error_message(), c.message);
  }
  corvu_range_destroy(aces);
}

TEST(PlanFamily, WorkerCount) {
  // Must stay in scope for the whole test: its 3 is what a request for 0 threads turns into in the
  // first case.
  const corvu::test::ThreadEnv env("3", nullptr);
  int workers = 0;
  // In order: 0 threads takes the 3 from env; with worth 0 it drops to 1; an explicit 5 ignores
  // worth but is cut to the 2 tasks; a negative request gives 1; and no tasks still give 1, not 0.
  const struct {
    int threads;
    int64_t tasks;
    int worth;
    int expected;
  } cases[] = {{0, 100, 1, 3}, {0, 100, 0, 1}, {5, 2, 0, 2}, {-4, 100, 1, 1}, {0, 0, 1, 1}};
  for (const auto& c : cases) {
    ASSERT_EQ(corvu_worker_count(c.threads, c.tasks, c.worth, &workers), CORVU_OK);
    EXPECT_EQ(workers, c.expected) << c.threads << " " << c.tasks;
  }
  // A negative task count is an error, unlike the 0 above, which is a valid request.
  EXPECT_EQ(corvu_worker_count(0, -1, 1, &workers), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_worker_count: tasks must not be negative");
  EXPECT_EQ(corvu_worker_count(0, 1, 1, nullptr), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_worker_count: out_workers must not be NULL");
}

}  // namespace
