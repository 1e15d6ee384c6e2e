// The one worker-count rule: requests, the work threshold, the task bound and
// the environment of automatic requests.
#include "workers.h"

#include <gtest/gtest.h>

#include <thread>

#include "test_util.h"

namespace corvu::internal {
namespace {

using test::ThreadEnv;

TEST(Workers, RequestsThresholdsAndTasks) {
  const ThreadEnv env("3", nullptr);
  const struct {
    int threads;
    uint64_t tasks;
    bool worth;
    int expected;
  } cases[] = {
      {5, 100, false, 5},  // an explicit request, whatever the work
      {5, 2, true, 2},     // never more workers than tasks
      {-1, 100, true, 1},  // the calling thread only
      {0, 100, false, 1},  // automatic, work too small for workers
      {0, 100, true, 3},   // automatic: CORVU_NUM_THREADS
      {0, 2, true, 2},    {0, 1, true, 1}, {0, 0, true, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(worker_count(c.threads, c.tasks, c.worth), c.expected) << c.threads << " " << c.tasks << " " << c.worth;
  }
}

TEST(Workers, DefaultCountReadsTheEnvironment) {
  const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  {
    const ThreadEnv env("7", "2");
    EXPECT_EQ(default_worker_count(), 7);
  }
  {
    const ThreadEnv env("", "2");
    EXPECT_EQ(default_worker_count(), 2);
  }
  {
    const ThreadEnv env("0", "2");  // set but invalid: the hardware, not the fallback
    EXPECT_EQ(default_worker_count(), hardware);
  }
  const ThreadEnv env(nullptr, nullptr);
  EXPECT_EQ(default_worker_count(), hardware);
}

}  // namespace
}  // namespace corvu::internal
