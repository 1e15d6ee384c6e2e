// The plan of an equity request against what its engine then does: exact or
// sampled, the boards it counts, the preflop table, the refusals, and the
// sizes by their definitions.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "corvu/equity.h"
#include "test_util.h"

namespace corvu {
namespace {

using test::mask_of;

// Builds a request that gives only the number of players, not their hole cards: a plan depends on
// how many cards are gone, not on which. The masks for board and dead come from card strings, and
// an empty string stands for no cards.
EquityRequest players(GameType game, size_t count, const std::string& board, int iterations,
                      const std::string& dead = "") {
  EquityRequest request;
  request.game = game;
  request.players = count;
  request.board = mask_of(board);
  request.dead = mask_of(dead);
  request.options.iterations = iterations;
  return request;
}

// Builds a request for the range engines. The list must not be empty, because the game is read
// from its first range, and that read has to come before the list is moved away. The request holds
// plain pointers, so the ranges must outlive it.
EquityRequest ranges(EquityEngine engine, std::vector<const Range*> list, const std::string& board, int iterations) {
  EquityRequest request;
  request.engine = engine;
  request.game = list[0]->game();
  request.ranges = std::move(list);
  request.board = mask_of(board);
  request.options.iterations = iterations;
  return request;
}

TEST(EquityPlan, PlayersAsTheEngineRunsThem) {
  const std::vector<uint64_t> two = {mask_of("AhKh"), mask_of("QsQd")};
  const std::vector<uint64_t> three = {mask_of("AhKh"), mask_of("QsQd"), mask_of("7c6c")};
  // Two hands and a flop leave 52 - 4 - 3 = 45 cards and so C(45, 2) = 990 boards. The cases at
  // 989 and 990 iterations sit on either side of the switch: a request for at least as many
  // samples as there are boards is run exactly.
  const struct {
    std::vector<uint64_t> holes;
    std::string board;
    int iterations;
    bool table;
  } cases[] = {
      {two, "", 0, true},           // heads-up preflop: the table
      {two, "", 1000, false},       // sampled
      {two, "Ts9s2d", 0, false},    // every flop completion
      {two, "Ts9s2d", 989, false},  // 990 completions: sampled
      {two, "Ts9s2d", 990, false},  // exact
      {three, "Ts9s2d4c", 0, false},
      {three, "", 5000, false},
  };
  for (const auto& c : cases) {
    // The plan sees two or three players and no cards, while the engine gets the real hands, so
    // agreement shows that the counts alone are enough.
    const EquityPlan plan = plan_equity(players(GameType::Holdem, c.holes.size(), c.board, c.iterations));
    const EquityResult r =
        calculate_equity(c.holes, mask_of(c.board), SimulationOptions::mc_seeded(c.iterations, 1), GameType::Holdem);
    const std::string what = c.board + " " + std::to_string(c.iterations);
    EXPECT_EQ(plan.exact, r.exact) << what;
    EXPECT_EQ(plan.boards, r.trials) << what;
    EXPECT_EQ(plan.preflop_table, c.table) << what;
    EXPECT_EQ(plan.hands, c.holes.size()) << what;
    // A table lookup scores no hand. Otherwise each hand is scored once on each board, such as 2 *
    // 990 = 1980 for two hands on a flop.
    EXPECT_EQ(plan.evaluations, c.table ? 0 : plan.hands * plan.boards) << what;
    EXPECT_TRUE(plan.fits) << what;
  }
  // Dead cards change the deck: no table, fewer completions.
  const EquityPlan dead = plan_equity(players(GameType::Holdem, 2, "", 0, "2c"));
  EXPECT_FALSE(dead.preflop_table);
  EXPECT_EQ(dead.boards, 1533939u);  // C(47, 5)
  // Four hole cards each leave 52 - 8 = 44 cards for the board.
  const EquityPlan omaha = plan_equity(players(GameType::Plo, 2, "", 0));
  EXPECT_FALSE(omaha.preflop_table);
  EXPECT_EQ(omaha.boards, 1086008u);  // C(44, 5)
}

TEST(EquityPlan, ShortDeckHeadsUpPreflopReadsItsTable) {
  const std::vector<uint64_t> two = {mask_of("AhKh"), mask_of("QsQd")};
  const std::vector<uint64_t> three = {mask_of("AhKh"), mask_of("QsQd"), mask_of("7c6c")};
  // Both short-deck games use the same 36 cards, so one set of counts serves them both: two hands
  // leave 32 cards before the flop and three hands leave 30.
  for (const GameType game : {GameType::ShortDeck, GameType::ShortDeckStraight}) {
    const struct {
      std::vector<uint64_t> holes;
      std::string board, dead;
      int iterations;
      bool table;
      uint64_t boards;
    } cases[] = {
        {two, "", "", 0, true, 201376},       // C(32, 5)
        {two, "", "", 201376, true, 201376},  // as many samples as boards: exact
        {two, "", "", 1000, false, 1000},     // sampled
        {two, "", "6c", 0, false, 169911},    // a dead card changes the deck: C(31, 5)
        {two, "Ts9s7d", "", 0, false, 406},   // every flop completion: C(29, 2)
        {three, "", "", 0, false, 142506},    // three hands: C(30, 5)
    };
    for (const auto& c : cases) {
      const EquityPlan plan = plan_equity(players(game, c.holes.size(), c.board, c.iterations, c.dead));
      const EquityResult r = calculate_equity(c.holes, mask_of(c.board), SimulationOptions::mc_seeded(c.iterations, 1),
                                              game, mask_of(c.dead), RunControl{});
      const std::string what = c.board + " dead " + c.dead + " " + std::to_string(c.iterations);
      EXPECT_EQ(plan.preflop_table, c.table) << what;
      EXPECT_EQ(plan.boards, c.boards) << what;
      EXPECT_EQ(r.trials, c.boards) << what;
      EXPECT_EQ(plan.exact, r.exact) << what;
      EXPECT_EQ(plan.evaluations, c.table ? 0 : plan.hands * plan.boards) << what;
    }
    // Ranges: the table on an empty board with every board scored (the
    // cards below six do not count as dead there).
    const Range hero = Range::from_string("66+,A6s+", game), any = Range::all(game);
    // The first entry spells out std::tuple so that the list has an element type to which the
    // plain braces after it can convert.
    for (const auto& [board, dead, table] : {std::tuple{"", "", true}, {"", "Ac", false}, {"Ts9s7d", "", false}}) {
      EquityRequest request = ranges(EquityEngine::RangePerCombo, {&hero, &any}, board, 0);
      request.dead = mask_of(dead);
      const EquityPlan plan = plan_equity(request);
      EXPECT_EQ(plan.preflop_table, table) << board << " dead " << dead;
      EXPECT_TRUE(plan.exact) << board << " dead " << dead;
      if (table) {
        // C(36, 5). No hole cards are taken off here, unlike the 201376 boards of two known hands
        // above, because each pair of combos blocks different cards.
        EXPECT_EQ(plan.boards, 376992u);  // every board of the 36 cards, as the engine reports
      }
    }
  }
}

TEST(EquityPlan, RangesAsTheEngineRunsThem) {
  const Range hero = Range::from_string("QQ+,AKs"), villain = Range::from_string("JJ-88,AQs+");
  const Range aces = Range::from_string("AA**", GameType::Plo), kings = Range::from_string("KK**", GameType::Plo);
  const struct {
    EquityEngine engine;
    const Range *hero, *villain;
    std::string board;
    int iterations;
  } cases[] = {
      {EquityEngine::RangePerCombo, &hero, &villain, "Ts9s2d", 0},
      {EquityEngine::RangePerCombo, &hero, &villain, "Ts9s2d", 500},
      {EquityEngine::RangePerCombo, &hero, &villain, "", 0},
      {EquityEngine::RangeAggregate, &hero, &villain, "Ts9s2d", 0},
      {EquityEngine::RangeAggregate, &hero, &villain, "", 3000},
      {EquityEngine::RangePerCombo, &aces, &kings, "Ts9s2d4c5h", 0},
      {EquityEngine::RangeAggregate, &aces, &kings, "", 0},  // over the memory limit
  };
  for (const auto& c : cases) {
    const EquityPlan plan = plan_equity(ranges(c.engine, {c.hero, c.villain}, c.board, c.iterations));
    const std::string what = c.board + " " + std::to_string(c.iterations);
    const auto mode =
        c.engine == EquityEngine::RangeAggregate ? RangeEquityMode::AggregateOnly : RangeEquityMode::PerCombo;
    RangeEquityResult r;
    // The engine's own refusal is the yardstick for fits: if it throws, the plan must have said
    // that the request does not fit, and if it returns, that it does.
    try {
      r = calculate_range_equity(*c.hero, *c.villain, mask_of(c.board), SimulationOptions::mc_seeded(c.iterations, 1),
                                 mode);
    } catch (const std::runtime_error& e) {
      EXPECT_FALSE(plan.fits) << what << ": " << e.what();
      // The limit is 512 MiB, written as 512 shifted up by 20 bits.
      EXPECT_GT(plan.memory_bytes, uint64_t{512} << 20) << what;
      // Without a result there is nothing left to compare, and r would still hold its default
      // values.
      continue;
    }
    EXPECT_TRUE(plan.fits) << what;
    EXPECT_EQ(plan.exact, r.exact) << what;
    EXPECT_EQ(plan.boards, r.trials) << what;
    // Comparing the pointer with &hero tells the Hold'em cases from the PLO ones, which have no
    // preflop table.
    EXPECT_EQ(plan.preflop_table, c.board.empty() && c.hero == &hero && (c.iterations == 0)) << what;
    if (c.engine == EquityEngine::RangePerCombo) {
      EXPECT_EQ(plan.deals, r.hero.size() * r.villain.size()) << what;  // no combo blocked here
    }
  }
  // Sizes by their definitions: distinct combos, pairs, and their products with the boards.
  const Range shared = Range::from_string("AA,KK"), other = Range::from_string("KK,QQ");
  const EquityPlan plan = plan_equity(ranges(EquityEngine::RangePerCombo, {&shared, &other}, "2c7d9h", 0));
  // KK is in both ranges but its six combos are scored once, so there are 18 hands and not 24.
  EXPECT_EQ(plan.hands, 18u);  // AA, KK and QQ: 6 each
  // 12 combos against 12. Pairs that share a card, such as one KK combo against itself, are
  // counted too.
  EXPECT_EQ(plan.deals, 144u);
  // C(49, 2): only the three board cards leave the deck, since the hole cards differ from pair to
  // pair.
  EXPECT_EQ(plan.boards, 1176u);
  EXPECT_EQ(plan.evaluations, 18u * 1176);
  EXPECT_EQ(plan.showdowns, 144u * 1176);
}

TEST(EquityPlan, MultiwayAsTheEngineRunsIt) {
  const Range a = Range::from_string("QQ+,AKs"), b = Range::from_string("JJ-99"), c = Range::from_string("T9s,98s");
  // The 22 * 18 * 8 = 3168 assignments on 1176 boards make 3725568 showdowns, so 1000 lies far
  // below the full count and 100000000 far above it.
  for (const int iterations : {0, 1000, 100000000}) {
    const EquityPlan plan = plan_equity(ranges(EquityEngine::Multiway, {&a, &b, &c}, "2c3d4h", iterations));
    const auto r =
        calculate_multiway_range_equity({&a, &b, &c}, mask_of("2c3d4h"), SimulationOptions::mc_seeded(iterations, 2));
    EXPECT_EQ(plan.exact, r.exact) << iterations;
    EXPECT_EQ(plan.deals, 22u * 18 * 8) << iterations;  // every assignment, compatible or not
    if (r.exact) {
      EXPECT_EQ(plan.boards, 1176u);
      EXPECT_EQ(plan.showdowns, plan.deals * plan.boards);
    } else {
      EXPECT_EQ(plan.boards, r.trials);
    }
  }
  // Too large to enumerate: refused at iterations 0, sampled above.
  const Range any = Range::all(GameType::Plo);
  const std::vector<const Range*> seven(7, &any);
  const EquityPlan refused = plan_equity(ranges(EquityEngine::Multiway, seven, "", 0));
  EXPECT_FALSE(refused.fits);
  // Each range has C(52, 4) = 270725 combos, and the seventh power of that is about 10^38, far
  // beyond 64 bits. The count has to stop at the largest value, as a wrapped product could look
  // small enough to run.
  EXPECT_EQ(refused.showdowns, std::numeric_limits<uint64_t>::max());
  const EquityPlan sampled = plan_equity(ranges(EquityEngine::Multiway, seven, "", 20000));
  EXPECT_TRUE(sampled.fits);
  EXPECT_FALSE(sampled.exact);
  EXPECT_EQ(sampled.boards, 20000u);
}

TEST(EquityPlan, RefusesWhatTheEnginesRefuse) {
  const Range holdem = Range::from_string("AA"), plo = Range::from_string("AA**", GameType::Plo);
  // The two helpers keep the exception types apart. A bad player count, range list or engine is an
  // invalid_argument, while a bad board, iteration count or dead card is a runtime_error.
  auto invalid = [](const EquityRequest& r) { return test::invalid_argument_of([&] { plan_equity(r); }); };
  auto runtime = [](const EquityRequest& r) { return test::runtime_error_of([&] { plan_equity(r); }); };
  EXPECT_EQ(invalid(players(GameType::Holdem, 11, "", 0)),
            "plan_equity: at most 10 players supported for Hold'em (got 11)");
  EXPECT_EQ(runtime(players(GameType::Holdem, 2, "2c3c", 0)),
            "plan_equity: board must have 0 (preflop) or 3-5 (flop/turn/river) cards");
  EXPECT_EQ(runtime(players(GameType::Holdem, 2, "", -1)), "plan_equity: iterations must be >= 0");
  EXPECT_EQ(runtime(players(GameType::Holdem, 2, "2c3c4c", 0, "3c")), "plan_equity: card 3c is dead");
  EXPECT_EQ(invalid(ranges(EquityEngine::Multiway, {&holdem}, "", 0)),
            "plan_equity: between 2 and 10 ranges supported (got 1)");
  EXPECT_EQ(invalid(ranges(EquityEngine::RangePerCombo, {&holdem, &holdem, &holdem}, "", 0)),
            "plan_equity: range equity takes 2 ranges (got 3)");
  EXPECT_EQ(invalid(ranges(EquityEngine::RangePerCombo, {&holdem, &plo}, "", 0)),
            "plan_equity: range 1 is PLO but the request is Hold'em");
  EquityRequest unknown;
  // No engine has the value 9. The rest of the request keeps its defaults, so the message shows
  // that the engine is what gets reported.
  unknown.engine = static_cast<EquityEngine>(9);
  EXPECT_EQ(invalid(unknown), "plan_equity: unknown engine");
  // A range that keeps no combo plans nothing, as its engine scores nothing.
  const Range blocked = Range::from_string("2c2d");
  const EquityPlan nothing = plan_equity(ranges(EquityEngine::RangePerCombo, {&holdem, &blocked}, "2c7d9h", 0));
  // The counts are unsigned, so one sum of zero stands for all five being zero.
  EXPECT_EQ(nothing.boards + nothing.hands + nothing.deals + nothing.evaluations + nothing.showdowns, 0u);
}

}  // namespace
}  // namespace corvu
