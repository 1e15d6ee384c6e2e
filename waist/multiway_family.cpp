// C multiway range equity: equity among 2 to 10 ranges into caller arrays.
#include <algorithm>
#include <span>
#include <vector>

#include "corvu/equity.h"
#include "equity_plan.h"
#include "frame.h"
#include "range_handle.h"
#include "sim_options.h"

using corvu::waist::guarded;

namespace {

// The multiway call under either C name (messages carry it).
int multiway(const char* name, const corvu_range_t* const* ranges, int num_ranges, uint64_t board, uint64_t dead_mask,
             const corvu_sim_options_t* options, const corvu_run_control_t* control, double* out_winrates,
             double* out_equities, double* out_std_errors, double* out_win_high, double* out_win_low, int capacity,
             corvu_equity_summary_t* out_summary) {
  CORVU_REQUIRE_IN(name, ranges);
  CORVU_REQUIRE_IN(name, options);
  // Must precede the cast to size_t below, which would turn -1 into a huge count.
  CORVU_REQUIRE_NOT_NEGATIVE_IN(name, num_ranges);
  // The count before the array is read: the core's own limit and message.
  if (const int status = guarded([&] {
        // The core's check reports by throwing, hence a guarded frame of its own. A failure
        // returns at once, before the search below touches any element.
        corvu::internal::check_multiway_range_count(static_cast<size_t>(num_ranges), "calculate_multiway_range_equity");
      });
      status != CORVU_OK) {
    return status;
  }
  // Each element is dereferenced further down, so a single NULL among the num_ranges pointers
  // fails the whole call.
  CORVU_CHECK_IN(name, std::find(ranges, ranges + num_ranges, nullptr) == ranges + num_ranges,
                 "ranges must not hold NULL");
  // Capacity matters only when some per-player array is given: three ranges with one array need at
  // least 3, while a caller who wants just the summary may pass 0.
  const bool any_array = out_winrates || out_equities || out_std_errors || out_win_high || out_win_low;
  CORVU_REQUIRE_CAPACITY_IF_IN(name, any_array, capacity, num_ranges);
  CORVU_REQUIRE_CONTROL_IN(name, control);
  // The outputs are written only after the calculation has returned, so an exception from it
  // leaves the caller's arrays untouched.
  return guarded([&] {
    std::vector<const corvu::Range*> list;
    list.reserve(static_cast<size_t>(num_ranges));
    // The list borrows the ranges inside the handles, so these must stay alive until the call
    // returns.
    for (int i = 0; i < num_ranges; ++i) list.push_back(&ranges[i]->range);
    const auto result = corvu::calculate_multiway_range_equity(list, board, corvu::waist::to_core_options(*options),
                                                               dead_mask, corvu::waist::to_core_control(control));
    corvu::waist::write_equity(result, out_winrates, out_equities, out_std_errors, capacity, out_summary);
    // Capacity may still be zero or negative here when no array was given, and a negative value
    // must not reach the cast to size_t. With 3 players and capacity 5, three elements are written
    // and the last two keep their old contents.
    if (capacity > 0) {
      using corvu::PlayerEquity;
      using corvu::waist::column;
      corvu::waist::fill_columns(std::span<const PlayerEquity>(result.players), static_cast<size_t>(capacity),
                                 column(out_win_high, &PlayerEquity::win_high),
                                 column(out_win_low, &PlayerEquity::win_low));
    }
  });
}

}  // namespace

extern "C" {

int corvu_calculate_multiway_range_equity(const corvu_range_t* const* ranges, int num_ranges, uint64_t board,
                                          uint64_t dead_mask, const corvu_sim_options_t* options,
                                          const corvu_run_control_t* control, double* out_winrates,
                                          double* out_equities, double* out_std_errors, int capacity,
                                          corvu_equity_summary_t* out_summary) {
  // The two NULLs stand for the win arrays this entry point does not offer: they are skipped when
  // writing and do not trigger the capacity check.
  return multiway("corvu_calculate_multiway_range_equity", ranges, num_ranges, board, dead_mask, options, control,
                  out_winrates, out_equities, out_std_errors, nullptr, nullptr, capacity, out_summary);
}

int corvu_calculate_multiway_game_equity(const corvu_range_t* const* ranges, int num_ranges, uint64_t board,
                                         uint64_t dead_mask, const corvu_sim_options_t* options,
                                         const corvu_run_control_t* control, double* out_winrates, double* out_equities,
                                         double* out_std_errors, double* out_win_high, double* out_win_low,
                                         int capacity, corvu_equity_summary_t* out_summary) {
  // Here either win array alone is enough to make the capacity check apply.
  return multiway("corvu_calculate_multiway_game_equity", ranges, num_ranges, board, dead_mask, options, control,
                  out_winrates, out_equities, out_std_errors, out_win_high, out_win_low, capacity, out_summary);
}

}  // extern "C"
