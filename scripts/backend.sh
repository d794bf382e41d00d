#!/usr/bin/env bash
# The account backend for running the app on this machine: parse-server on a
# PostgreSQL cluster that persists between runs, both on 127.0.0.1 only.
#
#   scripts/backend.sh start    start it unless it runs; prints the settings
#                               the app needs as "export NAME=value" lines,
#                               so: eval "$(bash scripts/backend.sh start)";
#                               a backend that ran here before gets them
#                               printed (and its output closed) before it
#                               has started, so that the app can start at
#                               once and wait for it
#   scripts/backend.sh stop     stop it (the accounts stay)
#   scripts/backend.sh status   exit 0 while it runs
#   scripts/backend.sh env      print the settings of the running backend
#
# PINLORE_BACKEND_DIR chooses its folder (default: /var/lib/pinlore-backend as
# root, where PostgreSQL's own account can reach it, else
# ${XDG_DATA_HOME:-~/.local/share}/pinlore-backend); PINLORE_BACKEND_PORT its
# port (default: a free one).
#
# A start while the backend runs costs a few milliseconds: the check reads the
# process ids and asks the server's health address with bash alone, without
# starting a program. A backend is judged by that answer, not by the marks
# in its folder. Two starts at the same time both end with the one backend
# (the second waits for the first). The health address answers only while
# the database does, so a start mends a backend that runs in part.
# While it runs, a supervisor starts parse-server again whenever it ends, and
# PostgreSQL whenever it is gone (see <dir>/supervisor.log).
set -euo pipefail
cd "$(dirname "$0")/.."

harness="tools/parse-server/backend.sh"
if [ -n "${PINLORE_BACKEND_DIR:-}" ]; then
  dir="$PINLORE_BACKEND_DIR"
elif [ "$(id -u)" -eq 0 ]; then
  dir="/var/lib/pinlore-backend"
else
  dir="${XDG_DATA_HOME:-$HOME/.local/share}/pinlore-backend"
fi

print_env() { # [port]: the server's address on that port instead
  [ -f "$dir/client.env" ] || { echo "backend.sh: no backend settings in $dir" >&2; return 1; }
  local line
  while IFS= read -r line; do
    [[ "$line" =~ ^PINLORE_BACKEND_[A-Z_]*=[A-Za-z0-9:/._-]*$ ]] || continue
    [ -z "${1:-}" ] || [[ "$line" != PINLORE_BACKEND_SERVER_URL=* ]] \
      || line="PINLORE_BACKEND_SERVER_URL=http://127.0.0.1:$1/parse"
    echo "export $line"
  done <"$dir/client.env"
  return 0
}

# Whether process <pid> runs: a killed orphan that nothing reaped (a
# zombie) answers `kill -0` but runs no more.
process_runs() { # pid
  local stat
  kill -0 "$1" 2>/dev/null && IFS= read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  stat="${stat##*) }"
  [ "${stat%% *}" != Z ]
}

# Whether the backend runs and answers, in this shell alone (no program is
# started: on a loaded machine each one costs tens of milliseconds).
running() {
  local supervisor server port reply line
  [ -f "$dir/client.env" ] || return 1
  # (The error output goes first: a missing file is no message.)
  read -r supervisor 2>/dev/null <"$dir/supervisor.pid" && process_runs "$supervisor" || return 1
  read -r server 2>/dev/null <"$dir/server.pid" && process_runs "$server" || return 1
  while IFS= read -r line; do
    [[ "$line" =~ ^PINLORE_BACKEND_SERVER_URL=http://127\.0\.0\.1:([0-9]+)/parse$ ]] && port="${BASH_REMATCH[1]}"
  done <"$dir/client.env"
  [ -n "${port:-}" ] || return 1
  { exec 3<>"/dev/tcp/127.0.0.1/$port"; } 2>/dev/null || return 1
  printf 'GET /parse/health HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
  IFS= read -r -t 5 reply <&3 || reply=""
  exec 3<&-
  [[ "$reply" == "HTTP/1."[01]" 200"* ]]
}

# The sample clubs of the loopback directory, so that favourite clubs chosen
# there link to the backend and their courses reach a second device. Clubs
# already there are left alone, so this runs only after a start of the
# backend or when clubs were added to or removed from the folder since.
seed_clubs() { # started
  local clubs="tools/loopback/data/directory"
  [ "$1" = 1 ] || [ ! -f "$dir/.seeded" ] || [ "$clubs" -nt "$dir/.seeded" ] || return 0
  # One seeding at a time: two at once could both add a club.
  if flock -w 120 "$dir/.seed.lock" node tools/parse-server/seed-directory.js "$dir/config.json" "$clubs" >&2; then
    touch "$dir/.seeded"
  else
    echo "backend.sh: the sample clubs could not be added; favourite clubs stay on this device" >&2
  fi
}

case "${1:-}" in
  start)
    started=0
    if ! running; then
      if [ ! -d tools/parse-server/node_modules/parse-server ]; then
        echo "backend.sh: installing parse-server first (scripts/setup.sh)" >&2
        bash scripts/setup.sh >&2
      fi
      mkdir -p "$(dirname "$dir")"
      # A backend that ran here before comes back with its keys, on its
      # port or on the one asked for: its settings go out now, and whoever
      # reads them need not wait for the start (the app waits for the
      # backend itself). Port 0 asks for the last one (or a free one); a
      # port that is no number is left to the start, which refuses it.
      printed=""
      port="${PINLORE_BACKEND_PORT:-}"
      [ "$port" != 0 ] || port=""
      if [ -f "$dir/pg/data/PG_VERSION" ] && [[ "$port" =~ ^[0-9]*$ ]] \
        && printed="$(print_env "$port" 2>/dev/null)" && [ -n "$printed" ]; then
        printf '%s\n' "$printed"
        exec >/dev/null
        echo "backend.sh: the account backend (PostgreSQL and parse-server) is coming up in $dir; sign-in and sync wait for it" >&2
      else
        echo "backend.sh: starting the account backend (PostgreSQL and parse-server) in $dir; the first start takes up to a minute" >&2
      fi
      bash "$harness" start "$dir" "${PINLORE_BACKEND_PORT:-0}" >&2
      started=1
      if [ -n "$printed" ] && [ "$(print_env)" != "$printed" ]; then
        echo "backend.sh: the backend's settings changed while it started (its port was taken); an app started before reaches it after its next start" >&2
      fi
    fi
    seed_clubs "$started"
    print_env
    ;;
  stop) bash "$harness" stop "$dir" ;;
  status) bash "$harness" status "$dir" ;;
  env) print_env ;;
  *)
    echo "usage: scripts/backend.sh start|stop|status|env" >&2
    exit 2
    ;;
esac
