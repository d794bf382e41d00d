#!/usr/bin/env bash
# A later start of the run command with nothing changed, the app replaced by `true`, warm (after one warm-up start); goal: median <= 1 s.
#
# How much a later start of the run command (scripts/run.sh) adds to the
# app's own start when nothing changed: the set-up check, the no-op build,
# the loopback services and the (already running) backend. The app itself
# is replaced by `true`, so the time is the script's alone. Target: at most
# 1 s. A timing on a loaded machine is no test, so this is a benchmark:
#   bench/run_command_startup.sh [runs]
# The first call warms up (it may build and start the backend); the runs
# after it are timed and printed with their median.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
export PINLORE_RUN_PROGRAM=true
export QT_QPA_PLATFORM=offscreen
bash scripts/run.sh >/dev/null 2>&1
times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  bash scripts/run.sh >/dev/null 2>&1
  end=$(date +%s%N)
  times+=($(((end - start) / 1000000)))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
median=${sorted[$((runs / 2))]}
echo "run command overhead (ms): ${times[*]}; median ${median} (target: 1000)"
met=no
[ "$median" -le 1000 ] && met=yes
# The line scripts/bench.sh reads from every benchmark.
printf 'BENCH_SUMMARY\trun command overhead, nothing changed\t%s\t-\t-\t-\t<= 1000 ms\t%s\n' "$median" "$met"
[ "$met" = yes ]
