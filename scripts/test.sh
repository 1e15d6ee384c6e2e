#!/usr/bin/env bash
# Builds everything and runs every test: the C/C++ layout check, the C++ and C
# tests in Release, again under AddressSanitizer + UndefinedBehaviorSanitizer,
# the threaded tests under ThreadSanitizer (the presets of CMakePresets.json),
# then the Python module (pip install .) and its pytest suite.
# Installs what it needs first (apt packages, a 3.13 venv, pip packages).
# CORVU_SKIP_FORMAT=1 skips the layout check; CORVU_JOBS sets the parallelism.
set -euo pipefail
source "$(dirname "$0")/setup-env.sh"
corvu_setup
cd "$corvu_root"

jobs=${CORVU_JOBS:-$(nproc)}
export CTEST_OUTPUT_ON_FAILURE=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

if [ "${CORVU_SKIP_FORMAT:-0}" != 1 ]; then
  echo "== C/C++ layout (clang-format)"
  # The generated preflop tables are data, not layout.
  git ls-files -z '*.c' '*.cpp' '*.h' ':!core/preflop_table_data.cpp' ':!core/shortdeck_preflop_table_data.cpp' |
    xargs -0 clang-format --dry-run --Werror
fi

# Release (with the benchmarks), asan-ubsan, and tsan (label threads only).
for preset in release asan-ubsan tsan; do
  echo "== C++ $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== C++ $preset tests"
  ctest --preset "$preset" -j "$jobs"
done

echo "== Python module"
python -m pip install -q --no-build-isolation .
echo "== Python tests"
ruff check corvu tests/python bench tools; ruff format --check corvu tests/python bench tools
python -m pytest -q -rs tests/python
