#!/usr/bin/env bash
# Builds Pinlore with its tests and benchmarks and runs every test.
# With CI=true, compiler warnings fail the build. Each stage's time goes to
# the log ("test.sh: <stage> took N s").
set -euo pipefail
cd "$(dirname "$0")/.."
# Microseconds; under the German locale the tests run in, the clock's
# decimal mark is a comma.
stage_start="${EPOCHREALTIME//[.,]/}"
stage_done() {
  local now="${EPOCHREALTIME//[.,]/}"
  echo "test.sh: $1 took $(((now - stage_start) / 1000000)) s" >&2
  stage_start="$now"
}
bash scripts/setup.sh
source scripts/compiler-cache.sh
werror=OFF
if [ "${CI:-}" = "true" ]; then
  werror=ON
fi
stage_done "set-up"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPINLORE_WERROR="$werror"
cmake --build build --parallel "${PINLORE_JOBS:-$(nproc)}"
stage_done "build"
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox
# Under a German locale a number written through the C library would get a
# decimal comma; running every test there shows that none does. Generating
# the locale needs root; without it the tests run under the current locale
# and the locale tests say that they skipped.
if bash scripts/test-locale.sh; then
  export LC_ALL=de_DE.UTF-8
else
  echo "test.sh: the German locale is not available; locale tests will skip" >&2
fi
ctest --test-dir build --output-on-failure --parallel "${PINLORE_JOBS:-$(nproc)}" --timeout 300
stage_done "tests"
# Every fuzz target's corpus once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, which see faults that a plain run survives.
PINLORE_SANITIZE_ONLY=fuzz bash scripts/sanitize.sh
stage_done "sanitizer pass"
