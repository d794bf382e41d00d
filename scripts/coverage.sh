#!/usr/bin/env bash
# Builds Pinlore with gcc's coverage counters in the libraries of Classes/
# into build-coverage, runs the whole test suite there and reports with gcovr
# which functions of Classes/ no test executes. Not part of the test command:
# every library of Classes/ compiles anew for it, and the suite runs slower
# with the counters.
#
# Writes into build-coverage/coverage/:
#   totals.txt         lines, functions and branches run, of all in Classes/
#   summary.txt        the lines run of each file
#   unrun-functions.txt  the totals by folder, then every function of
#                        Classes/ that no test executed, "file:line name"
#   coverage.json      gcovr's full report (input for the list above)
#   index.html         browsable report, with PINLORE_COVERAGE_HTML=1
#
# Arguments go to ctest (e.g. -R '^pinlore_rules' to run part of the suite;
# the list then shows what that part leaves unrun). PINLORE_JOBS sets the
# build's and ctest's parallelism; PINLORE_COVERAGE_SKIP_TESTS=1 reports on
# the counters an earlier run left.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/compiler-cache.sh
dir=build-coverage
jobs="${PINLORE_JOBS:-$(nproc)}"
# The libraries of Classes/ compile with counters and unoptimised (see
# PINLORE_COVERAGE); tests and tools compile as in the test command's build
# (same type, warnings as errors), so they come from the compiler cache.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPINLORE_WERROR=ON \
  -DPINLORE_BUILD_BENCH=OFF -DPINLORE_COVERAGE=ON
cmake --build "$dir" --parallel "$jobs"

if [ "${PINLORE_COVERAGE_SKIP_TESTS:-}" != "1" ]; then
  # Counters of an earlier run would count as this run's.
  find "$dir" -name '*.gcda' -delete
  export QT_QPA_PLATFORM=offscreen
  export QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox
  # A failing test still leaves its counters; the report is made either way
  # and the failures are named at the end.
  tests_status=0
  ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" --timeout 900 "$@" || tests_status=$?
fi

out="$dir/coverage"
mkdir -p "$out"
# The counters are searched for in the build folder; only sources of
# Classes/ are reported.
gcovr_args=(--root . --filter 'Classes/' --gcov-ignore-parse-errors -j "$jobs")
gcovr "${gcovr_args[@]}" --json "$out/coverage.json" --json-pretty \
  --txt "$out/summary.txt" --print-summary "$dir" | tee "$out/totals.txt"
if [ "${PINLORE_COVERAGE_HTML:-}" = "1" ]; then
  gcovr "${gcovr_args[@]}" --html-details "$out/index.html" "$dir"
fi
python3 scripts/coverage-unrun.py "$out/coverage.json" > "$out/unrun-functions.txt"
echo "coverage.sh: $(grep -vc "^#" "$out/unrun-functions.txt" || true) functions never run, listed in $out/unrun-functions.txt"
if [ "${tests_status:-0}" != "0" ]; then
  echo "coverage.sh: some tests failed (ctest said $tests_status); the report counts what ran" >&2
  exit "$tests_status"
fi
