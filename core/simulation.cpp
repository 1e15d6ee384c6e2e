/*
 * Picks a run's master seed: the caller's own when deterministic, else two 32-bit device draws
 * joined.
 */
#include "simulation.h"

#include <random>

namespace corvu::internal {

uint64_t resolve_master_seed(const SimulationOptions& options) {
  if (options.deterministic) return options.seed;
  std::random_device device("default");
  const uint64_t high = device();
  const uint64_t low = device();
  return (high << 32) | static_cast<uint32_t>(low);
}

}  // namespace corvu::internal
