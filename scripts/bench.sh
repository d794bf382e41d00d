#!/usr/bin/env bash
# Runs every benchmark program in <build>/bench (default: build), then the
# run command's benchmark (bench/run_command_startup.sh, which times
# scripts/run.sh and so the build/ folder) and the backend's
# (bench/backend_stalls.sh, a backend of its own beside attackers and a
# crowd of clients of their own addresses: one goal each), and
# prints one table of their goals: what, project, baseline, ratio, goal, met. The rules search runs
# at 150,000 rules too (PINLORE_BENCH_RULES_150K=1 unless set otherwise;
# its store takes minutes to make).
#
# Each program ends its output with one line per goal:
#   BENCH_SUMMARY<TAB>what<TAB>project ms<TAB>baseline<TAB>baseline ms<TAB>ratio<TAB>goal<TAB>met
# (bench/BenchSummary.h prints them; a program that measures otherwise prints
# the same line itself). A figure judged from several runs is their median
# followed by their range: "262.104 [240.310-290.002, 11 runs]". A program
# without such lines shows its benchmarks' medians instead; a program that
# fails shows its exit status and the last lines it printed. Exits 1 when a
# program failed or a goal was missed.
# Extra arguments go to every program, e.g.
#   scripts/bench.sh build --benchmark_repetitions=3
# PINLORE_BENCH_ONLY="bench_startup bench_rule_page" runs only the programs
# named (by file name).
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
export PINLORE_BENCH_RULES_150K="${PINLORE_BENCH_RULES_150K:-1}"

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
failed=0
errors=""
run_command_bench="$(cd "$(dirname "$0")/.." && pwd)/bench/run_command_startup.sh"
backend_stalls_bench="$(cd "$(dirname "$0")/.." && pwd)/bench/backend_stalls.sh"
for program in "$folder"/bench_* "$run_command_bench" "$backend_stalls_bench"; do
  [ -x "$program" ] && [ -f "$program" ] || continue
  name=$(basename "$program")
  if [ -n "${PINLORE_BENCH_ONLY:-}" ] && [[ " $PINLORE_BENCH_ONLY " != *" $name "* ]]; then
    continue
  fi
  echo "== $name" >&2
  if [ "$program" = "$run_command_bench" ] || [ "$program" = "$backend_stalls_bench" ]; then
    # A script, run with its own defaults (runs, seconds, attackers).
    output=$(bash "$program" 2>&1)
  else
    output=$("$program" "$@" 2>&1)
  fi
  status=$?
  # A line may follow a terminal colour code; whatever precedes the mark goes.
  lines=$(printf '%s\n' "$output" | sed -n "s/.*BENCH_SUMMARY"$'\t'"//p")
  if [ -n "$lines" ]; then
    printf '%s\n' "$lines" | sed "s/^/$name\t/" >> "$rows"
  fi
  if [ "$status" -ne 0 ]; then
    printf '%s\t%s\t-\t-\t-\t-\t-\tfailed (exit %s)\n' "$name" "(program)" "$status" >> "$rows"
    errors+="== $name (exit $status)"$'\n'"$(printf '%s\n' "$output" | grep -v BENCH_SUMMARY | tail -n 15)"$'\n'
    failed=1
  elif [ -z "$lines" ]; then
    # No goals of its own: its medians (or every row, without repetitions).
    medians=$(printf '%s\n' "$output" | sed 's/\x1b\[[0-9;]*m//g' | awk '
      /^BM_/ { if ($1 ~ /_(mean|stddev|cv)$/) next; if ($1 ~ /_median$/) m = 1;
               rows[++n] = $1 "\t" $2 " " $3 } END {
      for (i = 1; i <= n; ++i) if (!m || rows[i] ~ /_median\t/) print rows[i] }')
    if [ -n "$medians" ]; then
      printf '%s\n' "$medians" | awk -F'\t' -v p="$name" '{ printf "%s\t%s\t%s\t-\t-\t-\t-\t-\n", p, $1, $2 }' >> "$rows"
    else
      printf '%s\t%s\t-\t-\t-\t-\t-\tno result\n' "$name" "(program)" >> "$rows"
      errors+="== $name (no result)"$'\n'"$(printf '%s\n' "$output" | tail -n 15)"$'\n'
      failed=1
    fi
  fi
done

{
  printf 'program\twhat\tproject ms (median [range])\tbaseline\tbaseline ms\tratio\tgoal\tmet\n'
  cat "$rows"
} | column -t -s $'\t'
missed=$(awk -F'\t' '$NF == "no"' "$rows" | wc -l)
if [ -n "$errors" ]; then
  printf '\nErrors:\n%s' "$errors"
fi
if [ "$missed" -gt 0 ]; then
  echo "$missed goal(s) missed" >&2
  failed=1
fi
exit "$failed"
