#!/usr/bin/env bash
# A later start of the run command with nothing changed, the app replaced by a stand-in, quiet and on two busy processors; goals: the command adds <= 1 s before the app starts and ends <= 1 s after it.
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
# same two, as a busy two-core machine runs it. Goal for each: median at
# most 1 s. A timing on a loaded machine is no test, so this is a benchmark:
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
summary() { # what ms
  local met=no
  [ "$2" -le 1000 ] && met=yes
  [ "$met" = yes ] || missed=1
  # The line scripts/bench.sh reads from every benchmark.
  printf 'BENCH_SUMMARY\t%s\t%s\t-\t-\t-\t<= 1000 ms\t%s\n' "$1" "$2" "$met"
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

summary "run command start, nothing changed, quiet" "$quiet_start"
summary "run command start, nothing changed, 2 busy processors" "$loaded_start"
summary "run command end after the app's, quiet" "$quiet_end"
summary "run command end after the app's, 2 busy processors" "$loaded_end"
[ "$missed" = 0 ]
