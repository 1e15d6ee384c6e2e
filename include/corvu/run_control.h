// Steering a long calculation: progress reports, cancellation and an early
// stop at a target precision.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace corvu {

// Called on the calling thread, never concurrently, while a calculation
// runs: about 50 ms after the previous call returned, so a slow callback
// costs at most its own time per 50 ms of work. done and total count the
// operation's own unit
// (trials, boards, hero pairs), total fixed for the run. A non-zero return
// cancels the calculation.
using ProgressFn = int (*)(void* user, uint64_t done, uint64_t total);

struct RunControl {
  ProgressFn progress = nullptr;  // may be null
  void* user = nullptr;           // handed back to progress
  // > 0: a sampled run stops after the fewest whole chunks, in chunk order,
  // whose merged figures all have a standard error at or below it; 0: off.
  double target_std_error = 0.0;
};

// Thrown when a progress callback asks to stop; the message is
// "<operation>: cancelled". No partial result exists.
class Cancelled : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace corvu
