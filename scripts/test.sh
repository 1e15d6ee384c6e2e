#!/usr/bin/env bash
# Builds everything and runs every test: the C++ and C tests in Release, again
# under AddressSanitizer + UndefinedBehaviorSanitizer, the threaded tests under
# ThreadSanitizer, then the Python module (pip install .) and its pytest suite.
# Installs what it needs first (apt packages, a 3.13 venv, pip packages).
set -euo pipefail
source "$(dirname "$0")/setup-env.sh"
corvu_setup
cd "$corvu_root"

jobs=${CORVU_JOBS:-$(nproc)}
export CTEST_OUTPUT_ON_FAILURE=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

build_and_test() {  # name, ctest label filter (or ""), extra cmake flags...
  local name=$1 label=$2
  shift 2
  echo "== C++ $name build"
  cmake -S . -B "build/$name" -G Ninja -DCORVU_BUILD_TESTS=ON "$@" >/dev/null
  cmake --build "build/$name" -j "$jobs"
  echo "== C++ $name tests"
  if [ -n "$label" ]; then
    ctest --test-dir "build/$name" -j "$jobs" -L "$label" --no-tests=ignore
  else
    ctest --test-dir "build/$name" -j "$jobs"
  fi
}

build_and_test release "" -DCMAKE_BUILD_TYPE=Release -DCORVU_BUILD_BENCH=ON
build_and_test asan-ubsan "" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVU_SANITIZE=address,undefined
build_and_test tsan threads -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVU_SANITIZE=thread

echo "== Python module"
python -m pip install -q --no-build-isolation .
echo "== Python tests"
ruff check corvu tests/python bench tools; ruff format --check corvu tests/python bench tools
python -m pytest -q -rs tests/python
