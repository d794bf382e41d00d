#!/usr/bin/env bash
# Stands in for the app when bench/run_command_startup.sh times the run
# command (PINLORE_RUN_PROGRAM): notes when it starts, does what the app does
# with the loopback services that can hold up their stop (it keeps the
# realtime database's event stream open), and notes when it ends.
#   PINLORE_STAND_IN_TIMES=<file>   gets "<start> <end>" in epoch microseconds
set -u
started="${EPOCHREALTIME/./}"
stream="${PINLORE_REALTIME_DATABASE_BASE_URL:-}"
if [ -n "$stream" ]; then
  # The stream is open once its first event has arrived.
  opened="$(mktemp)"
  curl -sN --max-time 20 --cacert "$PINLORE_HTTP_CA_FILE" -H 'Accept: text/event-stream' \
    "${stream}stand-in.json" >"$opened" 2>/dev/null &
  curl_pid=$!
  for _ in $(seq 200); do
    [ -s "$opened" ] && break
    sleep 0.01
  done
  # The app ends; its connections close with it.
  kill -KILL "$curl_pid" 2>/dev/null
  wait "$curl_pid" 2>/dev/null
  rm -f "$opened"
fi
ended="${EPOCHREALTIME/./}"
[ -z "${PINLORE_STAND_IN_TIMES:-}" ] || echo "$started $ended" >"$PINLORE_STAND_IN_TIMES"
