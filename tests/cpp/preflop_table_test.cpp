/*
 * Checks stored heads-up preflop counts against answers obtained by other routes. Two-card hands
 * are 64-bit masks; a lookup maps the pair to a canonical key and yields wins, ties and losses
 * over the possible five-card boards. The hold'em tests compare entries, lookups and expanded rows
 * with an exact enumeration. The short-deck tests do likewise for two rulings, adding a comparison
 * with the public equity call and a slow counter built on a reference ranking. Random hands come
 * from fixed seeds, so a failing pair comes back on the next run.
 */
#include "preflop_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "corvu/equity.h"
#include "corvu/ranges.h"
#include "exact_equity.h"
#include "game_equity.h"
#include "range_internal.h"
#include "reference_hands.h"
#include "simulation.h"
#include "test_util.h"

namespace corvu::internal {
namespace {

using test::mask_of;

#ifdef CORVU_SANITIZED
// Sanitized builds run the same checks on smaller samples, because the enumerations and brute
// force walk whole sets of boards.
constexpr int kRandomPairs = 8;
// With a stride of 13 the expanded-row test visits hero indices 0, 13, 26 and so on; a stride of 1
// visits them all.
constexpr uint32_t kHeroStride = 13;
constexpr int kBruteForcePairs = 1;
#else
constexpr int kRandomPairs = 30;
constexpr uint32_t kHeroStride = 1;
// Must not exceed 3, the number of shapes in the brute-force test, since the loop counter indexes
// that list directly.
constexpr int kBruteForcePairs = 3;
#endif

// The two rulings differ in whether three of a kind beats a straight; the brute force is told that
// it does for ShortDeck and does not for ShortDeckStraight.
constexpr std::array<GameType, 2> kShortGames = {GameType::ShortDeck, GameType::ShortDeckStraight};

// Counts a hold'em matchup without the table, from the hero's side: the first hand's wins become
// wins and the second hand's wins become losses. The board total is checked too, so a short
// enumeration can't pass as a valid reference.
PreflopCounts enumerated(uint64_t hero, uint64_t villain) {
  const ExactCounts c = count_completions({hero, villain}, 0, GameType::Holdem);
  EXPECT_EQ(c.boards, kPreflopBoards);
  return {static_cast<uint32_t>(c.wins[0]), static_cast<uint32_t>(c.ties), static_cast<uint32_t>(c.wins[1])};
}

void expect_counts(const PreflopCounts& got, const PreflopCounts& want, const std::string& what) {
  EXPECT_EQ(got.wins, want.wins) << what;
  EXPECT_EQ(got.ties, want.ties) << what;
  EXPECT_EQ(got.losses, want.losses) << what;
}

std::string describe_pair(uint64_t hero, uint64_t villain) {
  return describe_mask(hero) + " vs " + describe_mask(villain);
}

// Rejection sampling: draws hole indices until the hand shares no card with used and lies wholly
// inside deck. It would loop forever if no such hand existed. With the default deck the second
// test rejects nothing.
uint64_t random_disjoint_hand(std::mt19937_64& rng, uint64_t used, uint64_t deck = kFullDeckMask) {
  for (;;) {
    const uint64_t hand = hole_mask_at(static_cast<uint32_t>(rng() % kHoleCount));
    if (!(hand & used) && !(hand & ~deck)) return hand;
  }
}

// Renames suits by a permutation of 0..3.
uint64_t rename_suits(uint64_t mask, const std::array<int, 4>& to) {
  uint64_t out = 0;
  // Each suit is a block of 13 bits, and a card keeps its place within the block. With to = {1, 0,
  // 2, 3}, bit 12 moves to bit 25 and bit 13 moves to bit 0. If to repeated a suit, two blocks
  // would be merged and cards could be lost.
  for (int s = 0; s < 4; ++s) out |= (mask >> (13 * s) & 0x1FFF) << (13 * to[s]);
  return out;
}

TEST(PreflopTable, EntriesAreSortedAndComplete) {
  ASSERT_EQ(kPreflopEntryCount, 47008u);
  for (size_t i = 0; i < kPreflopEntryCount; ++i) {
    // A key packs two hole indices as hero * kHoleCount + villain, so division gives back the hero
    // and the remainder the villain.
    const PreflopEntry& e = kPreflopEntries[i];
    // Strictly increasing keys rule out duplicates as well as disorder. The i == 0 test comes
    // first so that i - 1 is not evaluated for the first entry.
    ASSERT_TRUE(i == 0 || kPreflopEntries[i - 1].key < e.key) << i;
    // Losses are what remains of the boards after wins and ties, so a larger sum would make that
    // remainder wrap around.
    ASSERT_LE(e.wins + e.ties, kPreflopBoards) << i;
    // Every entry is its own canonical form.
    const uint64_t hero = hole_mask_at(e.key / kHoleCount), villain = hole_mask_at(e.key % kHoleCount);
    ASSERT_EQ(hero & villain, 0u) << i;
    ASSERT_EQ(preflop_canonical_key(hero, villain).key, e.key) << i;
  }
}

TEST(PreflopTable, CountsMatchTheExactEngine) {
  // Shapes: suited against suited in the same suit and in another, pairs that
  // share a suit or none, dominated hands, and a known answer.
  const std::vector<std::pair<std::string, std::string>> shapes = {
      {"AhKh", "QsQd"}, {"AhKh", "QhJh"}, {"AhKh", "QsJs"}, {"AsAh", "KsKh"}, {"AsAh", "KdKc"},
      {"AsAh", "KsKd"}, {"AsKd", "AhKc"}, {"AsKs", "AhKh"}, {"7c2d", "7h2s"}, {"2c3c", "4c5c"},
      {"JhTh", "AsAh"}, {"9s9c", "As8d"}, {"Kd2d", "Qd3c"}, {"6h5h", "AcKd"},
  };
  for (const auto& [a, b] : shapes) {
    expect_counts(preflop_counts(mask_of(a), mask_of(b)), enumerated(mask_of(a), mask_of(b)), a + " vs " + b);
  }
  // The three figures add up to 1712304, which is C(48, 5), the boards left once four cards are
  // dealt. Fixed numbers also catch a mistake that the table and the enumeration might share.
  const PreflopCounts known = preflop_counts(mask_of("AhKh"), mask_of("QsQd"));
  EXPECT_EQ(known.wins, 787966u);
  EXPECT_EQ(known.ties, 6732u);
  EXPECT_EQ(known.losses, 917606u);

  std::mt19937_64 rng(2024);
  for (int i = 0; i < kRandomPairs; ++i) {
    const uint64_t hero = random_disjoint_hand(rng, 0), villain = random_disjoint_hand(rng, hero);
    expect_counts(preflop_counts(hero, villain), enumerated(hero, villain), describe_pair(hero, villain));
  }
  // Stored entries themselves, as written by the generator.
  for (int i = 0; i < kRandomPairs; ++i) {
    // Reads the raw entry instead of going through preflop_counts, so a fault in the key mapping
    // can't hide or imitate a fault in the stored numbers.
    const PreflopEntry& e = kPreflopEntries[rng() % kPreflopEntryCount];
    const PreflopCounts want = enumerated(hole_mask_at(e.key / kHoleCount), hole_mask_at(e.key % kHoleCount));
    EXPECT_EQ(e.wins, want.wins) << e.key;
    EXPECT_EQ(e.ties, want.ties) << e.key;
  }
}

TEST(PreflopTable, SuitRenamingAndSeatsAgree) {
  std::mt19937_64 rng(7);
  // Declared outside the loop on purpose: next_permutation returns false after the last of the 24
  // orders and leaves the array ascending again, so each new pair starts from the full cycle.
  std::array<int, 4> to = {0, 1, 2, 3};
  for (int i = 0; i < 40; ++i) {
    const uint64_t hero = random_disjoint_hand(rng, 0), villain = random_disjoint_hand(rng, hero);
    const PreflopCounts base = preflop_counts(hero, villain);
    // Swapping seats must swap wins with losses and leave ties alone, whichever seat order the
    // canonical form uses.
    const PreflopCounts exchanged = preflop_counts(villain, hero);
    EXPECT_EQ(exchanged.wins, base.losses);
    EXPECT_EQ(exchanged.ties, base.ties);
    EXPECT_EQ(base.wins + base.ties + base.losses, kPreflopBoards);
    do {
      const uint64_t h = rename_suits(hero, to), v = rename_suits(villain, to);
      // The key is compared as well as the count, since two different entries could happen to hold
      // equal wins.
      EXPECT_EQ(preflop_canonical_key(h, v).key, preflop_canonical_key(hero, villain).key);
      EXPECT_EQ(preflop_counts(h, v).wins, base.wins);
    } while (std::next_permutation(to.begin(), to.end()));
  }
}

TEST(PreflopTable, ExpandedRowsMatchTheCounts) {
  const PreflopTable& table = preflop_table();
  // Repeated calls must hand back the same object, so the expanded table is shared and not rebuilt
  // for each caller.
  EXPECT_EQ(&table, &preflop_table());
  for (uint32_t h = 0; h < kHoleCount; h += kHeroStride) {
    const uint64_t hero = hole_mask_at(h);
    // The index and mask conversions have to be inverses, or a row would be looked up under
    // another hand.
    ASSERT_EQ(hole_index_of(hero), h);
    const auto view = table.view(hero);
    for (int a = 0; a < 52; ++a) {
      for (int b = a + 1; b < 52; ++b) {
        const uint64_t villain = uint64_t{1} << a | uint64_t{1} << b;
        if (villain & hero) continue;
        const PreflopCounts c = preflop_counts(hero, villain);
        // A win is worth two half points and a tie one. For AhKh against QsQd that is 2 * 787966 +
        // 6732 = 1582664. Doubling keeps split pots in whole numbers.
        ASSERT_EQ(PreflopTable::half_points(view, a, b), 2 * c.wins + c.ties) << describe_pair(hero, villain);
      }
    }
  }
}

// ---- Short deck ----

// Today's enumeration of a heads-up short-deck matchup: every board scored by
// the added games' engine, without the table.
EquityResult short_deck_enumerated(uint64_t hero, uint64_t villain, GameType game) {
  // Cards outside the short deck are marked as used along with both hands, which leaves 36 - 4 =
  // 32 cards to draw boards from.
  const RemainingCards remaining(hero | villain | (kFullDeckMask & ~kShortDeckCards));
  RunMonitor monitor;
  return added_game_equity({hero, villain}, 0, remaining, false, 0, 0, 1, game, monitor);
}

void expect_same_result(const EquityResult& got, const EquityResult& want, const std::string& what) {
  EXPECT_EQ(got.trials, want.trials) << what;
  EXPECT_EQ(got.exact, want.exact) << what;
  // Rates are compared with plain equality, not a tolerance: the table path must produce the very
  // same doubles as the enumeration.
  EXPECT_EQ(got.chop_rate, want.chop_rate) << what;
  // The sizes must match before the loop indexes both lists. A failed ASSERT leaves this helper,
  // not the test that called it.
  ASSERT_EQ(got.players.size(), want.players.size()) << what;
  for (size_t p = 0; p < got.players.size(); ++p) {
    EXPECT_EQ(got.players[p].winrate, want.players[p].winrate) << what << " seat " << p;
    EXPECT_EQ(got.players[p].equity, want.players[p].equity) << what << " seat " << p;
    EXPECT_EQ(got.players[p].std_error, want.players[p].std_error) << what << " seat " << p;
  }
}

// An independent count: every board, each hand's best five of seven by
// trying all 21 subsets with the plain reference ranking of five cards
// (looked up from a table of every five short-deck cards, built once).
class ShortDeckBruteForce {
 public:
  // Ranks all C(36, 5) = 376992 five-card hands once, then replaces each rank by its place among
  // the distinct ranks. Later comparisons need only integers, and equal ranks share a place, so
  // ties survive.
  explicit ShortDeckBruteForce(bool trips_beat_straight) {
    const std::vector<int> ids = mask_to_ids(kShortDeckCards);
    // Renumbers the short deck's cards 0 to 35 so that five-card sets can be indexed without gaps.
    for (size_t i = 0; i < ids.size(); ++i) position_[static_cast<size_t>(ids[i])] = static_cast<int>(i);
    std::map<reference::Rank5, int> order;
    std::vector<reference::Rank5> ranks(binomial(36, 5));
    for (int a = 0; a < 36; ++a)
      for (int b = a + 1; b < 36; ++b)
        for (int c = b + 1; c < 36; ++c)
          for (int d = c + 1; d < 36; ++d)
            for (int e = d + 1; e < 36; ++e) {
              const reference::Rank5 r =
                  reference::rank_short_five({ids[static_cast<size_t>(a)], ids[static_cast<size_t>(b)],
                                              ids[static_cast<size_t>(c)], ids[static_cast<size_t>(d)],
                                              ids[static_cast<size_t>(e)]},
                                             trips_beat_straight);
              ranks[index({a, b, c, d, e})] = r;
              // The value is a placeholder; this pass only gathers the distinct ranks as map keys.
              order[r] = 0;
            }
    int next = 0;
    // A map is walked in ascending key order, so a greater rank receives a greater place.
    for (auto& [rank, place] : order) place = next++;
    strength_.reserve(ranks.size());
    for (const auto& r : ranks) strength_.push_back(order[r]);
  }

  PreflopCounts count(uint64_t hero, uint64_t villain) const {
    PreflopCounts out;
    // Starts from an empty board and excludes both hands and the cards outside the short deck.
    // Each board joins both hands to make seven cards apiece, as best requires.
    reference::for_each_completion(0, hero | villain | (kFullDeckMask & ~kShortDeckCards), [&](uint64_t board) {
      const int h = best(hero | board), v = best(villain | board);
      (h > v ? out.wins : h == v ? out.ties : out.losses) += 1;
    });
    return out;
  }

 private:
  // Gives each ascending set of five positions its own slot. {0, 1, 2, 3, 4} maps to 0, given that
  // binomial(n, k) is 0 for n < k, and {31, 32, 33, 34, 35} maps to 31 + 496 + 5456 + 46376 +
  // 324632 = 376991, the last slot. Unsorted positions would land on another hand's slot.
  static size_t index(const std::array<int, 5>& p) {
    return binomial(p[0], 1) + binomial(p[1], 2) + binomial(p[2], 3) + binomial(p[3], 4) + binomial(p[4], 5);
  }
  // Expects exactly seven short-deck cards: the position array has room for seven, and the loops
  // below read all of them.
  int best(uint64_t cards) const {
    std::array<int, 7> p{};
    int n = 0;
    // Takes the lowest set bit and clears it on each pass, so card ids come out ascending.
    // Positions then ascend too, as index needs, provided mask_to_ids listed the ids in that
    // order.
    for (uint64_t m = cards; m; m &= m - 1)
      p[static_cast<size_t>(n++)] = position_[static_cast<size_t>(std::countr_zero(m))];
    // Starts below 0, the weakest place, so the first subset always replaces it.
    int top = -1;
    for (int a = 0; a < 7; ++a)
      for (int b = a + 1; b < 7; ++b)
        for (int c = b + 1; c < 7; ++c)
          for (int d = c + 1; d < 7; ++d)
            for (int e = d + 1; e < 7; ++e) {
              top = std::max(
                  top, strength_[index({p[static_cast<size_t>(a)], p[static_cast<size_t>(b)], p[static_cast<size_t>(c)],
                                        p[static_cast<size_t>(d)], p[static_cast<size_t>(e)]})]);
            }
    return top;
  }

  // Cards outside the short deck keep the default 0, the same value as the first short-deck card,
  // so callers must exclude them beforehand.
  std::array<int, 52> position_{};  // card id -> position in the short deck
  std::vector<int> strength_;       // by five-card index: place in the ruling's order
};

// One renaming has to carry each hand onto the other at the same time. AsKs and AhKh pass by
// swapping spades and hearts. AsKh and AhKd fail: taking the first to the second sends hearts to
// diamonds, while the way back needs hearts to become spades.
bool seats_exchange_by_suits(uint64_t hero, uint64_t villain) {
  std::array<int, 4> to = {0, 1, 2, 3};
  do {
    if (rename_suits(hero, to) == villain && rename_suits(villain, to) == hero) return true;
  } while (std::next_permutation(to.begin(), to.end()));
  return false;
}

TEST(ShortDeckPreflopTable, EntriesAreEveryMatchupOnceAndConsistent) {
  // Every canonical matchup of two disjoint short-deck hands, from scratch.
  std::vector<uint32_t> keys;
  for (uint32_t h = 0; h < kHoleCount; ++h) {
    for (uint32_t v = 0; v < kHoleCount; ++v) {
      const uint64_t hero = hole_mask_at(h), villain = hole_mask_at(v);
      if (!(hero & villain) && !((hero | villain) & ~kShortDeckCards)) {
        // Both seat orders and all suit variants are pushed, so the same key turns up many times;
        // sorting and removing duplicates leaves one per canonical matchup.
        keys.push_back(preflop_canonical_key(hero, villain).key);
      }
    }
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  ASSERT_EQ(kShortDeckPreflopEntryCount, keys.size());
  EXPECT_EQ(kShortDeckPreflopBoards, 201376u);  // C(32, 5)
  for (const GameType game : kShortGames) {
    const PreflopTableData data = preflop_table_data(game);
    // Equal sizes are required first because the loop uses the same index for the entries and the
    // rebuilt keys. Matching them one by one then proves order and completeness together.
    ASSERT_EQ(data.count, keys.size());
    int even = 0;
    EXPECT_EQ(data.boards, kShortDeckPreflopBoards);
    EXPECT_EQ(data.deck, kShortDeckCards);
    for (size_t i = 0; i < data.count; ++i) {
      const PreflopEntry& e = data.entries[i];
      ASSERT_EQ(e.key, keys[i]) << i;
      ASSERT_LE(e.wins + e.ties, data.boards) << i;
      // A matchup that some renaming of the suits turns into its exchange is even.
      const uint64_t hero = hole_mask_at(e.key / kHoleCount), villain = hole_mask_at(e.key % kHoleCount);
      if (seats_exchange_by_suits(hero, villain)) {
        // Renaming suits keeps the counts and exchanging seats swaps wins with losses, so here the
        // two must be equal. The right side is the losses, derived from the board total.
        EXPECT_EQ(e.wins, data.boards - e.wins - e.ties) << describe_pair(hero, villain);
        ++even;
      }
    }
    // Guards against an empty check: if no matchup were recognised as even, the comparison above
    // would pass without having run.
    EXPECT_GT(even, 0);
  }
  // The rulings differ, but only where a straight meets three of a kind.
  const PreflopCounts trips = preflop_counts(mask_of("TsTh"), mask_of("9c8c"), GameType::ShortDeck);
  const PreflopCounts straight = preflop_counts(mask_of("TsTh"), mask_of("9c8c"), GameType::ShortDeckStraight);
  EXPECT_GT(trips.wins, straight.wins);
  EXPECT_LT(trips.losses, straight.losses);
}

TEST(ShortDeckPreflopTable, EveryMatchupBothWaysAddsUpInTheExpandedRows) {
  for (const GameType game : kShortGames) {
    const PreflopTable& table = preflop_table(game);
    EXPECT_EQ(&table, &preflop_table(game));
    // Each game needs its own table, as the decks and board totals differ.
    EXPECT_NE(&table, &preflop_table(GameType::Holdem));
    ASSERT_EQ(table.boards(), kShortDeckPreflopBoards);
    const std::vector<int> ids = mask_to_ids(kShortDeckCards);
    for (size_t i = 0; i < ids.size(); ++i) {
      for (size_t j = i + 1; j < ids.size(); ++j) {
        const uint64_t hero = uint64_t{1} << ids[i] | uint64_t{1} << ids[j];
        const auto view = table.view(hero);
        for (size_t a = 0; a < ids.size(); ++a) {
          for (size_t b = a + 1; b < ids.size(); ++b) {
            const uint64_t villain = uint64_t{1} << ids[a] | uint64_t{1} << ids[b];
            if (villain & hero) continue;
            const PreflopCounts c = preflop_counts(hero, villain, game);
            // Back.losses is not compared directly, but it follows: the sum for the swapped seats
            // is checked when the loops reach that order.
            const PreflopCounts back = preflop_counts(villain, hero, game);
            ASSERT_EQ(c.wins + c.ties + c.losses, kShortDeckPreflopBoards) << describe_pair(hero, villain);
            ASSERT_EQ(back.wins, c.losses) << describe_pair(hero, villain);
            ASSERT_EQ(back.ties, c.ties) << describe_pair(hero, villain);
            // Wins and ties are compared separately, which is stricter than half points, where one
            // win and two ties look alike.
            const PreflopTable::Outcome o = PreflopTable::outcome(view, ids[a], ids[b]);
            ASSERT_EQ(o.wins, c.wins) << describe_pair(hero, villain);
            ASSERT_EQ(o.ties, c.ties) << describe_pair(hero, villain);
          }
        }
      }
    }
  }
}

TEST(ShortDeckPreflopTable, SuitRenamingKeepsTheCounts) {
  std::mt19937_64 rng(11);
  std::array<int, 4> to = {0, 1, 2, 3};
  for (int i = 0; i < 20; ++i) {
    // Passing the short deck restricts both draws; without it a hand could hold a card that these
    // games don't use.
    const uint64_t hero = random_disjoint_hand(rng, 0, kShortDeckCards);
    const uint64_t villain = random_disjoint_hand(rng, hero, kShortDeckCards);
    for (const GameType game : kShortGames) {
      const PreflopCounts base = preflop_counts(hero, villain, game);
      do {
        const PreflopCounts renamed = preflop_counts(rename_suits(hero, to), rename_suits(villain, to), game);
        EXPECT_EQ(renamed.wins, base.wins);
        EXPECT_EQ(renamed.ties, base.ties);
      } while (std::next_permutation(to.begin(), to.end()));
    }
  }
}

TEST(ShortDeckPreflopTable, PlayerEquityIsTheEnumerationBitForBit) {
  // Shapes: the ruling's own clash (a pair against connectors), suited
  // against suited in one suit and in two, the wheel's ace, shared ranks,
  // and random pairs.
  std::vector<std::pair<uint64_t, uint64_t>> pairs;
  for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{{"TsTh", "9c8c"},
                                                                             {"AhKh", "QhJh"},
                                                                             {"AhKh", "QsJs"},
                                                                             {"As6d", "9h8h"},
                                                                             {"AsKd", "AhKc"},
                                                                             {"6c6d", "7h7s"},
                                                                             {"AdAc", "KsKh"},
                                                                             {"JhTh", "AsAc"},
                                                                             {"7s6s", "AcKd"}}) {
    pairs.emplace_back(mask_of(a), mask_of(b));
  }
  std::mt19937_64 rng(5);
  for (int i = 0; i < kRandomPairs; ++i) {
    const uint64_t hero = random_disjoint_hand(rng, 0, kShortDeckCards);
    pairs.emplace_back(hero, random_disjoint_hand(rng, hero, kShortDeckCards));
  }
  for (const GameType game : kShortGames) {
    for (const auto& [hero, villain] : pairs) {
      const std::string what = describe_pair(hero, villain) + " " + std::to_string(static_cast<int>(game));
      const EquityResult enumerated = short_deck_enumerated(hero, villain, game);
      // Confirms that the reference covered the whole set of boards before anything is measured
      // against it.
      ASSERT_EQ(enumerated.trials, kShortDeckPreflopBoards) << what;
      // Exact requests read the table: no iterations, or at least as many as the boards.
      for (const int iterations : {0, 201376, 5000000}) {
        for (const int threads : {1, 2}) {
          auto options = SimulationOptions::mc_seeded(iterations, 9);
          options.threads = threads;
          // Neither the seed nor the thread count may affect an exact answer, so all six
          // combinations are held to the same reference.
          expect_same_result(calculate_equity({hero, villain}, 0, options, game), enumerated, what);
        }
      }
      const PreflopCounts c = preflop_counts(hero, villain, game);
      // Links the raw counts to the public rates: winrate is wins over boards and leaves out ties,
      // which appear in chop_rate.
      EXPECT_EQ(static_cast<double>(c.wins) / kShortDeckPreflopBoards, enumerated.players[0].winrate) << what;
      EXPECT_EQ(static_cast<double>(c.ties) / kShortDeckPreflopBoards, enumerated.chop_rate) << what;
    }
  }
  // A dead card outside both hands changes the deck: enumerated, fewer boards.
  const EquityResult dead = calculate_equity({mask_of("AhKh"), mask_of("QsQd")}, 0, SimulationOptions{},
                                             GameType::ShortDeck, mask_of("6c"), RunControl{});
  EXPECT_EQ(dead.trials, 169911u);  // C(31, 5)
}

TEST(ShortDeckPreflopTable, CountsMatchAnIndependentBruteForce) {
  const std::vector<std::pair<std::string, std::string>> shapes = {{"TsTh", "9c8c"},
                                                                   {"As6s", "7h8d"},
                                                                   {"KdQd", "JcJh"}};
  for (const GameType game : kShortGames) {
    // Built once per ruling, outside the pair loop, because the constructor ranks the full set of
    // five-card hands. Each count then costs 201376 boards * 2 hands * 21 subsets = 8457792
    // lookups, which is why so few pairs are tried.
    const ShortDeckBruteForce brute(game == GameType::ShortDeck);
    for (int i = 0; i < kBruteForcePairs; ++i) {
      const uint64_t hero = mask_of(shapes[static_cast<size_t>(i)].first);
      const uint64_t villain = mask_of(shapes[static_cast<size_t>(i)].second);
      expect_counts(preflop_counts(hero, villain, game), brute.count(hero, villain), describe_pair(hero, villain));
    }
  }
}

}  // namespace
}  // namespace corvu::internal
