// The innermost loops of the exact range engine, each compiled for AVX2 and
// for the x86-64 baseline (the release build targets any x86-64): copying a
// strength row into the evaluation cache (of 32- or 16-bit entries), and
// counting the wins and losses of one hero row against four villain rows,
// board by board.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvu::internal {

inline constexpr int kScanVillains = 4;

// row[b] = strength[b], or 0 where the board (split into its low and high 32
// bits) shares a card with the mask, for b < n.
void copy_unblocked(uint64_t mask, size_t n, const uint32_t* board_low, const uint32_t* board_high,
                    const uint32_t* strength, uint32_t* row) noexcept;

// The same into a row of 16-bit entries (strengths below 2^15).
void copy_unblocked(uint64_t mask, size_t n, const uint32_t* board_low, const uint32_t* board_high,
                    const uint32_t* strength, uint16_t* row) noexcept;

// For each villain row j, over the boards i < n: wins[j] += the boards on
// which hero[i] > villains[j][i], losses[j] += those on which
// villains[j][i] > hero[i]. Entries are strengths (below 2^24) or 0; the
// counts of one call stay below 2^31.
void add_pair_outcomes(const uint32_t* hero, const uint32_t* const villains[kScanVillains], size_t n,
                       uint32_t wins[kScanVillains], uint32_t losses[kScanVillains]) noexcept;

// The same over the boards on which both entries are non-zero (the board
// misses both hands); their number is added to valid[j].
void add_valid_pair_outcomes(const uint32_t* hero, const uint32_t* const villains[kScanVillains], size_t n,
                             uint32_t wins[kScanVillains], uint32_t losses[kScanVillains],
                             uint32_t valid[kScanVillains]) noexcept;

// add_pair_outcomes over 16-bit entries (below 2^15): sixteen boards per
// vector instead of eight.
void add_pair_outcomes(const uint16_t* hero, const uint16_t* const villains[kScanVillains], size_t n,
                       uint32_t wins[kScanVillains], uint32_t losses[kScanVillains]) noexcept;

// The same three scans compiled for AVX2 (avx2 true; only where the processor
// has it) or for the baseline; the functions above pick by processor.
void add_pair_outcomes(const uint32_t* hero, const uint32_t* const villains[kScanVillains], size_t n,
                       uint32_t wins[kScanVillains], uint32_t losses[kScanVillains], bool avx2) noexcept;
void add_valid_pair_outcomes(const uint32_t* hero, const uint32_t* const villains[kScanVillains], size_t n,
                             uint32_t wins[kScanVillains], uint32_t losses[kScanVillains],
                             uint32_t valid[kScanVillains], bool avx2) noexcept;
void add_pair_outcomes(const uint16_t* hero, const uint16_t* const villains[kScanVillains], size_t n,
                       uint32_t wins[kScanVillains], uint32_t losses[kScanVillains], bool avx2) noexcept;
bool processor_has_avx2() noexcept;

}  // namespace corvu::internal
