/*
 * Holds the range-against-range equity engines to figures reached by separate routes: a brute
 * force over listed boards, heads-up equities pair by pair, and one engine set against another.
 * Text combos become Range values, brute_force and exact_by turn these into wanted or measured
 * results, and the expect_ helpers compare the two. Results summed in a different order are
 * compared to 1e-12, while runs that must add alike, such as one engine at several worker counts,
 * are compared to the bit. Other tests pin the input checks, the filtering, the board counts and
 * the memory limit. The tests share no state, and sampled cases agree because both sides draw from
 * the same seed.
 */
#include "range_equity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "corvu/cards.h"
#include "corvu/equity.h"
#include "corvu/evaluation.h"
#include "corvu/ranges.h"
#include "exact_equity.h"
#include "range_internal.h"
#include "range_kernels.h"
#include "reference_hands.h"
#include "test_util.h"

namespace corvu {
namespace {

using test::mask_of;

// Goes through Range rather than handing out the list, so tests read combos() back from the result
// and compare entries in whatever order Range keeps, not in the order written here.
Range range_of(const std::vector<std::pair<std::string, double>>& combos, GameType game = GameType::Holdem) {
  std::vector<Combo> list;
  for (const auto& [cards, weight] : combos) list.push_back({mask_of(cards), weight});
  return Range(list, game);
}

// Works on its own copy of the options, so one set of options can be reused for several worker
// counts, and with_threads({}, 2) means the defaults with two threads.
SimulationOptions with_threads(SimulationOptions options, int threads) {
  options.threads = threads;
  return options;
}

// Order counts as well as content: the same entries in another order are unequal. The doubles are
// compared without a tolerance.
bool same_entries(const std::vector<RangeEquityEntry>& x, const std::vector<RangeEquityEntry>& y) {
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    // A NaN equity differs from itself, so two results that both hold NaN at the same place still
    // come out as different.
    if (x[i].combo_mask != y[i].combo_mask || x[i].equity != y[i].equity || x[i].weight != y[i].weight) return false;
  }
  return true;
}

// Demands equality to the bit, which floating-point sums give when the same terms are added in the
// same order. It suits one engine run with different worker counts; for two engines that add in
// different orders use a comparison with a tolerance.
void expect_identical(const RangeEquityResult& a, const RangeEquityResult& b, const std::string& what) {
  EXPECT_TRUE(same_entries(a.hero, b.hero)) << what;
  EXPECT_TRUE(same_entries(a.villain, b.villain)) << what;
  EXPECT_EQ(a.hero_aggregate_equity, b.hero_aggregate_equity) << what;
  EXPECT_EQ(a.villain_aggregate_equity, b.villain_aggregate_equity) << what;
  EXPECT_EQ(a.aggregate_std_error, b.aggregate_std_error) << what;
  EXPECT_EQ(a.trials, b.trials) << what;
  EXPECT_EQ(a.exact, b.exact) << what;
  EXPECT_EQ(a.hero_aggregate_win, b.hero_aggregate_win) << what;
  EXPECT_EQ(a.villain_aggregate_win, b.villain_aggregate_win) << what;
  EXPECT_EQ(a.aggregate_tie, b.aggregate_tie) << what;
}

// ---- An independent brute force over a list of complete boards ----

// Every completion of the board, in no particular order.
std::vector<uint64_t> all_completions(uint64_t board) {
  // Dead cards are not taken out here. A caller that has them must drop the boards touching them
  // before the list reaches brute_force.
  std::vector<uint64_t> boards;
  reference::for_each_completion(board, 0, [&](uint64_t full) { boards.push_back(full); });
  return boards;
}

// A value that orders hands: the reference ranking (remembered per hand and
// board), or the library's evaluator where the reference would be too slow.
using Scorer = std::function<reference::Rank5(uint64_t hand, uint64_t board)>;

Scorer reference_scorer(GameType game) {
  // Copying a std::function copies the lambda inside it. The shared pointer makes such copies use
  // one map, so a ranking worked out through one copy is found by the others.
  auto memo = std::make_shared<std::map<std::pair<uint64_t, uint64_t>, reference::Rank5>>();
  return [memo, game](uint64_t hand, uint64_t board) {
    // One lookup serves both cases: try_emplace inserts an empty ranking if the key is new and
    // says so in fresh, and only then is the slow reference ranking computed and stored.
    auto [it, fresh] = memo->try_emplace({hand, board});
    // Omaha needs hand and board apart, because exactly two hole cards and three board cards must
    // play. Hold'em takes the best five of all seven, so the two masks can be merged.
    if (fresh)
      it->second = game == GameType::Plo ? reference::best_omaha(hand, board) : reference::best_holdem(hand | board);
    return it->second;
  };
}

// Its one user, the sampled preflop test, is left out when CORVU_SANITIZED is defined. Without the
// attribute that build would warn about an unused function.
[[maybe_unused]] Scorer evaluator_scorer() {
  return [](uint64_t hand, uint64_t board) {
    const HandValue value = evaluate_mask(hand | board);
    reference::Rank5 r{};
    // The category goes in front and the five kickers follow in places 1 to 5, so that comparing
    // two rankings settles the category before it looks at a kicker.
    r[0] = static_cast<int>(value.category);
    for (size_t i = 0; i < 5; ++i) r[i + 1] = value.kickers[i];
    return r;
  };
}

// There is no field for the villain's aggregate equity, since the checks take it as 1 minus the
// hero's. A combo that met no opponent on any board has no entry at all.
struct Expected {
  std::vector<RangeEquityEntry> hero, villain;
  double hero_aggregate = 0.0;
  double hero_win = 0.0, villain_win = 0.0, tie = 0.0;  // weighted like the aggregate
};

// Per pair: wins, ties and valid boards by the definition; then the weighted
// means. Inputs are clean (no overlaps with the board, no repeats).
Expected brute_force(const std::vector<Combo>& hero, const std::vector<Combo>& villain,
                     const std::vector<uint64_t>& boards, const Scorer& scorer) {
  // Each combo has its own running sum and weight, because the opponents it can meet differ from
  // combo to combo: those sharing a card with it must not count in its mean.
  std::vector<double> hero_sum(hero.size()), hero_weight(hero.size()), villain_sum(villain.size()),
      villain_weight(villain.size());
  double sum = 0.0, weight = 0.0, win_sum = 0.0, loss_sum = 0.0, tie_sum = 0.0;
  for (size_t h = 0; h < hero.size(); ++h) {
    for (size_t v = 0; v < villain.size(); ++v) {
      // Two hands holding the same card cannot be dealt together, so the pair adds to neither the
      // entries nor the aggregate.
      if (hero[h].mask & villain[v].mask) continue;
      double wins = 0, ties = 0, valid = 0;
      for (const uint64_t board : boards) {
        // The board list is shared by all pairs, so it holds boards that use a card of this pair.
        // These are left out of the count of valid boards too, which keeps the mean over possible
        // deals.
        if (board & (hero[h].mask | villain[v].mask)) continue;
        ++valid;
        const auto a = scorer(hero[h].mask, board), b = scorer(villain[v].mask, board);
        wins += a > b;
        ties += a == b;
      }
      // A short sampled list, or a combo touching the given board, can leave a pair without one
      // valid board. Skipping it avoids 0/0 and keeps its weight out of the means.
      if (valid == 0) continue;
      // A tie is worth half a win: 1 win and 1 tie over 3 valid boards give (1 + 0.5) / 3 = 0.5
      // for the hero, and the villain gets the other 0.5.
      const double eq = (wins + 0.5 * ties) / valid;
      // A combo's entry is weighted by the opponents' weights alone, as its own weight would
      // cancel. Equity 1.0 against a combo of weight 1 and 0.0 against one of weight 0.5 gives 1 /
      // 1.5, about 0.667.
      hero_sum[h] += eq * villain[v].weight;
      hero_weight[h] += villain[v].weight;
      villain_sum[v] += (1 - eq) * hero[h].weight;
      villain_weight[v] += hero[h].weight;
      // The aggregate weights a pair by both combos, so a 0.5 combo against a 0.25 combo counts
      // 0.125.
      const double pair_weight = hero[h].weight * villain[v].weight;
      sum += eq * pair_weight;
      weight += pair_weight;
      win_sum += wins / valid * pair_weight;
      tie_sum += ties / valid * pair_weight;
      loss_sum += (valid - wins - ties) / valid * pair_weight;
    }
  }
  Expected out;
  for (size_t h = 0; h < hero.size(); ++h) {
    // A combo without a scored pair is left out instead of being listed with equity 0, which would
    // read as losing every time. The listed weight is the combo's own, not the weight of its
    // opponents.
    if (hero_weight[h] > 0) out.hero.push_back({hero[h].mask, hero_sum[h] / hero_weight[h], hero[h].weight});
  }
  for (size_t v = 0; v < villain.size(); ++v) {
    if (villain_weight[v] > 0)
      out.villain.push_back({villain[v].mask, villain_sum[v] / villain_weight[v], villain[v].weight});
  }
  // With nothing scored the aggregate is 0 and not an even 0.5, and the win and tie shares keep
  // their zeros.
  out.hero_aggregate = weight > 0 ? sum / weight : 0.0;
  if (weight > 0) {
    out.hero_win = win_sum / weight;
    out.villain_win = loss_sum / weight;
    out.tie = tie_sum / weight;
  }
  return out;
}

// Masks and weights are copied values and must match exactly. Equities are sums that the engine
// may add in another order than the brute force, hence the 1e-12.
void expect_matches(const RangeEquityResult& got, const Expected& want, const std::string& what) {
  auto check = [&](const std::vector<RangeEquityEntry>& g, const std::vector<RangeEquityEntry>& w, const char* side) {
    // ASSERT_EQ leaves just this lambda, so unequal sizes stop the walk before it reads past an
    // end, while the other side and the aggregates are still checked.
    ASSERT_EQ(g.size(), w.size()) << what << " " << side;
    for (size_t i = 0; i < g.size(); ++i) {
      EXPECT_EQ(g[i].combo_mask, w[i].combo_mask) << what << " " << side << " " << i;
      EXPECT_NEAR(g[i].equity, w[i].equity, 1e-12)
          << what << " " << side << " " << internal::describe_mask(w[i].combo_mask);
      EXPECT_EQ(g[i].weight, w[i].weight) << what << " " << side << " " << i;
    }
  };
  check(got.hero, want.hero, "hero");
  check(got.villain, want.villain, "villain");
  EXPECT_NEAR(got.hero_aggregate_equity, want.hero_aggregate, 1e-12) << what;
  // Exact equality fixes how the villain's figure is formed: as this same subtraction, not as a
  // separate sum that could differ in the last bits.
  EXPECT_EQ(got.villain_aggregate_equity, 1.0 - got.hero_aggregate_equity) << what;
  // Holds for sampled boards as well as for full enumeration, since the sampled flop and preflop
  // tests also end up here.
  EXPECT_EQ(got.aggregate_std_error, 0.0) << what;
  EXPECT_NEAR(got.hero_aggregate_win, want.hero_win, 1e-12) << what;
  EXPECT_NEAR(got.villain_aggregate_win, want.villain_win, 1e-12) << what;
  EXPECT_NEAR(got.aggregate_tie, want.tie, 1e-12) << what;
}

// The lists of two ranges on a board with dead cards, through one way of the
// exact engine.
internal::RangeEquityAccum exact_by(internal::ExactWay way, const Range& hero, const Range& villain, uint64_t board,
                                    int threads = 1, uint64_t dead = 0) {
  // The number of hole cards comes from the hero range, so both ranges must be of the same game;
  // this path goes round the check that calculate_range_equity makes.
  const int cards = hole_card_count(hero.game());
  // Dead cards count like board cards here: a combo holding one is dropped before the engine runs.
  // The engine gets the dead mask too, to keep those cards off the boards.
  const auto heroes = internal::filter_combos(hero.combos(), board | dead, cards);
  const auto villains = internal::filter_combos(villain.combos(), board | dead, cards);
  // The run covers every board, so the seed has no bearing on the figures; the generator is there
  // because the call takes one.
  FastRng rng(0);
  return internal::enumerate_range_equity(heroes, villains, board, 0, rng, threads, hero.game(), dead, nullptr, way);
}

// Entries alike (masks and weights exactly, equities to 1e-12) and the
// aggregates alike to 1e-12.
void expect_close_accums(const internal::RangeEquityAccum& got, const internal::RangeEquityAccum& want,
                         const std::string& what) {
  auto check = [&](const std::vector<RangeEquityEntry>& g, const std::vector<RangeEquityEntry>& w, const char* side) {
    ASSERT_EQ(g.size(), w.size()) << what << " " << side;
    for (size_t i = 0; i < g.size(); ++i) {
      EXPECT_EQ(g[i].combo_mask, w[i].combo_mask) << what << " " << side << " " << i;
      EXPECT_NEAR(g[i].equity, w[i].equity, 1e-12) << what << " " << side << " " << i;
      EXPECT_EQ(g[i].weight, w[i].weight) << what << " " << side << " " << i;
    }
  };
  check(got.hero, want.hero, "hero");
  check(got.villain, want.villain, "villain");
  // Sums are compared as ratios, so the tolerance is relative and does not tighten as a range
  // grows. The weight sum must not be 0: 0/0 is NaN and fails the check, so callers with possibly
  // blocked ranges test for that first.
  EXPECT_NEAR(got.weight_sum / want.weight_sum, 1.0, 1e-12) << what;
  EXPECT_NEAR(got.weighted_equity_sum / got.weight_sum, want.weighted_equity_sum / want.weight_sum, 1e-12) << what;
  EXPECT_NEAR(got.weighted_win_sum / got.weight_sum, want.weighted_win_sum / want.weight_sum, 1e-12) << what;
  EXPECT_NEAR(got.weighted_tie_sum / got.weight_sum, want.weighted_tie_sum / want.weight_sum, 1e-12) << what;
  EXPECT_EQ(got.trials, want.trials) << what;
  EXPECT_EQ(got.exact, want.exact) << what;
}

// Entries and figures alike to the bit.
void expect_identical_accums(const internal::RangeEquityAccum& a, const internal::RangeEquityAccum& b,
                             const std::string& what) {
  // Compares the raw sums without dividing, so it also works for ranges in which every pair is
  // blocked and the weight sum is 0.
  EXPECT_TRUE(same_entries(a.hero, b.hero)) << what;
  EXPECT_TRUE(same_entries(a.villain, b.villain)) << what;
  EXPECT_EQ(a.weighted_equity_sum, b.weighted_equity_sum) << what;
  EXPECT_EQ(a.weighted_win_sum, b.weighted_win_sum) << what;
  EXPECT_EQ(a.weighted_tie_sum, b.weighted_tie_sum) << what;
  EXPECT_EQ(a.weight_sum, b.weight_sum) << what;
  EXPECT_EQ(a.trials, b.trials) << what;
  EXPECT_EQ(a.exact, b.exact) << what;
}

// The accumulated figures against the brute force's.
void expect_accum_matches(const internal::RangeEquityAccum& got, const Expected& want, const std::string& what) {
  // The brute force yields means while the engine yields sums, so the means are scaled by the
  // engine's own weight sum to share one comparison. Weight sum, trials and exact flag are copied
  // from got, which leaves the entries and the means as what is checked here.
  internal::RangeEquityAccum expected;
  expected.hero = want.hero;
  expected.villain = want.villain;
  expected.weight_sum = got.weight_sum;
  expected.weighted_equity_sum = want.hero_aggregate * got.weight_sum;
  expected.weighted_win_sum = want.hero_win * got.weight_sum;
  expected.weighted_tie_sum = want.tie * got.weight_sum;
  expected.trials = got.trials;
  expected.exact = got.exact;
  expect_close_accums(got, expected, what);
}

// The sampled board list as specified: one work array of the remaining
// cards, a partial Fisher-Yates pass per board with the 32-bit bounded draw.
std::vector<uint64_t> sampled_boards(uint64_t board, int count, uint64_t seed) {
  // The order of draws is part of what is tested: one extra or missing call to the generator
  // shifts all later boards, and the list no longer matches the engine's for that seed.
  FastRng rng(seed);
  auto draw = [&](uint32_t bound) {
    // Scales a 32-bit draw to the range by multiplication: the high half of the product is the
    // result, from 0 to bound - 1. With bound 47 a draw of 0x80000000 gives 47 * 2^31 >> 32 = 23.
    uint64_t m = (rng() & 0xFFFFFFFFu) * bound;
    if (static_cast<uint32_t>(m) < bound) {
      // The threshold is 2^32 modulo bound, 42 for bound 47. Products with a low half below it are
      // redrawn, since otherwise some results would come up once more than others. As it is less
      // than bound, the division is needed only when the low half is below bound.
      const uint32_t threshold = (0u - bound) % bound;
      while (static_cast<uint32_t>(m) < threshold) m = (rng() & 0xFFFFFFFFu) * bound;
    }
    return static_cast<uint32_t>(m >> 32);
  };
  // The array is not put back between boards: each board starts from the order the last one left.
  // A fresh array per board would be just as uniform but would give other boards from the same
  // seed.
  std::vector<int> cards = reference::remaining_ids(board);
  // Three cards on the board leave k = 2, none leave 5. On a river k is 0 and the generator is not
  // touched.
  const int k = 5 - std::popcount(board);
  std::vector<uint64_t> boards;
  for (int i = 0; i < count; ++i) {
    uint64_t full = board;
    for (int p = 0; p < k; ++p) {
      // Picks among the cards not yet taken for this board, so no card comes twice. After a flop
      // the bounds are 49 and then 48; j = 0 keeps the card already at place p.
      const uint32_t j = draw(static_cast<uint32_t>(cards.size() - p));
      std::swap(cards[p], cards[p + j]);
      full |= uint64_t{1} << cards[p];
    }
    boards.push_back(full);
  }
  return boards;
}

// ---- The pair scan ----

TEST(PairScan, BothBuildsAgreeWithAPlainLoop) {
  FastRng rng(4);
  // A 256-bit register holds eight 32-bit entries, so the sizes cover no entries, fewer than one
  // register, exactly one, and 37 = 4 * 8 + 5 with a remainder to finish singly.
  for (const size_t n : {size_t{0}, size_t{5}, size_t{8}, size_t{37}, size_t{1000}}) {
    // Strengths from a narrow set (many ties) below 2^24, about one in five empty.
    auto row = [&] {
      std::vector<uint32_t> r(n);
      for (auto& x : r) x = rng() % 5 == 0 ? 0 : 0x900000 + static_cast<uint32_t>(rng() % 7);
      return r;
    };
    const auto hero = row();
    const std::vector<std::vector<uint32_t>> villains = {row(), row(), row(), row()};
    const uint32_t* group[internal::kScanVillains] = {villains[0].data(), villains[1].data(), villains[2].data(),
                                                      villains[3].data()};
    // Two counts are kept: over all boards, and over boards where both strengths are nonzero. An
    // empty entry (0) against 0x900003 is a loss in the first and is left out of the second.
    int64_t want_all[4] = {}, want_valid_diff[4] = {}, want_valid[4] = {};
    uint32_t want_wins[4] = {}, want_losses[4] = {}, want_valid_wins[4] = {}, want_valid_losses[4] = {};
    for (size_t j = 0; j < 4; ++j) {
      for (size_t i = 0; i < n; ++i) {
        // Gives 1, 0 or -1 without subtracting, which would wrap around on unsigned strengths.
        const int sign = (hero[i] > villains[j][i]) - (hero[i] < villains[j][i]);
        want_all[j] += sign;
        want_wins[j] += sign > 0;
        want_losses[j] += sign < 0;
        if (hero[i] != 0 && villains[j][i] != 0) {
          want_valid_diff[j] += sign;
          want_valid_wins[j] += sign > 0;
          want_valid_losses[j] += sign < 0;
          ++want_valid[j];
        }
      }
    }
    for (const bool avx2 : {false, true}) {
      // AVX2 instructions stop the program on a processor without them, so there only the plain
      // build is checked.
      if (avx2 && !internal::processor_has_avx2()) continue;
      // The wins start at 1 and not at 0 to show that the scan adds to its counters instead of
      // overwriting them, as a caller that scans boards in portions needs.
      uint32_t wins[4] = {1, 1, 1, 1}, losses[4] = {}, valid_wins[4] = {}, valid_losses[4] = {}, valid[4] = {};
      internal::add_pair_outcomes(hero.data(), group, n, wins, losses, avx2);
      internal::add_valid_pair_outcomes(hero.data(), group, n, valid_wins, valid_losses, valid, avx2);
      for (size_t j = 0; j < 4; ++j) {
        EXPECT_EQ(wins[j], want_wins[j] + 1) << n << " avx2 " << avx2;  // adds to what is there
        EXPECT_EQ(losses[j], want_losses[j]) << n << " avx2 " << avx2;
        // Widened before subtracting because losses may exceed wins: with 3 counted and 10 losses,
        // 3 - 1 - 10 is -8, which 32-bit unsigned arithmetic would turn into a huge number.
        EXPECT_EQ(int64_t{wins[j]} - 1 - losses[j], want_all[j]) << n << " avx2 " << avx2;
        EXPECT_EQ(valid_wins[j], want_valid_wins[j]) << n << " avx2 " << avx2;
        EXPECT_EQ(valid_losses[j], want_valid_losses[j]) << n << " avx2 " << avx2;
        EXPECT_EQ(int64_t{valid_wins[j]} - valid_losses[j], want_valid_diff[j]) << n << " avx2 " << avx2;
        EXPECT_EQ(valid[j], want_valid[j]) << n << " avx2 " << avx2;
      }
    }
  }
}

// Repeats the check for the overload on 16-bit strengths, where a register takes sixteen entries.
// The sizes move accordingly: 16 fills one register and 37 leaves five entries over.
TEST(PairScan, SixteenBitScanAgreesWithAPlainLoop) {
  FastRng rng(5);
  // 40,000 boards: more than a lane counts before its sum is taken out.
  for (const size_t n : {size_t{0}, size_t{5}, size_t{16}, size_t{37}, size_t{1000}, size_t{40000}}) {
    // Strengths below 2^15 from a narrow set at the top (many ties), about one in five empty.
    auto row = [&] {
      std::vector<uint16_t> r(n);
      // The largest value is 0x7FF9 + 6 = 0x7FFF, the top of the signed 16-bit range. AVX2
      // compares 16-bit lanes as signed numbers, so a strength of 0x8000 or more would rank below
      // an empty entry.
      for (auto& x : r) x = rng() % 5 == 0 ? 0 : static_cast<uint16_t>(0x7FF9 + rng() % 7);
      return r;
    };
    const auto hero = row();
    const std::vector<std::vector<uint16_t>> villains = {row(), row(), row(), row()};
    const uint16_t* group[internal::kScanVillains] = {villains[0].data(), villains[1].data(), villains[2].data(),
                                                      villains[3].data()};
    // This overload is checked for wins and losses over all boards alone: an empty entry ties with
    // another empty one and loses to anything else.
    uint32_t want_wins[4] = {}, want_losses[4] = {};
    for (size_t j = 0; j < 4; ++j) {
      for (size_t i = 0; i < n; ++i) {
        want_wins[j] += hero[i] > villains[j][i];
        want_losses[j] += hero[i] < villains[j][i];
      }
    }
    for (const bool avx2 : {false, true}) {
      if (avx2 && !internal::processor_has_avx2()) continue;
      uint32_t wins[4] = {1, 1, 1, 1}, losses[4] = {};
      internal::add_pair_outcomes(hero.data(), group, n, wins, losses, avx2);
      for (size_t j = 0; j < 4; ++j) {
        EXPECT_EQ(wins[j], want_wins[j] + 1) << n << " avx2 " << avx2;  // adds to what is there
        EXPECT_EQ(losses[j], want_losses[j]) << n << " avx2 " << avx2;
      }
    }
  }
}

// ---- Checks and filtering ----

TEST(RangeEquity, ChecksRunInOrderWithTheirMessages) {
  const Range holdem = range_of({{"AhKh", 1.0}});
  const Range plo = range_of({{"AhKhQhJh", 1.0}}, GameType::Plo);
  // The options and the two-card board are each invalid on their own. Combining them with mixed
  // games shows which check speaks first: the game, then the iterations, then the board size.
  SimulationOptions negative;
  negative.iterations = -1;
  const uint64_t two_cards = mask_of("2c3c");
  const std::string board_message =
      "calculate_range_equity: board must have 0 (preflop) or 3-5 (flop/turn/river) cards";
  const struct {
    // The lambdas capture the ranges and options by reference and run in the loop below, while
    // those are still in scope.
    std::function<void()> call;
    bool invalid_argument;
    std::string message;
  } cases[] = {
      {[&] { calculate_range_equity(holdem, plo, two_cards, negative); }, true,
       "calculate_range_equity: hero range is Hold'em but villain range is PLO; both ranges must be the same game"},
      {[&] { calculate_range_equity(plo, holdem, 0, {}); }, true,
       "calculate_range_equity: hero range is PLO but villain range is Hold'em; both ranges must be the same game"},
      {[&] { calculate_range_equity(holdem, holdem, two_cards, negative); }, false,
       "calculate_range_equity: iterations must be >= 0"},
      {[&] { calculate_range_equity(holdem, holdem, mask_of("2c"), {}); }, false, board_message},
      {[&] { calculate_range_equity(holdem, holdem, two_cards, {}); }, false, board_message},
      {[&] { calculate_range_equity(holdem, holdem, mask_of("2c3c4c5c6c7c"), {}); }, false, board_message},
  };
  for (const auto& c : cases) {
    // Mixed games raise invalid_argument and the other two faults runtime_error, so each case
    // names the type whose text is fetched.
    EXPECT_EQ(c.invalid_argument ? test::invalid_argument_of(c.call) : test::runtime_error_of(c.call), c.message);
  }
  // Bits above 51 are not cards: with them, a river board is still a river.
  const auto r = calculate_range_equity(range_of({{"AhAd", 1.0}}), range_of({{"KhKd", 1.0}}),
                                        mask_of("2c7d9hJcQs") | uint64_t{1} << 60, {});
  // Counted with bit 60, the board would have six cards and be refused. One trial shows that the
  // five real cards were taken as a complete board.
  EXPECT_EQ(r.trials, 1u);
  EXPECT_EQ(r.hero_aggregate_equity, 1.0);
}

TEST(RangeEquity, FilterDropsUnusableCombosAndKeepsTheFirstRepeat) {
  // An infinite weight passes a plain test for being above 0, yet it would make a weighted mean
  // inf/inf. NaN and infinity therefore each need a case of their own.
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const uint64_t board = mask_of("2c7d9h");
  const std::vector<Combo> combos = {
      {mask_of("AhKh"), 0.5},
      {mask_of("AhKh"), 1.0},                       // repeat: the first weight stays
      {mask_of("2cKd"), 1.0},                       // touches the board
      {mask_of("QsQd"), 0.0},                       // weight 0
      {mask_of("QsQd"), 0.75},                      // the first usable QsQd
      {mask_of("JsJd"), -1.0},                      // negative
      {mask_of("TsTd"), nan},                       // not a number
      {mask_of("8s8d"), inf},                       // infinite
      {mask_of("6s") | uint64_t{1} << 52, 1.0},     // one card once bit 52 is dropped
      {mask_of("5s5d") | uint64_t{1} << 63, 0.25},  // two cards once bit 63 is dropped
      {mask_of("AsKsQs"), 1.0},                     // three cards
  };
  const auto kept = internal::filter_combos(combos, board, 2);
  // Has to stop the test on a mismatch, because the lines below index the three entries.
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].mask, mask_of("AhKh"));
  EXPECT_EQ(kept[0].weight, 0.5);
  // An unusable combo must be dropped before repeats are looked for. If the QsQd of weight 0 were
  // remembered as seen, the later one of weight 0.75 would be lost.
  EXPECT_EQ(kept[1].mask, mask_of("QsQd"));
  EXPECT_EQ(kept[1].weight, 0.75);
  // The kept mask has bit 63 cleared as well, so entries can be compared with plain card masks.
  EXPECT_EQ(kept[2].mask, mask_of("5s5d"));
  EXPECT_EQ(kept[2].weight, 0.25);
  // Ascending raw masks that repeat once bits 52..63 are dropped.
  const auto sorted =
      internal::filter_combos({{mask_of("5s5d"), 0.25}, {mask_of("5s5d") | uint64_t{1} << 63, 1.0}}, 0, 2);
  // The raw masks differ and ascend, so a test for repeats on them would keep both. Repeats have
  // to be judged on the 52 card bits.
  ASSERT_EQ(sorted.size(), 1u);
  EXPECT_EQ(sorted[0].weight, 0.25);
  // The wanted hand size is a parameter: the same four cards are kept for 4 and dropped for 2.
  EXPECT_EQ(internal::filter_combos({{mask_of("AhKhQhJh"), 1.0}}, 0, 4).size(), 1u);
  EXPECT_TRUE(internal::filter_combos({{mask_of("AhKhQhJh"), 1.0}}, 0, 2).empty());
}

TEST(RangeEquity, NothingToScore) {
  const uint64_t flop = mask_of("AhKh2c");
  // Every hero combo touches the board: empty, and exact only for iterations 0.
  for (const int iterations : {0, 100}) {
    // AhQd shares the Ah with the flop, so filtering empties the hero side before any board is
    // counted. That is why trials is 0 here.
    const auto r = calculate_range_equity(range_of({{"AhQd", 1.0}}), range_of({{"JsJd", 1.0}}), flop,
                                          SimulationOptions::mc_seeded(iterations, 1));
    EXPECT_TRUE(r.hero.empty() && r.villain.empty());
    EXPECT_EQ(r.trials, 0u);
    EXPECT_EQ(r.exact, iterations == 0);
    EXPECT_EQ(r.hero_aggregate_equity, 0.0);
    EXPECT_EQ(r.villain_aggregate_equity, 0.0);
  }
  // Every pair shares a card: nothing scored, both aggregates 0 (not 0.5).
  const auto blocked = calculate_range_equity(range_of({{"AsKs", 1.0}}), range_of({{"AsQd", 1.0}, {"KsQc", 2.0}}),
                                              mask_of("2c7d9h"), {});
  EXPECT_TRUE(blocked.hero.empty() && blocked.villain.empty());
  EXPECT_EQ(blocked.hero_aggregate_equity, 0.0);
  EXPECT_EQ(blocked.villain_aggregate_equity, 0.0);
  // Trials count boards, not scored pairs. Both sides survive filtering here, so all C(49, 2) =
  // 1176 turn and river cards are gone through although no pair can be scored.
  EXPECT_EQ(blocked.trials, 1176u);
  EXPECT_TRUE(blocked.exact);
}

// ---- Known answers ----

TEST(RangeEquity, RiverWinAndRoyalTie) {
  // A full board leaves a single completion, so the 1000 iterations asked for are not drawn and
  // the run counts as exact with one trial.
  const auto win = calculate_range_equity(range_of({{"AhAd", 1.0}}), range_of({{"KhKd", 1.0}}), mask_of("2c7d9hJcQs"),
                                          SimulationOptions::mc_seeded(1000, 3));
  ASSERT_EQ(win.hero.size(), 1u);
  ASSERT_EQ(win.villain.size(), 1u);
  EXPECT_EQ(win.hero[0].combo_mask, mask_of("AhAd"));
  EXPECT_EQ(win.hero[0].equity, 1.0);
  EXPECT_EQ(win.villain[0].equity, 0.0);
  EXPECT_EQ(win.hero_aggregate_equity, 1.0);
  EXPECT_EQ(win.villain_aggregate_equity, 0.0);
  EXPECT_EQ(win.trials, 1u);
  EXPECT_TRUE(win.exact);

  // The board itself is a royal flush, which no hole card can beat, so all pairs tie whatever
  // their weights.
  const auto tie =
      calculate_range_equity(range_of({{"2c3d", 1.0}, {"4h5h", 0.5}}),
                             range_of({{"6c7d", 1.0}, {"8h9h", 0.3}, {"AcAd", 0.1}}), mask_of("AsKsQsJsTs"), {});
  EXPECT_EQ(tie.hero.size(), 2u);
  EXPECT_EQ(tie.villain.size(), 3u);
  // Exact equality is fair even with weights such as 0.3: halving a double loses nothing, so the
  // sum of halves over the sum of weights is exactly 0.5.
  for (const auto& e : tie.hero) EXPECT_EQ(e.equity, 0.5);
  for (const auto& e : tie.villain) EXPECT_EQ(e.equity, 0.5);
  EXPECT_EQ(tie.hero_aggregate_equity, 0.5);
}

TEST(RangeEquity, IdenticalRangesSplitEvenly) {
  const Range top = generate_top_percent_range(0.1, GameType::Holdem);
  const auto r = calculate_range_equity(top, top, mask_of("Ts9s2d"), {});
  // Swapping the two sides turns each pair into one that is also counted, so the true value is one
  // half; the tolerance allows for rounding in sums over many pairs.
  EXPECT_NEAR(r.hero_aggregate_equity, 0.5, 1e-12);
  EXPECT_NEAR(r.villain_aggregate_equity, 0.5, 1e-12);
  // A combo never meets itself: AsAh scores only against the villain combos it misses.
  EXPECT_EQ(r.hero.size(), r.villain.size());
}

TEST(RangeEquity, BoardCountsAndExactness) {
  const Range hero = range_of({{"AhKh", 1.0}, {"QsQd", 0.5}});
  const Range villain = range_of({{"JcTc", 1.0}, {"7s7d", 2.0}});
  const uint64_t flop = mask_of("Ts9s2d");
  // Sampling sets in only when iterations is above 0 and below the number of completions: 49 * 48
  // / 2 = 1176 after a flop, 48 after a turn, 1 on a river. Asking for 1175 therefore samples, and
  // asking for 1176 enumerates.
  const struct {
    uint64_t board;
    int iterations;
    uint64_t trials;
    bool exact;
  } cases[] = {
      {flop, 0, 1176, true},
      {flop, 500, 500, false},
      {flop, 1175, 1175, false},
      {flop, 1176, 1176, true},
      {flop, 2000, 1176, true},
      {mask_of("Ts9s2d3c"), 0, 48, true},
      {mask_of("Ts9s2d3c"), 47, 47, false},
      {mask_of("Ts9s2d3c4h"), 100, 1, true},
  };
  for (const auto& c : cases) {
    const auto r = calculate_range_equity(hero, villain, c.board, SimulationOptions::mc_seeded(c.iterations, 5));
    EXPECT_EQ(r.trials, c.trials) << c.iterations;
    EXPECT_EQ(r.exact, c.exact) << c.iterations;
  }
}

// ---- Against the brute force ----

TEST(RangeEquity, MatchesBruteForceOnEveryCompletion) {
  // The combos are chosen to miss the board, as the brute force expects, but some share cards with
  // the other side, such as AhKh and AhQd. Blocked pairs thus occur beside scored ones. Weights
  // are unequal, so mixing up the two sides' weights shows.
  const struct {
    std::vector<std::pair<std::string, double>> hero, villain;
    std::string board;
    GameType game;
  } cases[] = {
      {{{"AhKh", 1.0}, {"QsQd", 0.5}, {"7c7d", 0.25}, {"Jh9h", 0.8}},
       {{"AsKs", 1.0}, {"JcTc", 0.75}, {"2c2d", 0.3}, {"Qh8h", 0.6}, {"AhQd", 0.9}},
       "Qc9s2h3h",
       GameType::Holdem},
      {{{"AhKh", 1.0}, {"QsQd", 0.5}, {"8c7c", 0.25}},
       {{"AsKs", 1.0}, {"JcTc", 0.75}, {"2c2d", 0.3}, {"9c9d", 0.6}},
       "Qc9s2h3h4c",
       GameType::Holdem},
      {{{"AhKh", 1.0}, {"QsQd", 0.5}, {"6c5c", 0.25}},
       {{"AsKs", 1.0}, {"JhTh", 0.75}, {"2c2d", 0.3}},
       "Kd8h4c",
       GameType::Holdem},
      {{{"AsKsQh2d", 1.0}, {"JcTc9d8d", 0.5}, {"AhAd7c6c", 0.7}},
       {{"KhKdQcJc", 1.0}, {"9h8h7s6s", 0.4}, {"AcKcQdJd", 0.2}},
       "Js9s2c3h",
       GameType::Plo},
      {{{"AsKsQh2d", 1.0}, {"JcTc9d8d", 0.5}},
       {{"KhKdQcJc", 1.0}, {"9h8h7s6s", 0.4}, {"Ts5s4d4c", 0.9}},
       "Js9s2c3hTh",
       GameType::Plo},
  };
  for (const auto& c : cases) {
    const Range hero = range_of(c.hero, c.game), villain = range_of(c.villain, c.game);
    const uint64_t board = mask_of(c.board);
    // The combos come from the Range and not from the case, so the wanted entries stand in the
    // order the engine meets them.
    const auto want = brute_force(hero.combos(), villain.combos(), all_completions(board), reference_scorer(c.game));
    for (const int threads : {1, 2}) {
      const auto got = calculate_range_equity(hero, villain, board, with_threads({}, threads));
      expect_matches(got, want, c.board);
      EXPECT_TRUE(got.exact);
    }
    // Forces each engine in turn, since the public call runs just the one it picks and a fault in
    // the others would stay hidden.
    for (const auto way :
         {internal::ExactWay::PairScan, internal::ExactWay::UnmirroredScan, internal::ExactWay::Sweep}) {
      expect_accum_matches(exact_by(way, hero, villain, board), want, c.board + " way " + std::to_string(int(way)));
    }
    // This mode leaves both lists empty and fills the totals alone. With the default options it
    // must still be exact and reach the same figures.
    const auto aggregate = calculate_range_equity(hero, villain, board, {}, RangeEquityMode::AggregateOnly);
    EXPECT_TRUE(aggregate.hero.empty() && aggregate.villain.empty());
    EXPECT_NEAR(aggregate.hero_aggregate_equity, want.hero_aggregate, 1e-12);
    EXPECT_NEAR(aggregate.hero_aggregate_win, want.hero_win, 1e-12);
    EXPECT_NEAR(aggregate.aggregate_tie, want.tie, 1e-12);
    EXPECT_TRUE(aggregate.exact);
  }
}

TEST(RangeEquity, NarrowRangesWithDeadCardsMatchBruteForce) {
  // Weighted ranges sharing some combos (rows that pair both ways), dead
  // cards, by every engine and worker count.
  const Range hero = range_of({{"AhKh", 1.0}, {"QsQd", 0.5}, {"7c7d", 0.25}, {"Jh9h", 0.8}, {"AsKd", 0.7}});
  // The 2c2h holds a card of the third board. The filter drops it before the engines run, and the
  // brute force finds no valid board for it and omits it, so the lists still agree.
  const Range villain =
      range_of({{"QsQd", 0.9}, {"AhKh", 0.4}, {"JcTc", 0.75}, {"2c2h", 0.3}, {"Qh8h", 0.6}, {"AsKd", 1.5}});
  const struct { std::string board, dead; } cases[] = {{"Ts9s2d", "Kc 3h"}, {"Ts9s2d5h", "Ac"}, {"Qc9s2h3h4c", "8d"}};
  for (const auto& c : cases) {
    const uint64_t board = mask_of(c.board), dead = mask_of(c.dead);
    std::vector<uint64_t> boards;
    for (const uint64_t full : all_completions(board)) {
      // None of the combos holds a dead card, so in these cases the dead cards act by shortening
      // the board list alone.
      if ((full & dead) == 0) boards.push_back(full);
    }
    const auto want = brute_force(hero.combos(), villain.combos(), boards, reference_scorer(GameType::Holdem));
    for (const auto way : {internal::ExactWay::Cheaper, internal::ExactWay::PairScan,
                           internal::ExactWay::UnmirroredScan, internal::ExactWay::Sweep}) {
      for (const int threads : {1, 2}) {
        expect_accum_matches(exact_by(way, hero, villain, board, threads, dead), want,
                             c.board + " way " + std::to_string(int(way)) + " threads " + std::to_string(threads));
      }
    }
  }
}

TEST(RangeEquity, MatchesBruteForceOnSampledBoards) {
  // A sampled flop list (the cache held whole, boards counted one by one).
  const Range hero = range_of({{"AhKh", 1.0}, {"QsQd", 0.5}, {"7c7d", 0.25}});
  const Range villain = range_of({{"AsKs", 1.0}, {"JcTc", 0.75}, {"2c2d", 0.3}, {"Kh8h", 0.5}});
  const uint64_t flop = mask_of("Ts9s2h");
  // The same count and seed as in mc_seeded(500, 77) below, so both sides score the same 500
  // boards and can agree to rounding instead of within sampling error.
  const auto want =
      brute_force(hero.combos(), villain.combos(), sampled_boards(flop, 500, 77), reference_scorer(GameType::Holdem));
  for (const int threads : {1, 2}) {
    const auto got =
        calculate_range_equity(hero, villain, flop, with_threads(SimulationOptions::mc_seeded(500, 77), threads));
    expect_matches(got, want, "sampled flop");
    EXPECT_FALSE(got.exact);
    EXPECT_EQ(got.trials, 500u);
  }
}

#ifndef CORVU_SANITIZED
TEST(RangeEquity, PreflopSampledBoardsMatchTheEvaluator) {
  // Enough sampled boards that the cache is filled tile by tile.
  const Range hero = Range::from_string("AA,KK");
  const Range villain = Range::from_string("QQ,AKs");
  const int boards = 200000;
  // The 12 hero and 10 villain combos leave 96 unblocked pairs, each visited on 200,000 boards.
  // That is about 19 million visits, too many for the reference ranking, so the library's
  // evaluator orders the hands.
  const auto want = brute_force(hero.combos(), villain.combos(), sampled_boards(0, boards, 9), evaluator_scorer());
  const auto got = calculate_range_equity(hero, villain, 0, with_threads(SimulationOptions::mc_seeded(boards, 9), 2));
  expect_matches(got, want, "sampled preflop");
}
#endif

TEST(RangeEquity, PreflopMatchesPlayerEquityPairByPair) {
  const Range hero = Range::from_string("AA");
  const Range villain = range_of({{"KhKd", 1.0}, {"AhKs", 0.5}, {"QcJc", 0.25}});
  Expected want;
  double sum = 0.0, weight = 0.0;
  std::vector<double> villain_sum(villain.size()), villain_weight(villain.size());
  for (const Combo& h : hero.combos()) {
    double hero_sum = 0.0, hero_weight = 0.0;
    for (size_t v = 0; v < villain.size(); ++v) {
      const Combo& c = villain.combos()[v];
      if (h.mask & c.mask) continue;
      // A heads-up run enumerates just the boards this pair can see, so its equity needs no
      // correction for boards holding the pair's own cards.
      const auto pair = calculate_equity({h.mask, c.mask}, 0, {}, GameType::Holdem);
      const double eq = pair.players[0].equity;
      hero_sum += eq * c.weight;
      hero_weight += c.weight;
      villain_sum[v] += (1 - eq) * h.weight;
      villain_weight[v] += h.weight;
      sum += eq * h.weight * c.weight;
      weight += h.weight * c.weight;
      // The win and tie figures gather weighted sums first and become means once the total weight
      // is known, after both loops.
      want.hero_win += pair.players[0].winrate * h.weight * c.weight;
      want.villain_win += pair.players[1].winrate * h.weight * c.weight;
      want.tie += pair.chop_rate * h.weight * c.weight;
    }
    // Division is sound here because no AA combo shares a card with KhKd, which gives each hero
    // combo at least one opponent.
    want.hero.push_back({h.mask, hero_sum / hero_weight, h.weight});
  }
  for (size_t v = 0; v < villain.size(); ++v) {
    want.villain.push_back({villain.combos()[v].mask, villain_sum[v] / villain_weight[v], villain.combos()[v].weight});
  }
  want.hero_aggregate = sum / weight;
  want.hero_win /= weight;
  want.villain_win /= weight;
  want.tie /= weight;
  const auto got = calculate_range_equity(hero, villain, 0, with_threads({}, 2));
  // All C(52, 5) boards are counted, including those a given pair cannot see; one pair of hands by
  // itself has C(48, 5) = 1,712,304.
  EXPECT_EQ(got.trials, 2598960u);
  EXPECT_TRUE(got.exact);
  expect_matches(got, want, "preflop");
}

// ---- The strength sweep against the pair scan ----

// A range of every combo of the top share, each with a weight of its own.
Range weighted_top(double share, double offset) {
  std::vector<Combo> combos;
  for (const Combo& c : generate_top_percent_range(share, GameType::Holdem).combos()) {
    // The product scatters the mask's bits, and their count modulo 9 gives 0 to 8 eighths: 32 set
    // bits give 5/8, so 0.725 with offset 0.1. The weight depends on the mask and offset alone, so
    // it repeats from run to run. The offset must be above 0, or combos with remainder 0 would be
    // filtered out.
    combos.push_back({c.mask, offset + static_cast<double>(std::popcount(c.mask * 0x9E3779B97F4A7C15ULL) % 9) / 8.0});
  }
  return Range(combos);
}

TEST(RangeEquity, SweepAgreesWithThePairScan) {
  const Range all = Range::all(GameType::Holdem);
  // The cases vary what the sweep must correct for: blocked pairs, unequal weights, dead cards,
  // flushes, a single combo, identical ranges and four-card hands.
  const struct {
    const char* name;
    Range hero, villain;
    std::string board, dead;
  } cases[] = {
#ifdef CORVU_SANITIZED
      {"top 10% against top 30%, flop", generate_top_percent_range(0.1, GameType::Holdem),
       generate_top_percent_range(0.3, GameType::Holdem), "Ts9s2d", ""},
#else
      {"top 30% against any hand, flop", generate_top_percent_range(0.3, GameType::Holdem), all, "Ts9s2d", ""},
#endif
      {"weighted, flop, dead cards", weighted_top(0.4, 0.1), weighted_top(0.6, 0.3), "Ah7c2c", "Kd Qc"},
      {"one range against itself, turn", weighted_top(0.5, 0.2), weighted_top(0.5, 0.2), "Ts9s2d5s", ""},
      {"any hand against any hand, river", all, all, "Ts9s2d5s5h", "Ac"},
      {"four of a suit, turn", weighted_top(0.5, 0.1), all, "Ts9s2s5s", ""},
      {"a hand against a range, flop", range_of({{"AsKs", 1.0}}), weighted_top(0.2, 0.5), "Qs7s2h", ""},
      {"Omaha, turn, dead cards", Range::from_string("AAQ*,KKJ*,T987", GameType::Plo),
       Range::from_string("QQ**ss,JT98,8765", GameType::Plo), "Ts9s2d5s", "Kc"},
      {"Omaha, one range against itself, river", Range::from_string("AK**ss,QQJJ,9876", GameType::Plo),
       Range::from_string("AK**ss,QQJJ,9876", GameType::Plo), "Ts9s2d5s5h", ""},
  };
  for (const auto& c : cases) {
    const uint64_t board = mask_of(c.board), dead = mask_of(c.dead);
    const auto pairs = exact_by(internal::ExactWay::PairScan, c.hero, c.villain, board, 2, dead);
    const auto swept = exact_by(internal::ExactWay::Sweep, c.hero, c.villain, board, 1, dead);
    // Compared with a tolerance because the sweep adds up by strength and the scan by pair, so the
    // last bits may differ.
    expect_close_accums(swept, pairs, c.name);
#ifdef CORVU_SANITIZED
    const int thread_counts[] = {2};
#else
    const int thread_counts[] = {2, 3, 8, 0, -1};
#endif
    for (const int threads : thread_counts) {
      // Against its own single-threaded run the sweep has to match to the bit: the worker count
      // may change who does the work but not the order in which figures are added.
      const auto again = exact_by(internal::ExactWay::Sweep, c.hero, c.villain, board, threads, dead);
      expect_identical_accums(again, swept, std::string(c.name) + ", threads " + std::to_string(threads));
    }
  }
}

TEST(RangeEquity, MirroredScanGivesTheFiguresOfThePlainScan) {
  // Each row pair scanned once over 16-bit entries and read both ways gives
  // the integers of the scan pair by pair, hence the same figures to the bit,
  // for every worker count.
  const struct {
    const char* name;
    Range hero, villain;
    std::string board, dead;
  } cases[] = {
      {"weighted, overlapping, flop, dead cards", weighted_top(0.05, 0.1), weighted_top(0.1, 0.3), "Ts9s2d", "Ah Kd"},
      {"one range against itself, flop", weighted_top(0.08, 0.2), weighted_top(0.08, 0.2), "Qs7s2h", ""},
      {"disjoint ranges, turn", Range::from_string("AA,KK,AKs"), Range::from_string("QQ-99,T9s,65s"), "Ts9s2d5s", ""},
      {"a hand against a range, river", range_of({{"AsKs", 1.0}}), weighted_top(0.2, 0.5), "Qs7s2h3d3c", "Ac"},
      {"four of a suit, turn", weighted_top(0.06, 0.1), weighted_top(0.06, 0.4), "Ts9s2s5s", ""},
      {"Omaha, turn", Range::from_string("AAQQ,KKJJ", GameType::Plo), Range::from_string("JT98", GameType::Plo),
       "Ts9s2d5h", "Kc"},
  };
  for (const auto& c : cases) {
    const uint64_t board = mask_of(c.board), dead = mask_of(c.dead);
    const auto plain = exact_by(internal::ExactWay::UnmirroredScan, c.hero, c.villain, board, 1, dead);
    // Guards the comparison below, which two empty results would pass without having scored
    // anything.
    EXPECT_FALSE(plain.hero.empty()) << c.name;
    for (const int threads : {1, 2, 3, 8, 0, -1}) {
      expect_identical_accums(exact_by(internal::ExactWay::PairScan, c.hero, c.villain, board, threads, dead), plain,
                              std::string(c.name) + " threads " + std::to_string(threads));
    }
  }
}

TEST(RangeEquity, TheCheaperEngineAnswers) {
  // Wide ranges on a flop are swept, a few combos scanned pair by pair; a
  // sampled board list is always scanned.
  const Range wide = generate_top_percent_range(0.5, GameType::Holdem);
  const Range narrow = range_of({{"AhKh", 1.0}, {"QsQd", 0.5}});
  const uint64_t flop = mask_of("Ts9s2d");
  // Which engine ran is not reported, so the test compares the chosen engine's figures to the bit
  // with those of a forced one. It returns a bool so that one expectation covers lists and sums.
  auto identical = [](const internal::RangeEquityAccum& a, const internal::RangeEquityAccum& b) {
    return same_entries(a.hero, b.hero) && same_entries(a.villain, b.villain) &&
           a.weighted_equity_sum == b.weighted_equity_sum && a.weight_sum == b.weight_sum;
  };
  EXPECT_TRUE(identical(exact_by(internal::ExactWay::Cheaper, wide, wide, flop),
                        exact_by(internal::ExactWay::Sweep, wide, wide, flop)));
  EXPECT_TRUE(identical(exact_by(internal::ExactWay::Cheaper, narrow, narrow, flop),
                        exact_by(internal::ExactWay::PairScan, narrow, narrow, flop)));
  // A top-10% range against itself on a flop is scanned, row pair by row pair.
  const Range top10 = generate_top_percent_range(0.1, GameType::Holdem);
  EXPECT_TRUE(identical(exact_by(internal::ExactWay::Cheaper, top10, top10, flop),
                        exact_by(internal::ExactWay::PairScan, top10, top10, flop)));
  const auto through_entry = calculate_range_equity(wide, wide, flop, {});
  const auto swept = exact_by(internal::ExactWay::Sweep, wide, wide, flop);
  EXPECT_TRUE(same_entries(through_entry.hero, swept.hero));
  // The public result must be the same division of the same sums, so it is compared without a
  // tolerance.
  EXPECT_EQ(through_entry.hero_aggregate_equity, swept.weighted_equity_sum / swept.weight_sum);
}

// ---- Preflop from the table ----

TEST(RangeEquity, PreflopTableGivesTheCacheEngineFigures) {
  const struct {
    Range hero, villain;
  } cases[] = {
      {range_of({{"AhKh", 1.0}, {"QsQd", 0.5}, {"7c7d", 0.25}, {"Jh9h", 0.8}}),
       range_of({{"AsKs", 1.0}, {"JcTc", 0.75}, {"2c2d", 0.3}, {"Qh8h", 0.6}, {"AhQd", 0.9}})},
      // Every pair blocked: nothing scores.
      {range_of({{"AhKh", 1.0}}), range_of({{"AhQd", 1.0}, {"KhKd", 2.0}})},
#ifndef CORVU_SANITIZED
      {Range::from_string("QQ+,AKs"), Range::from_string("JJ-88,AQs+")},
      {Range::from_string("AKs,T9s,22"), Range::from_string("AA,KQo,72o")},
#endif
  };
  for (const auto& c : cases) {
    const auto heroes = internal::filter_combos(c.hero.combos(), 0, 2);
    const auto villains = internal::filter_combos(c.villain.combos(), 0, 2);
    FastRng rng(0);
    // Called directly, this enumerates the boards even preflop, where the public call would answer
    // from the table. That makes it a second source for the figures.
    const auto cached = internal::enumerate_range_equity(heroes, villains, 0, 0, rng, 2, GameType::Holdem);
    for (const int threads : {1, 2}) {
      expect_identical_accums(internal::preflop_range_equity(heroes, villains, threads), cached,
                              "threads " + std::to_string(threads));
    }
    // The entry point answers from the table, in both modes, for every exact request.
    for (const int iterations : {0, 2598960, 5000000}) {
      const auto options = SimulationOptions::mc_seeded(iterations, 3);
      const auto per_combo = calculate_range_equity(c.hero, c.villain, 0, options);
      EXPECT_EQ(per_combo.trials, 2598960u);
      EXPECT_TRUE(per_combo.exact);
      EXPECT_EQ(per_combo.hero.size(), cached.hero.size());
      EXPECT_EQ(per_combo.villain.size(), cached.villain.size());
      // In the case where every pair is blocked the weight sum is 0, and the public call reports 0
      // instead of dividing.
      const double hero_equity = cached.weight_sum > 0 ? cached.weighted_equity_sum / cached.weight_sum : 0.0;
      EXPECT_EQ(per_combo.hero_aggregate_equity, hero_equity);
      if (iterations == 0) {  // above 0 the aggregate is sampled
        const auto aggregate = calculate_range_equity(c.hero, c.villain, 0, options, RangeEquityMode::AggregateOnly);
        EXPECT_EQ(aggregate.hero_aggregate_equity, hero_equity);
        EXPECT_TRUE(aggregate.hero.empty() && aggregate.exact);
      }
    }
  }
}

TEST(RangeEquity, PreflopWideRangesMatchTheExactEngine) {
  // Too wide for an evaluation cache: sampled entries against heads-up exact
  // counts of every pair they take part in.
  const Range top = generate_top_percent_range(0.10, GameType::Holdem);
  const auto r = calculate_range_equity(top, top, 0, with_threads({}, 1));
  ASSERT_EQ(r.hero.size(), top.size());
  ASSERT_EQ(r.villain.size(), top.size());
  EXPECT_EQ(r.trials, 2598960u);
  EXPECT_TRUE(r.exact);
  EXPECT_NEAR(r.hero_aggregate_equity, 0.5, 1e-12);
  // Recomputes one entry by counting wins heads-up against each combo it can meet. The flag
  // as_hero puts the hand in the first or second seat, and the wins are then read from that same
  // seat.
  auto equity_against_all = [&](uint64_t mask, bool as_hero) {
    double sum = 0.0, weight = 0.0;
    for (const Combo& other : top.combos()) {
      if (other.mask & mask) continue;
      const auto counts = as_hero ? internal::count_completions({mask, other.mask}, 0, GameType::Holdem)
                                  : internal::count_completions({other.mask, mask}, 0, GameType::Holdem);
      // Counts in half points, two for a win and one for a tie: 3 wins and 2 ties over 10 boards
      // give 8 / 20 = 0.4. The numerator stays a whole number until the one division.
      const double eq = (2.0 * static_cast<double>(counts.wins[as_hero ? 0 : 1]) + static_cast<double>(counts.ties)) /
                        (2.0 * static_cast<double>(counts.boards));
      sum += eq * other.weight;
      weight += other.weight;
    }
    return sum / weight;
  };
#ifdef CORVU_SANITIZED
  const size_t samples[] = {7};
#else
  const size_t samples[] = {0, 50, top.size() - 1};
#endif
  // Each sample enumerates all boards for each opponent it does not block, twice over, so only a
  // few places in the lists are tried.
  for (const size_t i : samples) {
    EXPECT_NEAR(r.hero[i].equity, equity_against_all(r.hero[i].combo_mask, true), 1e-12) << i;
    EXPECT_NEAR(r.villain[i].equity, equity_against_all(r.villain[i].combo_mask, false), 1e-12) << i;
  }
  expect_identical(r, calculate_range_equity(top, top, 0, with_threads({}, 2)), "threads 2");
}

TEST(RangeEquity, ShortDeckPreflopTableGivesTheEnumerationsFigures) {
  // The engine enumerate_range_equity takes (the pair scan for small lists,
  // else the strength sweep) and the table's figures, bit for bit. (The
  // sweep's cases carry weights that sum exactly, as its equality needs.)
  const uint64_t low_cards = kFullDeckMask & ~kShortDeckCards;
  const auto list = [](const Range& r) { return internal::filter_combos(r.combos(), 0, 2); };
  for (const GameType game : {GameType::ShortDeck, GameType::ShortDeckStraight}) {
    const struct {
      Range hero, villain;
      // The engine the cost estimate should choose for the case. It also tells which engine is the
      // other one for the cross-check below.
      bool swept;
    } cases[] = {
        {range_of({{"AhKh", 1.0}, {"QsQd", 0.5}, {"7c7d", 0.25}, {"Jh9h", 0.8}}, game),
         range_of({{"AsKs", 1.0}, {"JcTc", 0.75}, {"6c6d", 0.3}, {"Qh8h", 0.6}, {"AhQd", 0.9}}, game), false},
        // Every pair blocked: nothing scores.
        {range_of({{"AhKh", 1.0}}, game), range_of({{"AhQd", 1.0}, {"KhKd", 2.0}}, game), false},
#ifndef CORVU_SANITIZED
        {Range::from_string("66+,A6s+", game), Range::from_string("TT+,AKo,KQs,87s:0.5", game), false},
        // The same combos on both sides: many pairs for few masks.
        {Range::from_string("88+,A9s+,KTs+,QJs,AJo+", game),
         Range::from_string("88+:0.5,A9s+,KTs+:0.25,QJs,AJo+", game), true},
#endif
    };
    for (const auto& c : cases) {
      const auto heroes = list(c.hero), villains = list(c.villain);
      const std::string what = std::to_string(heroes.size()) + " vs " + std::to_string(villains.size());
      FastRng rng(0);
      const auto enumerated =
          internal::enumerate_range_equity(heroes, villains, 0, 0, rng, 2, game, low_cards, nullptr);
      const auto plan = internal::BoardList::plan(0, 0, low_cards);
      std::vector<uint64_t> masks;
      for (const auto& combo : heroes) masks.push_back(combo.mask);
      for (const auto& combo : villains) masks.push_back(combo.mask);
      std::sort(masks.begin(), masks.end());
      // A mask on both sides is evaluated once, so repeats are removed before counting; unique
      // needs the sorted order. The first case has 4 + 5 = 9 distinct masks, the last has 114
      // combos a side but still 114 masks for 12,996 pairs.
      const size_t distinct = static_cast<size_t>(std::unique(masks.begin(), masks.end()) - masks.begin());
      EXPECT_EQ(internal::exact_range_swept(heroes.size(), villains.size(), distinct, 0, plan, game), c.swept) << what;
      for (const int threads : {1, 2}) {
        expect_identical_accums(internal::preflop_range_equity(heroes, villains, threads, game), enumerated,
                                what + " threads " + std::to_string(threads));
      }
      // The other engine agrees to rounding.
      if (enumerated.weight_sum > 0) {
        const auto other = exact_by(c.swept ? internal::ExactWay::PairScan : internal::ExactWay::Sweep, c.hero,
                                    c.villain, 0, 1, low_cards);
        expect_close_accums(internal::preflop_range_equity(heroes, villains, 1, game), other, what);
      }
      // The entry point answers from the table, in both modes, for every exact request.
      for (const int iterations : {0, 376992, 5000000}) {
        const auto options = SimulationOptions::mc_seeded(iterations, 3);
        const auto per_combo = calculate_range_equity(c.hero, c.villain, 0, options);
        EXPECT_EQ(per_combo.trials, 376992u);  // C(36, 5)
        EXPECT_TRUE(per_combo.exact);
        EXPECT_TRUE(same_entries(per_combo.hero, enumerated.hero)) << what;
        EXPECT_TRUE(same_entries(per_combo.villain, enumerated.villain)) << what;
        const double hero_equity =
            enumerated.weight_sum > 0 ? enumerated.weighted_equity_sum / enumerated.weight_sum : 0.0;
        EXPECT_EQ(per_combo.hero_aggregate_equity, hero_equity) << what;
        if (iterations == 0) {  // above 0 the aggregate is sampled
          const auto aggregate = calculate_range_equity(c.hero, c.villain, 0, options, RangeEquityMode::AggregateOnly);
          EXPECT_EQ(aggregate.hero_aggregate_equity, hero_equity) << what;
          EXPECT_TRUE(aggregate.hero.empty() && aggregate.exact);
        }
      }
    }
  }
}

TEST(RangeEquity, PreflopEveryClassAgainstAnyHand) {
  // The starting-hand ranking holds each class's exact equity against one
  // random hand, computed independently by tools/preflop_equities.
  const Range all = Range::all(GameType::Holdem);
  for (const auto& row : internal::kPreflopRankTable) {
    // One combo can stand for its class: the opponent range holds every hand, so exchanging suits
    // changes nothing and all combos of the class have the same equity.
    const Range one({Range::from_string(row.name).combos().front()});
    const auto r = calculate_range_equity(one, all, 0, {});
    ASSERT_EQ(r.hero.size(), 1u) << row.name;
    // Two known cards leave 50, hence 50 * 49 / 2 = 1225 opposing hands.
    EXPECT_EQ(r.villain.size(), 1225u) << row.name;
    EXPECT_NEAR(r.hero[0].equity, row.half_points / internal::kPreflopHalfPointTotal, 1e-12) << row.name;
  }
}

// ---- Limits and determinism ----

// The limit counts everything the run would allocate, not only the cache, and
// refuses before allocating any of it.
TEST(RangeEquity, MemoryLimitCountsEveryAllocation) {
  // Every Omaha hand against every Omaha hand on the river, scanned pair by
  // pair: one board, a cache under 1 MB, but 64 blocks of 2,787 x 178,365
  // pair counters (one block at a time with one thread) and the per-block
  // villain totals.
  const Range all = Range::from_string("****", GameType::Plo);
  // The list is filtered here because the call goes straight to the engine; 47 live cards give
  // C(47, 4) = 178,365 hands.
  const auto every_hand = internal::filter_combos(all.combos(), mask_of("2c7d9hTsJs"), 4);
  const std::string text = test::runtime_error_of([&] {
    FastRng rng(0);
    internal::enumerate_range_equity(every_hand, every_hand, mask_of("2c7d9hTsJs"), 0, rng, 1, GameType::Plo, 0,
                                     nullptr, internal::ExactWay::PairScan);
  });
  // Searching backwards from position 0 can match at the start only, so this tests the beginning
  // of the message and leaves the advice after it open.
  EXPECT_EQ(text.rfind("calculate_range_equity: this PLO range-vs-range request would allocate ~3978 MB of "
                       "evaluation cache (limit 512 MB). ",
                       0),
            0u)
      << text;
  // Sampled boards (scanned pair by pair) likewise.
  for (const auto& [board, iterations] : {std::pair{"2c7d9h", 100}, {"", 100}, {"", 0}}) {
    SCOPED_TRACE(board);
    EXPECT_THROW(calculate_range_equity(all, all, mask_of(board), SimulationOptions::mc_seeded(iterations, 1)),
                 std::runtime_error);
  }
  // A sampled board list counts too: 51 masks fit on every preflop board
  // (530,187,840 bytes), but not with a list of 2,598,959 sampled boards
  // (another 20,791,672 bytes).
  std::vector<Combo> villains;
  // All 50 villain combos share the card of bit 51, which gives 50 distinct masks with the least
  // effort; the hero's combo makes the 51st.
  for (int i = 0; i < 50; ++i) villains.push_back({uint64_t{1} << i | uint64_t{1} << 51, 1.0});
  EXPECT_EQ(
      test::runtime_error_of([&] {
        // One board fewer than the full count, so the run samples and must store its list. At 51 *
        // 4 + 8 = 212 bytes a board that is 550,979,308 bytes, or 525 units of 2^20, against a
        // limit of 512.
        calculate_range_equity(range_of({{"2c3c", 1.0}}), Range(villains), 0, SimulationOptions::mc_seeded(2598959, 1));
      }),
      "calculate_range_equity: would allocate ~525 MB of evaluation cache (limit 512 MB). Reduce "
      "SimulationOptions::iterations or narrow the range / fix more board cards.");
}

TEST(RangeEquity, OmahaSweepAnswersEveryHandAgainstEveryHand) {
  // The sweep needs memory per combo, not per pair: every Omaha hand against
  // every Omaha hand fits on the river and the turn.
  const Range all = Range::from_string("****", GameType::Plo);
  const uint64_t river = mask_of("2c7d9hTsJs");
  for (const char* board : {"2c7d9hTsJs", "2c7d9hTs"}) {
    const auto kept = internal::filter_combos(all.combos(), mask_of(board), 4);
    const uint64_t boards = internal::BoardList::plan(mask_of(board), 0).count;
    // Both sides hold the same masks, so the number of distinct masks equals the length of one
    // side and not the sum of both.
    EXPECT_LT(internal::exact_range_bytes(kept.size(), kept.size(), kept.size(), std::popcount(mask_of(board)),
                                          {boards, true}, GameType::Plo, 0),
              internal::kRangeCacheLimitBytes)
        << board;
  }
  const auto r = calculate_range_equity(all, all, river, {});
  ASSERT_EQ(r.hero.size(), 178365u);
  ASSERT_EQ(r.villain.size(), 178365u);
  EXPECT_TRUE(r.exact);
  EXPECT_EQ(r.trials, 1u);
  EXPECT_NEAR(r.hero_aggregate_equity, 0.5, 1e-12);
  // With the same range on both sides each win for one is a loss for the mirrored pair, so the two
  // win shares must meet whatever the share of ties.
  EXPECT_NEAR(r.hero_aggregate_win, r.villain_aggregate_win, 1e-12);
  // A few hero combos against every villain hand they miss, one by one.
  for (const size_t i : {size_t{0}, size_t{77777}, r.hero.size() - 1}) {
    const RangeEquityEntry& entry = r.hero[i];
    const HandValue mine = evaluate_hand(river, entry.combo_mask, GameType::Plo);
    double points = 0.0, faced = 0.0;
    for (const Combo& other : all.combos()) {
      // The range still contains hands that touch the river, because it is used unfiltered here;
      // they are skipped along with the hands that share a card with the entry.
      if (other.mask & (entry.combo_mask | river)) continue;
      const HandValue theirs = evaluate_hand(river, other.mask, GameType::Plo);
      // Each opponent counts once with no weight, which fits a range written without weights.
      points += mine > theirs ? 1.0 : mine == theirs ? 0.5 : 0.0;
      faced += 1.0;
    }
    EXPECT_NEAR(entry.equity, points / faced, 1e-12) << internal::describe_mask(entry.combo_mask);
  }
}

TEST(RangeEquity, EvaluationCacheLimit) {
  // 2,598,959 sampled preflop boards cost 4 bytes per mask each plus the
  // stored board list: 52 masks do not fit under 512 MB. Every board of an
  // empty one needs no cache.
  std::vector<Combo> villains;
  // One villain combo more than the 51-mask case: 52 masks at 4 bytes plus 8 for the stored board
  // make 216 bytes a board, about 535 units of 2^20 over 2,598,959 boards.
  for (int i = 0; i < 51; ++i) villains.push_back({uint64_t{1} << i | uint64_t{1} << 51, 1.0});
  const Range hero = range_of({{"2c3c", 1.0}});
  EXPECT_EQ(test::runtime_error_of(
                [&] { calculate_range_equity(hero, Range(villains), 0, SimulationOptions::mc_seeded(2598959, 1)); }),
            "calculate_range_equity: would allocate ~535 MB of evaluation cache (limit 512 MB). Reduce "
            "SimulationOptions::iterations or narrow the range / fix more board cards.");
  // The same ranges pass when all boards are asked for, as the answer then comes from the table.
  // Of the 51 villain combos, two share a card with 2c3c, which leaves 49.
  EXPECT_EQ(calculate_range_equity(hero, Range(villains), 0, {}).villain.size(), 49u);
  EXPECT_EQ(calculate_range_equity(Range::all(GameType::Holdem), Range::all(GameType::Holdem), 0, {},
                                   RangeEquityMode::AggregateOnly)
                .trials,
            2598960u);
  const std::string text = test::runtime_error_of([] {
    calculate_range_equity(Range::from_string("AA**", GameType::Plo), Range::from_string("KK**", GameType::Plo), 0, {});
  });
  // The text is checked in two parts, before and after the number of megabytes, so the estimate
  // may change without breaking the test.
  EXPECT_EQ(text.rfind("calculate_range_equity: this PLO range-vs-range request would allocate ~", 0), 0u) << text;
  EXPECT_NE(text.find(" MB of evaluation cache (limit 512 MB). PLO hands are 4 cards, so a range expands into far "
                      "more combos than the Hold'em equivalent and the per-combo engine does not scale to wide PLO "
                      "ranges. Use RangeEquityMode::AggregateOnly with SimulationOptions::mc_seeded(iterations, "
                      "seed), or narrow the range / fix more board cards."),
            std::string::npos)
      << text;
  // Sampling fewer boards lifts it.
  EXPECT_NO_THROW(calculate_range_equity(hero, Range(villains), 0, SimulationOptions::mc_seeded(20000, 1)));
#ifndef CORVU_SANITIZED
  // Back to 51 masks, whose cache of 51 * 4 * 2,598,960 = 530,187,840 bytes fits the limit of
  // 536,870,912 because an exact run stores no board list. Calling the engine directly makes it
  // fill that cache instead of reading the table.
  villains.pop_back();
  FastRng rng(0);
  const auto r =
      internal::enumerate_range_equity(internal::filter_combos({{mask_of("2c3c"), 1.0}}, 0, 2),
                                       internal::filter_combos(villains, 0, 2), 0, 0, rng, 0, GameType::Holdem);
  EXPECT_EQ(r.villain.size(), 48u);  // 2c3c blocks 2cAs and 3cAs
  EXPECT_TRUE(r.exact);
#endif
}

// The cases take different paths: wide ranges exact and sampled, Omaha, and a preflop run. Each is
// compared to the bit with its own single-threaded result.
TEST(RangeEquity, SameResultForEveryWorkerCount) {
  const struct {
    Range hero, villain;
    uint64_t board;
    int iterations;
  } cases[] = {
      // More than 64 hero combos: 64 blocks.
      {generate_top_percent_range(0.15, GameType::Holdem), generate_top_percent_range(0.3, GameType::Holdem),
       mask_of("Ts9s2d"), 0},
      {generate_top_percent_range(0.15, GameType::Holdem), generate_top_percent_range(0.3, GameType::Holdem),
       mask_of("Ts9s2d"), 700},
      {range_of({{"AsKsQh2d", 1.0}, {"JcTc9d8d", 0.5}, {"AhAd7c6c", 0.7}}, GameType::Plo),
       range_of({{"KhKdQcJc", 1.0}, {"9h8h7s6s", 0.4}}, GameType::Plo), mask_of("Js9s2c"), 0},
#ifndef CORVU_SANITIZED
      // Preflop: the cache filled tile by tile.
      {Range::from_string("QQ+,AKs"), Range::from_string("JJ-88,AQs+"), 0, 0},
#endif
  };
  for (const auto& c : cases) {
    const auto options = SimulationOptions::mc_seeded(c.iterations, 12);
    const auto one = calculate_range_equity(c.hero, c.villain, c.board, with_threads(options, 1));
    // An empty result would be the same for all worker counts and prove nothing.
    EXPECT_FALSE(one.hero.empty());
    for (const int threads : {2, 3, 8, 0, -1}) {
      expect_identical(one, calculate_range_equity(c.hero, c.villain, c.board, with_threads(options, threads)),
                       "threads " + std::to_string(threads));
    }
  }
}

}  // namespace
}  // namespace corvu
