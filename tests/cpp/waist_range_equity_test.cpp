/*
 * Checks the C calls that compute range-against-range equity, from argument errors through core
 * failures to the figures themselves. The tests parse ranges into owning handles, pass them with a
 * board mask and options to a calculation, then query the result for its summary, its win and tie
 * shares or its per-combo entries. Mode 0 keeps an entry for each live combo, while mode 1 keeps
 * just the aggregate. Several tests share one pair of ranges and the flop Ts9s2d, so the expected
 * counts (22 hero combos, 26 villain combos) change together if either is edited.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "corvu/corvu.h"
#include "waist_test_util.h"

namespace {

// Owns a range handle parsed from text.
struct RangeHandle {
  // Uses EXPECT_EQ because gtest's fatal ASSERT macros return from the enclosing function and
  // cannot be used in a constructor. A text that fails to parse is therefore reported here while
  // the test body carries on.
  RangeHandle(const char* text, int game) {
    EXPECT_EQ(corvu_range_create_from_string(text, game, &range), CORVU_OK) << corvu_last_error_message();
  }
  // Two copies would both destroy the same pointer, so copying is ruled out.
  RangeHandle(const RangeHandle&) = delete;
  RangeHandle& operator=(const RangeHandle&) = delete;
  ~RangeHandle() { corvu_range_destroy(range); }
  corvu_range_t* range = nullptr;
};

// Owns a result handle.
struct ResultHandle {
  // Starts empty and is filled through &result. Use one handle per calculation: a second call into
  // the same handle would overwrite the first pointer without destroying it.
  ResultHandle() = default;
  ResultHandle(const ResultHandle&) = delete;
  ResultHandle& operator=(const ResultHandle&) = delete;
  ~ResultHandle() { corvu_range_equity_destroy(result); }
  corvu_range_equity_t* result = nullptr;
};

corvu_sim_options_t options_of(int iterations, uint64_t seed, int threads) {
  corvu_sim_options_t o{};
  // EXPECT_EQ again, since a function that returns a value cannot use ASSERT_EQ. On failure the
  // caller still gets a struct, zeroed above.
  EXPECT_EQ(corvu_sim_options_mc_seeded(iterations, seed, &o), CORVU_OK);
  // Set after the builder call, which takes no thread count, so that the builder cannot overwrite
  // it.
  o.threads = threads;
  return o;
}

// A non-null value that is never dereferenced. Stored in the out pointer before a failing call, it
// shows whether the call wrote NULL; a pointer that was already NULL would pass the same check
// without any write.
corvu_range_equity_t* const kPoison = reinterpret_cast<corvu_range_equity_t*>(uintptr_t{0x1});

// Some rows break several arguments at once, and the expected message then shows which check comes
// first: out_result, the ranges, the options, the mode. Board 3 is the two-card mask 2c3c, which
// the core refuses, yet the rows that use it expect an argument message instead.
TEST(RangeEquityFamily, ArgumentErrorsInOrder) {
  RangeHandle aa("AA", CORVU_GAME_HOLDEM);
  const corvu_sim_options_t o{};
  corvu_range_equity_t* out = kPoison;
  ResultHandle r;
  // The rows that test a missing output pointer need a real result, or the check on the result
  // argument would answer first.
  ASSERT_EQ(corvu_calculate_range_equity(aa.range, aa.range, 0, &o, 1, &r.result), CORVU_OK);
  corvu_range_equity_summary_t summary;
  int total = 0;
  const struct {
    // The lambdas capture by reference, so each one sees out as the loop has just reset it.
    std::function<int()> call;
    const char* message;
    // Set for the rows that pass &out: the call must store NULL there even though it fails, so a
    // caller never holds a stale pointer after an error.
    bool resets_out = false;
  } cases[] = {
      {[&] { return corvu_calculate_range_equity(nullptr, nullptr, 3, nullptr, 7, nullptr); },
       "corvu_calculate_range_equity: out_result must not be NULL"},
      {[&] { return corvu_calculate_range_equity(nullptr, nullptr, 3, nullptr, 7, &out); },
       "corvu_calculate_range_equity: ranges must not be NULL", true},
      {[&] { return corvu_calculate_range_equity(aa.range, nullptr, 0, &o, 0, &out); },
       "corvu_calculate_range_equity: ranges must not be NULL", true},
      {[&] { return corvu_calculate_range_equity(nullptr, aa.range, 0, &o, 0, &out); },
       "corvu_calculate_range_equity: ranges must not be NULL", true},
      {[&] { return corvu_calculate_range_equity(aa.range, aa.range, 3, nullptr, 7, &out); },
       "corvu_calculate_range_equity: options must not be NULL", true},
      {[&] { return corvu_calculate_range_equity(aa.range, aa.range, 0, &o, 2, &out); },
       "corvu_calculate_range_equity: unknown mode", true},
      {[&] { return corvu_calculate_range_equity(aa.range, aa.range, 0, &o, -1, &out); },
       "corvu_calculate_range_equity: unknown mode", true},
      {[&] { return corvu_range_equity_summary(nullptr, nullptr); },
       "corvu_range_equity_summary: result must not be NULL"},
      {[&] { return corvu_range_equity_summary(r.result, nullptr); },
       "corvu_range_equity_summary: out_summary must not be NULL"},
      {[&] { return corvu_range_equity_hero(nullptr, nullptr, nullptr, nullptr, 0, nullptr); },
       "corvu_range_equity_hero: result must not be NULL"},
      {[&] { return corvu_range_equity_hero(r.result, nullptr, nullptr, nullptr, 0, nullptr); },
       "corvu_range_equity_hero: out_total must not be NULL"},
      {[&] { return corvu_range_equity_villain(nullptr, nullptr, nullptr, nullptr, 0, &total); },
       "corvu_range_equity_villain: result must not be NULL"},
      {[&] { return corvu_range_equity_villain(r.result, nullptr, nullptr, nullptr, 0, nullptr); },
       "corvu_range_equity_villain: out_total must not be NULL"},
  };
  for (const auto& c : cases) {
    // Some rows share a text (three expect "ranges must not be NULL"). Without the clearing, a row
    // that set no error could pass on the message left by the row before it.
    corvu_clear_last_error();
    out = kPoison;
    EXPECT_EQ(c.call(), CORVU_E_INVALID) << c.message;
    EXPECT_STREQ(corvu_last_error_message(), c.message);
    if (c.resets_out) {
      EXPECT_EQ(out, nullptr) << c.message;
    }
  }
  (void)summary;
}

// These messages start with "calculate_range_equity:", without the corvu_ prefix of the argument
// checks, because the text of the core comes through unchanged. The status varies: mixing games
// gives CORVU_E_INVALID, the other rows CORVU_E_OTHER.
TEST(RangeEquityFamily, CoreFailuresKeepTheirTextAndStatus) {
  RangeHandle holdem("AA", CORVU_GAME_HOLDEM), plo("AA**", CORVU_GAME_PLO), aks("AKs", CORVU_GAME_HOLDEM);
  // Both combos hold the Ah, so hero and villain can never be dealt together. Sampling them uses
  // up its 10000 draws without finding a single pair.
  RangeHandle ah_kh("AhKh", CORVU_GAME_HOLDEM), ah_kd("AhKd", CORVU_GAME_HOLDEM);
  corvu_sim_options_t negative{};
  // The first row combines this with mixed games and a two-card board and still expects the
  // message about games, which fixes that check as the earliest of the three.
  negative.iterations = -1;
  const corvu_sim_options_t exact{};
  const corvu_sim_options_t sampled = options_of(100, 1, 1);
  std::vector<corvu_range_t*> wide;
  const struct {
    const corvu_range_t *hero, *villain;
    uint64_t board;
    const corvu_sim_options_t* options;
    int mode;
    int status;
    // Only the start of the expected text. The PLO row stops at "~", just before a computed size.
    std::string message;
  } cases[] = {
      {holdem.range, plo.range, c_mask_of("2c3c"), &negative, 0, CORVU_E_INVALID,
       "calculate_range_equity: hero range is Hold'em but villain range is PLO; both ranges must be the same game"},
      {holdem.range, aks.range, 0, &negative, 0, CORVU_E_OTHER, "calculate_range_equity: iterations must be >= 0"},
      {holdem.range, aks.range, c_mask_of("2c3c"), &exact, 0, CORVU_E_OTHER,
       "calculate_range_equity: board must have 0 (preflop) or 3-5 (flop/turn/river) cards"},
      {plo.range, plo.range, 0, &exact, 0, CORVU_E_OTHER,
       "calculate_range_equity: this PLO range-vs-range request would allocate ~"},
      {ah_kh.range, ah_kd.range, 0, &sampled, 1, CORVU_E_OTHER,
       "calculate_range_equity: no card-compatible hero/villain combo pair found after 10000 draws; the two ranges "
       "appear to block each other"},
  };
  for (const auto& c : cases) {
    corvu_range_equity_t* out = kPoison;
    EXPECT_EQ(corvu_calculate_range_equity(c.hero, c.villain, c.board, c.options, c.mode, &out), c.status) << c.message;
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(std::string(corvu_last_error_message()).rfind(c.message, 0), 0u) << corvu_last_error_message();
    EXPECT_EQ(out, nullptr);
  }
}

TEST(RangeEquityFamily, SummaryAndEntries) {
  RangeHandle hero("QQ+,AKs", CORVU_GAME_HOLDEM), villain("JJ-88,AQs+", CORVU_GAME_HOLDEM);
  const corvu_sim_options_t exact{};
  ResultHandle r;
  ASSERT_EQ(corvu_calculate_range_equity(hero.range, villain.range, c_mask_of("Ts9s2d"), &exact, 0, &r.result),
            CORVU_OK);
  ASSERT_NE(r.result, nullptr);
  corvu_range_equity_summary_t summary{};
  ASSERT_EQ(corvu_range_equity_summary(r.result, &summary), CORVU_OK);
  // 49 * 48 / 2 = 1176 turn and river pairs from the 49 cards left after the flop. Hole cards are
  // not taken off this count, since they differ from one pairing to the next.
  EXPECT_EQ(summary.trials, 1176u);
  EXPECT_EQ(summary.exact, 1);
  EXPECT_EQ(summary.aggregate_std_error, 0.0);
  // Compared without tolerance: the villain figure must be the exact complement, not a separate
  // sum that may differ in its last bits.
  EXPECT_EQ(summary.villain_aggregate_equity, 1.0 - summary.hero_aggregate_equity);

  // Count first, then everything; the weighted mean of the hero entries
  // against the whole villain range is not the aggregate, but it is close.
  int total = -1;
  ASSERT_EQ(corvu_range_equity_hero(r.result, nullptr, nullptr, nullptr, 0, &total), CORVU_OK);
  // QQ, KK and AA give 3 * 6 = 18 combos and AKs gives 4; none of them holds a card of the flop.
  ASSERT_EQ(total, 22);
  std::vector<uint64_t> masks(22);
  std::vector<double> equities(22), weights(22);
  ASSERT_EQ(corvu_range_equity_hero(r.result, masks.data(), equities.data(), weights.data(), 22, &total), CORVU_OK);
  for (int i = 0; i < 22; ++i) {
    EXPECT_EQ(__builtin_popcountll(masks[i]), 2);
    EXPECT_GT(equities[i], 0.0);
    EXPECT_LT(equities[i], 1.0);
    EXPECT_EQ(weights[i], 1.0);
  }

  // A short capacity writes a prefix; NULL arrays are skipped.
  std::vector<uint64_t> few_masks(3, 0);
  // One slot more than the capacity passed below. It keeps -1.0, which no equity can be, unless
  // the call writes too far.
  std::vector<double> few_equities(4, -1.0);
  int villains = -1;
  ASSERT_EQ(corvu_range_equity_villain(r.result, few_masks.data(), nullptr, nullptr, 3, &villains), CORVU_OK);
  // JJ and 88 keep 6 combos each, TT and 99 keep 3 each, AQs and AKs have 4 each: 12 + 6 + 8 = 26.
  EXPECT_EQ(villains, 26);  // TT and 99 lose the combos with Ts and 9s
  ASSERT_EQ(corvu_range_equity_villain(r.result, nullptr, few_equities.data(), nullptr, 3, &villains), CORVU_OK);
  EXPECT_EQ(villains, 26);  // TT and 99 lose the combos with Ts and 9s
  // The full copy is the reference for both prefixes. It also shows that separate calls return the
  // entries in the same order, so masks and equities fetched apart still line up by index.
  std::vector<uint64_t> all_masks(26);
  std::vector<double> all_equities(26);
  ASSERT_EQ(corvu_range_equity_villain(r.result, all_masks.data(), all_equities.data(), nullptr, 26, &villains),
            CORVU_OK);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(few_masks[i], all_masks[i]);
    EXPECT_EQ(few_equities[i], all_equities[i]);
  }
  EXPECT_EQ(few_equities[3], -1.0);
  // Capacity 0 or below: only the total.
  for (const int capacity : {0, -5}) {
    std::vector<double> untouched(2, -1.0);
    ASSERT_EQ(corvu_range_equity_hero(r.result, nullptr, untouched.data(), nullptr, capacity, &total), CORVU_OK);
    EXPECT_EQ(total, 22);
    EXPECT_EQ(untouched[0], -1.0);
  }
  // Destroying NULL must be harmless; ResultHandle depends on it when a test stops before its
  // result is filled.
  corvu_range_equity_destroy(nullptr);
}

TEST(RangeEquityFamily, AggregateModeAndSampling) {
  RangeHandle hero("QQ+,AKs", CORVU_GAME_HOLDEM), villain("JJ-88,AQs+", CORVU_GAME_HOLDEM);
  const corvu_sim_options_t exact{};
  ResultHandle per_combo, aggregate, sampled;
  ASSERT_EQ(corvu_calculate_range_equity(hero.range, villain.range, c_mask_of("Ts9s2d"), &exact, 0, &per_combo.result),
            CORVU_OK);
  ASSERT_EQ(corvu_calculate_range_equity(hero.range, villain.range, c_mask_of("Ts9s2d"), &exact, 1, &aggregate.result),
            CORVU_OK);
  const corvu_sim_options_t seeded = options_of(50000, 3, 2);
  ASSERT_EQ(corvu_calculate_range_equity(hero.range, villain.range, c_mask_of("Ts9s2d"), &seeded, 1, &sampled.result),
            CORVU_OK);
  corvu_range_equity_summary_t a{}, b{}, c{};
  ASSERT_EQ(corvu_range_equity_summary(per_combo.result, &a), CORVU_OK);
  ASSERT_EQ(corvu_range_equity_summary(aggregate.result, &b), CORVU_OK);
  ASSERT_EQ(corvu_range_equity_summary(sampled.result, &c), CORVU_OK);
  // The mode decides what is kept, not how the aggregate is computed, so the two exact runs must
  // agree to the last bit.
  EXPECT_EQ(a.hero_aggregate_equity, b.hero_aggregate_equity);
  EXPECT_EQ(b.exact, 1);
  EXPECT_EQ(c.exact, 0);
  // For a sampled run trials is the number of draws asked for, unlike the 1176 runouts of an exact
  // run on this flop.
  EXPECT_EQ(c.trials, 50000u);
  EXPECT_GT(c.aggregate_std_error, 0.0);
  // The margin is four of the standard errors that the sampled run reports, so it follows the
  // iteration count by itself.
  EXPECT_NEAR(c.hero_aggregate_equity, a.hero_aggregate_equity, 4 * c.aggregate_std_error);
  for (corvu_range_equity_t* result : {aggregate.result, sampled.result}) {
    int total = -1;
    ASSERT_EQ(corvu_range_equity_hero(result, nullptr, nullptr, nullptr, 0, &total), CORVU_OK);
    // Asking an aggregate result for entries is not an error: the call succeeds with a total of 0.
    EXPECT_EQ(total, 0);
    ASSERT_EQ(corvu_range_equity_villain(result, nullptr, nullptr, nullptr, 0, &total), CORVU_OK);
    EXPECT_EQ(total, 0);
  }
}

// Wins and splits: weighted like the equities (hero equity = hero win + tie
// / 2), both sides adding up to 1, exact or sampled, in either mode; the
// sampled counts agree with the exact ones.
TEST(RangeEquityFamily, Outcomes) {
  RangeHandle hero("QQ+,AKs", CORVU_GAME_HOLDEM), villain("JJ-88,AQs+", CORVU_GAME_HOLDEM);
  const corvu_sim_options_t exact{};
  const corvu_sim_options_t seeded = options_of(100000, 3, 2);
  const uint64_t board = c_mask_of("Ts9s2d");
  ResultHandle per_combo, aggregate, sampled, preflop;
  ASSERT_EQ(corvu_calculate_range_equity(hero.range, villain.range, board, &exact, 0, &per_combo.result), CORVU_OK);
  ASSERT_EQ(corvu_calculate_range_equity(hero.range, villain.range, board, &exact, 1, &aggregate.result), CORVU_OK);
  ASSERT_EQ(corvu_calculate_range_equity(hero.range, villain.range, board, &seeded, 1, &sampled.result), CORVU_OK);
  ASSERT_EQ(corvu_calculate_range_equity(hero.range, villain.range, 0, &exact, 0, &preflop.result), CORVU_OK);
  corvu_range_equity_outcomes_t outcomes[4];
  // The checks after the loop rely on this order: 0 per combo, 1 aggregate, 2 sampled, 3 preflop.
  const corvu_range_equity_t* results[4] = {per_combo.result, aggregate.result, sampled.result, preflop.result};
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(corvu_range_equity_outcomes(results[i], &outcomes[i]), CORVU_OK);
    corvu_range_equity_summary_t summary{};
    ASSERT_EQ(corvu_range_equity_summary(results[i], &summary), CORVU_OK);
    const corvu_range_equity_outcomes_t& o = outcomes[i];
    EXPECT_NEAR(o.hero_win + o.villain_win + o.tie, 1.0, 1e-12) << i;
    EXPECT_NEAR(summary.hero_aggregate_equity, o.hero_win + o.tie / 2, 1e-12) << i;
    EXPECT_GT(o.tie, 0.0) << i;  // AKs against AKs splits
  }
  EXPECT_EQ(outcomes[0].hero_win, outcomes[1].hero_win);
  EXPECT_EQ(outcomes[0].tie, outcomes[1].tie);
  // 0.25 is the largest variance a yes-or-no outcome can have, p * (1 - p) at p = 0.5. With 100000
  // draws the margin is 4 * 0.00158, about 0.0063. The divisor must match the iterations given to
  // options_of above.
  const double spread = 4 * std::sqrt(0.25 / 100000);
  EXPECT_NEAR(outcomes[2].hero_win, outcomes[0].hero_win, spread);
  EXPECT_NEAR(outcomes[2].tie, outcomes[0].tie, spread);
  EXPECT_EQ(corvu_range_equity_outcomes(nullptr, &outcomes[0]), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_range_equity_outcomes: result must not be NULL");
  EXPECT_EQ(corvu_range_equity_outcomes(per_combo.result, nullptr), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_range_equity_outcomes: out_outcomes must not be NULL");
}

// One thread fails, one succeeds and one reads a finished result, all at once. Nothing between the
// thread starts and the joins may leave the test early, because destroying a std::thread that is
// still joinable ends the process.
TEST(RangeEquityFamily, ThreadsKeepTheirOwnErrorsAndShareResults) {
  RangeHandle hero("QQ+,AKs", CORVU_GAME_HOLDEM), villain("JJ-88,AQs+", CORVU_GAME_HOLDEM);
  ResultHandle shared;
  const corvu_sim_options_t two = options_of(0, 0, 2);
  ASSERT_EQ(corvu_calculate_range_equity(hero.range, villain.range, c_mask_of("Ts9s2d"), &two, 0, &shared.result),
            CORVU_OK);
  std::string failing_message;
  int reader_total = -1;
  std::thread failing([&] {
    corvu_range_equity_t* out = nullptr;
    const corvu_sim_options_t o = options_of(0, 0, 2);
    EXPECT_EQ(corvu_calculate_range_equity(hero.range, villain.range, c_mask_of("2c3c"), &o, 0, &out), CORVU_E_OTHER);
    // The last error belongs to the thread that made the call, so the text is copied here; the
    // main thread could not fetch it after the join.
    failing_message = corvu_last_error_message();
  });
  std::thread working([&] {
    corvu_range_equity_t* out = nullptr;
    const corvu_sim_options_t o = options_of(20000, 5, 2);
    EXPECT_EQ(corvu_calculate_range_equity(hero.range, villain.range, 0, &o, 1, &out), CORVU_OK);
    // Stays empty even if the other thread has already failed.
    EXPECT_STREQ(corvu_last_error_message(), "");
    corvu_range_equity_destroy(out);
  });
  std::thread reader([&] {
    std::vector<double> equities(22);
    EXPECT_EQ(corvu_range_equity_hero(shared.result, nullptr, equities.data(), nullptr, 22, &reader_total), CORVU_OK);
  });
  // The joins must come before the checks below, which read variables written by the threads, and
  // before the handles captured by reference go out of scope.
  failing.join();
  working.join();
  reader.join();
  EXPECT_EQ(failing_message, "calculate_range_equity: board must have 0 (preflop) or 3-5 (flop/turn/river) cards");
  EXPECT_EQ(reader_total, 22);
}

}  // namespace

namespace {

// Multiway equity with the hi-lo figures: the same equities as the plain call,
// and high and low wins that the plain call cannot carry.
TEST(RangeEquityFamily, MultiwayGameEquityCarriesHiLoFigures) {
  RangeHandle hero("A2**ds", CORVU_GAME_PLO8);
  RangeHandle villain("KKQQ", CORVU_GAME_PLO8);
  const corvu_range_t* both[] = {hero.range, villain.range};
  corvu_sim_options_t exact{};
  ASSERT_EQ(corvu_sim_options_exact(&exact), CORVU_OK);
  // Each suit takes 13 bits, in the order clubs, diamonds, hearts, spades, with the deuce lowest.
  // 0x4 << 13 is bit 2 of the diamonds, the 4d. Four cards leave just the river to come.
  const uint64_t board = 0x1ULL | 0x4ULL << 13 | 0x80ULL << 26 | 0x100ULL << 39;  // 2c 4d 9h Ts
  double equity[2] = {}, plain[2] = {}, high[2] = {}, low[2] = {};
  corvu_equity_summary_t summary{};
  ASSERT_EQ(corvu_calculate_multiway_game_equity(both, 2, board, 0, &exact, nullptr, nullptr, equity, nullptr, high,
                                                 low, 2, &summary),
            CORVU_OK)
      << corvu_last_error_message();
  ASSERT_EQ(corvu_calculate_multiway_range_equity(both, 2, board, 0, &exact, nullptr, nullptr, plain, nullptr, 2,
                                                  nullptr),
            CORVU_OK);
  EXPECT_EQ(summary.exact, 1);
  EXPECT_DOUBLE_EQ(equity[0] + equity[1], 1.0);
  EXPECT_EQ(equity[0], plain[0]);
  // The board shows two low ranks, 2 and 4, so a low hand needs a third one on the river. Some
  // rivers bring it, hence a share above zero.
  EXPECT_GT(low[0], 0.0);
  EXPECT_EQ(low[1], 0.0);  // no low cards of its own, no low
  EXPECT_GT(high[1], 0.0);
  // A single range is refused: there is no opponent to compare it with.
  EXPECT_EQ(corvu_calculate_multiway_game_equity(both, 1, board, 0, &exact, nullptr, nullptr, equity, nullptr, high,
                                                 low, 2, nullptr),
            CORVU_E_INVALID);
}

}  // namespace
