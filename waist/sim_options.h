// Conversion of the C options and run-control records and of the equity
// figures, shared by the families with long calculations.
#pragma once

#include "corvu/corvu.h"
#include "corvu/equity.h"
#include "corvu/run_control.h"

namespace corvu::waist {

// Field by field; deterministic is any non-zero value.
inline SimulationOptions to_core_options(const corvu_sim_options_t& options) noexcept {
  SimulationOptions core;
  core.iterations = options.iterations;
  core.seed = options.seed;
  core.deterministic = options.deterministic != 0;
  core.threads = options.threads;
  return core;
}

// The figures of a player or multiway result into whichever arrays are given
// (at most capacity entries) and the summary when given.
void write_equity(const EquityResult& result, double* out_winrates, double* out_equities, double* out_std_errors,
                  int capacity, corvu_equity_summary_t* out_summary) noexcept;

// NULL gives the empty control (no progress, no target).
RunControl to_core_control(const corvu_run_control_t* control) noexcept;

}  // namespace corvu::waist
