// Equity: simulation options, player equity and range-versus-range equity.
#pragma once

#include <cstdint>
#include <vector>

#include "corvu/cards.h"

namespace corvu {

enum class SimulationMode : uint8_t { Exact = 0, MonteCarloRandom = 1, MonteCarloSeeded = 2 };

// How an equity calculation runs. Zero-initialised, it asks for exact
// enumeration on automatically chosen workers.
struct SimulationOptions {
  int32_t iterations = 0;      // Monte Carlo trials; 0 = exact enumeration
  uint64_t seed = 0;           // master seed, used when deterministic
  bool deterministic = false;  // false: a fresh master seed from the OS per call
  int32_t threads = 0;         // > 0 at most that many workers; 0 automatic; < 0 calling thread only

  static SimulationOptions exact() { return {}; }
  static SimulationOptions mc_random(int iterations) { return {iterations, 0, false, 0}; }
  static SimulationOptions mc_seeded(int iterations, uint64_t seed) { return {iterations, seed, true, 0}; }

  // What the record asks for; a calculator may still enumerate exactly when
  // sampling would not be cheaper (its result says what it did).
  SimulationMode effective_mode() const noexcept {
    if (iterations <= 0) return SimulationMode::Exact;
    return deterministic ? SimulationMode::MonteCarloSeeded : SimulationMode::MonteCarloRandom;
  }
};

}  // namespace corvu
