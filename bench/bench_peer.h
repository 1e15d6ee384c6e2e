// Timing and peer loading shared by the benchmarks that compare corvu with a
// peer library in the same run.
#pragma once

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

// CPU seconds of the whole process (a peer may compute on a thread of its own).
inline double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The function `symbol` of the peer library named by argv[1], or nullptr
// without one; a library that cannot be used ends the bench with a message.
template <class Function>
Function load_peer(int argc, char** argv, const char* bench, const char* symbol) {
  if (argc <= 1) return nullptr;
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  Function peer = library != nullptr ? reinterpret_cast<Function>(dlsym(library, symbol)) : nullptr;
  if (peer == nullptr) {
    std::fprintf(stderr, "%s: cannot use peer %s: %s\n", bench, argv[1], dlerror());
    std::exit(1);
  }
  return peer;
}
