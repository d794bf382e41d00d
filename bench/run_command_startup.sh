#!/usr/bin/env bash
# A later start of the run command with nothing changed, the app replaced by a stand-in, quiet and on two busy processors; goals: the command adds <= 0.5 s before the app starts and ends <= 1 s after it; two run commands at once both start their app; with the backend stopped, the real app's window within 1.5 s, quiet.
#
# What the run command (scripts/run.sh) adds around the app when nothing
# changed and the backend runs:
# - start: from the command's start to the app's (the set-up check, the
#   no-op build, the loopback services, the running backend's check);
# - end: from the app's end to the command's (the loopback services stop).
# The app is replaced by bench/run_command_stand_in.sh, which notes when it
# starts and ends and, as the app does, holds the realtime database's event
# stream open until it ends. Each is measured quiet, and loaded: the run
# command pinned to processors 0 and 1 beside two busy loops pinned to the
# same two, as a busy two-core machine runs it. Goals: median start at most
# 0.5 s, median end at most 1 s.
# Then two run commands started at once, three times, each time with a
# package file changed so that both have something to build: both must
# start their app and end well (the second waits for the first's build).
# Last, the first start of the day: the backend stopped (one of this
# benchmark's own, made once), the real app started by the run command with
# --quit-after-first-paint on a fresh home; timed from the command's start
# to the app's first paint, quiet. Goal: median at most 1.5 s (the app must
# not wait for the backend's start).
# A timing on a loaded machine is no test, so this is a benchmark:
#   bench/run_command_startup.sh [runs]
# The first call warms up (it may build and start the backend); the runs
# after it are timed. The backend is the run command's (PINLORE_BACKEND_DIR
# chooses another).
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
export PINLORE_RUN_PROGRAM="$PWD/bench/run_command_stand_in.sh"
export QT_QPA_PLATFORM=offscreen
times_file="$(mktemp)"
busy=()
stop_busy() {
  local pid
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
  busy=()
}
trap 'stop_busy; rm -f "$times_file"' EXIT
export PINLORE_STAND_IN_TIMES="$times_file"

bash scripts/run.sh >/dev/null 2>&1

median() {
  local sorted
  sorted=($(printf '%s\n' "$@" | sort -n))
  echo "${sorted[$(($# / 2))]}"
}

# Times <runs> starts (with the given prefix, e.g. taskset); sets starts[] and ends[] (ms).
measure() {
  starts=()
  ends=()
  local begin finish app_start app_end
  for _ in $(seq "$runs"); do
    : >"$times_file"
    begin="${EPOCHREALTIME/./}"
    "$@" bash scripts/run.sh >/dev/null 2>&1
    finish="${EPOCHREALTIME/./}"
    read -r app_start app_end <"$times_file" || { echo "the stand-in did not run" >&2; exit 1; }
    starts+=($(((app_start - begin) / 1000)))
    ends+=($(((finish - app_end) / 1000)))
  done
}

missed=0
summary() { # what ms limit-ms
  local met=no
  [ "$2" -le "$3" ] && met=yes
  [ "$met" = yes ] || missed=1
  # The line scripts/bench.sh reads from every benchmark.
  printf 'BENCH_SUMMARY\t%s\t%s\t-\t-\t-\t<= %s ms\t%s\n' "$1" "$2" "$3" "$met"
}

# Two run commands at once, each with its stand-in's times in a file of its
# own; the package file touched first gives both a build to do. Sets
# together_ok (both started their app and ended with 0) and together_ms
# (from the start until the later app started).
together() {
  local first second begin status_first status_second start_first start_second
  first="$(mktemp)"
  second="$(mktemp)"
  touch Resources/Colors.json
  begin="${EPOCHREALTIME/./}"
  PINLORE_STAND_IN_TIMES="$first" bash scripts/run.sh >/dev/null 2>&1 &
  local pid_first=$!
  PINLORE_STAND_IN_TIMES="$second" bash scripts/run.sh >/dev/null 2>&1 &
  local pid_second=$!
  wait "$pid_first" && status_first=0 || status_first=$?
  wait "$pid_second" && status_second=0 || status_second=$?
  together_ok=no
  if [ "$status_first" = 0 ] && [ "$status_second" = 0 ] && read -r start_first _ <"$first" \
    && read -r start_second _ <"$second"; then
    together_ok=yes
    together_ms=$(((start_first > start_second ? start_first : start_second) - begin))
    together_ms=$((together_ms / 1000))
  else
    echo "two at once: exit $status_first and $status_second" >&2
  fi
  rm -f "$first" "$second"
}

measure
echo "quiet: start (ms) ${starts[*]}; end after the app (ms) ${ends[*]}"
quiet_start="$(median "${starts[@]}")"
quiet_end="$(median "${ends[@]}")"

for _ in 1 2; do
  taskset -c 0,1 sh -c 'while :; do :; done' &
  busy+=($!)
done
measure taskset -c 0,1
stop_busy
echo "loaded: start (ms) ${starts[*]}; end after the app (ms) ${ends[*]}"
loaded_start="$(median "${starts[@]}")"
loaded_end="$(median "${ends[@]}")"

together_runs=()
together_failed=0
for _ in 1 2 3; do
  together
  if [ "$together_ok" = yes ]; then
    together_runs+=("$together_ms")
  else
    together_failed=$((together_failed + 1))
  fi
done
echo "two at once: both apps started after (ms) ${together_runs[*]:-none}; failed ${together_failed} of 3"

# CLOCK_MONOTONIC in nanoseconds, the clock of the app's first-paint line.
monotonic_ns() {
  python3 -c 'import time; print(time.monotonic_ns())'
}

# Sets stopped_runs[] (ms from the command's start to the app's first
# paint, each with the backend stopped first) and stopped_failed.
stopped_backend_starts() {
  local dir home begin output paint
  dir="$(mktemp -d "${TMPDIR:-/tmp}/pinlore-bench-backend-XXXXXX")"
  # PostgreSQL's own account must pass through to the backend's folder.
  chmod 0711 "$dir"
  home="$(mktemp -d)"
  stopped_runs=()
  stopped_failed=0
  local PINLORE_BACKEND_DIR="$dir/state"
  export PINLORE_BACKEND_DIR
  if ! bash scripts/backend.sh start >/dev/null 2>"$dir/first-start.log"; then
    cat "$dir/first-start.log" >&2
    stopped_failed="$runs"
  else
    for _ in $(seq "$runs"); do
      # The start that the last run left going on ends before the stop.
      bash scripts/backend.sh stop >/dev/null 2>&1 || true
      begin="$(monotonic_ns)"
      output="$(env -u PINLORE_RUN_PROGRAM PINLORE_HOME="$home" bash scripts/run.sh --quit-after-first-paint 2>/dev/null)" \
        || true
      paint="$(sed -n 's/^first-paint monotonic_ns=\([0-9]*\).*/\1/p' <<<"$output" | head -n1)"
      if [ -n "$paint" ]; then
        stopped_runs+=($(((paint - begin) / 1000000)))
      else
        stopped_failed=$((stopped_failed + 1))
      fi
    done
  fi
  bash tools/parse-server/backend.sh destroy "$dir/state" >/dev/null 2>&1 || true
  rm -rf "$dir" "$home"
}

stopped_backend_starts
echo "backend stopped: the app's first paint after (ms) ${stopped_runs[*]:-none}; failed ${stopped_failed} of ${runs}"

summary "run command start, nothing changed, quiet" "$quiet_start" 500
summary "run command start, nothing changed, 2 busy processors" "$loaded_start" 500
summary "run command end after the app's, quiet" "$quiet_end" 1000
summary "run command end after the app's, 2 busy processors" "$loaded_end" 1000
together_met=yes
[ "$together_failed" = 0 ] || { together_met=no; missed=1; }
printf 'BENCH_SUMMARY\t%s\t%s\t-\t-\t-\t%s\t%s\n' "two run commands at once, a package file changed, both apps started" \
  "$(median "${together_runs[@]:-0}")" "both start, 3 of 3" "$together_met"
if [ "$stopped_failed" = 0 ]; then
  summary "first start with the backend stopped: the app's first paint, quiet" "$(median "${stopped_runs[@]}")" 1500
else
  missed=1
  printf 'BENCH_SUMMARY\t%s\t-\t-\t-\t-\t%s\tno\n' "first start with the backend stopped: the app's first paint, quiet" \
    "<= 1500 ms, ${stopped_failed} of ${runs} without a first paint"
fi
[ "$missed" = 0 ]
