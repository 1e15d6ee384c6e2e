// C multiway range equity: equity among 2 to 10 ranges into caller arrays.
#include <vector>

#include "corvu/equity.h"
#include "frame.h"
#include "range_handle.h"
#include "sim_options.h"

using corvu::waist::fail;
using corvu::waist::guarded;

extern "C" {

int corvu_calculate_multiway_range_equity(const corvu_range_t* const* ranges, int num_ranges, uint64_t board,
                                          uint64_t dead_mask, const corvu_sim_options_t* options,
                                          const corvu_run_control_t* control, double* out_winrates,
                                          double* out_equities, double* out_std_errors, int capacity,
                                          corvu_equity_summary_t* out_summary) {
  if (!ranges) return fail(CORVU_E_INVALID, "corvu_calculate_multiway_range_equity: ranges must not be NULL");
  if (!options) return fail(CORVU_E_INVALID, "corvu_calculate_multiway_range_equity: options must not be NULL");
  if (num_ranges < 0) {
    return fail(CORVU_E_INVALID, "corvu_calculate_multiway_range_equity: num_ranges must not be negative");
  }
  for (int i = 0; i < num_ranges; ++i) {
    if (!ranges[i]) {
      return fail(CORVU_E_INVALID, "corvu_calculate_multiway_range_equity: ranges must not hold NULL");
    }
  }
  if ((out_winrates || out_equities || out_std_errors) && num_ranges > capacity) {
    return fail(CORVU_E_INVALID, "corvu_calculate_multiway_range_equity: capacity must be >= num_ranges");
  }
  if (const int status = corvu::waist::check_control(control, "corvu_calculate_multiway_range_equity")) {
    return status;
  }
  return guarded([&] {
    std::vector<const corvu::Range*> list;
    list.reserve(static_cast<size_t>(num_ranges));
    for (int i = 0; i < num_ranges; ++i) list.push_back(&ranges[i]->range);
    const auto result =
        corvu::calculate_multiway_range_equity(list, board, corvu::waist::to_core_options(*options), dead_mask,
                                               corvu::waist::to_core_control(control));
    corvu::waist::write_equity(result, out_winrates, out_equities, out_std_errors, capacity, out_summary);
  });
}

}  // extern "C"
