// Internals of the canonical situation generator, open to tests and
// benchmarks: the hero pair lists, the per-pair enumeration and the generator
// with its worker count as a parameter.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "corvu/canonicalization.h"
#include "flat_u64_set.h"
#include "simulation.h"

namespace corvu::internal {

struct HeroPair {
  int card1;  // card1 < card2
  int card2;
};

// The 1,326 pairs (c1, c2), c1 = 0..50, c2 = c1 + 1..51, in that order.
std::vector<HeroPair> all_hero_pairs();
// The pairs of deck cards that are their own strict form with an empty board:
// one per suit class of hero pairs (pairs, suited, offsuit), in the order
// above; 169 in the full deck, 81 in the short deck.
std::vector<HeroPair> hero_class_pairs(uint64_t deck = kFullDeckMask);

// Table size hint for a board size of 3, 4 or 5, about twice the count.
size_t situation_size_hint(int board_size, uint64_t deck = kFullDeckMask) noexcept;

// Situation key: canonical hero | canonical board in bits 0..51, the lower
// hero card id in bits 52..57, the higher in 58..63. Never 0.
// The hero mask must hold two cards.
constexpr uint64_t situation_key(uint64_t hero, uint64_t board) noexcept {
  const auto low = static_cast<uint64_t>(std::countr_zero(hero));
  const auto high = static_cast<uint64_t>(63 - std::countl_zero(hero));
  return hero | board | (low << 52) | (high << 58);
}
constexpr MaskPair decode_situation_key(uint64_t key) noexcept {
  const uint64_t hero = (uint64_t{1} << ((key >> 52) & 63)) | (uint64_t{1} << (key >> 58));
  return {hero, (key & kFullDeckMask) ^ hero};
}

// Inserts the key of every (hero pair, board of board_size other deck cards)
// into set; throws std::invalid_argument for a version other than Strict.
// A monitor, when given, is checked every few thousand boards.
void enumerate_hero_pair(int card1, int card2, int board_size, CanonVersion version, FlatU64Set& set,
                         RunMonitor* monitor = nullptr, uint64_t deck = kFullDeckMask);

// Called at the start of each worker with its index; tests use it to make a
// worker fail.
using WorkerProbe = void (*)(int worker);

// generate_canonical_situations over the given hero pairs, as with a
// default worker count (workers.h) of hardware_threads: min(hardware_threads, 4) worker sets
// (one when 0), filled on the calling thread when hardware_threads < 2 and on
// one thread per set otherwise. The first failure of a worker, in worker
// order, is rethrown after all workers have been joined.
// With an active monitor progress counts hero pairs and the monitor may
// cancel: the calling thread then waits for the workers with a timeout
// instead of joining them at once.
// Boards are drawn from deck (the pairs must lie in it).
std::vector<MaskPair> generate_situations(int board_size, CanonVersion version, const std::vector<HeroPair>& pairs,
                                          unsigned hardware_threads, WorkerProbe probe = nullptr,
                                          RunMonitor* monitor = nullptr, uint64_t deck = kFullDeckMask);

}  // namespace corvu::internal
