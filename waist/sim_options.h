// Conversion of the C options record, shared by the equity families.
#pragma once

#include "corvu/corvu.h"
#include "corvu/equity.h"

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

}  // namespace corvu::waist
