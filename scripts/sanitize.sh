#!/usr/bin/env bash
# Builds the core libraries and their tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan and runs the core tests (and
# the fuzz regression runs); any report fails the run.
# PINLORE_SANITIZER=thread builds into build-tsan with ThreadSanitizer instead.
# PINLORE_SANITIZE_ONLY=fuzz builds and runs just the fuzz regression runs
# (every fuzz target over its corpus), as the test command does.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/compiler-cache.sh
if [ "${PINLORE_SANITIZER:-address}" = "thread" ]; then
  dir=build-tsan
  # Each test runs several times slower under ThreadSanitizer.
  option="-DPINLORE_TSAN=ON -DPINLORE_TEST_TIMEOUT=600"
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp"
else
  dir=build-asan
  option=-DPINLORE_SANITIZE=ON
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
# Reports need functions, files and lines, not variables: line tables only
# (-g1) build and link in far less time than full debug information, and
# lld links faster still where it is installed.
flags=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
if command -v ld.lld > /dev/null; then
  flags+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld
    -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld)
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPINLORE_BUILD_BENCH=OFF $option "${flags[@]}"
# The core test programs and the fuzz regression programs: no screens.
mapfile -t targets < <(cmake --build "$dir" --target help | sed -n 's/^\(pinlore_[a-z]*_tests\|fuzz_[a-z_]*_regression\): .*/\1/p' | grep -v '_ui_tests$')
selection=(-E '_NOT_BUILT$')
if [ "${PINLORE_SANITIZE_ONLY:-}" = "fuzz" ]; then
  mapfile -t targets < <(printf '%s\n' "${targets[@]}" | grep '_regression$')
  selection=(-R '^fuzz_.*_regression$')
fi
cmake --build "$dir" --parallel "${PINLORE_JOBS:-$(nproc)}" --target "${targets[@]}"
export QT_QPA_PLATFORM=offscreen
# Screen tests are not built here; their placeholders are left out.
ctest --test-dir "$dir" --output-on-failure --parallel "${PINLORE_JOBS:-$(nproc)}" --timeout 600 \
  "${selection[@]}" "$@"
