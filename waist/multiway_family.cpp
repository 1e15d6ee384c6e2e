// C multiway range equity: equity among 2 to 10 ranges into caller arrays.
#include <algorithm>
#include <vector>

#include "corvu/equity.h"
#include "equity_plan.h"
#include "frame.h"
#include "range_handle.h"
#include "sim_options.h"

using corvu::waist::guarded;

extern "C" {

int corvu_calculate_multiway_range_equity(const corvu_range_t* const* ranges, int num_ranges, uint64_t board,
                                          uint64_t dead_mask, const corvu_sim_options_t* options,
                                          const corvu_run_control_t* control, double* out_winrates,
                                          double* out_equities, double* out_std_errors, int capacity,
                                          corvu_equity_summary_t* out_summary) {
  CORVU_REQUIRE(ranges);
  CORVU_REQUIRE(options);
  CORVU_REQUIRE_NOT_NEGATIVE(num_ranges);
  // The count before the array is read: the core's own limit and message.
  if (const int status = guarded([&] {
        corvu::internal::check_multiway_range_count(static_cast<size_t>(num_ranges), "calculate_multiway_range_equity");
      });
      status != CORVU_OK) {
    return status;
  }
  CORVU_CHECK(std::find(ranges, ranges + num_ranges, nullptr) == ranges + num_ranges, "ranges must not hold NULL");
  CORVU_REQUIRE_CAPACITY_IF(out_winrates || out_equities || out_std_errors, capacity, num_ranges);
  CORVU_REQUIRE_CONTROL(control);
  return guarded([&] {
    std::vector<const corvu::Range*> list;
    list.reserve(static_cast<size_t>(num_ranges));
    for (int i = 0; i < num_ranges; ++i) list.push_back(&ranges[i]->range);
    const auto result = corvu::calculate_multiway_range_equity(list, board, corvu::waist::to_core_options(*options),
                                                               dead_mask, corvu::waist::to_core_control(control));
    corvu::waist::write_equity(result, out_winrates, out_equities, out_std_errors, capacity, out_summary);
  });
}

}  // extern "C"
