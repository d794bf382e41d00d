#!/usr/bin/env bash
# Keeps parse-server running for backend.sh: starts it, and whenever it exits
# logs why (exit code or signal, and the server's last words) to
# <dir>/supervisor.log and starts it again. Quick failures back off: the pause
# doubles from half a second up to 30 s, and a server that ran a minute or
# more is restarted after the shortest pause again. TERM (backend.sh stop)
# stops the server and then this loop.
#
#   supervise.sh <dir>      (started by backend.sh start, never by hand)
#
# <dir>/server.pid always names the running server; <dir>/ready appears
# once it serves requests (server.js writes it).
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dir="$1"
log="$dir/supervisor.log"
shortest_ms=500
longest_ms=30000
steady_seconds=60

child=""
pause=""
stopping=0
stop_child() {
  stopping=1
  [ -z "$child" ] || kill -TERM "$child" 2>/dev/null
  [ -z "$pause" ] || kill -TERM "$pause" 2>/dev/null
}
trap stop_child TERM INT HUP

note() {
  printf '%s supervise.sh: %s\n' "$(date -u +%Y-%m-%dT%H:%M:%SZ)" "$*" >>"$log"
}

# How process <pid> ended, from its wait status.
exit_reason() { # status
  if [ "$1" -gt 128 ]; then
    echo "signal $(kill -l "$(($1 - 128))" 2>/dev/null || echo "$(($1 - 128))")"
  else
    echo "exit code $1"
  fi
}

# The server's own account of a failure, from what it logged since byte <offset>.
last_words() { # offset
  tail -c "+$(($1 + 1))" "$dir/parse-server.log" 2>/dev/null | tail -n 40 |
    grep -a -m1 -E 'uncaught exception|failed to start|Unable to listen|could not listen' | cut -c1-240
}

delay_ms=$shortest_ms
cd "$here" || exit 1
while [ "$stopping" = 0 ]; do
  rm -f "$dir/ready"
  started=$SECONDS
  offset="$(stat -c %s "$dir/parse-server.log" 2>/dev/null || echo 0)"
  node server.js "$dir/config.json" >>"$dir/parse-server.log" 2>&1 </dev/null &
  child=$!
  echo "$child" >"$dir/server.pid"
  # A trapped signal ends `wait` early; wait until the server has really gone.
  status=0
  while :; do
    wait "$child"
    status=$?
    kill -0 "$child" 2>/dev/null || break
  done
  [ "$stopping" = 0 ] || break
  ran=$((SECONDS - started))
  [ "$ran" -lt "$steady_seconds" ] || delay_ms=$shortest_ms
  words="$(last_words "$offset")"
  note "parse-server (process $child) ended with $(exit_reason "$status") after ${ran}s${words:+: $words};" \
    "starting it again in $((delay_ms / 1000)).$(((delay_ms % 1000) / 100))s"
  sleep "$((delay_ms / 1000)).$(((delay_ms % 1000) / 100))" &
  pause=$!
  wait "$pause" 2>/dev/null
  pause=""
  delay_ms=$((delay_ms * 2))
  [ "$delay_ms" -le "$longest_ms" ] || delay_ms=$longest_ms
done
rm -f "$dir/ready" "$dir/server.pid"
note "stopped"
