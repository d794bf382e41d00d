#!/usr/bin/env bash
# A signed-in user's request time while four attackers send the costliest requests the backend accepts (and finds in the body of a GET, which it refuses), and while 16 clients of their own addresses send the costliest finds, beside its time on a quiet backend, and the app's find of a club's holes while 36 connections of one address send them; goal: the worst wait under 100 ms in each, and none of the app's finds refused.
#
# Starts a backend of its own in a temporary folder, runs
# bench/backend_stalls.js against it and removes it again. Clients on
# 127.0.0.1 are left out of the backend's limits per client address, so that
# the attackers' requests are accepted and cost what they cost, not refused.
# Each kind of request runs for the given seconds (default 10), with the
# given number of attackers (default 4), then the crowd (default 16, from
# 127.0.0.2 on, which the backend limits per address as any client), then
# many connections of one address (default 36, from 127.0.0.5) beside the
# app's find of a club's holes; the machine's load is printed first, since
# a busy machine stretches every figure.
#   bench/backend_stalls.sh [seconds per kind] [attackers] [crowd] [connections]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
dir="$(mktemp -d "${TMPDIR:-/tmp}/pinlore-stalls-XXXXXX")"
# PostgreSQL's own account must pass through to the backend's folder.
chmod 0711 "$dir"
trap 'bash tools/parse-server/backend.sh destroy "$dir/state" >/dev/null 2>&1; rm -rf "$dir"' EXIT
if ! PINLORE_BACKEND_LIMIT_127_0_0_1=0 bash tools/parse-server/backend.sh start "$dir/state" 0 >/dev/null \
  2>"$dir/start.log"; then
  cat "$dir/start.log" >&2
  exit 1
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
node bench/backend_stalls.js "$dir/state" "$@"
