#!/usr/bin/env bash
# The loopback services (remote configuration, realtime database, file store,
# translations, club directory, the help and rule-changes pages) for running
# the app on a machine without outside servers.
# Sourced by run.sh:
#   source scripts/services.sh && services_start   # stopped again at exit
# or, to do other work while the program starts:
#   services_launch; ...; services_ready
# services_start builds the program when it is missing (run.sh builds it
# with the app), starts it on a free port of
# 127.0.0.1 over HTTPS with the build's test certificate, and exports the
# PINLORE_* settings that point the app at it. PINLORE_LOOPBACK=0 skips it
# (the app then uses pinlore.conf as it is).

services_start() {
  services_launch && services_ready
}

# Whether the services are wanted and their program and certificate built.
services_built() {
  local build="${PINLORE_BUILD_DIR:-build}"
  [ "${PINLORE_LOOPBACK:-1}" != "0" ] && [ -x "$build/tools/loopback/pinlore-loopback" ] \
    && [ -f "$build/tools/loopback/tls/server.pem" ]
}

# Whether a build since services_launch replaced the program or its
# certificate, so that the running services are the old ones.
services_replaced() {
  [ -n "${PINLORE_LOOPBACK_PID:-}" ] || return 1
  local build="${PINLORE_BUILD_DIR:-build}" launched="$PINLORE_LOOPBACK_STATE/launched"
  [ "$build/tools/loopback/pinlore-loopback" -nt "$launched" ] \
    || [ "$build/tools/loopback/tls/server.pem" -nt "$launched" ]
}

# Starts the program; services_ready waits for it and exports the settings.
services_launch() {
  [ "${PINLORE_LOOPBACK:-1}" = "0" ] && return 0
  local build="${PINLORE_BUILD_DIR:-build}"
  if ! services_built; then
    echo "services.sh: building the loopback services program" >&2
    cmake --build "$build" --target pinlore-loopback pinlore_loopback_tls
  fi
  local state
  state="$(mktemp -d)"
  PINLORE_LOOPBACK_STATE="$state"
  : >"$state/launched"
  # The control endpoints answer only requests with the token in
  # "$state/token" (mode 0600) in the header X-Pinlore-Control-Token.
  "$build/tools/loopback/pinlore-loopback" --port 0 --port-file "$state/port" --token-file "$state/token" \
    --tls "$build/tools/loopback/tls/server.pem" "$build/tools/loopback/tls/server.key" >"$state/log" 2>&1 &
  PINLORE_LOOPBACK_PID=$!
  trap services_stop EXIT
}

services_ready() {
  [ "${PINLORE_LOOPBACK:-1}" = "0" ] && return 0
  local state="$PINLORE_LOOPBACK_STATE" build="${PINLORE_BUILD_DIR:-build}"
  local waited=0
  until [ -s "$state/port" ]; do
    if ! kill -0 "$PINLORE_LOOPBACK_PID" 2>/dev/null || [ "$waited" -ge 1000 ]; then
      echo "loopback services did not start:" >&2
      cat "$state/log" >&2
      return 1
    fi
    services_pause
    waited=$((waited + 1))
  done
  local port=""
  # The file holds the number without a line end.
  read -r port <"$state/port" || [ -n "$port" ]
  local base="https://127.0.0.1:$port"
  export PINLORE_HTTP_CA_FILE="$PWD/$build/tools/loopback/tls/ca.pem"
  export PINLORE_REMOTE_CONFIG_BASE_URL="$base/config/"
  export PINLORE_REALTIME_DATABASE_BASE_URL="$base/db/"
  export PINLORE_FILE_STORE_BASE_URL="$base/storage/"
  export PINLORE_TRANSLATIONS_BASE_URL="$base/translations/"
  export PINLORE_DIRECTORY_BASE_URL="$base/directory/"
  export PINLORE_HOTELS_URL="$base/hotels/test/hotels3.json"
  export PINLORE_GEOCODING_BASE_URL="$base/geocoding/"
  # Help opens the page in the app's language ("{language}" is the app's).
  local help="$base/help/{language}/"
  export PINLORE_HELP_URL="${PINLORE_HELP_URL:-$help}"
  # "Rule Changes 2023" opens the sample page of the rule changes the same way.
  local changes="$base/rule-changes/{language}/"
  export PINLORE_RULES_CHANGES_URL="${PINLORE_RULES_CHANGES_URL:-$changes}"
  export PINLORE_MAP_TILE_URL="$base/tiles/map/{z}/{x}/{y}.png"
  export PINLORE_MAP_SATELLITE_TILE_URL="$base/tiles/satellite/{z}/{x}/{y}.png"
  export PINLORE_MAP_ATTRIBUTION="Sample tiles of the loopback services"
  # Sample placeholders: the loopback services accept any project and token.
  export PINLORE_TRANSLATIONS_PROJECT_ID="${PINLORE_TRANSLATIONS_PROJECT_ID:-sample-project}"
  export PINLORE_TRANSLATIONS_TOKEN="${PINLORE_TRANSLATIONS_TOKEN:-sample-token}"
  echo "loopback services on $base (pid $PINLORE_LOOPBACK_PID, control token in $state/token)" >&2
}

# Called once the app has ended (or before it starts, to replace the
# services): nobody waits for an answer then, so the program is not asked to
# finish what is in flight but ends at once. Waiting for it (up to a second
# of 10 ms pauses, which a busy machine stretches) kept the run command
# going well after the app.
services_stop() {
  if [ -n "${PINLORE_LOOPBACK_PID:-}" ]; then
    kill -KILL "$PINLORE_LOOPBACK_PID" 2>/dev/null || true
    wait "$PINLORE_LOOPBACK_PID" 2>/dev/null || true
    PINLORE_LOOPBACK_PID=
    # The control token goes with the services.
    rm -rf "$PINLORE_LOOPBACK_STATE"
  fi
}

# Ten milliseconds, without starting a program for it.
services_pause() {
  [ -n "${PINLORE_PAUSE_FD:-}" ] || exec {PINLORE_PAUSE_FD}<> <(:)
  read -rt 0.01 -u "$PINLORE_PAUSE_FD" || true
}
