#include "simulation.h"

#include <cerrno>
#include <cstdlib>
#include <random>

namespace corvu::internal {

uint64_t resolve_master_seed(const SimulationOptions& options) {
  if (options.deterministic) return options.seed;
  std::random_device device("default");
  const uint64_t high = device();
  const uint64_t low = device();
  return (high << 32) | static_cast<uint32_t>(low);
}

namespace {

// A positive whole base-10 number (strtol syntax: leading blanks and a sign
// allowed, nothing after it) up to 2^31 - 1, else 0.
int parse_thread_count(const char* text) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno == ERANGE || value < 1 || value > 2147483647L) return 0;
  return static_cast<int>(value);
}

// CORVU_NUM_THREADS, else CRV_NUM_THREADS when the first is unset or empty,
// else the hardware concurrency; read anew on every call.
uint64_t default_worker_count() {
  const char* text = std::getenv("CORVU_NUM_THREADS");
  if (text == nullptr || *text == '\0') text = std::getenv("CRV_NUM_THREADS");
  if (text != nullptr && *text != '\0') {
    if (const int value = parse_thread_count(text)) return static_cast<uint64_t>(value);
  }
  return std::thread::hardware_concurrency();
}

}  // namespace

int mc_worker_count(uint64_t n_chunks, uint64_t iterations, int threads) {
  if (n_chunks <= 1 || threads < 0) return 1;
  if (threads > 0) return static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(threads), n_chunks));
  if (iterations < kAutoThreadMinTrials) return 1;
  const uint64_t workers = default_worker_count();
  return workers == 0 ? 1 : static_cast<int>(std::min(workers, n_chunks));
}

}  // namespace corvu::internal
