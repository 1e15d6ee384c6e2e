// Short-deck ranges: the notation with ranks six to ace, the starting-hand
// rankings, and exact and sampled range equity, checked against a brute
// force written here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "corvu/cards.h"
#include "corvu/equity.h"
#include "corvu/ranges.h"
#include "corvu/run_control.h"
#include "range_equity.h"
#include "range_internal.h"
#include "reference_hands.h"
#include "shortdeck_eval.h"
#include "test_util.h"

namespace corvu {
namespace {

using test::invalid_argument_of;
using test::mask_of;

// The tests loop over both rulings, so an expected value written without a branch on the game has
// to hold whether or not three of a kind beats a straight.
constexpr std::array<GameType, 2> kShortGames = {GameType::ShortDeck, GameType::ShortDeckStraight};
// The cards below six: dead to every short-deck engine.
constexpr uint64_t kLowCards = kFullDeckMask & ~kShortDeckCards;

// Only ShortDeck answers true. Hold'em would answer false and so be scored as StraightBeatsTrips
// without complaint, so pass only values from kShortGames.
bool trips_high(GameType game) { return game == GameType::ShortDeck; }
internal::ShortDeckRules rules_of(GameType game) {
  return trips_high(game) ? internal::ShortDeckRules::TripsBeatStraight : internal::ShortDeckRules::StraightBeatsTrips;
}

// Drops weights and order and merges repeated combos, so two ranges compare equal here when they
// cover the same hands.
std::set<uint64_t> masks_of(const Range& range) {
  std::set<uint64_t> masks;
  for (const Combo& combo : range.combos()) masks.insert(combo.mask);
  return masks;
}

// ---- Notation ----

TEST(ShortDeckNotation, ItemsStopAtTheSix) {
  // A plus on a connected hand raises both cards, so 76s+ climbs through eight classes to AKs,
  // while A6s+ keeps the ace and raises only the second card.
  const struct {
    const char* text;
    const char* same_as;  // the classes written out
    // A pair has 6 combos, a suited class 4 and an offsuit class 12: 66+ is 9 pairs, so 54, and
    // K6o+ is 7 classes, so 84.
    size_t combos;
  } cases[] = {
      {"66+", "66,77,88,99,TT,JJ,QQ,KK,AA", 54},
      {"A6s+", "A6s,A7s,A8s,A9s,ATs,AJs,AQs,AKs", 32},
      {"T9s-76s", "T9s,98s,87s,76s", 16},
      {"76s+", "76s,87s,98s,T9s,JTs,QJs,KQs,AKs", 32},
      {"K6o+", "K6o,K7o,K8o,K9o,KTo,KJo,KQo", 84},
      {"99-66", "99,88,77,66", 24},
      {"AK", "AKs,AKo", 16},
      {"AsKs:0.5, 6c6d", "AsKs:0.5,6c6d", 2},
      {"AKs:50%", "AKs:0.5", 4},
  };
  for (const GameType game : kShortGames) {
    for (const auto& c : cases) {
      const Range range = parse_extended_range(c.text, game);
      EXPECT_EQ(range.game(), game) << c.text;
      EXPECT_EQ(range.size(), c.combos) << c.text;
      // Keyed by mask so that the order in which the two texts list their combos does not matter.
      // A repeated combo would vanish in the map, which is why the size is checked separately
      // above.
      std::map<uint64_t, double> weights, written;
      for (const Combo& combo : range.combos()) weights[combo.mask] = combo.weight;
      for (const Combo& combo : parse_extended_range(c.same_as, game).combos()) written[combo.mask] = combo.weight;
      EXPECT_EQ(weights, written) << c.text;
      for (const Combo& combo : range.combos()) EXPECT_EQ(combo.mask & kLowCards, 0u) << c.text;
    }
    // Only the masks are compared with the full range here, not the weights.
    for (const char* every : {"random", "any", "100%"}) {
      const Range all = parse_extended_range(every, game);
      EXPECT_EQ(masks_of(all), masks_of(Range::all(game))) << every;
    }
  }
}

// The message quotes the whole offending item, weight included, then the symbol at fault: a bare
// rank for a class such as A2s, a full card for a combo such as As5h. In a list, the valid items
// before it are not mentioned.
TEST(ShortDeckNotation, ACardBelowSixIsRefusedByName) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"A2s", "'A2s': '2' is not in the short deck"},    {"QQ+, 55", "'55': '5' is not in the short deck"},
      {"As5h", "'As5h': '5h' is not in the short deck"}, {"4c4d:0.5", "'4c4d:0.5': '4c' is not in the short deck"},
      {"55+", "'55+': '5' is not in the short deck"},    {"T9s-54s", "'T9s-54s': '5' is not in the short deck"},
      {"A5o+", "'A5o+': '5' is not in the short deck"},  {"AK,KQs,32o:50%", "'32o:50%': '3' is not in the short deck"},
  };
  for (const GameType game : kShortGames) {
    for (const auto& c : cases) {
      EXPECT_EQ(invalid_argument_of([&] { parse_extended_range(c.text, game); }), c.message) << c.text;
      // Hold'em reads every one of them.
      EXPECT_FALSE(parse_extended_range(c.text, GameType::Holdem).empty()) << c.text;
    }
    // Range::from_string reports the same fault without quoting the item first.
    EXPECT_EQ(invalid_argument_of([&] { Range::from_string("A2s", game); }), "'2' is not in the short deck");
  }
}

// ---- Rankings ----

// The class of a two-card mask: "AKs", "AKo" or "AA".
std::string class_of(uint64_t mask) {
  // A card id is suit * 13 + rank, so the lowest and highest set bits give the two cards. The mask
  // must hold exactly two: with one card both ends find the same bit and it would read as a pair.
  const int a = std::countr_zero(mask), b = 63 - std::countl_zero(mask);
  std::string name{RANK_CHARS[std::max(a % 13, b % 13)], RANK_CHARS[std::min(a % 13, b % 13)]};
  // Ids 11 and 12 share suit 0 and give AKs; ids 11 and 25 have suits 0 and 1 and give AKo. A pair
  // gets no suffix.
  if (a % 13 != b % 13) name += a / 13 == b / 13 ? 's' : 'o';
  return name;
}

TEST(ShortDeckRanking, EveryClassOnceStrongestFirst) {
  for (const GameType game : kShortGames) {
    const auto table = internal::starting_hand_ranking(game);
    // Nine ranks make 9 pairs, 36 suited and 36 offsuit classes.
    ASSERT_EQ(table.size(), 81u);
    std::set<std::string> classes;
    for (const Combo& combo : Range::all(game).combos()) classes.insert(class_of(combo.mask));
    std::set<std::string> named;
    for (size_t r = 0; r < table.size(); ++r) {
      named.insert(table[r].name);
      // The factor is the highest possible score: 561 opposing hands times 201,376 boards times 2
      // half points for a win is 225,943,872. Rounding therefore recovers the whole number of half
      // points behind the stored equity.
      EXPECT_EQ(table[r].half_points, std::llround(table[r].equity * 225943872.0)) << table[r].name;
      if (r > 0) {
        // Strictly greater: no two classes may share an equity, so the order of the table is
        // unambiguous.
        EXPECT_GT(table[r - 1].equity, table[r].equity) << table[r].name;
      }
    }
    // With 81 rows and 81 classes, equal sets also rule out a class that is listed twice.
    EXPECT_EQ(named, classes);
    EXPECT_STREQ(table[0].name, "AA");
  }
}

// The half points of one hand against each of the 561 other short-deck hands
// over all 201,376 boards, counted board by board.
uint64_t half_points_against_any_hand(uint64_t hero, GameType game) {
  const std::vector<int> rest = mask_to_ids(kShortDeckCards & ~hero);
  const auto rules = rules_of(game);
  uint64_t points = 0;
  // Boards are drawn from the 34 cards the hero leaves, which gives 278,256 of them. The hero is
  // scored once per board, outside the loop over opponents.
  reference::for_each_completion(0, kLowCards | hero, [&](uint64_t board) {
    const uint32_t mine = internal::score_shortdeck_mask(board | hero, rules);
    for (size_t i = 0; i < rest.size(); ++i) {
      for (size_t j = i + 1; j < rest.size(); ++j) {
        const uint64_t villain = uint64_t{1} << rest[i] | uint64_t{1} << rest[j];
        // A villain holding a board card cannot occur. Skipping it leaves each villain the boards
        // from the other 32 cards, C(32,5) = 201,376.
        if (villain & board) continue;
        const uint32_t theirs = internal::score_shortdeck_mask(board | villain, rules);
        // Two for a win and one for a tie keeps the total an integer, so it can be compared with
        // the table exactly.
        points += mine > theirs ? 2 : mine == theirs ? 1 : 0;
      }
    }
  });
  return points;
}

TEST(ShortDeckRanking, TheTableHoldsTheBruteForceEquity) {
  for (const GameType game : kShortGames) {
    const auto table = internal::starting_hand_ranking(game);
    // Only the strongest and the weakest row are recounted, because each takes about 113 million
    // scorings of opposing hands. One combo can stand for its class, since renaming the suits does
    // not change its equity.
    for (const size_t row : {size_t{0}, size_t{80}}) {
      const uint64_t hero = Range::from_string(table[row].name, game).combos().front().mask;
      EXPECT_EQ(half_points_against_any_hand(hero, game), table[row].half_points) << table[row].name;
    }
  }
}

TEST(ShortDeckRanking, TopSharesTakeWholeClassesStrongestFirst) {
  for (const GameType game : kShortGames) {
    const auto table = internal::starting_hand_ranking(game);
    const auto names = rank_starting_hands(0.1, game);
    // Names are counted in classes, not combos: a tenth of 81 is 8.1, giving eight names. The
    // shares checked below are measured in combos instead.
    ASSERT_EQ(names.size(), 8u);
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], table[i].name);
    const Range top = generate_top_percent_range(0.1, game);
    EXPECT_EQ(top.game(), game);

    for (const double fraction : {0.05, 0.15, 0.5, 1.0}) {
      const Range strongest = strongest_hands(fraction, game);
      EXPECT_EQ(strongest.game(), game);
      // The prefix of whole classes whose size comes nearest to the share.
      std::set<uint64_t> prefix, best;
      // The deck has C(36,2) = 630 starting hands. The search starts from the gap of the empty
      // prefix, and since a later prefix must be strictly nearer, a tie keeps the shorter one. For
      // a share of 0.05 the target is 31.5 hands, so a prefix of 30 would beat one of 34.
      double best_gap = fraction * 630;
      for (const auto& row : table) {
        for (const uint64_t m : masks_of(Range::from_string(row.name, game))) prefix.insert(m);
        const double gap = std::abs(static_cast<double>(prefix.size()) - fraction * 630);
        if (gap < best_gap) best_gap = gap, best = prefix;
      }
      EXPECT_EQ(masks_of(strongest), best) << fraction;
      // The same share written as notation, for instance 15.000000%, must select the same hands.
      EXPECT_EQ(masks_of(parse_extended_range(std::to_string(fraction * 100) + "%", game)), best) << fraction;
    }
  }
}

// ---- Range equity against the brute force ----

struct Expected {
  // Entries keep the order of the range and leave out combos that no opposing hand is compatible
  // with. The three totals below are averages over pairs of hands, weighted by the product of both
  // weights.
  std::vector<RangeEquityEntry> hero, villain;
  double aggregate = 0.0, win = 0.0, tie = 0.0;
};

using Scorer = std::function<reference::Rank5(uint64_t hand, uint64_t board)>;

// The reference ranking of a hand on a board, remembered.
Scorer reference_scorer(GameType game) {
  // Copies of a std::function copy the lambda, so the map sits behind a shared pointer for all
  // copies to fill the same memo. The game is not part of the key, which is why each scorer serves
  // a single game.
  auto memo = std::make_shared<std::map<std::pair<uint64_t, uint64_t>, reference::Rank5>>();
  return [memo, game](uint64_t hand, uint64_t board) {
    // One lookup both finds and inserts: fresh is true only when the entry was just created and
    // still needs its ranking.
    auto [it, fresh] = memo->try_emplace({hand, board});
    if (fresh) it->second = reference::best_short_deck(hand | board, trips_high(game));
    return it->second;
  };
}

// The library's evaluator, for preflop where the reference would be slow.
Scorer evaluator_scorer(GameType game) {
  // The strength is wrapped as a one-element rank so that both scorers have the same type.
  // Strengths grow with the hand, so comparing two of them gives the right winner, but they must
  // not be compared with ranks from reference_scorer.
  return [game](uint64_t hand, uint64_t board) {
    return reference::Rank5{static_cast<int>(internal::score_shortdeck_mask(hand | board, rules_of(game)))};
  };
}

// Every pair on every short-deck completion of the board that misses the
// dead cards, by the definition.
Expected brute_force(const Range& hero_range, const Range& villain_range, uint64_t board, uint64_t dead,
                     const Scorer& scorer) {
  std::vector<uint64_t> boards;
  reference::for_each_completion(board, dead | kLowCards, [&](uint64_t full) { boards.push_back(full); });
  // Removes combos that touch the board or a dead card while keeping the range's order, because
  // the results are later compared index by index.
  const auto live = [&](const Range& range) {
    std::vector<Combo> out;
    for (const Combo& c : range.combos()) {
      if (!(c.mask & (board | dead))) out.push_back(c);
    }
    return out;
  };
  const auto hero = live(hero_range), villain = live(villain_range);
  std::vector<double> hero_sum(hero.size()), hero_weight(hero.size()), villain_sum(villain.size()),
      villain_weight(villain.size());
  double sum = 0, weight = 0, win_sum = 0, tie_sum = 0;
  for (size_t h = 0; h < hero.size(); ++h) {
    for (size_t v = 0; v < villain.size(); ++v) {
      // Two hands sharing a card cannot be dealt together, so the pair adds to neither the sums
      // nor the weights.
      if (hero[h].mask & villain[v].mask) continue;
      double wins = 0, ties = 0, valid = 0;
      for (const uint64_t full : boards) {
        // The boards were listed without regard to the hands, so those using a hole card are
        // dropped for each pair. On Ts9s7d with no dead card, 29 cards remain, leaving C(29,2) =
        // 406 boards.
        if (full & (hero[h].mask | villain[v].mask)) continue;
        ++valid;
        const auto a = scorer(hero[h].mask, full), b = scorer(villain[v].mask, full);
        wins += a > b;
        ties += a == b;
      }
      const double eq = (wins + 0.5 * ties) / valid;
      // Each hand's equity is weighted by the opponent's weight alone. Its own weight would be a
      // common factor above and below the division and cancel out.
      hero_sum[h] += eq * villain[v].weight;
      hero_weight[h] += villain[v].weight;
      villain_sum[v] += (1 - eq) * hero[h].weight;
      villain_weight[v] += hero[h].weight;
      // The aggregates count a pair by both weights: a combo at 0.5 against one at 0.25 counts
      // 0.125.
      const double pair = hero[h].weight * villain[v].weight;
      sum += eq * pair;
      weight += pair;
      win_sum += wins / valid * pair;
      tie_sum += ties / valid * pair;
    }
  }
  Expected out;
  for (size_t h = 0; h < hero.size(); ++h) {
    // A hand with no compatible opponent would be 0 / 0, so it gets no entry. The sizes are
    // compared later, so the engines have to omit it too.
    if (hero_weight[h] > 0) out.hero.push_back({hero[h].mask, hero_sum[h] / hero_weight[h], hero[h].weight});
  }
  for (size_t v = 0; v < villain.size(); ++v) {
    if (villain_weight[v] > 0)
      out.villain.push_back({villain[v].mask, villain_sum[v] / villain_weight[v], villain[v].weight});
  }
  // At least one compatible pair is required, otherwise all three totals become NaN.
  out.aggregate = sum / weight;
  out.win = win_sum / weight;
  out.tie = tie_sum / weight;
  return out;
}

void expect_matches(const std::vector<RangeEquityEntry>& got, const std::vector<RangeEquityEntry>& want,
                    const std::string& what) {
  // Stops this helper before the loop can index past the shorter list. It does not end the calling
  // test, which goes on to its next check.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].combo_mask, want[i].combo_mask) << what << " " << i;
    // Equities get a small tolerance because adding the same terms in another order rounds
    // differently. Masks and weights have to be identical.
    EXPECT_NEAR(got[i].equity, want[i].equity, 1e-12) << what << " " << internal::describe_mask(want[i].combo_mask);
    EXPECT_EQ(got[i].weight, want[i].weight) << what << " " << i;
  }
}

void expect_matches(const RangeEquityResult& got, const Expected& want, const std::string& what) {
  expect_matches(got.hero, want.hero, what + " hero");
  expect_matches(got.villain, want.villain, what + " villain");
  EXPECT_TRUE(got.exact) << what;
  EXPECT_NEAR(got.hero_aggregate_equity, want.aggregate, 1e-12) << what;
  // Win and tie are checked on their own because equity can hide an error between them: 0.4 wins
  // with 0.2 ties and 0.5 wins with no ties both give 0.5.
  EXPECT_NEAR(got.hero_aggregate_win, want.win, 1e-12) << what;
  EXPECT_NEAR(got.aggregate_tie, want.tie, 1e-12) << what;
}

// The lists through one way of the exact engine.
internal::RangeEquityAccum exact_by(internal::ExactWay way, const Range& hero, const Range& villain, uint64_t board,
                                    uint64_t dead, int threads = 1) {
  // This calls the engine directly, so the cards below six are made dead here, for both the
  // filtering and the enumeration. The public function refuses such cards in its dead argument, so
  // they are not passed that way.
  dead |= kLowCards;
  const auto heroes = internal::filter_combos(hero.combos(), board | dead, 2);
  const auto villains = internal::filter_combos(villain.combos(), board | dead, 2);
  FastRng rng(0);
  return internal::enumerate_range_equity(heroes, villains, board, 0, rng, threads, hero.game(), dead, nullptr, way);
}

TEST(ShortDeckRangeEquity, EveryStreetMatchesTheBruteForceByBothEngines) {
  const struct {
    const char* board;
    const char* dead;
  } cases[] = {
      {"Ts9s7d", ""}, {"Ts9s7d", "Kc"}, {"Ts9s7dAh", ""}, {"Ts9s7dAh6c", ""}, {"JhTh6h", "9c"}, {"AcKc9c8c", ""},
  };
  for (const GameType game : kShortGames) {
    // The ranges mix weights and share cards, such as the aces in AA and AKo, so a mistake in
    // weighting or in excluding clashing pairs shows up in the result.
    const Range hero = parse_extended_range("AA,KQs,JTs:0.5,8s6s,76o:0.25", game);
    const Range villain = parse_extended_range("TT,99:0.25,AKo,QJs,A6s:0.75,88", game);
    for (const auto& c : cases) {
      const std::string what = std::string(c.board) + " dead " + c.dead + " game " + std::to_string(int(game));
      const uint64_t board = mask_of(c.board), dead = mask_of(c.dead);
      // The slow reference runs once per case and serves all the comparisons below: the public
      // function first, then each way of the engine by name.
      const Expected want = brute_force(hero, villain, board, dead, reference_scorer(game));
      const auto got =
          calculate_range_equity(hero, villain, board, SimulationOptions{}, RangeEquityMode::PerCombo, dead, {});
      expect_matches(got, want, what);
      for (const auto way :
           {internal::ExactWay::PairScan, internal::ExactWay::UnmirroredScan, internal::ExactWay::Sweep}) {
        const auto accum = exact_by(way, hero, villain, board, dead);
        expect_matches(accum.hero, want.hero, what + " way " + std::to_string(int(way)));
        EXPECT_NEAR(accum.weighted_equity_sum / accum.weight_sum, want.aggregate, 1e-12) << what;
      }
    }
  }
}

TEST(ShortDeckRangeEquity, PreflopMatchesTheBruteForce) {
  for (const GameType game : kShortGames) {
    // Single combos keep this affordable: 2 heroes against 3 villains with no shared cards makes 6
    // pairs of 201,376 boards each, about 1.2 million.
    const Range hero = parse_extended_range("AsKs,QhQd:0.5", game);
    const Range villain = parse_extended_range("JcTc,9d9h,Ah6h:0.25", game);
    const Expected want = brute_force(hero, villain, 0, 0, evaluator_scorer(game));
    expect_matches(calculate_range_equity(hero, villain, 0, SimulationOptions{}, RangeEquityMode::PerCombo), want,
                   "preflop");
    const auto swept = exact_by(internal::ExactWay::Sweep, hero, villain, 0, 0);
    expect_matches(swept.hero, want.hero, "preflop sweep");
    expect_matches(swept.villain, want.villain, "preflop sweep");
  }
}

// Against any hand preflop, each hand's equity is its ranking row's.
TEST(ShortDeckRangeEquity, PreflopEveryHandAgainstAnyHandIsItsRankingRow) {
  // With every opposing hand at equal weight, the range equity is by definition the figure the
  // ranking stores, so the two computations check each other.
  const GameType game = GameType::ShortDeck;
  const Range all = Range::all(game);
  const Range some = parse_extended_range("AA,76o,K9s", game);
  const auto result = calculate_range_equity(some, all, 0, SimulationOptions{}, RangeEquityMode::PerCombo);
  std::map<std::string, double> row;
  // Looking up an absent class in this map would yield 0, which then fails the comparison below.
  for (const auto& r : internal::starting_hand_ranking(game)) row[r.name] = r.equity;
  ASSERT_EQ(result.hero.size(), some.size());
  for (const auto& entry : result.hero) EXPECT_NEAR(entry.equity, row[class_of(entry.combo_mask)], 1e-12);
}

TEST(ShortDeckRangeEquity, SameResultForEveryWorkerCount) {
  for (const GameType game : kShortGames) {
    const Range hero = parse_extended_range("random", game);
    const Range villain = parse_extended_range("66+,AJs+,KQo", game);
    for (const char* board : {"Ts9s7d", "Ts9s7dAh"}) {
      const auto one =
          calculate_range_equity(hero, villain, mask_of(board), {0, 0, false, 1}, RangeEquityMode::PerCombo);
      for (const int threads : {2, 3}) {
        const auto more =
            calculate_range_equity(hero, villain, mask_of(board), {0, 0, false, threads}, RangeEquityMode::PerCombo);
        // Exact equality on doubles is deliberate. Floating-point addition depends on order, so
        // this holds only if the way partial sums are combined does not depend on the number of
        // workers.
        EXPECT_EQ(more.hero_aggregate_equity, one.hero_aggregate_equity) << board << threads;
        ASSERT_EQ(more.hero.size(), one.hero.size());
        for (size_t i = 0; i < one.hero.size(); ++i) EXPECT_EQ(more.hero[i].equity, one.hero[i].equity);
      }
      const auto sampled = [&](int threads) {
        return calculate_range_equity(hero, villain, mask_of(board), {20000, 7, true, threads},
                                      RangeEquityMode::AggregateOnly);
      };
      // The seed and trial count are the same for both runs; only the number of workers differs.
      const auto a = sampled(1), b = sampled(2);
      EXPECT_EQ(a.hero_aggregate_equity, b.hero_aggregate_equity) << board;
      EXPECT_EQ(a.aggregate_std_error, b.aggregate_std_error) << board;
      EXPECT_EQ(a.trials, b.trials) << board;
    }
  }
}

// Seeded sampling agrees with the exact answer: z-scores over seeds.
TEST(ShortDeckRangeEquity, SampledAgreesWithExactOverSeeds) {
  for (const GameType game : kShortGames) {
    const Range hero = parse_extended_range("88+,ATs+,KQs:0.5", game);
    const Range villain = parse_extended_range("77+,A8s+,KJo+,T9s", game);
    for (const char* board : {"", "Jh8h6c"}) {
      const uint64_t b = mask_of(board);
      const double exact = calculate_range_equity(hero, villain, b, SimulationOptions{}, RangeEquityMode::AggregateOnly)
                               .hero_aggregate_equity;
      // A bias of two standard errors would pass the limit for each single seed. The mean over 12
      // seeds is held to 4.5 / sqrt(12), about 1.3, and would reveal it.
      double z_sum = 0.0;
      constexpr int kSeeds = 12;
      for (int seed = 1; seed <= kSeeds; ++seed) {
        const auto r = calculate_range_equity(hero, villain, b, SimulationOptions::mc_seeded(20000, seed),
                                              RangeEquityMode::AggregateOnly);
        ASSERT_FALSE(r.exact);
        // The error is a divisor in the next step, so zero has to end the test first.
        ASSERT_GT(r.aggregate_std_error, 0.0);
        // The miss in units of its own standard error. For a normal variable, going beyond 4.5 has
        // a chance of about 7 in a million, so the 48 checks of this test leave little room for a
        // false alarm, and the fixed seeds make each run repeat.
        const double z = (r.hero_aggregate_equity - exact) / r.aggregate_std_error;
        EXPECT_LT(std::abs(z), 4.5) << board << " seed " << seed;
        z_sum += z;
      }
      // The mean of kSeeds z-scores has standard deviation 1 / sqrt(kSeeds).
      EXPECT_LT(std::abs(z_sum / kSeeds), 4.5 / std::sqrt(double{kSeeds})) << board;
    }
  }
}

// A progress callback that asks to stop at its first call.
int stop_at_once(void* user, uint64_t, uint64_t) {
  // Counts the calls through the user pointer, so the test can tell whether the engine called
  // again after being told to stop.
  ++*static_cast<int*>(user);
  return 1;
}

TEST(ShortDeckRangeEquity, CancellationAndTargetStdError) {
  const Range any = Range::all(GameType::ShortDeck);
  int calls = 0;
  const RunControl stop{stop_at_once, &calls, 0.0};
  // (With a dead card: without one, the preflop table answers at once, with nothing to stop.)
  EXPECT_EQ(test::error_of<Cancelled>(
                [&] { calculate_range_equity(any, any, 0, {}, RangeEquityMode::PerCombo, mask_of("6c"), stop); }),
            "calculate_range_equity: cancelled");
  // Checked before the sampled run below, which adds to the same counter.
  EXPECT_EQ(calls, 1);
  EXPECT_THROW(calculate_range_equity(any, any, 0, SimulationOptions::mc_seeded(100000000, 1),
                                      RangeEquityMode::AggregateOnly, 0, stop),
               Cancelled);

  // Sampling stops at the target standard error, after whole chunks.
  const RunControl precise{nullptr, nullptr, 0.002};
  const auto r =
      calculate_range_equity(any, parse_extended_range("TT+", GameType::ShortDeck), 0,
                             SimulationOptions::mc_seeded(100000000, 3), RangeEquityMode::AggregateOnly, 0, precise);
  EXPECT_LE(r.aggregate_std_error, 0.002);
  EXPECT_LT(r.trials, 100000000u);
}

// The board and the dead cards are each checked, and the message names the low card rather than
// the first one given: Qc2d reports 2d. Ranges of different games are refused as well.
TEST(ShortDeckRangeEquity, CardsBelowSixAreRefused) {
  const Range hero = parse_extended_range("AA", GameType::ShortDeck);
  const Range villain = parse_extended_range("KK", GameType::ShortDeck);
  EXPECT_EQ(invalid_argument_of(
                [&] { calculate_range_equity(hero, villain, mask_of("Ts9s5h"), {}, RangeEquityMode::PerCombo); }),
            "'5h' is not in the short deck");
  EXPECT_EQ(invalid_argument_of(
                [&] { calculate_range_equity(hero, villain, 0, {}, RangeEquityMode::PerCombo, mask_of("Qc2d"), {}); }),
            "'2d' is not in the short deck");
  EXPECT_EQ(invalid_argument_of(
                [&] { calculate_range_equity(hero, Range::from_string("KK"), 0, {}, RangeEquityMode::PerCombo); }),
            "calculate_range_equity: hero range is short deck but villain range is Hold'em; both ranges must be "
            "the same game");
}

// ---- Multiway ----

// Per player, the equity over every compatible assignment (weighted by the
// product of its weights) of its share of the pot, averaged over the boards.
std::vector<double> multiway_brute_force(const std::vector<Range>& ranges, uint64_t board, GameType game) {
  std::vector<uint64_t> boards;
  reference::for_each_completion(board, kLowCards, [&](uint64_t full) { boards.push_back(full); });
  const Scorer scorer = reference_scorer(game);
  std::vector<double> sums(ranges.size());
  double weight_sum = 0.0;
  std::vector<uint64_t> hands(ranges.size());
  // Deals one combo to each range in turn. The lambda receives itself as an argument so that it
  // can recurse, and hands[r] is simply overwritten when the next combo is tried.
  const auto assign = [&](const auto& self, size_t r, uint64_t taken, double weight) -> void {
    if (r == ranges.size()) {
      std::vector<double> shares(ranges.size());
      double valid = 0;
      for (const uint64_t full : boards) {
        if (full & taken) continue;
        ++valid;
        std::vector<reference::Rank5> ranks;
        for (const uint64_t hand : hands) ranks.push_back(scorer(hand, full));
        const auto best = *std::max_element(ranks.begin(), ranks.end());
        // Players tied for the best hand split the pot: with two of three tied the shares are 0.5,
        // 0.5 and 0, so each board hands out exactly one pot.
        const double split = static_cast<double>(std::count(ranks.begin(), ranks.end(), best));
        for (size_t p = 0; p < ranks.size(); ++p) shares[p] += ranks[p] == best ? 1.0 / split : 0.0;
      }
      // The average over this deal's own boards is taken before weighting, so a deal counts by its
      // weight and not by how many boards it leaves.
      for (size_t p = 0; p < shares.size(); ++p) sums[p] += weight * shares[p] / valid;
      weight_sum += weight;
      return;
    }
    for (const Combo& combo : ranges[r].combos()) {
      // The board is tested here because taken starts empty and holds only the cards of earlier
      // players.
      if (combo.mask & (taken | board)) continue;
      hands[r] = combo.mask;
      self(self, r + 1, taken | combo.mask, weight * combo.weight);
    }
  };
  assign(assign, 0, 0, 1.0);
  // All players share one divisor, the total weight of the compatible deals, so their equities add
  // up to one.
  for (double& sum : sums) sum /= weight_sum;
  return sums;
}

TEST(ShortDeckMultiway, ExactMatchesTheBruteForceAndSamplingAgrees) {
  for (const GameType game : kShortGames) {
    const std::vector<Range> ranges = {parse_extended_range("AA,KQs:0.5", game),
                                       parse_extended_range("TT,99,AKo", game),
                                       parse_extended_range("JTs,76s,A6s:0.25", game)};
    const std::vector<const Range*> pointers = {&ranges[0], &ranges[1], &ranges[2]};
    // With four board cards and six hole cards out, each deal leaves 26 rivers, which keeps the
    // full enumeration small.
    const uint64_t board = mask_of("Ts9s7dAh");
    const std::vector<double> want = multiway_brute_force(ranges, board, game);
    const EquityResult exact = calculate_multiway_range_equity(pointers, board, SimulationOptions{}, 0, {});
    ASSERT_TRUE(exact.exact);
    for (size_t p = 0; p < want.size(); ++p) EXPECT_NEAR(exact.players[p].equity, want[p], 1e-12) << p;

    constexpr int kSeeds = 8;
    for (int seed = 1; seed <= kSeeds; ++seed) {
      const EquityResult sampled =
          calculate_multiway_range_equity(pointers, board, SimulationOptions::mc_seeded(4000, seed), 0, {});
      ASSERT_FALSE(sampled.exact);
      for (size_t p = 0; p < want.size(); ++p) {
        // A standard error of zero would make z infinite or NaN, and either fails the limit below.
        const double z = (sampled.players[p].equity - want[p]) / sampled.players[p].std_error;
        EXPECT_LT(std::abs(z), 4.5) << "seed " << seed << " player " << p;
      }
    }
  }
}

TEST(ShortDeckMultiway, SeededSamplingIsTheSameForEveryWorkerCount) {
  const Range any = parse_extended_range("random", GameType::ShortDeck);
  const Range strong = parse_extended_range("TT+,AQs+", GameType::ShortDeck);
  // Three players hold any hand, so cards clash often between the ranges, and the dead king
  // removes more combos.
  const std::vector<const Range*> ranges = {&strong, &any, &any, &any};
  const auto run = [&](int threads) {
    return calculate_multiway_range_equity(ranges, 0, {200000, 11, true, threads}, mask_of("Kc"), {});
  };
  const EquityResult one = run(1), two = run(2);
  ASSERT_EQ(one.players.size(), 4u);
  for (size_t p = 0; p < 4; ++p) {
    EXPECT_EQ(one.players[p].equity, two.players[p].equity) << p;
    EXPECT_EQ(one.players[p].std_error, two.players[p].std_error) << p;
  }
  EXPECT_EQ(one.trials, two.trials);
  // An even share among four players is 0.25, so the strong range has to do better than that.
  EXPECT_GT(one.players[0].equity, 0.25);
  EXPECT_EQ(invalid_argument_of([&] { calculate_multiway_range_equity(ranges, mask_of("Ts9s4d"), {}, 0, {}); }),
            "'4d' is not in the short deck");
}

}  // namespace
}  // namespace corvu
