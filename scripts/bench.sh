#!/usr/bin/env bash
# Runs every benchmark program in <build>/bench (default: build) and prints
# one table of their goals: what, project, baseline, ratio, goal, met.
#
# Each program ends its output with one line per goal:
#   BENCH_SUMMARY<TAB>what<TAB>project ms<TAB>baseline<TAB>baseline ms<TAB>ratio<TAB>goal<TAB>met
# (bench/BenchSummary.h prints them; a program that measures otherwise prints
# the same line itself). A program that prints none still gets a row, so a
# missing summary shows. Extra arguments go to every program, e.g.
#   scripts/bench.sh build --benchmark_repetitions=3
# Not part of the test command: the numbers depend on the machine's load.
set -u
build="${1:-build}"
shift || true
folder="$build/bench"
if [ ! -d "$folder" ]; then
  echo "No benchmarks in $folder: build first (cmake --build $build)" >&2
  exit 1
fi
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---no-sandbox}"

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
failed=0
for program in "$folder"/bench_*; do
  [ -x "$program" ] && [ -f "$program" ] || continue
  name=$(basename "$program")
  echo "== $name" >&2
  output=$("$program" "$@" 2>&1)
  status=$?
  # A line may follow a terminal colour code; whatever precedes the mark goes.
  lines=$(printf '%s\n' "$output" | sed -n "s/.*BENCH_SUMMARY"$'\t'"//p")
  if [ -n "$lines" ]; then
    printf '%s\n' "$lines" | sed "s/^/$name\t/" >> "$rows"
  fi
  if [ "$status" -ne 0 ]; then
    printf '%s\t%s\t-\t-\t-\t-\t-\t-\tfailed (exit %s)\n' "$name" "(program)" "$status" >> "$rows"
    failed=1
  elif [ -z "$lines" ]; then
    printf '%s\t%s\t-\t-\t-\t-\t-\t-\tno summary\n' "$name" "(program)" >> "$rows"
  fi
done

{
  printf 'program\twhat\tproject ms\tbaseline\tbaseline ms\tratio\tgoal\tmet\n'
  cat "$rows"
} | column -t -s $'\t'
exit "$failed"
