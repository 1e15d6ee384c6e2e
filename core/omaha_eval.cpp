// The Omaha scorer's paths for flushes, small boards and any hole count.
#include "omaha_eval.h"

namespace corvu::internal {
// Peels single rank bits off each set, lowest first, stopping at five board and six hole ranks so
// the arrays cannot overflow. Each hole pair is joined with each board triple: 4 board and 3 hole
// ranks give 4 x 3 = 12 look-ups. Below three board or two hole ranks no look-up runs and the
// result stays 0.
uint32_t omaha_best_flush(uint32_t board_ranks, uint32_t hole_ranks) noexcept {
  std::array<uint32_t, 5> board{};
  std::array<uint32_t, 6> hole{};
  std::array<uint32_t, 15> pairs{};  // C(6, 2)
  int nb = 0, nh = 0, np = 0;
  for (; board_ranks != 0 && nb < 5; board_ranks &= board_ranks - 1) board[nb++] = board_ranks & (0 - board_ranks);
  for (; hole_ranks != 0 && nh < 6; hole_ranks &= hole_ranks - 1) hole[nh++] = hole_ranks & (0 - hole_ranks);
  for (int i = 0; i < nh; ++i) {
    for (int j = i + 1; j < nh; ++j) pairs[np++] = hole[i] | hole[j];
  }
  uint32_t best = 0;
  for (int i = 0; i < nb; ++i) {
    for (int j = i + 1; j < nb; ++j) {
      for (int k = j + 1; k < nb; ++k) {
        const uint32_t triple = board[i] | board[j] | board[k];
        for (int p = 0; p < np; ++p) best = std::max<uint32_t>(best, kFlushStrength[triple | pairs[p]]);
      }
    }
  }
  return best;
}

[[gnu::noinline]] uint32_t omaha_flush_score(uint64_t board_mask, uint64_t hole_mask, uint64_t flush_suits) noexcept {
  uint32_t best = 0;
  for (; flush_suits != 0; flush_suits &= flush_suits - 1) {
    // The flags sit at bits 35, 39, 43 and 47, one per suit, so bit 43 gives (43 - 35) / 4 = suit
    // 2.
    const int suit = (std::countr_zero(flush_suits) - 35) / 4;
    best = std::max(best, omaha_best_flush(suit_set(board_mask, suit), suit_set(hole_mask, suit)));
  }
  return best;
}

uint32_t score_omaha_any(uint64_t board_mask, uint64_t hole_mask) noexcept {
  // The lowest five board and six hole cards: rank keys and suit counters.
  std::array<uint32_t, 5> board_rank{};
  std::array<uint32_t, 6> hole_rank{};
  uint64_t board_used = 0, hole_used = 0, board_key = 0, hole_key = 0;
  int nb = 0, nh = 0;
  for (uint64_t m = board_mask & kFullDeckMask; m != 0 && nb < 5; m &= m - 1) {
    const auto id = static_cast<size_t>(std::countr_zero(m));
    // The used masks hold just the cards taken, so the flush search below sees the same cards as
    // the rank search.
    board_used |= m & (0 - m);
    board_key += HandState::kCardKey[id];
    // The cast keeps the low 32 bits, the rank part of the key, and drops the suit counters above
    // them.
    board_rank[static_cast<size_t>(nb++)] = static_cast<uint32_t>(HandState::kCardKey[id]);
  }
  for (uint64_t m = hole_mask & kFullDeckMask; m != 0 && nh < 6; m &= m - 1) {
    const auto id = static_cast<size_t>(std::countr_zero(m));
    hole_used |= m & (0 - m);
    hole_key += HandState::kCardKey[id];
    hole_rank[static_cast<size_t>(nh++)] = static_cast<uint32_t>(HandState::kCardKey[id]);
  }
  if (nb < 3 || nh < 2) return 0;
  uint32_t best = 0;
  for (int a = 0; a < nb; ++a) {
    for (int b = a + 1; b < nb; ++b) {
      for (int c = b + 1; c < nb; ++c) {
        const uint32_t triple = board_rank[a] + board_rank[b] + board_rank[c];
        for (int i = 0; i < nh; ++i) {
          for (int j = i + 1; j < nh; ++j) best = std::max(best, rank_strength(triple + hole_rank[i] + hole_rank[j]));
        }
      }
    }
  }
  // The rank search ignores suits, so a flush can only raise the result; both strengths share one
  // scale, which lets std::max compare them.
  if (const uint64_t suits = omaha_flush_suits(board_key & kSuitCounterBits, hole_key & kSuitCounterBits)) {
    best = std::max(best, omaha_flush_score(board_used, hole_used, suits));
  }
  return best;
}

uint32_t score_omaha(uint64_t board_mask, uint64_t hole_mask) noexcept {
  // Masked first so that bits past the deck cannot change the case taken.
  switch (bit_count(hole_mask & kFullDeckMask)) {
    case 4: return score_omaha<4>(board_mask, hole_mask);
    case 5: return score_omaha<5>(board_mask, hole_mask);
    case 6: return score_omaha<6>(board_mask, hole_mask);
    default: return score_omaha_any(board_mask, hole_mask);
  }
}

}  // namespace corvu::internal
