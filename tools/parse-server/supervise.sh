#!/usr/bin/env bash
# Keeps the backend running for backend.sh: starts parse-server, and whenever
# it exits logs why (exit code or signal, and the server's last words) to
# <dir>/supervisor.log and starts it again; and watches PostgreSQL (which
# backend.sh started), starting it again whenever it is gone. Quick failures
# back off: the pause doubles from half a second up to 30 s, and a process
# that ran a minute or more is restarted after the shortest pause again.
# TERM (backend.sh stop) stops the server and then this loop; the database
# is backend.sh's to stop.
#
#   supervise.sh <dir>      (started by backend.sh start, never by hand)
#
# <dir>/server.pid always names the running server, <dir>/postgres.pid the
# running database (written as soon as a start of it takes connections);
# <dir>/ready appears once the server serves requests (server.js writes it).
#
# The record must survive a full disk, when it matters most: the log keeps
# 64 KiB allocated past its end, and a line that still can't be written waits
# here and goes out with the next one.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=postgres.sh
source "$here/postgres.sh"
dir="$1"
log="$dir/supervisor.log"
shortest_ms=500
longest_ms=30000
steady_seconds=60
tick=0.5
# How long a start of PostgreSQL may take (its recovery after a crash).
pg_start_seconds=60
reserve_bytes=65536

child=""
ticker=""
stopping=0
stop_child() {
  stopping=1
  [ -z "$child" ] || kill -TERM "$child" 2>/dev/null
  [ -z "$ticker" ] || kill -TERM "$ticker" 2>/dev/null
}
trap stop_child TERM INT HUP

unwritten=""
keep_reserve() {
  fallocate -n -o "$(stat -c %s "$log" 2>/dev/null || echo 0)" -l "$reserve_bytes" "$log" 2>/dev/null || true
}
write_notes() {
  [ -n "$unwritten" ] || return 0
  if printf '%s' "$unwritten" >>"$log" 2>/dev/null; then
    unwritten=""
    keep_reserve
  fi
}
note() {
  unwritten+="$(date -u +%Y-%m-%dT%H:%M:%SZ) supervise.sh: $*"$'\n'
  write_notes
}

now_ms() {
  local micro="${EPOCHREALTIME/[.,]/}"
  echo $((micro / 1000))
}
pause_text() { # ms
  echo "$(($1 / 1000)).$((($1 % 1000) / 100))s"
}
doubled() { # ms
  local next=$(($1 * 2))
  echo $((next > longest_ms ? longest_ms : next))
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

# --- parse-server
server_delay_ms=$shortest_ms
server_due_ms=0
started=0
offset=0
start_server() {
  rm -f "$dir/ready"
  started=$SECONDS
  offset="$(stat -c %s "$dir/parse-server.log" 2>/dev/null || echo 0)"
  node server.js "$dir/config.json" >>"$dir/parse-server.log" 2>&1 </dev/null &
  child=$!
  echo "$child" >"$dir/server.pid"
}
server_ended() { # status
  local ran=$((SECONDS - started)) words
  [ "$ran" -lt "$steady_seconds" ] || server_delay_ms=$shortest_ms
  words="$(last_words "$offset")"
  note "parse-server (process $child) ended with $(exit_reason "$1") after ${ran}s${words:+: $words};" \
    "starting it again in $(pause_text "$server_delay_ms")"
  server_due_ms=$(($(now_ms) + server_delay_ms))
  server_delay_ms="$(doubled "$server_delay_ms")"
  child=""
}

# --- PostgreSQL
pg_pid=""
pg_up_since=$SECONDS
pg_delay_ms=$shortest_ms
pg_due_ms=0
read -r pg_pid <"$dir/postgres.pid" 2>/dev/null
pg_adopt() { # pid
  pg_pid="$1"
  pg_up_since=$SECONDS
  echo "$1" >"$dir/postgres.pid"
  note "PostgreSQL runs again (process $1)"
}
watch_postgres() {
  local pid
  if pid="$(pg_running_pid)"; then
    [ "$pid" = "$pg_pid" ] || pg_adopt "$pid"
    [ $((SECONDS - pg_up_since)) -lt "$steady_seconds" ] || pg_delay_ms=$shortest_ms
    return 0
  fi
  [ "$(now_ms)" -ge "$pg_due_ms" ] || return 0
  note "PostgreSQL (process ${pg_pid:-unknown}) is not running; starting it" \
    "(next try in $(pause_text "$pg_delay_ms") unless it runs; see $pg_root/postgres.log)"
  # Waits until it takes connections, then names it at once: parse-server
  # reconnects as soon as it can, and whoever reads postgres.pid then must
  # not find the process that died.
  if pg_start "$pg_start_seconds" && pid="$(pg_running_pid)"; then
    pg_adopt "$pid"
  fi
  pg_due_ms=$(($(now_ms) + pg_delay_ms))
  pg_delay_ms="$(doubled "$pg_delay_ms")"
}

if ! pg_read_settings "$dir"; then
  note "no usable $dir/postgres.env; not started"
  exit 1
fi
keep_reserve
cd "$here" || exit 1
while [ "$stopping" = 0 ]; do
  write_notes
  watch_postgres
  [ -n "$child" ] || [ "$(now_ms)" -lt "$server_due_ms" ] || start_server
  sleep "$tick" &
  ticker=$!
  # Back at once when the server ends, else after a tick. Whether it ended
  # is asked of the process itself: `wait -n` does not report a child that
  # ended while the loop was busy elsewhere.
  if [ -n "$child" ]; then
    wait -n "$child" "$ticker"
  else
    wait "$ticker"
  fi
  [ "$stopping" = 0 ] || break
  if [ -n "$child" ] && ! kill -0 "$child" 2>/dev/null; then
    wait "$child"
    server_ended $?
  fi
  kill "$ticker" 2>/dev/null
  wait "$ticker" 2>/dev/null
  ticker=""
done
# A trapped signal ends `wait` early; wait until the server has really gone.
while [ -n "$child" ] && kill -0 "$child" 2>/dev/null; do
  wait "$child"
done
rm -f "$dir/ready" "$dir/server.pid"
note "stopped"
write_notes
