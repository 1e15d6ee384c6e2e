// The C options and run-control records and the equity figures, converted
// for and from the core.
#include "sim_options.h"

#include <span>

#include "frame.h"

namespace corvu::waist {

// The record is built with its defaults before the null test, so a null control needs no separate
// return.
RunControl to_core_control(const corvu_run_control_t* control) noexcept {
  RunControl core;
  if (control) {
    core.progress = control->progress;
    core.user = control->user;
    core.target_std_error = control->target_std_error;
  }
  return core;
}

void write_equity(const EquityResult& result, double* out_winrates, double* out_equities, double* out_std_errors,
                  int capacity, corvu_equity_summary_t* out_summary) noexcept {
  // The test comes before the cast to size_t, where a negative capacity would become a huge one.
  // Zero or less skips the arrays but still lets the summary below be filled.
  if (capacity > 0) {
    fill_columns(std::span<const PlayerEquity>(result.players), static_cast<size_t>(capacity),
                 column(out_winrates, &PlayerEquity::winrate), column(out_equities, &PlayerEquity::equity),
                 column(out_std_errors, &PlayerEquity::std_error));
  }
  if (out_summary) {
    out_summary->chop_rate = result.chop_rate;
    out_summary->trials = result.trials;
    out_summary->exact = result.exact ? 1 : 0;
  }
}

}  // namespace corvu::waist
