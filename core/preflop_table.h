// Heads-up Hold'em preflop outcomes from a precomputed table.
//
// Two disjoint hands meet on C(48, 5) = 1,712,304 boards. Renaming suits does
// not change the outcome, and exchanging the seats exchanges wins and losses,
// so the table (core/preflop_table_data.cpp, written by tools/preflop_table)
// holds one entry per matchup up to suits and seats, with its exact counts.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "constants.h"

namespace corvu::internal {

inline constexpr uint32_t kPreflopBoards =
    static_cast<uint32_t>(kBinomial[kNumCards - 4][5]);   // boards missing both hands
inline constexpr uint32_t kHoleCount = kHoldemHandCount;  // two-card hands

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
// Exact counts for two disjoint two-card masks (bits 0..51).
PreflopCounts preflop_counts(uint64_t hero, uint64_t villain) noexcept;

// The wins and ties of every hand against every other, expanded from the
// entries for fast range look-ups: one row per starting-hand class (its
// representative hero against all 1,326 hands) and, per hero, the suit
// renaming that takes it to its class representative. About 1.8 MB; built
// once, on first use, by preflop_table().
class PreflopTable {
 public:
  PreflopTable();

  // The hero's wins and the ties of one matchup over its kPreflopBoards boards.
  struct Outcome {
    uint32_t wins = 0;
    uint32_t ties = 0;
  };

  struct HeroView {
    const Outcome* row = nullptr;    // by hole index of the renamed villain
    std::array<uint8_t, 52> card{};  // card renaming
  };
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
};

// The table, built on the first call (thread-safe) and kept for the process.
const PreflopTable& preflop_table();

}  // namespace corvu::internal
