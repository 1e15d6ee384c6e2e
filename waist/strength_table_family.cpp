// C hand-strength table family: the canonical boards of a street and the
// table rows of a list of them.
#include <algorithm>
#include <bit>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "corvu/canonicalization.h"
#include "frame.h"
#include "range_handle.h"
#include "sim_options.h"
#include "strength_table.h"

using corvu::waist::guarded;

namespace {

// Row offset of every board (one more entry: the total); throws when a board
// is not canonical.
std::vector<int64_t> row_offsets(const uint64_t* boards, int board_count, const char* function) {
  std::vector<int64_t> offsets(static_cast<size_t>(board_count) + 1, 0);
  for (int i = 0; i < board_count; ++i) {
    const uint64_t board = boards[i];
    const int size = std::popcount(board);
    if (size < 3 || size > 5 || (board >> corvu::kNumCards) != 0 || corvu::canonicalize_board(board) != board) {
      throw std::invalid_argument(std::string(function) + ": boards[" + std::to_string(i) +
                                  "] is not a canonical board of 3 to 5 cards");
    }
    offsets[static_cast<size_t>(i) + 1] =
        offsets[static_cast<size_t>(i)] + static_cast<int64_t>(corvu::internal::canonical_heroes(board).size());
  }
  return offsets;
}

}  // namespace

extern "C" {

int corvu_canonical_boards(int board_size, uint64_t* out_boards, int capacity, int* out_total) {
  CORVU_REQUIRE(out_total);
  return guarded([&] {
    corvu::waist::write_columns(corvu::internal::canonical_boards(board_size), capacity, out_total,
                                corvu::waist::column(out_boards));
  });
}

int corvu_canonical_game_boards(int game, int board_size, uint64_t* out_boards, int capacity, int* out_total) {
  CORVU_REQUIRE(out_total);
  CORVU_REQUIRE_GAME(game);
  return guarded([&] {
    const uint64_t deck = corvu::deck_of(corvu::waist::to_game(game));
    corvu::waist::write_columns(corvu::internal::canonical_boards(board_size, deck), capacity, out_total,
                                corvu::waist::column(out_boards));
  });
}

int corvu_strength_table_row_count(const uint64_t* boards, int board_count, int64_t* out_rows) {
  CORVU_REQUIRE(out_rows);
  CORVU_REQUIRE_ARRAY(boards, board_count);
  const char* const function = __func__;  // the lambda's own __func__ is operator()
  return guarded([&] { *out_rows = row_offsets(boards, board_count, function).back(); });
}

int corvu_strength_table_fill(const uint64_t* boards, int board_count, const corvu_range_t* villain, int bins,
                              int threads, const corvu_run_control_t* control, uint64_t* out_heroes,
                              uint64_t* out_boards, double* out_equities, double* out_ehs2, float* out_histograms,
                              int64_t capacity, int64_t* out_rows) {
  CORVU_REQUIRE(out_rows);
  CORVU_REQUIRE_ARRAY(boards, board_count);
  CORVU_REQUIRE(villain);
  CORVU_CHECK(out_heroes && out_boards && out_equities && out_ehs2 && out_histograms, "output arrays must not be NULL");
  static_assert(corvu::internal::kMaxStrengthBins == 1000, "the message below states the limit");
  CORVU_CHECK(bins >= 1 && bins <= corvu::internal::kMaxStrengthBins, "bins must be between 1 and 1000");
  CORVU_CHECK(!control || control->target_std_error == 0.0, "target_std_error must be 0 (the rows are exact)");
  const char* const function = __func__;  // the lambda's own __func__ is operator()
  return guarded([&] {
    if (villain->range.game() != corvu::GameType::Holdem) {
      throw std::invalid_argument("corvu_strength_table_fill: the villain range must be a Hold'em range");
    }
    const std::vector<int64_t> offsets = row_offsets(boards, board_count, function);
    if (capacity < offsets.back()) {
      throw std::invalid_argument("corvu_strength_table_fill: capacity " + std::to_string(capacity) +
                                  " is below the row count " + std::to_string(offsets.back()));
    }
    // Rows go to buffers of this call first, so a cancelled or failed fill
    // leaves the caller's arrays untouched.
    const auto table =
        corvu::internal::strength_table_rows(std::span<const uint64_t>(boards, static_cast<size_t>(board_count)),
                                             offsets, corvu::internal::villain_weights(villain->range.combos()), bins,
                                             threads, corvu::waist::to_core_control(control));
    std::ranges::copy(table.hero, out_heroes);
    std::ranges::copy(table.board, out_boards);
    std::ranges::copy(table.equity, out_equities);
    std::ranges::copy(table.ehs2, out_ehs2);
    std::ranges::copy(table.histogram, out_histograms);
    *out_rows = offsets.back();
  });
}

}  // extern "C"
