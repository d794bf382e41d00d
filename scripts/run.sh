#!/usr/bin/env bash
# Builds only the app (and the package content it reads) and starts it;
# without a display it runs on the offscreen platform. A later start with
# nothing changed spends well under a second here: the set-up is checked
# against a stamp and the build is one no-op call.
set -euo pipefail
# Parameter expansions rather than dirname and friends: each program started
# here costs tens of milliseconds on a busy machine, at every start.
script_path="$0"
[[ "$script_path" == */* ]] || script_path="./$script_path"
cd "${script_path%/*}/.."
# Run commands started at once take turns for the set-up and the build (a
# second one then finds nothing left to do) instead of writing the same
# files together; each then starts its own app. The lock goes with this
# script's process and is let go before anything lasting starts.
[ -d build ] || mkdir -p build
exec {build_lock}>build/.run-command.lock
if ! flock -n "$build_lock"; then
  echo "run.sh: another run command is building; this one continues when it is done" >&2
  flock "$build_lock"
fi
bash scripts/setup.sh
source scripts/compiler-cache.sh
if [ ! -f build/build.ninja ]; then
  echo "run.sh: configuring the build in build/ (first start only)" >&2
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  echo "run.sh: building Pinlore; the first build takes several minutes, later starts reuse it" >&2
fi
# The app, the package content it reads (rule books and their pictures), the
# loopback services program and its certificate; no tests, no benchmarks.
# One call, so that nothing changed costs one no-op build, and its progress
# shows while it works.
targets=(pinlore pinlore_rules_content pinlore_rule_pictures)
if [ "${PINLORE_LOOPBACK:-1}" != "0" ]; then
  targets+=(pinlore-loopback pinlore_loopback_tls)
fi
# The account backend (parse-server on PostgreSQL, loopback only) is checked,
# or started, while the build runs: the check mostly waits for the server's
# answer. It keeps running after the app ends, so accounts survive.
# PINLORE_BACKEND=0 skips it (the app then uses the [backend] settings of
# pinlore.conf).
# Its settings come through a pipe, which a stopped backend that ran here
# before (after a reboot, say) closes before it has started: the app starts
# at once, and its sign-in and sync wait for the backend to take
# connections (PINLORE_BACKEND_CONNECT_WAIT_SECONDS).
backend_settings=""
if [ "${PINLORE_BACKEND:-1}" != "0" ]; then
  exec {backend_settings}< <(bash scripts/backend.sh start {build_lock}>&-)
fi
# The outside services come from the loopback program (scripts/services.sh).
# When it is built already they start beside the build (their start is the
# longest wait after it), and again after it should the build replace them.
# Neither they nor the backend may hold the build lock.
source scripts/services.sh
services_early=0
if services_built; then
  services_launch {build_lock}>&-
  services_early=1
fi
# Ninja itself (cmake --build starts cmake first, which cost a third of a
# second on a busy machine); it uses every processor unless told.
jobs=()
[ -z "${PINLORE_JOBS:-}" ] || jobs=(-j "$PINLORE_JOBS")
ninja -C build "${jobs[@]}" "${targets[@]}"
exec {build_lock}>&-
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi
if [ "$services_early" = 0 ]; then
  services_launch
elif services_replaced; then
  services_stop
  services_launch
fi
if [ -n "$backend_settings" ]; then
  # Everything it printed, once it has closed its output; a backend that
  # cannot start has said why, and the app then starts without its settings.
  settings=""
  IFS= read -r -d '' -u "$backend_settings" settings || true
  exec {backend_settings}<&-
  eval "$settings"
  export PINLORE_BACKEND_CONNECT_WAIT_SECONDS="${PINLORE_BACKEND_CONNECT_WAIT_SECONDS:-90}"
fi
services_ready
# The GPS tab follows a sample walk over the sample course "Alder" (a
# packaged NMEA log); PINLORE_LOCATION_NMEA names another log, and set empty
# it leaves the position to the machine's positioning service.
export PINLORE_LOCATION_NMEA="${PINLORE_LOCATION_NMEA-sample-walk.nmea}"
# PINLORE_RUN_PROGRAM replaces the app (bench/run_command_startup.sh times
# the script alone with it).
# The app runs as a child this script waits for, so that a signal to the
# script reaches the app (a shell waiting for a foreground child would hold
# the signal until the child ends), and the loopback services stop (on
# EXIT) once the app has ended, never before.
"${PINLORE_RUN_PROGRAM:-./build/Classes/pinlore}" "$@" &
app_pid=$!
trap 'kill -TERM "$app_pid" 2>/dev/null || true' TERM INT HUP
status=0
while :; do
  wait "$app_pid" && status=0 || status=$?
  kill -0 "$app_pid" 2>/dev/null || break
done
exit "$status"
