/*
 * Settles how many workers a calculation gets, from the caller's request, the environment and the
 * hardware. Requests that must stay on the calling thread are answered first, so the environment
 * is read only for an automatic request worth threads.
 */
#include "workers.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

namespace corvu::internal {
namespace {

// The value of the text (see default_worker_count), else 0.
int parse_thread_count(const char* text) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno == ERANGE || value < 1 || value > 2147483647L) return 0;
  return static_cast<int>(value);
}

}  // namespace

int default_worker_count() {
  const char* text = std::getenv("CORVU_NUM_THREADS");
  if (text == nullptr || *text == '\0') text = std::getenv("CRV_NUM_THREADS");
  if (text != nullptr && *text != '\0') {
    // A malformed value falls through to the hardware count, not to the second variable.
    if (const int value = parse_thread_count(text)) return value;
  }
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int worker_count(int threads, uint64_t tasks, bool worth_threads) {
  if (tasks <= 1 || threads < 0) return 1;
  if (threads == 0 && !worth_threads) return 1;
  const int wanted = threads > 0 ? threads : default_worker_count();
  return static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(wanted), tasks));
}

}  // namespace corvu::internal
