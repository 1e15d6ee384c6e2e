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

using corvu::GameType;

// Row offset of every board (one more entry: the total); throws when a board
// is not canonical or not of the game's deck.
std::vector<int64_t> row_offsets(const uint64_t* boards, int board_count, GameType game, const char* function) {
  // The game is checked before deck_of uses it, and the function name is passed along for the
  // error text.
  corvu::internal::check_table_game(game, function);
  const uint64_t deck = corvu::deck_of(game);
  // A running sum with one more entry than there are boards: board i owns rows offsets[i] up to,
  // but not including, offsets[i + 1]. Two boards with 3 and 5 hero entries give {0, 3, 8}, so
  // back() is the total. With no boards the vector is {0} and the total is 0.
  std::vector<int64_t> offsets(static_cast<size_t>(board_count) + 1, 0);
  for (int i = 0; i < board_count; ++i) {
    const uint64_t board = boards[i];
    const int size = std::popcount(board);
    // The order matters: the count and the high-bit test short-circuit, so canonicalize_board sees
    // only masks of 3 to 5 bits that all lie below kNumCards. A board passes only if
    // canonicalizing leaves it unchanged; an equivalent board in another form is rejected, not
    // converted.
    if (size < 3 || size > 5 || (board >> corvu::kNumCards) != 0 || corvu::canonicalize_board(board) != board) {
      throw std::invalid_argument(std::string(function) + ": boards[" + std::to_string(i) +
                                  "] is not a canonical board of 3 to 5 cards");
    }
    // The test above does not look at the game's deck, so a canonical board can still hold a card
    // this game lacks. Any bit outside the deck mask throws.
    if ((board & ~deck) != 0) {
      throw std::invalid_argument(std::string(function) + ": boards[" + std::to_string(i) +
                                  "] holds cards outside the short deck");
    }
    // The number of rows of a board is the number of canonical heroes for it within this deck, so
    // the count depends on the game as well as on the board.
    offsets[static_cast<size_t>(i) + 1] =
        offsets[static_cast<size_t>(i)] + static_cast<int64_t>(corvu::internal::canonical_heroes(board, deck).size());
  }
  return offsets;
}

int row_count(GameType game, const uint64_t* boards, int board_count, int64_t* out_rows, const char* function) {
  CORVU_REQUIRE_IN(function, out_rows);
  CORVU_REQUIRE_ARRAY_IN(function, boards, board_count);
  // The total is stored only after every board has passed, so a bad board leaves *out_rows
  // unwritten.
  return guarded([&] { *out_rows = row_offsets(boards, board_count, game, function).back(); });
}

int fill(GameType game, const uint64_t* boards, int board_count, const corvu_range_t* villain, int bins, int threads,
         const corvu_run_control_t* control, uint64_t* out_heroes, uint64_t* out_boards, double* out_equities,
         double* out_ehs2, float* out_histograms, int64_t capacity, int64_t* out_rows, const char* function) {
  CORVU_REQUIRE_IN(function, out_rows);
  CORVU_REQUIRE_ARRAY_IN(function, boards, board_count);
  CORVU_REQUIRE_IN(function, villain);
  // All five arrays are required; a single null one fails the check, even if the caller wants only
  // some of the figures.
  CORVU_CHECK_IN(function, out_heroes && out_boards && out_equities && out_ehs2 && out_histograms,
                 "output arrays must not be NULL");
  // Ties the literal 1000 in the next message to the constant: changing kMaxStrengthBins stops the
  // build until the text is updated too.
  static_assert(corvu::internal::kMaxStrengthBins == 1000, "the message below states the limit");
  CORVU_CHECK_IN(function, bins >= 1 && bins <= corvu::internal::kMaxStrengthBins, "bins must be between 1 and 1000");
  // A null control passes by short circuit. A given one may carry a progress callback, but any
  // non-zero error target is refused.
  CORVU_CHECK_IN(function, !control || control->target_std_error == 0.0,
                 "target_std_error must be 0 (the rows are exact)");
  return guarded([&] {
    corvu::internal::check_table_game(game, function);
    // The weights below are taken from this range's combos, so a range of another game is refused
    // before any rows are computed.
    if (villain->range.game() != game) {
      throw std::invalid_argument(std::string(function) + ": the villain range must be a " +
                                  corvu::internal::game_name(game) + " range");
    }
    // The same calculation that row_count uses, so a capacity obtained from it for the same game
    // and boards is sufficient here.
    const std::vector<int64_t> offsets = row_offsets(boards, board_count, game, function);
    // Capacity is counted in rows and tested before the long calculation starts. With offsets {0,
    // 3, 8}, a capacity of 7 throws and 8 is enough; spare room is allowed.
    if (capacity < offsets.back()) {
      throw std::invalid_argument(std::string(function) + ": capacity " + std::to_string(capacity) +
                                  " is below the row count " + std::to_string(offsets.back()));
    }
    // Rows go to buffers of this call first, so a cancelled or failed fill
    // leaves the caller's arrays untouched.
    const auto table =
        corvu::internal::strength_table_rows(std::span<const uint64_t>(boards, static_cast<size_t>(board_count)),
                                             offsets, corvu::internal::villain_weights(villain->range.combos()), bins,
                                             threads, corvu::waist::to_core_control(control), game);
    // The copies start only once the whole table exists, and *out_rows is set after the last of
    // them. Keep anything that can throw above this point, or a failure could leave the caller's
    // arrays partly written.
    std::ranges::copy(table.hero, out_heroes);
    std::ranges::copy(table.board, out_boards);
    std::ranges::copy(table.equity, out_equities);
    std::ranges::copy(table.ehs2, out_ehs2);
    std::ranges::copy(table.histogram, out_histograms);
    *out_rows = offsets.back();
  });
}

}  // namespace

extern "C" {

int corvu_canonical_boards(int board_size, uint64_t* out_boards, int capacity, int* out_total) {
  CORVU_REQUIRE(out_total);
  return guarded([&] {
    // No deck is passed here, unlike in the per-game variant below, which hands over the deck of
    // the chosen game.
    corvu::waist::write_columns(corvu::internal::canonical_boards(board_size), capacity, out_total,
                                corvu::waist::column(out_boards));
  });
}

int corvu_canonical_game_boards(int game, int board_size, uint64_t* out_boards, int capacity, int* out_total) {
  CORVU_REQUIRE(out_total);
  // The raw integer from the C caller is checked before to_game turns it into a GameType.
  CORVU_REQUIRE_GAME(game);
  return guarded([&] {
    const uint64_t deck = corvu::deck_of(corvu::waist::to_game(game));
    corvu::waist::write_columns(corvu::internal::canonical_boards(board_size, deck), capacity, out_total,
                                corvu::waist::column(out_boards));
  });
}

int corvu_strength_table_row_count(const uint64_t* boards, int board_count, int64_t* out_rows) {
  // Here __func__ is the name of the exported function, so error messages name the call the user
  // made and not the shared helper.
  return row_count(GameType::Holdem, boards, board_count, out_rows, __func__);
}

int corvu_strength_table_game_row_count(int game, const uint64_t* boards, int board_count, int64_t* out_rows) {
  CORVU_REQUIRE_GAME(game);
  return row_count(corvu::waist::to_game(game), boards, board_count, out_rows, __func__);
}

int corvu_strength_table_fill(const uint64_t* boards, int board_count, const corvu_range_t* villain, int bins,
                              int threads, const corvu_run_control_t* control, uint64_t* out_heroes,
                              uint64_t* out_boards, double* out_equities, double* out_ehs2, float* out_histograms,
                              int64_t capacity, int64_t* out_rows) {
  // The game is fixed to Holdem, so a villain range of any other game makes the shared helper
  // throw.
  return fill(GameType::Holdem, boards, board_count, villain, bins, threads, control, out_heroes, out_boards,
              out_equities, out_ehs2, out_histograms, capacity, out_rows, __func__);
}

int corvu_strength_table_game_fill(int game, const uint64_t* boards, int board_count, const corvu_range_t* villain,
                                   int bins, int threads, const corvu_run_control_t* control, uint64_t* out_heroes,
                                   uint64_t* out_boards, double* out_equities, double* out_ehs2, float* out_histograms,
                                   int64_t capacity, int64_t* out_rows) {
  // Checked here because the helper takes a GameType and never sees the raw integer.
  CORVU_REQUIRE_GAME(game);
  return fill(corvu::waist::to_game(game), boards, board_count, villain, bins, threads, control, out_heroes, out_boards,
              out_equities, out_ehs2, out_histograms, capacity, out_rows, __func__);
}

}  // extern "C"
