// The extended C entry points: dead cards, run control, cancellation status
// and the multiway range equity call.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "corvu/corvu.h"
#include "waist_test_util.h"

namespace {

// The caller owns the returned handle and must give it to corvu_range_destroy once. EXPECT_EQ only
// records a failed parse, so the test then carries on with whatever the call left in range, which
// starts as null.
corvu_range_t* range_of(const char* text) {
  corvu_range_t* range = nullptr;
  EXPECT_EQ(corvu_range_create_from_string(text, CORVU_GAME_HOLDEM, &range), CORVU_OK);
  return range;
}

// Progress callback that asks for a stop by returning nonzero on its first call. user must point
// to a live int, which counts the calls so that a test can tell whether the run kept calling after
// the stop.
int stop_now(void* user, uint64_t, uint64_t) {
  ++*static_cast<int*>(user);
  return 1;
}

// The fixed seed 42 makes two runs with equal options draw the same samples, which is what allows
// sampled doubles to be compared with EXPECT_EQ below.
corvu_sim_options_t seeded(int iterations) {
  corvu_sim_options_t options;
  EXPECT_EQ(corvu_sim_options_mc_seeded(iterations, 42, &options), CORVU_OK);
  return options;
}

TEST(WaistRunControl, ExtendedCallsWithoutExtrasMatchThePlainOnes) {
  const uint64_t holes[2] = {c_mask_of("AhKh"), c_mask_of("QsQd")};
  const corvu_sim_options_t options = seeded(100000);
  double plain[2], extended[2];
  corvu_equity_summary_t a{}, b{};
  ASSERT_EQ(corvu_calculate_equity(holes, 2, 0, &options, CORVU_GAME_HOLDEM, nullptr, plain, nullptr, 2, &a), CORVU_OK);
  // The added arguments are the dead-card mask after the board, here 0, and the run control after
  // the options, here null. With both neutral, the result must equal the plain call's exactly, not
  // just closely.
  ASSERT_EQ(corvu_calculate_equity_ex(holes, 2, 0, 0, &options, nullptr, CORVU_GAME_HOLDEM, nullptr, extended, nullptr,
                                      2, &b),
            CORVU_OK);
  EXPECT_EQ(plain[0], extended[0]);
  EXPECT_EQ(a.trials, b.trials);

  corvu_range_t* hero = range_of("QQ+,AK");
  corvu_range_t* villain = range_of("22-99,ATs+");
  corvu_range_equity_t* r1 = nullptr;
  corvu_range_equity_t* r2 = nullptr;
  ASSERT_EQ(corvu_calculate_range_equity(hero, villain, c_mask_of("2c7d9h"), &options, CORVU_RANGE_EQUITY_PER_COMBO,
                                         &r1),
            CORVU_OK);
  ASSERT_EQ(corvu_calculate_range_equity_ex(hero, villain, c_mask_of("2c7d9h"), 0, &options,
                                            CORVU_RANGE_EQUITY_PER_COMBO, nullptr, &r2),
            CORVU_OK);
  corvu_range_equity_summary_t s1{}, s2{};
  // The summaries are copied into local structs before the handles are destroyed. s1 is still
  // needed after that, for the multiway comparison.
  corvu_range_equity_summary(r1, &s1);
  corvu_range_equity_summary(r2, &s2);
  EXPECT_EQ(s1.hero_aggregate_equity, s2.hero_aggregate_equity);
  corvu_range_equity_destroy(r1);
  corvu_range_equity_destroy(r2);

  // Two ranges through the multiway call give the range aggregate.
  const corvu_range_t* both[2] = {hero, villain};
  corvu_sim_options_t exact;
  corvu_sim_options_exact(&exact);
  double equities[2];
  corvu_equity_summary_t summary{};
  ASSERT_EQ(corvu_calculate_multiway_range_equity(both, 2, c_mask_of("2c7d9h"), 0, &exact, nullptr, nullptr, equities,
                                                  nullptr, 2, &summary),
            CORVU_OK);
  // A tolerance of 1e-12 is far tighter than sampling noise, so the seeded range call must have
  // given the exact figure as well. On this flop a pair of hands has only C(45, 2) = 990 run-outs,
  // fewer than the 100,000 iterations requested.
  EXPECT_NEAR(equities[0], s1.hero_aggregate_equity, 1e-12);
  EXPECT_EQ(summary.exact, 1);
  corvu_range_destroy(hero);
  corvu_range_destroy(villain);
}

TEST(WaistRunControl, CancelledRunsReturnTheStatusAndWriteNothing) {
  int calls = 0;
  // The fields are the callback, its user pointer and target_std_error. All four cancelled runs
  // below share this control, and so share the counter too.
  const corvu_run_control_t control = {stop_now, &calls, 0.0};
  // Two billion iterations still fit in a 32-bit int and are far too many to finish in a test, so
  // these runs can end promptly only through the callback.
  const corvu_sim_options_t options = seeded(2000000000);
  // Omaha heads-up preflop samples below its 1,086,008 completions.
  const corvu_sim_options_t omaha = seeded(1000000);
  // Eight known hole cards leave 44 in the deck, and C(44, 5) = 1,086,008, so the 1,000,000
  // iterations of omaha stay just under full enumeration.
  const uint64_t holes[2] = {c_mask_of("AhKhQcJc"), c_mask_of("9s8s7d6d")};
  // No equity is negative, so a -1 that survives shows that nothing was written. The third slot is
  // for the three-way call further down, which reuses the array.
  double equities[3] = {-1, -1, -1};
  corvu_equity_summary_t summary{};
  summary.trials = 77;
  EXPECT_EQ(corvu_calculate_equity_ex(holes, 2, 0, 0, &omaha, &control, CORVU_GAME_PLO, nullptr, equities, nullptr, 2,
                                      &summary),
            CORVU_E_CANCELLED);
  EXPECT_STREQ(corvu_last_error_message(), "calculate_equity: cancelled");
  EXPECT_EQ(equities[0], -1);
  EXPECT_EQ(summary.trials, 77u);
  // Checked before the other runs, because they add to the same counter. One call means that the
  // run did not ask again after the nonzero return.
  EXPECT_EQ(calls, 1);

  corvu_range_t* hero = range_of("QQ+,AK");
  corvu_range_t* villain = range_of("22-99,ATs+");
  corvu_range_equity_t* result = nullptr;
  EXPECT_EQ(corvu_calculate_range_equity_ex(hero, villain, 0, 0, &options, CORVU_RANGE_EQUITY_AGGREGATE_ONLY, &control,
                                            &result),
            CORVU_E_CANCELLED);
  EXPECT_EQ(result, nullptr);
  EXPECT_STREQ(corvu_last_error_message(), "calculate_range_equity: cancelled");

  // The same handle may fill two seats. It is still one object, so hero is destroyed once at the
  // end.
  const corvu_range_t* three[3] = {hero, villain, hero};
  EXPECT_EQ(corvu_calculate_multiway_range_equity(three, 3, 0, 0, &options, &control, nullptr, equities, nullptr, 3,
                                                  &summary),
            CORVU_E_CANCELLED);
  // Still the -1 from the start of the test, since neither cancelled run that received this array
  // may write to it.
  EXPECT_EQ(equities[0], -1);
  EXPECT_STREQ(corvu_last_error_message(), "calculate_multiway_range_equity: cancelled");

  corvu_canonical_situations_t* situations = nullptr;
  EXPECT_EQ(corvu_generate_canonical_situations_ex(4, CORVU_CANON_STRICT, &control, &situations), CORVU_E_CANCELLED);
  EXPECT_EQ(situations, nullptr);
  EXPECT_STREQ(corvu_last_error_message(), "generate_canonical_situations: cancelled");
  corvu_range_destroy(hero);
  corvu_range_destroy(villain);
}

TEST(WaistRunControl, ArgumentChecks) {
  const corvu_sim_options_t options = seeded(1000);
  const uint64_t holes[2] = {c_mask_of("AhKh"), c_mask_of("QsQd")};
  // The callback is null, so the negative target is the only thing wrong with this control.
  const corvu_run_control_t negative = {nullptr, nullptr, -0.5};
  // Null outputs with capacity 0 are not what gets reported here: the message asserted next names
  // the target.
  EXPECT_EQ(corvu_calculate_equity_ex(holes, 2, 0, 0, &options, &negative, CORVU_GAME_HOLDEM, nullptr, nullptr, nullptr,
                                      0, nullptr),
            CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_calculate_equity_ex: target_std_error must be >= 0");
  // Infinity passes the >= 0 test, so it takes a separate finiteness check to refuse it.
  const corvu_run_control_t endless = {nullptr, nullptr, std::numeric_limits<double>::infinity()};
  EXPECT_EQ(corvu_calculate_equity_ex(holes, 2, 0, 0, &options, &endless, CORVU_GAME_HOLDEM, nullptr, nullptr, nullptr,
                                      0, nullptr),
            CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_calculate_equity_ex: target_std_error must be finite");
  corvu_range_t* aces = range_of("AA");
  corvu_range_equity_t* result = nullptr;
  EXPECT_EQ(corvu_calculate_range_equity_ex(aces, aces, 0, 0, &options, CORVU_RANGE_EQUITY_AGGREGATE_ONLY, &endless,
                                            &result),
            CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_calculate_range_equity_ex: target_std_error must be finite");
  corvu_range_destroy(aces);
  // Kh is in the first hand and in the dead mask. This conflict between cards returns
  // CORVU_E_OTHER, unlike the CORVU_E_INVALID of the other checks in this test.
  EXPECT_EQ(corvu_calculate_equity_ex(holes, 2, 0, c_mask_of("Kh"), &options, nullptr, CORVU_GAME_HOLDEM, nullptr,
                                      nullptr, nullptr, 0, nullptr),
            CORVU_E_OTHER);
  EXPECT_STREQ(corvu_last_error_message(), "calculate_equity: card Kh is dead");

  corvu_range_t* hero = range_of("AA");
  // The array itself is valid and only its second entry is null, which needs a check beyond the
  // one for a null array.
  const corvu_range_t* with_null[2] = {hero, nullptr};
  double out[2];
  EXPECT_EQ(corvu_calculate_multiway_range_equity(nullptr, 2, 0, 0, &options, nullptr, out, nullptr, nullptr, 2,
                                                  nullptr),
            CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_calculate_multiway_range_equity: ranges must not be NULL");
  EXPECT_EQ(corvu_calculate_multiway_range_equity(with_null, 2, 0, 0, &options, nullptr, out, nullptr, nullptr, 2,
                                                  nullptr),
            CORVU_E_INVALID);
  // From here both ranges are valid, so each call below is refused for the one argument it
  // changes: null options, a capacity of 1 for two ranges, then a single range.
  const corvu_range_t* two[2] = {hero, hero};
  EXPECT_EQ(corvu_calculate_multiway_range_equity(two, 2, 0, 0, nullptr, nullptr, out, nullptr, nullptr, 2, nullptr),
            CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_calculate_multiway_range_equity: options must not be NULL");
  EXPECT_EQ(corvu_calculate_multiway_range_equity(two, 2, 0, 0, &options, nullptr, out, nullptr, nullptr, 1, nullptr),
            CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_calculate_multiway_range_equity: capacity must be >= num_ranges");
  // Capacity 2 is enough for one range, so the capacity check cannot be what fails; the count is
  // below the minimum of 2.
  EXPECT_EQ(corvu_calculate_multiway_range_equity(two, 1, 0, 0, &options, nullptr, out, nullptr, nullptr, 2, nullptr),
            CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(),
               "calculate_multiway_range_equity: between 2 and 10 ranges supported (got 1)");
  corvu_range_destroy(hero);
}

}  // namespace
