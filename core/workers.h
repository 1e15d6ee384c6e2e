// How many worker threads a calculation starts: the one rule shared by every
// engine (sampling, the exact range and multiway engines, canonical
// situations, strength tables) and by the package's batch evaluation.
#pragma once

#include <cstdint>

namespace corvu::internal {

// `threads` is the caller's request: > 0 at most that many workers, < 0 the
// calling thread only, 0 automatic. An automatic request starts workers only
// when the work pays for them (`worth_threads`), and then takes
// default_worker_count(). Never more than `tasks`; 1 means the calling thread.
int worker_count(int threads, uint64_t tasks, bool worth_threads);

// The worker count of an automatic request: CORVU_NUM_THREADS, else
// CRV_NUM_THREADS when the first is unset or empty, else the hardware
// concurrency; read anew on every call. A value counts when it is a whole
// base-10 number from 1 to 2^31 - 1 (strtol syntax: leading blanks and a
// sign allowed, nothing after it). At least 1.
int default_worker_count();

}  // namespace corvu::internal
