// C hand-strength table family: the canonical boards of a street and the
// table rows of a list of them, spread over worker threads board by board.
#include <algorithm>
#include <atomic>
#include <bit>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "corvu/canonicalization.h"
#include "frame.h"
#include "range_handle.h"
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

int worker_count(int threads, int boards) {
  int workers = 1;
  if (threads > 0) {
    workers = threads;
  } else if (threads == 0) {
    workers = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  }
  return std::max(1, std::min(workers, boards));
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

int corvu_strength_table_row_count(const uint64_t* boards, int board_count, int64_t* out_rows) {
  CORVU_REQUIRE(out_rows);
  CORVU_REQUIRE_ARRAY(boards, board_count);
  const char* const function = __func__;  // the lambda's own __func__ is operator()
  return guarded([&] { *out_rows = row_offsets(boards, board_count, function).back(); });
}

int corvu_strength_table_fill(const uint64_t* boards, int board_count, const corvu_range_t* villain, int bins,
                              int threads, corvu_strength_progress_fn progress, void* progress_user_data,
                              uint64_t* out_heroes, uint64_t* out_boards, double* out_equities, double* out_ehs2,
                              float* out_histograms, int64_t capacity, int64_t* out_rows) {
  CORVU_REQUIRE(out_rows);
  CORVU_REQUIRE_ARRAY(boards, board_count);
  CORVU_REQUIRE(villain);
  CORVU_CHECK(out_heroes && out_boards && out_equities && out_ehs2 && out_histograms, "output arrays must not be NULL");
  static_assert(corvu::internal::kMaxStrengthBins == 1000, "the message below states the limit");
  CORVU_CHECK(bins >= 1 && bins <= corvu::internal::kMaxStrengthBins, "bins must be between 1 and 1000");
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
    const std::vector<double> weights = corvu::internal::villain_weights(villain->range.combos());

    // Workers claim boards from a counter; every board writes its own rows,
    // so the result does not depend on who computed it. Only the calling
    // thread reports progress.
    const int workers = worker_count(threads, board_count);
    std::atomic<int> next{0};
    std::atomic<int64_t> done{0};
    std::atomic<bool> stop{false};
    bool cancelled = false;
    int64_t reported = 0;
    std::vector<std::exception_ptr> errors(static_cast<size_t>(workers));
    const auto work = [&](int worker) {
      try {
        for (int i; !stop.load() && (i = next.fetch_add(1)) < board_count;) {
          const auto row = static_cast<size_t>(offsets[static_cast<size_t>(i)]);
          corvu::internal::fill_strength_rows(boards[i], weights, bins,
                                              {out_heroes + row, out_boards + row, out_equities + row, out_ehs2 + row,
                                               out_histograms + row * static_cast<size_t>(bins)});
          const int64_t finished = done.fetch_add(1) + 1;
          if (worker == 0 && progress) {
            reported = finished;
            if (progress(progress_user_data, finished, board_count) != 0) {
              cancelled = true;
              stop = true;
            }
          }
        }
      } catch (...) {
        errors[static_cast<size_t>(worker)] = std::current_exception();
        stop = true;
      }
    };
    {
      std::vector<std::jthread> helpers;  // joined when this scope ends
      helpers.reserve(static_cast<size_t>(workers - 1));
      for (int w = 1; w < workers; ++w) helpers.emplace_back(work, w);
      work(0);
    }
    for (const auto& error : errors) {
      if (error) std::rethrow_exception(error);
    }
    if (cancelled) throw std::runtime_error("corvu_strength_table_fill: cancelled by the progress callback");
    if (progress && reported < board_count) progress(progress_user_data, board_count, board_count);
    *out_rows = offsets.back();
  });
}

}  // extern "C"
