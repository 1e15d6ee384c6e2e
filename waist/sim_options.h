// Conversion of the C options record, shared by the equity families.
#pragma once

#include "corvu/corvu.h"
#include "corvu/equity.h"

namespace corvu::waist {

// Field by field; deterministic is any non-zero value.
SimulationOptions to_core_options(const corvu_sim_options_t& options);

}  // namespace corvu::waist
