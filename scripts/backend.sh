#!/usr/bin/env bash
# The account backend for running the app on this machine: parse-server on a
# PostgreSQL cluster that persists between runs, both on 127.0.0.1 only.
#
#   scripts/backend.sh start    start it unless it runs; prints the settings
#                               the app needs as "export NAME=value" lines,
#                               so: eval "$(bash scripts/backend.sh start)"
#   scripts/backend.sh stop     stop it (the accounts stay)
#   scripts/backend.sh status   exit 0 while it runs
#   scripts/backend.sh env      print the settings of the running backend
#
# PINLORE_BACKEND_DIR chooses its folder (default: /var/lib/pinlore-backend as
# root, where PostgreSQL's own account can reach it, else
# ${XDG_DATA_HOME:-~/.local/share}/pinlore-backend); PINLORE_BACKEND_PORT its
# port (default: a free one).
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

print_env() {
  [ -f "$dir/client.env" ] || { echo "backend.sh: no backend settings in $dir" >&2; return 1; }
  sed -n 's/^\(PINLORE_BACKEND_[A-Z_]*=[A-Za-z0-9:/._-]*\)$/export \1/p' "$dir/client.env"
}

case "${1:-}" in
  start)
    if ! bash "$harness" status "$dir"; then
      if [ ! -d tools/parse-server/node_modules/parse-server ]; then
        echo "backend.sh: installing parse-server first (scripts/setup.sh)" >&2
        bash scripts/setup.sh >&2
      fi
      mkdir -p "$(dirname "$dir")"
      echo "backend.sh: starting the account backend (PostgreSQL and parse-server) in $dir; the first start takes up to a minute" >&2
      bash "$harness" start "$dir" "${PINLORE_BACKEND_PORT:-0}" >&2
    fi
    # The clubs of the loopback directory, so that favourite clubs chosen
    # there link to the backend and their courses reach a second device.
    # Clubs already there are left alone.
    node tools/parse-server/seed-directory.js "$dir/config.json" tools/loopback/data/directory >&2 ||
      echo "backend.sh: the sample clubs could not be added; favourite clubs stay on this device" >&2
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
