/*
 * Builds rows of hand strengths, one entry per board, and compares a hero row with kScanVillains
 * villain rows at once. copy_unblocked writes a hand's row, with 0 on each board that shares a
 * card with the hand; the add_ functions then read such rows and count the boards won and lost.
 * Counts are added to what the output arrays already hold, so a long row can be scanned in pieces,
 * and the arrays need starting values. Boards counted as neither win nor loss are those with equal
 * entries or, in the valid scan, also those with an empty entry. The code keeps no state of its
 * own.
 */
#include "range_kernels.h"

#include <algorithm>
#include <cstring>

namespace corvu::internal {
namespace {

// Each loop is compiled twice: for AVX2 and for the baseline (SSE2), and the
// processor picks at run time.

template <class Entry>
[[gnu::always_inline]] inline void copy_body(uint64_t mask, size_t n, const uint32_t* __restrict board_low,
                                             const uint32_t* __restrict board_high, const uint32_t* __restrict strength,
                                             Entry* __restrict row) noexcept {
  // The 52-card mask is split into bits 0..31 and 32..63 to match the two board arrays, so that
  // the loop works in 32-bit lanes throughout.
  const uint32_t low = static_cast<uint32_t>(mask), high = static_cast<uint32_t>(mask >> 32);
  for (size_t b = 0; b < n; ++b) {
    const uint32_t touched = (board_low[b] & low) | (board_high[b] & high);
    // Branch-free choice: with no shared card the comparison gives 1 and 0u - 1 is all ones, which
    // keeps the strength; with a shared card it gives 0, which clears it. A real strength must
    // therefore not be 0, or it would read as blocked. The cast to a 16-bit Entry drops the upper
    // bits, so strengths must fit the entry type.
    row[b] = static_cast<Entry>(strength[b] & (0u - static_cast<uint32_t>(touched == 0)));
  }
}

// The always-inlined body takes on the target of the function around it, which is how one source
// loop yields both AVX2 and baseline code. The body declares its pointers __restrict, so row must
// not overlap the inputs.
template <class Entry>
[[gnu::target("avx2")]] void copy_avx2(uint64_t mask, size_t n, const uint32_t* board_low, const uint32_t* board_high,
                                       const uint32_t* strength, Entry* row) noexcept {
  copy_body(mask, n, board_low, board_high, strength, row);
}
template <class Entry>
void copy_base(uint64_t mask, size_t n, const uint32_t* board_low, const uint32_t* board_high, const uint32_t* strength,
               Entry* row) noexcept {
  copy_body(mask, n, board_low, board_high, strength, row);
}

template <class Entry>
void copy_by_processor(uint64_t mask, size_t n, const uint32_t* board_low, const uint32_t* board_high,
                       const uint32_t* strength, Entry* row) noexcept {
  if (processor_has_avx2()) {
    copy_avx2(mask, n, board_low, board_high, strength, row);
  } else {
    copy_base(mask, n, board_low, board_high, strength, row);
  }
}

// The pair scan: eight boards at a time, in 32-bit lanes.
using Lanes = int32_t __attribute__((vector_size(32)));
constexpr size_t kLanes = sizeof(Lanes) / sizeof(int32_t);

// Strengths stay below 2^24, so signed lanes compare them correctly.
// (Vectors travel by reference: these helpers are always inlined, and a
// by-value vector would draw the compiler's ABI note in baseline code.)
[[gnu::always_inline]] inline void load(Lanes& v, const uint32_t* p) noexcept { std::memcpy(&v, p, sizeof v); }

// Adds in 64 bits, so the total of eight 32-bit counters cannot overflow.
[[gnu::always_inline]] inline int64_t lane_sum(const Lanes& v) noexcept {
  int64_t sum = 0;
  for (size_t i = 0; i < kLanes; ++i) sum += v[i];
  return sum;
}

// Comparisons give -1 per true lane, so the lanes count wins and losses
// downwards. With `only_valid`, a win over an empty villain entry and a loss
// of an empty hero entry are masked out, and inv gathers -1 per board on
// which either entry is empty.
template <bool only_valid>
[[gnu::always_inline]] inline void scan(const uint32_t* hero, const uint32_t* const villains[kScanVillains], size_t n,
                                        uint32_t wins[kScanVillains], uint32_t losses[kScanVillains],
                                        uint32_t valid[kScanVillains]) noexcept {
  Lanes w[kScanVillains] = {};
  Lanes l[kScanVillains] = {};
  Lanes inv[kScanVillains] = {};
  // i outlives the vector loop: it ends at the number of boards covered by whole vectors, and the
  // tail loops carry on from there.
  size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    Lanes h, v;
    load(h, hero + i);
    if constexpr (only_valid) {
      // A true comparison is all ones, so it serves both as a mask (inverted below) and as the -1
      // that inv adds up.
      const Lanes h_empty = h == 0;
      for (int j = 0; j < kScanVillains; ++j) {
        load(v, villains[j] + i);
        const Lanes v_empty = v == 0;
        // Without the mask, a hero strength of 5 against an empty 0 would count as a win on a
        // board the villain cannot hold.
        w[j] += (h > v) & ~v_empty;
        l[j] += (v > h) & ~h_empty;
        inv[j] += h_empty | v_empty;
      }
    } else {
      for (int j = 0; j < kScanVillains; ++j) {
        load(v, villains[j] + i);
        // Here an empty entry is simply the lowest value: it loses to any strength and equals
        // another empty entry. Callers must allow for such boards themselves.
        w[j] += h > v;
        l[j] += v > h;
      }
    }
  }
  for (int j = 0; j < kScanVillains; ++j) {
    int64_t won = -lane_sum(w[j]), lost = -lane_sum(l[j]);
    // The last n % 8 boards, one at a time, under the same rules as the lanes; here comparisons
    // give +1, so the counts rise.
    for (size_t t = i; t < n; ++t) {
      const uint32_t h = hero[t], v = villains[j][t];
      if (!only_valid || (h != 0 && v != 0)) {
        won += h > v;
        lost += v > h;
      }
    }
    wins[j] += static_cast<uint32_t>(won);
    losses[j] += static_cast<uint32_t>(lost);
    if constexpr (only_valid) {
      // inv holds -1 per unusable board, so adding it to i leaves the usable ones. With n = 20 and
      // three unusable boards among the first 16, this gives 16 - 3 = 13, and the loop below adds
      // up to 4 more.
      int64_t scored = static_cast<int64_t>(i) + lane_sum(inv[j]);
      for (size_t t = i; t < n; ++t) scored += hero[t] != 0 && villains[j][t] != 0;
      valid[j] += static_cast<uint32_t>(scored);
    }
  }
}

// The pair scan over 16-bit entries, sixteen boards at a time. A lane
// counts at most kLaneRun boards before the lanes are summed, so that their
// sum too fits in 16 bits.
using Lanes16 = int16_t __attribute__((vector_size(32)));
using Half16 = int16_t __attribute__((vector_size(16)));
constexpr size_t kLanes16 = sizeof(Lanes16) / sizeof(int16_t);
// At the limit, the 16 lanes of a run total at most 16 * 2047 = 32752 in magnitude, within the
// range of int16_t.
constexpr size_t kLaneRun = 2047;

// Copying through memcpy allows an unaligned load, so rows need no 32-byte alignment. The bits are
// reinterpreted as signed, so entries must stay below 2^15 to compare correctly.
[[gnu::always_inline]] inline void load(Lanes16& v, const uint16_t* p) noexcept { std::memcpy(&v, p, sizeof v); }

// The sum of the lanes, by halves (lane by lane it would cost an extraction each).
[[gnu::always_inline]] inline int64_t lane_sum(const Lanes16& v) noexcept {
  // Each step folds the vector onto itself: 16 lanes to 8, then 4, 2 and 1 distinct sums. Only
  // lane 0 is read at the end. Every partial sum covers different lanes of the same sign, so none
  // exceeds the total.
  Half16 a = __builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7) +
             __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15);
  a += __builtin_shufflevector(a, a, 4, 5, 6, 7, 0, 1, 2, 3);
  a += __builtin_shufflevector(a, a, 2, 3, 0, 1, 2, 3, 0, 1);
  a += __builtin_shufflevector(a, a, 1, 0, 1, 0, 1, 0, 1, 0);
  return a[0];
}

[[gnu::always_inline]] inline void scan16(const uint16_t* hero, const uint16_t* const villains[kScanVillains], size_t n,
                                          uint32_t wins[kScanVillains], uint32_t losses[kScanVillains]) noexcept {
  int64_t won[kScanVillains] = {}, lost[kScanVillains] = {};
  size_t i = 0;
  while (i + kLanes16 <= n) {
    // The run ends after at most kLaneRun whole vectors. For n = 40005 the first run covers 2047
    // vectors, up to board 32752, the second the remaining 453, up to 40000, and the tail loop
    // takes the last 5.
    const size_t end = i + std::min((n - i) / kLanes16, kLaneRun) * kLanes16;
    // Counters start at zero in every run, since carrying them over could wrap a 16-bit lane.
    Lanes16 w[kScanVillains] = {};
    Lanes16 l[kScanVillains] = {};
    for (; i < end; i += kLanes16) {
      Lanes16 h, v;
      load(h, hero + i);
      for (int j = 0; j < kScanVillains; ++j) {
        load(v, villains[j] + i);
        w[j] += h > v;
        l[j] += v > h;
      }
    }
    for (int j = 0; j < kScanVillains; ++j) {
      // Lane sums are zero or negative, so subtracting them raises the 64-bit totals.
      won[j] -= lane_sum(w[j]);
      lost[j] -= lane_sum(l[j]);
    }
  }
  for (int j = 0; j < kScanVillains; ++j) {
    for (size_t t = i; t < n; ++t) {
      won[j] += hero[t] > villains[j][t];
      lost[j] += villains[j][t] > hero[t];
    }
    // The outputs are 32-bit and wrap silently, so the boards added up over all calls must stay
    // below 2^32.
    wins[j] += static_cast<uint32_t>(won[j]);
    losses[j] += static_cast<uint32_t>(lost[j]);
  }
}

[[gnu::target("avx2")]] void outcomes16_avx2(const uint16_t* hero, const uint16_t* const villains[kScanVillains],
                                             size_t n, uint32_t wins[kScanVillains],
                                             uint32_t losses[kScanVillains]) noexcept {
  scan16(hero, villains, n, wins, losses);
}
void outcomes16_base(const uint16_t* hero, const uint16_t* const villains[kScanVillains], size_t n,
                     uint32_t wins[kScanVillains], uint32_t losses[kScanVillains]) noexcept {
  scan16(hero, villains, n, wins, losses);
}

[[gnu::target("avx2")]] void outcomes_avx2(const uint32_t* hero, const uint32_t* const villains[kScanVillains],
                                           size_t n, uint32_t wins[kScanVillains],
                                           uint32_t losses[kScanVillains]) noexcept {
  // The null pointer is never read: scan<false> compiles out both places that use valid.
  scan<false>(hero, villains, n, wins, losses, nullptr);
}
void outcomes_base(const uint32_t* hero, const uint32_t* const villains[kScanVillains], size_t n,
                   uint32_t wins[kScanVillains], uint32_t losses[kScanVillains]) noexcept {
  scan<false>(hero, villains, n, wins, losses, nullptr);
}
[[gnu::target("avx2")]] void valid_outcomes_avx2(const uint32_t* hero, const uint32_t* const villains[kScanVillains],
                                                 size_t n, uint32_t wins[kScanVillains], uint32_t losses[kScanVillains],
                                                 uint32_t valid[kScanVillains]) noexcept {
  scan<true>(hero, villains, n, wins, losses, valid);
}
void valid_outcomes_base(const uint32_t* hero, const uint32_t* const villains[kScanVillains], size_t n,
                         uint32_t wins[kScanVillains], uint32_t losses[kScanVillains],
                         uint32_t valid[kScanVillains]) noexcept {
  scan<true>(hero, villains, n, wins, losses, valid);
}

}  // namespace

// Asked at every call (one load of a flag that the runtime sets up at start)
// rather than through an ifunc resolver, which runs too early for the thread
// sanitizer.
bool processor_has_avx2() noexcept { return __builtin_cpu_supports("avx2"); }

void copy_unblocked(uint64_t mask, size_t n, const uint32_t* board_low, const uint32_t* board_high,
                    const uint32_t* strength, uint32_t* row) noexcept {
  copy_by_processor(mask, n, board_low, board_high, strength, row);
}

// The narrow form fits twice as many boards in a vector, but holds only strengths that fit 16
// bits, and the 16-bit scan needs them below 2^15.
void copy_unblocked(uint64_t mask, size_t n, const uint32_t* board_low, const uint32_t* board_high,
                    const uint32_t* strength, uint16_t* row) noexcept {
  copy_by_processor(mask, n, board_low, board_high, strength, row);
}

// The flag lets a caller ask for the processor once and reuse the answer, or force the baseline
// loop. Passing true on a processor without AVX2 would run instructions it does not have. All
// kScanVillains pointers must lead to n readable entries.
void add_pair_outcomes(const uint16_t* hero, const uint16_t* const villains[kScanVillains], size_t n,
                       uint32_t wins[kScanVillains], uint32_t losses[kScanVillains], bool avx2) noexcept {
  if (avx2) {
    outcomes16_avx2(hero, villains, n, wins, losses);
  } else {
    outcomes16_base(hero, villains, n, wins, losses);
  }
}

void add_pair_outcomes(const uint16_t* hero, const uint16_t* const villains[kScanVillains], size_t n,
                       uint32_t wins[kScanVillains], uint32_t losses[kScanVillains]) noexcept {
  add_pair_outcomes(hero, villains, n, wins, losses, processor_has_avx2());
}

void add_pair_outcomes(const uint32_t* hero, const uint32_t* const villains[kScanVillains], size_t n,
                       uint32_t wins[kScanVillains], uint32_t losses[kScanVillains], bool avx2) noexcept {
  if (avx2) {
    outcomes_avx2(hero, villains, n, wins, losses);
  } else {
    outcomes_base(hero, villains, n, wins, losses);
  }
}

// Unlike add_pair_outcomes, this skips boards on which either entry is 0 and adds the number of
// the others to valid, so that valid minus wins minus losses gives the ties, if all three started
// at zero.
void add_valid_pair_outcomes(const uint32_t* hero, const uint32_t* const villains[kScanVillains], size_t n,
                             uint32_t wins[kScanVillains], uint32_t losses[kScanVillains],
                             uint32_t valid[kScanVillains], bool avx2) noexcept {
  if (avx2) {
    valid_outcomes_avx2(hero, villains, n, wins, losses, valid);
  } else {
    valid_outcomes_base(hero, villains, n, wins, losses, valid);
  }
}

void add_pair_outcomes(const uint32_t* hero, const uint32_t* const villains[kScanVillains], size_t n,
                       uint32_t wins[kScanVillains], uint32_t losses[kScanVillains]) noexcept {
  add_pair_outcomes(hero, villains, n, wins, losses, processor_has_avx2());
}

void add_valid_pair_outcomes(const uint32_t* hero, const uint32_t* const villains[kScanVillains], size_t n,
                             uint32_t wins[kScanVillains], uint32_t losses[kScanVillains],
                             uint32_t valid[kScanVillains]) noexcept {
  add_valid_pair_outcomes(hero, villains, n, wins, losses, valid, processor_has_avx2());
}

}  // namespace corvu::internal
