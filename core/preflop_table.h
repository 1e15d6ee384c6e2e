// Heads-up preflop outcomes from precomputed tables: Hold'em and both
// short-deck rulings.
//
// Two disjoint hands meet on C(48, 5) = 1,712,304 boards in Hold'em, on
// C(32, 5) = 201,376 in short deck. Renaming suits does not change the
// outcome, and exchanging the seats exchanges wins and losses, so a table
// holds one entry per matchup up to suits and seats, with its exact counts
// (core/preflop_table_data.cpp and core/shortdeck_preflop_table_data.cpp,
// written by tools/preflop_table). Short-deck cards keep their ids of the
// 52-card numbering, so both games share the keys below.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "constants.h"
#include "corvu/cards.h"

namespace corvu::internal {

inline constexpr uint32_t kPreflopBoards =
    static_cast<uint32_t>(kBinomial[kNumCards - 4][5]);  // Hold'em boards missing both hands
inline constexpr uint32_t kShortDeckPreflopBoards =
    static_cast<uint32_t>(kBinomial[std::popcount(kShortDeckCards) - 4][5]);  // the same in short deck
inline constexpr uint32_t kHoleCount = kHoldemHandCount;                      // two-card hands

// Position of the hand of cards a and b (a != b) in ascending mask order:
// C(hi, 2) + lo. For a two-card mask use hole_index_of.
constexpr uint32_t hole_index(uint32_t a, uint32_t b) noexcept {
  const uint32_t lo = std::min(a, b), hi = std::max(a, b);
  return hi * (hi - 1) / 2 + lo;
}
uint32_t hole_index_of(uint64_t mask) noexcept;
// The two-card mask at a position.
uint64_t hole_mask_at(uint32_t index) noexcept;

// One matchup up to suits and seats: key = hole_index(hero) * 1326 +
// hole_index(villain) of its canonical form, and the hero's wins and ties
// over every board. Sorted by key.
struct PreflopEntry {
  uint32_t key;
  uint32_t wins;
  uint32_t ties;
};
extern const PreflopEntry kPreflopEntries[];
extern const size_t kPreflopEntryCount;
// Short deck: the same matchups (of short-deck cards) for each ruling, by
// ShortDeckRules: kShortDeckPreflopEntryCount entries for three of a kind
// over a straight, then as many, with the same keys, for the straight over
// three of a kind.
extern const PreflopEntry kShortDeckPreflopEntries[];
extern const size_t kShortDeckPreflopEntryCount;

// The games with a table: Hold'em and both short-deck rulings.
constexpr bool has_preflop_table(GameType game) noexcept { return game == GameType::Holdem || is_short_deck(game); }

// One game's table: its entries, the boards each matchup meets and the deck.
struct PreflopTableData {
  const PreflopEntry* entries = nullptr;
  size_t count = 0;
  uint32_t boards = 0;
  uint64_t deck = 0;
};
// The table of a game with one (has_preflop_table).
PreflopTableData preflop_table_data(GameType game) noexcept;

// The canonical form of a matchup: suits renamed in descending order of
// (hero ranks << 13 | villain ranks) in the suit, so every renaming of the
// same matchup gives the same masks (and the hero one representative per
// starting-hand class). With the seats exchanged when that gives the smaller
// key; `swapped` tells that the hero's figures are the entry's losses.
struct PreflopKey {
  uint32_t key;
  bool swapped;
};
PreflopKey preflop_canonical_key(uint64_t hero, uint64_t villain) noexcept;

struct PreflopCounts {
  uint32_t wins = 0;  // boards the hero wins
  uint32_t ties = 0;  // boards split
  uint32_t losses = 0;
};
// Exact counts for two disjoint two-card masks (bits 0..51) of the game's
// deck, in a game with a table.
PreflopCounts preflop_counts(uint64_t hero, uint64_t villain, GameType game = GameType::Holdem) noexcept;

// The wins and ties of every hand of a game's deck against every other,
// expanded from the entries for fast range look-ups: one row per
// starting-hand class (its representative hero against all 1,326 two-card
// masks, those outside the deck left unset) and, per hero, the suit renaming
// that takes it to its class representative. About 1.8 MB for Hold'em's 169
// classes, 0.9 MB for short deck's 81; built once per game, on first use, by
// preflop_table().
class PreflopTable {
 public:
  explicit PreflopTable(GameType game = GameType::Holdem);

  // The boards every matchup meets.
  uint32_t boards() const noexcept { return boards_; }

  // The hero's wins and the ties of one matchup over its boards().
  struct Outcome {
    uint32_t wins = 0;
    uint32_t ties = 0;
  };

  struct HeroView {
    const Outcome* row = nullptr;    // by hole index of the renamed villain
    std::array<uint8_t, 52> card{};  // card renaming
  };
  // A hand of the table's deck.
  HeroView view(uint64_t hero) const noexcept;

  // The viewed hero against the villain of cards a and b.
  static Outcome outcome(const HeroView& hero, int a, int b) noexcept {
    return hero.row[hole_index(hero.card[a], hero.card[b])];
  }
  // Its half points: 2 per win, 1 per tie.
  static uint32_t half_points(const HeroView& hero, int a, int b) noexcept {
    const Outcome o = outcome(hero, a, b);
    return 2 * o.wins + o.ties;
  }

 private:
  std::vector<Outcome> rows_;                 // class x 1326
  std::array<uint8_t, kHoleCount> class_of_;  // by hole index of a representative
  uint32_t boards_ = 0;
};

// The game's table (has_preflop_table), built on the first call
// (thread-safe) and kept for the process.
const PreflopTable& preflop_table(GameType game = GameType::Holdem);

}  // namespace corvu::internal
