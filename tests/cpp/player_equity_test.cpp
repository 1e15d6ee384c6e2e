/*
 * Checks the results of calculate_equity against known counts, the exact engine and a brute-force
 * enumeration that uses a separate reference ranking. Most tests go through run, which turns card
 * text into masks, and then compare winrate, equity, chop_rate, trials and the exact flag. Further
 * tests fix when a result is exact or sampled, that a seeded run gives the same figures for each
 * tested worker count, and the order in which bad input is refused. Equality is asserted bit for
 * bit where the arithmetic is meant to be the same, and with a tolerance where rounding or
 * sampling may differ.
 */
#include "player_equity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>

#include "corvu/cards.h"
#include "corvu/equity.h"
#include "exact_equity.h"
#include "reference_hands.h"
#include "test_util.h"

namespace corvu {
namespace {

using test::mask_of;

// ---- Brute force with the reference ranking ----

using reference::best_holdem;
using reference::best_omaha;
using reference::Rank5;

// Equities by enumerating every board with the reference ranking.
std::vector<double> brute_force_equities(const std::vector<uint64_t>& holes, uint64_t board, bool plo) {
  // Cards in any hand are dead, so the enumeration below cannot deal them to the board.
  uint64_t dead = 0;
  for (const uint64_t h : holes) dead |= h;
  std::vector<double> share(holes.size());
  double boards = 0;
  reference::for_each_completion(board, dead, [&](uint64_t full) {
    std::vector<Rank5> values;
    // Hold'em may use any five of the seven cards, so hand and board are merged. Omaha needs them
    // apart, because exactly two cards come from the hand and three from the board.
    for (const uint64_t h : holes) values.push_back(plo ? best_omaha(h, full) : best_holdem(h | full));
    const Rank5 top = *std::max_element(values.begin(), values.end());
    const double winners = static_cast<double>(std::count(values.begin(), values.end(), top));
    // The pot of one board is split evenly among the best hands: two winners get 0.5 each, three
    // get 1/3 each. The shares of a board therefore add up to 1, and so do the averages after the
    // division by boards.
    for (size_t i = 0; i < holes.size(); ++i) share[i] += values[i] == top ? 1.0 / winners : 0.0;
    ++boards;
  });
  for (double& s : share) s /= boards;
  return share;
}

EquityResult run(const std::vector<std::string>& hands, const std::string& board, SimulationOptions options = {},
                 GameType game = GameType::Holdem) {
  std::vector<uint64_t> holes;
  for (const auto& h : hands) holes.push_back(mask_of(h));
  return calculate_equity(holes, mask_of(board), options, game);
}

// ---- Known answers ----

TEST(PlayerEquity, HeadsUpPreflopKnownAnswer) {
  // Four known cards leave 48, so there are C(48, 5) = 1,712,304 boards. Of these 787,966 are wins
  // for the first hand, 6,732 are ties and 917,606 are wins for the second. Its equity is (787,966
  // + 6,732 / 2) / 1,712,304 = 0.462144572.
  const auto r = run({"AhKh", "QsQd"}, "");
  EXPECT_TRUE(r.exact);
  EXPECT_EQ(r.trials, 1712304u);
  EXPECT_EQ(r.players[0].winrate * 1712304, 787966.0);
  EXPECT_EQ(r.chop_rate * 1712304, 6732.0);
  EXPECT_NEAR(r.players[0].equity, 0.462144572, 5e-10);
  EXPECT_NEAR(r.players[1].equity, 0.537855428, 5e-10);
  // This holds exactly because the second equity is one minus the first, not a separate quotient.
  EXPECT_EQ(r.players[0].equity + r.players[1].equity, 1.0);
  // The second winrate is what remains after subtracting wins and ties from 1, so rounding may
  // move it off the whole count. That is why this check has a tolerance and the one for the first
  // player has none.
  EXPECT_NEAR(r.players[1].winrate * 1712304, 917606.0, 1e-6);
  EXPECT_EQ(r.players[0].std_error, 0.0);
}

TEST(PlayerEquity, HeadsUpPreflopMatchesTheExactEngine) {
  // Preflop figures come from the preflop table: the same counts, the same arithmetic.
  const std::pair<std::string, std::string> pairs[] = {
      {"AhKh", "QsQd"}, {"QsQd", "AhKh"}, {"AsKs", "AhKh"}, {"7c2d", "AdAh"}, {"Jh9h", "9s8s"}, {"5c5d", "5h5s"},
  };
  for (const auto& [a, b] : pairs) {
    // The exact engine enumerates the boards directly and returns whole counts, which gives a
    // source for the expected figures apart from the preflop path that run takes.
    const auto counts = internal::count_completions({mask_of(a), mask_of(b)}, 0, GameType::Holdem);
    const double boards = static_cast<double>(counts.boards);
    // The expected values repeat the order of the arithmetic, because the comparisons below are
    // exact. Rearranging a formula here could change the last bit and fail the test without any
    // change in the counts.
    const double win = static_cast<double>(counts.wins[0]) / boards, tie = static_cast<double>(counts.ties) / boards;
    const auto r = run({a, b}, "");
    EXPECT_EQ(r.trials, counts.boards) << a << b;
    EXPECT_TRUE(r.exact);
    EXPECT_EQ(r.players[0].winrate, win) << a << b;
    EXPECT_EQ(r.players[0].equity, win + 0.5 * tie) << a << b;
    // The clamp at 0 keeps a rounding error in 1 - win - tie from giving a negative winrate.
    EXPECT_EQ(r.players[1].winrate, std::max(0.0, 1.0 - win - tie)) << a << b;
    EXPECT_EQ(r.players[1].equity, 1.0 - (win + 0.5 * tie)) << a << b;
    EXPECT_EQ(r.chop_rate, tie) << a << b;
  }
}

TEST(PlayerEquity, ThreeWayPreflopKnownAnswer) {
  const auto r = run({"AsAd", "KhKd", "QcQs"}, "");
  EXPECT_TRUE(r.exact);
  // Six known cards leave 46, and C(46, 5) = 1,370,754.
  EXPECT_EQ(r.trials, 1370754u);
  EXPECT_NEAR(r.players[0].equity, 0.665083596, 5e-10);
  EXPECT_NEAR(r.players[1].equity, 0.177980878, 5e-10);
  EXPECT_NEAR(r.players[2].equity, 0.156935526, 5e-10);
}

// ---- Against the brute force ----

TEST(PlayerEquity, MatchesBruteForce) {
  const struct {
    std::vector<std::string> hands;
    std::string board;
    GameType game;
  } cases[] = {
      {{"AhKh", "QsQd"}, "2c7d9hJc", GameType::Holdem},
      {{"AhKh", "QsQd"}, "Th9h2c", GameType::Holdem},
      {{"7c7d", "As2s", "KdQd"}, "7h8s9s", GameType::Holdem},
      {{"AcKc", "AdKd", "2h2s"}, "QcJdTh5s", GameType::Holdem},    // split straights
      {{"2c3d", "4h5s", "6c7d"}, "AcAdAhAsKc", GameType::Holdem},  // everyone plays the board
      {{"AsKsQh2d", "JcTc9d8d"}, "Js9s2c3h", GameType::Plo},
      {{"AsAhKdQc", "7h8h9cTc", "2d2c3s4s"}, "Kh5h6d", GameType::Plo},
      {{"AsKsQsJs", "2h3h4h5h"}, "Ts9s2dTc7c", GameType::Plo},
  };
  for (const auto& c : cases) {
    const auto r = run(c.hands, c.board, {}, c.game);
    std::vector<uint64_t> holes;
    for (const auto& h : c.hands) holes.push_back(mask_of(h));
    // The same masks go to both sides, but the reference ranks hands with its own code, so an
    // error in the fast evaluator is not repeated in the expected value.
    const auto expected = brute_force_equities(holes, mask_of(c.board), c.game == GameType::Plo);
    ASSERT_EQ(r.players.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(r.players[i].equity, expected[i], 1e-12) << c.hands[0] << " " << c.board << " player " << i;
    }
    EXPECT_TRUE(r.exact);
  }
}

TEST(PlayerEquity, RiverOutcomes) {
  // A five-card board has a single completion, itself, so trials is 1 and each figure is the
  // outcome of one showdown.
  const auto win = run({"AhAd", "KhKd"}, "2c7d9hJcQs");
  EXPECT_EQ(win.trials, 1u);
  EXPECT_TRUE(win.exact);
  EXPECT_EQ(win.players[0].equity, 1.0);
  EXPECT_EQ(win.players[1].winrate, 0.0);
  const auto split = run({"2c3d", "2h3s"}, "AhKhQhJhTh");
  EXPECT_EQ(split.players[0].equity, 0.5);
  EXPECT_EQ(split.chop_rate, 1.0);

  // The royal flush on the board is everyone's best hand. The equity is a third each, but winrate
  // counts outright wins only and stays 0.
  const auto all_play = run({"2c3d", "4c5d", "6c7d"}, "AhKhQhJhTh");
  for (const auto& p : all_play.players) {
    EXPECT_DOUBLE_EQ(p.equity, 1.0 / 3);
    EXPECT_EQ(p.winrate, 0.0);
  }
  EXPECT_EQ(all_play.chop_rate, 1.0);

  // The first and third hands both make three aces with a king and tie, while the second has only
  // the pair of aces on the board. chop_rate is still 1: it counts boards where the best hand is
  // shared, even if another player loses.
  const auto two_tie = run({"AcKd", "2c3d", "AdKc"}, "AhAs7h8s9c");
  EXPECT_EQ(two_tie.players[0].equity, 0.5);
  EXPECT_EQ(two_tie.players[1].equity, 0.0);
  EXPECT_EQ(two_tie.players[2].equity, 0.5);
  EXPECT_EQ(two_tie.players[2].winrate, 0.0);
  EXPECT_EQ(two_tie.chop_rate, 1.0);
}

TEST(PlayerEquity, SinglePlayerWinsEverything) {
  const auto r = run({"2c7d"}, "AhKhQh");
  // Two hole cards and a flop leave 47 cards, so there are C(47, 2) = 1,081 ways to finish the
  // board, and a lone player wins each of them outright.
  EXPECT_EQ(r.trials, 1081u);
  EXPECT_EQ(r.players[0].winrate, 1.0);
  EXPECT_EQ(r.players[0].equity, 1.0);
  EXPECT_EQ(r.chop_rate, 0.0);
}

// ---- Exact or sampled ----

TEST(PlayerEquity, ExactWhenIterationsReachTheCompletions) {
  // Four hole cards and a flop leave 45 cards, and C(45, 2) = 990 completions. Zero iterations,
  // exactly 990 and more than 990 all lead to enumeration, and trials then reports the boards
  // counted, not the number asked for.
  for (const int iterations : {0, 990, 5000}) {
    const auto r = run({"AhKh", "QsQd"}, "2c7d9h", SimulationOptions::mc_seeded(iterations, 1));
    EXPECT_TRUE(r.exact) << iterations;
    EXPECT_EQ(r.trials, 990u);
  }
  // One iteration below the number of completions is enough to switch to sampling.
  const auto sampled = run({"AhKh", "QsQd"}, "2c7d9h", SimulationOptions::mc_seeded(989, 1));
  EXPECT_FALSE(sampled.exact);
  EXPECT_EQ(sampled.trials, 989u);
  const auto multi = run({"AhKh", "QsQd", "2c2d"}, "7h8h9c", SimulationOptions::mc_seeded(903, 1));  // C(43, 2)
  EXPECT_TRUE(multi.exact);
  EXPECT_EQ(multi.trials, 903u);
}

TEST(PlayerEquity, MonteCarloEstimatesLandNearTheExactValues) {
  const struct {
    std::vector<std::string> hands;
    std::string board;
    GameType game;
  } cases[] = {
      {{"AhKh", "QsQd"}, "", GameType::Holdem},
      {{"AsAd", "KhKd", "QcQs"}, "", GameType::Holdem},
      {{"AsKsQh2d", "JcTc9d8d"}, "", GameType::Plo},
  };
  for (const auto& c : cases) {
    const auto exact = run(c.hands, c.board, {}, c.game);
    const auto mc = run(c.hands, c.board, SimulationOptions::mc_seeded(100000, 12345), c.game);
    EXPECT_FALSE(mc.exact);
    EXPECT_EQ(mc.trials, 100000u);
    double sum = 0;
    for (size_t i = 0; i < exact.players.size(); ++i) {
      const auto& p = mc.players[i];
      EXPECT_GT(p.std_error, 0.0);
      // A trial's share lies between 0 and 1, so its variance is at most 0.25 and the standard
      // error at most sqrt(0.25 / 100000), about 0.00158.
      EXPECT_LE(p.std_error, std::sqrt(0.25 / 100000) + 1e-12);
      // The distance allowed is five of the run's own standard errors. The seed is fixed, so the
      // outcome does not vary from run to run.
      EXPECT_NEAR(p.equity, exact.players[i].equity, 5 * p.std_error) << c.hands[0] << " player " << i;
      sum += p.equity;
    }
    EXPECT_NEAR(sum, 1.0, 1e-9);
  }
  const auto hu = run({"AhKh", "QsQd"}, "", SimulationOptions::mc_seeded(100000, 3));
  // Heads-up, the second equity is one minus the first, so both have the same spread and the sum
  // is exactly 1.
  EXPECT_EQ(hu.players[0].std_error, hu.players[1].std_error);
  EXPECT_EQ(hu.players[0].equity + hu.players[1].equity, 1.0);
}

// Compares without any tolerance, since a seeded run must repeat to the last bit.
bool same(const EquityResult& a, const EquityResult& b) {
  if (a.trials != b.trials || a.exact != b.exact || a.chop_rate != b.chop_rate) return false;
  for (size_t i = 0; i < a.players.size(); ++i) {
    if (a.players[i].winrate != b.players[i].winrate || a.players[i].equity != b.players[i].equity ||
        a.players[i].std_error != b.players[i].std_error)
      return false;
  }
  return a.players.size() == b.players.size();
}

TEST(PlayerEquity, SeededRunsAreIdenticalForEveryWorkerCount) {
  for (const auto& [hands, game] :
       std::vector<std::pair<std::vector<std::string>, GameType>>{{{"AhKh", "QsQd"}, GameType::Holdem},
                                                                  {{"AsAd", "KhKd", "7c8c"}, GameType::Holdem},
                                                                  {{"AsKsQh2d", "JcTc9d8d"}, GameType::Plo}}) {
    // 300,001 leaves a remainder of 1 when divided by 2, 3 or 8, so the trials never split evenly
    // over the worker counts tried below.
    auto options = SimulationOptions::mc_seeded(300001, 77);
    options.threads = 1;
    const auto reference = run(hands, "", options, game);
    for (const int threads : {2, 3, 8}) {
      options.threads = threads;
      EXPECT_TRUE(same(run(hands, "", options, game), reference)) << hands[0] << " threads " << threads;
    }
    // The options name no worker count here while the environment variable is set to 3, and the
    // result must still equal the run with one worker. The variable is removed afterwards so that
    // it does not reach later tests in the process.
    options.threads = 0;
    setenv("CORVU_NUM_THREADS", "3", 1);
    EXPECT_TRUE(same(run(hands, "", options, game), reference));
    unsetenv("CORVU_NUM_THREADS");
  }
}

// Both calls get the same options, so a difference can only come from the random source.
TEST(PlayerEquity, UnseededRunsDiffer) {
  const auto options = SimulationOptions::mc_random(20000);
  EXPECT_FALSE(same(run({"AhKh", "QsQd"}, "", options), run({"AhKh", "QsQd"}, "", options)));
  EXPECT_EQ(run({"AhKh", "QsQd", "2c2d"}, "", SimulationOptions::mc_random(65537)).trials, 65537u);
}

// ---- Input checks ----

TEST(PlayerEquity, ChecksInOrder) {
  // These eleven hands use 22 different cards, so the player limit is the only rule they break.
  const uint64_t as = mask_of("As"), ks = mask_of("Ks");
  const std::vector<uint64_t> eleven = {mask_of("2c3c"), mask_of("4c5c"), mask_of("6c7c"), mask_of("8c9c"),
                                        mask_of("TcJc"), mask_of("QcKc"), mask_of("Ac2d"), mask_of("3d4d"),
                                        mask_of("5d6d"), mask_of("7d8d"), mask_of("9dTd")};
  // Several cases break more than one rule, and the expected message shows which check comes
  // first. A negative iteration count is reported even though there are no hands, and 33 identical
  // PLO hands are reported as too many players, not as overlapping.
  const struct {
    std::function<void()> call;
    bool invalid_argument;
    std::string message;
  } cases[] = {
      {[&] { calculate_equity({}, 0, SimulationOptions::mc_random(-1), GameType::Holdem); }, false,
       "calculate_equity: iterations must be >= 0"},
      {[&] { calculate_equity({as | ks}, mask_of("2h3h"), {}, GameType::Holdem); }, false,
       "calculate_equity: board must have 0 (preflop) or 3-5 (flop/turn/river) cards"},
      {[&] { calculate_equity({as | ks}, mask_of("2h3h4h5h6h7h"), {}, GameType::Holdem); }, false,
       "calculate_equity: board must have 0 (preflop) or 3-5 (flop/turn/river) cards"},
      {[&] { calculate_equity(eleven, 0, {}, GameType::Holdem); }, true,
       "calculate_equity: at most 10 players supported for Hold'em (got 11)"},
      {[&] { calculate_equity(std::vector<uint64_t>(33, mask_of("2c3c4c5c")), 0, {}, GameType::Plo); }, true,
       "calculate_equity: at most 32 players supported for PLO (got 33)"},
      {[&] {
         // The two hands also share As and Ks, so this shows that card counts are checked before
         // overlaps.
         calculate_equity({mask_of("AsKsQs"), as | ks}, 0, {}, GameType::Holdem);
       },
       false, "calculate_equity: invalid hole mask card count"},
      {[&] { calculate_equity({as | ks}, 0, {}, GameType::Plo); }, false,
       "calculate_equity: invalid hole mask card count"},
      {[&] {
         calculate_equity({as | ks, as | mask_of("2c")}, 0, {}, GameType::Holdem);
       },
       false, "calculate_equity: overlapping cards between players or board"},
      {[&] { calculate_equity({as | ks}, mask_of("As2c3c"), {}, GameType::Holdem); }, false,
       "calculate_equity: overlapping cards between players or board"},
  };
  for (const auto& c : cases) {
    // invalid_argument is not a runtime_error, so each handler sees only its own kind and checks
    // it against the flag. An exception of another type leaves the test and fails it.
    try {
      c.call();
      ADD_FAILURE() << "no exception: " << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_TRUE(c.invalid_argument) << c.message;
      EXPECT_EQ(e.what(), c.message);
    } catch (const std::runtime_error& e) {
      EXPECT_FALSE(c.invalid_argument) << c.message;
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

TEST(PlayerEquity, NoHandsGiveAnEmptyResultWithoutFurtherChecks) {
  // The two-card board would be refused if there were a hand. An empty list returns before the
  // board is looked at, but after the iteration count is checked.
  const auto r = calculate_equity({}, mask_of("2c3c"), {}, GameType::Holdem);
  EXPECT_TRUE(r.players.empty());
  EXPECT_EQ(r.trials, 0u);
  EXPECT_FALSE(r.exact);
}

TEST(PlayerEquity, HighBitsAreIgnored) {
  // Cards use bits 0 to 51. Bit 60 is set in both a hand and the board, so if it were not dropped
  // the hand would count three cards and overlap the board.
  const uint64_t high = uint64_t{1} << 60;
  const auto r =
      calculate_equity({mask_of("AhAd") | high, mask_of("KhKd")}, mask_of("2c7d9hJcQs") | high, {}, GameType::Holdem);
  EXPECT_EQ(r.players[0].equity, 1.0);
}

TEST(PlayerEquity, OmahaTablesTooFullForTheBoardAreRefused) {
  std::vector<uint64_t> holes;
  // Player p takes the four bits from 4 * p, so twelve hands fill bits 0 to 47 and leave four
  // cards. The second board takes bits 48 to 50, which leaves one card where two are needed.
  for (int p = 0; p < 12; ++p) holes.push_back(uint64_t{0xF} << (4 * p));
  const struct {
    uint64_t board;
    const char* message;
  } cases[] = {
      {0, "calculate_equity: not enough cards left to complete the board (5 needed, 4 left)"},
      {uint64_t{0x7} << 48, "calculate_equity: not enough cards left to complete the board (2 needed, 1 left)"},
  };
  for (const auto& c : cases) {
    try {
      calculate_equity(holes, c.board, {}, GameType::Plo);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // Eleven hands and a flop leave five cards for the last two: ten boards.
  holes.resize(11);
  // With the twelfth hand gone, bits 44 to 51 are free. The flop takes 44 to 46 and leaves 47 to
  // 51, and C(5, 2) = 10.
  const auto r = calculate_equity(holes, uint64_t{0x7} << 44, {}, GameType::Plo);
  EXPECT_TRUE(r.exact);
  EXPECT_EQ(r.trials, 10u);
}

// The first argument is the number of cards left and the second the number of board cards to come:
// 48 after two Hold'em hands, 46 after three, and 45 after two hands and a flop.
TEST(BoardCompletions, RunningProduct) {
  EXPECT_EQ(internal::board_completions(48, 5), 1712304u);
  EXPECT_EQ(internal::board_completions(46, 5), 1370754u);
  EXPECT_EQ(internal::board_completions(44, 5), 1086008u);
  EXPECT_EQ(internal::board_completions(45, 2), 990u);
  EXPECT_EQ(internal::board_completions(44, 1), 44u);
}

}  // namespace
}  // namespace corvu
