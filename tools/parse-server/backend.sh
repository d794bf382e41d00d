#!/usr/bin/env bash
# Starts and stops Pinlore's account backend on loopback: a private PostgreSQL 15
# cluster and parse-server on top of it, both bound to 127.0.0.1 only.
#
#   backend.sh start <dir> <port>   start (creating the cluster in <dir>/pg on first use);
#                                   port 0 picks a free one (client.env tells which)
#   backend.sh stop <dir>           stop both, by process id, with bounded waits
#   backend.sh fresh <dir> <port>   destroy, then start with a new cluster
#   backend.sh destroy <dir>        stop, then remove <dir> with everything in it
#   backend.sh status <dir>         exit 0 when parse-server answers its health check
#
# A running backend is judged by its health answer (which needs the
# database too), never by marks in <dir> alone. A start with port 0 keeps
# the port of the backend's last start when it is free, so that settings
# printed before (client.env) stay good.
# start, stop, fresh and destroy take a lock in <dir> (flock on <dir>/.lock):
# a second start waits for the first and then finds the backend running,
# which is no error; a start that finds a backend running only in part (its
# supervisor or database gone, or no answer within the time-out) stops what
# is left and starts it anew. parse-server runs under supervise.sh, which
# starts it again whenever it exits, and PostgreSQL whenever it is gone
# (logged to <dir>/supervisor.log).
#
# <dir> holds the state: config.json (mode 0600, master key and database password),
# client.env (what a client needs: application id, client key, server address),
# mail.jsonl (the mails the server would have sent), the logs and the cluster.
# The master key is made anew at every start and never leaves config.json.
# PostgreSQL refuses to run as root; as root the cluster runs as the unprivileged
# "postgres" account (or "nobody" where that is missing).
# Optional environment: PINLORE_BACKEND_APPLICATION_ID and PINLORE_BACKEND_CLIENT_KEY
# fix the ids of a new state folder; PINLORE_BACKEND_WAIT the start time-out (s);
# PINLORE_BACKEND_OWN_SESSION=0 keeps parse-server in the caller's session;
# PINLORE_BACKEND_KEEP_LOGS=<folder> has destroy copy the logs there first.
# Limits per client address (0 turns one off): PINLORE_BACKEND_REQUEST_LIMIT
# requests in 10 minutes (default 12000: a first synchronisation of 500 rounds
# sends about 5,000), PINLORE_BACKEND_SIGN_IN_LIMIT log-ins, password checks,
# sign-ups and reset mails in 15 minutes (default 20);
# PINLORE_BACKEND_LIMIT_127_0_0_1=0 leaves clients on 127.0.0.1 out of both
# (the test run, whose programs share one backend from there).
# PINLORE_BACKEND_RESET_ADDRESSES: how many addresses get reset mails in an
# hour, all clients together (default 10000; each gets 3 at most).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=postgres.sh
source "$here/postgres.sh"
pg_bin="${PINLORE_PG_BIN:-/usr/lib/postgresql/15/bin}"
wait_seconds="${PINLORE_BACKEND_WAIT:-90}"
request_limit="${PINLORE_BACKEND_REQUEST_LIMIT:-12000}"
sign_in_limit="${PINLORE_BACKEND_SIGN_IN_LIMIT:-20}"
limit_local_client="${PINLORE_BACKEND_LIMIT_127_0_0_1:-1}"
reset_addresses="${PINLORE_BACKEND_RESET_ADDRESSES:-10000}"

die() {
  echo "backend.sh: $*" >&2
  exit 1
}

# What the start is doing, on stderr (stdout stays for the settings), so
# that a first start, which takes half a minute, never looks stuck.
step() {
  echo "backend.sh: $*" >&2
}

usage() {
  echo "usage: backend.sh start|fresh <dir> <port> | stop|destroy|status <dir>" >&2
  exit 2
}

random_hex() { # bytes
  od -An -N"$1" -tx1 /dev/urandom | tr -d ' \n'
}

free_port() {
  node -e 'const s=require("net").createServer();s.listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close();});'
}

# A free port other than <taken>.
free_port_besides() { # taken
  local port
  for _ in 1 2 3 4 5 6 7 8; do
    port="$(free_port)"
    [ "$port" = "$1" ] || { echo "$port"; return 0; }
  done
  die "no free port besides $1"
}

# Holds <dir>/.lock until this script ends; a second start of the same
# backend waits here for the first. Children that outlive the script
# (PostgreSQL, the supervisor) must not inherit the descriptor.
lock_dir() { # dir
  mkdir -p "$1"
  exec 9>>"$1/.lock"
  if ! flock -n 9; then
    step "another start or stop of $1 is running; waiting for it"
    # A first start waits for the database, then for the server, each up to
    # the time-out, after making the cluster: a start behind it waits as long.
    local seconds=$((wait_seconds * 3))
    flock -w "$seconds" 9 || die "$1 stayed locked for ${seconds}s"
  fi
}

# True when parse-server answers its health check on <port>.
answers() { # port
  local reply
  { exec 3<>"/dev/tcp/127.0.0.1/$1"; } 2>/dev/null || return 1
  printf 'GET /parse/health HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
  IFS= read -r -t 5 reply <&3 || reply=""
  exec 3<&-
  [[ "$reply" == "HTTP/1."[01]" 200"* ]]
}

# The port of a backend's parse-server, from its configuration.
server_port() { # dir
  [ -f "$1/client.env" ] || return 1
  sed -n 's|^PINLORE_BACKEND_SERVER_URL=http://127.0.0.1:\([0-9]*\)/parse$|\1|p' "$1/client.env"
}

# True when a server could listen on 127.0.0.1:<port> now.
port_free() { # port
  node -e 'const s=require("net").createServer();s.once("error",()=>process.exit(1));s.listen(Number(process.argv[1]),"127.0.0.1",()=>s.close());' "$1"
}

alive() { # pid
  process_runs "$1"
}

# Sends TERM (or the given signal), waits up to <seconds>, then KILL.
stop_pid() { # pid seconds [signal]
  local pid="$1" seconds="$2" signal="${3:-TERM}" i
  alive "$pid" || return 0
  kill "-$signal" "$pid" 2>/dev/null || true
  for ((i = 0; i < seconds * 10; i++)); do
    alive "$pid" || return 0
    sleep 0.1
  done
  echo "backend.sh: process $pid did not stop in ${seconds}s; killing it" >&2
  kill -KILL "$pid" 2>/dev/null || true
}

# The account that runs PostgreSQL (as_pg in postgres.sh runs a command as it).
pg_user=""
choose_pg_user() {
  if [ "$(id -u)" -eq 0 ]; then
    if id postgres >/dev/null 2>&1; then
      pg_user=postgres
    else
      pg_user=nobody
    fi
  fi
}

json_field() { # file key
  node -e 'const c=JSON.parse(require("fs").readFileSync(process.argv[1],"utf8"));process.stdout.write(String(c[process.argv[2]] ?? ""));' "$1" "$2"
}

start() {
  local dir="$1" port="$2"
  [[ "$port" =~ ^[0-9]+$ ]] && [ "$port" -lt 65536 ] || die "bad port: $port"
  [[ "$request_limit" =~ ^[0-9]+$ ]] || die "bad PINLORE_BACKEND_REQUEST_LIMIT: $request_limit"
  [[ "$sign_in_limit" =~ ^[0-9]+$ ]] || die "bad PINLORE_BACKEND_SIGN_IN_LIMIT: $sign_in_limit"
  [[ "$reset_addresses" =~ ^[1-9][0-9]*$ ]] || die "bad PINLORE_BACKEND_RESET_ADDRESSES: $reset_addresses"
  [ -x "$pg_bin/initdb" ] || die "PostgreSQL 15 is missing ($pg_bin); run scripts/setup.sh"
  command -v node >/dev/null || die "node is missing; run scripts/setup.sh"
  [ -d "$here/node_modules/parse-server" ] || die "parse-server is not installed; run scripts/setup.sh (npm ci in tools/parse-server)"

  mkdir -p "$dir"
  dir="$(cd "$dir" && pwd)"
  if [ -f "$dir/supervisor.pid" ] && alive "$(cat "$dir/supervisor.pid")"; then
    # Started before (perhaps by a start that ran at the same time as this
    # one); its supervisor may be starting the server or the database again.
    local i running_port
    running_port="$(server_port "$dir")" || die "running in $dir without client.env"
    for ((i = 0; i < wait_seconds * 10; i++)); do
      if status "$dir"; then
        step "already running in $dir"
        echo "parse-server on http://127.0.0.1:$running_port/parse (process $(cat "$dir/server.pid"))"
        return 0
      fi
      alive "$(cat "$dir/supervisor.pid" 2>/dev/null)" || break
      sleep 0.1
    done
    # Half dead: whatever still runs goes, and the backend starts anew on
    # its port, with its accounts.
    step "the backend in $dir does not answer; starting it again (see $dir/supervisor.log)"
    port="$running_port"
  fi
  # Whatever a run that ended badly left behind goes first.
  stop "$dir"
  if [ "$port" -eq 0 ]; then
    local last_port
    last_port="$(server_port "$dir" 2>/dev/null)" || last_port=""
    if [ -n "$last_port" ] && port_free "$last_port"; then
      port="$last_port"
    else
      port="$(free_port)"
      [ -z "$last_port" ] || step "port $last_port is taken; the backend moves to port $port"
    fi
  fi
  choose_pg_user
  if [ -n "$pg_user" ]; then
    # The cluster's account must reach <dir>/pg; nothing else in <dir> is readable to it.
    chmod 0711 "$dir"
    as_pg test -x "$dir" || die "$dir is not reachable for the account $pg_user; choose a folder outside /root"
  else
    chmod 0700 "$dir"
  fi
  umask 077

  pg_root="$dir/pg"
  local admin_password db_password
  local secrets="$dir/secrets.json"
  if [ ! -f "$pg_root/data/PG_VERSION" ]; then
    step "creating the database cluster (first start only)"
    rm -rf "$pg_root"
    mkdir -p "$pg_root"
    [ -z "$pg_user" ] || chown "$pg_user" "$pg_root"
    chmod 0700 "$pg_root"
    admin_password="$(random_hex 24)"
    db_password="$(random_hex 24)"
    printf '%s\n' "$admin_password" >"$pg_root/pwfile"
    [ -z "$pg_user" ] || chown "$pg_user" "$pg_root/pwfile"
    if ! as_pg "$pg_bin/initdb" -D "$pg_root/data" -U pinlore_admin --pwfile="$pg_root/pwfile" \
      --auth-local=scram-sha-256 --auth-host=scram-sha-256 -E UTF8 --locale=C >"$dir/initdb.log" 2>&1; then
      rm -f "$pg_root/pwfile"
      die "initdb failed; see $dir/initdb.log"
    fi
    rm -f "$pg_root/pwfile"
    local app_id="${PINLORE_BACKEND_APPLICATION_ID:-$(random_hex 20)}"
    local client_key="${PINLORE_BACKEND_CLIENT_KEY:-$(random_hex 20)}"
    # Secrets reach child processes through their environment or files of mode
    # 0600, never their command line (any local user can read /proc/*/cmdline).
    PINLORE_SECRET_ADMIN="$admin_password" PINLORE_SECRET_DB="$db_password" \
      PINLORE_SECRET_APP_ID="$app_id" PINLORE_SECRET_CLIENT_KEY="$client_key" \
      node -e 'const e=process.env;require("fs").writeFileSync(process.argv[1], JSON.stringify({adminPassword:e.PINLORE_SECRET_ADMIN,dbPassword:e.PINLORE_SECRET_DB,appId:e.PINLORE_SECRET_APP_ID,clientKey:e.PINLORE_SECRET_CLIENT_KEY}), {mode:0o600});' \
      "$secrets"
    touch "$dir/.new-cluster"
  fi
  [ -f "$secrets" ] || die "$secrets is missing; remove $pg_root to start afresh"
  admin_password="$(json_field "$secrets" adminPassword)"
  db_password="$(json_field "$secrets" dbPassword)"

  pg_port="$(free_port_besides "$port")"
  pg_write_settings "$dir"
  step "starting PostgreSQL"
  rm -f "$pg_root/postgres.log"
  [ -z "$pg_user" ] || { touch "$pg_root/postgres.log"; chown "$pg_user" "$pg_root/postgres.log"; }
  pg_start "$wait_seconds" || die "PostgreSQL did not start; see $pg_root/postgres.log"
  head -n1 "$pg_root/data/postmaster.pid" >"$dir/postgres.pid"

  if [ -f "$dir/.new-cluster" ]; then
    step "creating the account database (first start only)"
    # Both passwords travel in psql's environment; the script reads the new one
    # from there.
    if ! PGPASSWORD="$admin_password" PINLORE_SECRET_DB="$db_password" "$pg_bin/psql" -q -v ON_ERROR_STOP=1 \
      -h 127.0.0.1 -p "$pg_port" -U pinlore_admin -d postgres >"$dir/psql.log" 2>&1 <<'SQL'; then
\getenv pw PINLORE_SECRET_DB
CREATE ROLE parse LOGIN PASSWORD :'pw';
CREATE DATABASE parse OWNER parse;
SQL
      stop "$dir"
      die "creating the database failed; see $dir/psql.log"
    fi
    rm -f "$dir/.new-cluster"
  fi
  # The geometry functions of the clubs-nearby query; a cluster made before
  # they were installed gets them at its next start.
  if ! PGPASSWORD="$admin_password" "$pg_bin/psql" -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$pg_port" \
    -U pinlore_admin -d parse -c 'CREATE EXTENSION IF NOT EXISTS postgis' >"$dir/psql.log" 2>&1; then
    step "PostGIS is missing (scripts/setup.sh installs it); the backend refuses queries of clubs nearby"
  fi

  local app_id client_key master_key
  app_id="$(json_field "$secrets" appId)"
  client_key="$(json_field "$secrets" clientKey)"
  master_key="$(random_hex 20)"
  PINLORE_SECRET_MASTER_KEY="$master_key" PINLORE_SECRET_DB="$db_password" node -e '
    const [file, appId, clientKey, port, pgPort, requestLimit, signInLimit, limitLocal, resetAddresses] =
      process.argv.slice(1);
    const { PINLORE_SECRET_MASTER_KEY: masterKey, PINLORE_SECRET_DB: pw } = process.env;
    const config = { appId, clientKey, masterKey, port: Number(port),
      databaseURI: `postgres://parse:${pw}@127.0.0.1:${pgPort}/parse`,
      requestLimit: Number(requestLimit), signInLimit: Number(signInLimit), limitLocalClient: limitLocal !== "0",
      resetAddresses: Number(resetAddresses) };
    require("fs").writeFileSync(file, JSON.stringify(config), { mode: 0o600 });' \
    "$dir/config.json" "$app_id" "$client_key" "$port" "$pg_port" "$request_limit" "$sign_in_limit" \
    "$limit_local_client" "$reset_addresses"

  if [ -f "$dir/.schema-ready" ]; then
    step "starting parse-server"
  else
    step "starting parse-server; its first start sets up its tables, which takes a while"
  fi
  rm -f "$dir/ready" "$dir/server.pid"
  # A session of its own keeps the server out of the terminal's job control:
  # a Ctrl-C that ends the app leaves it running. The test run keeps it in
  # the run's session instead, because a session is also a scheduling group:
  # with the run's own session busy, the kernel left a server in a session
  # of its own without any CPU for up to 45 s, and every test waiting on it
  # failed. (PostgreSQL's processes take sessions of their own whatever we
  # do, and there wait a few seconds at times.)
  local session=(setsid)
  [ "${PINLORE_BACKEND_OWN_SESSION:-1}" != 0 ] || session=()
  : >"$dir/parse-server.log"
  local log_start
  log_start="$(stat -c %s "$dir/supervisor.log" 2>/dev/null || echo 0)"
  # The supervisor starts the server, and starts it again whenever it ends.
  (exec "${session[@]}" bash "$here/supervise.sh" "$dir" >>"$dir/supervisor.log" 2>&1 </dev/null 9>&-) &
  local supervisor=$!
  echo "$supervisor" >"$dir/supervisor.pid"

  # Ready when the server says so, answers on its port, and PostgreSQL
  # answers on its own.
  local i pid=""
  for ((i = 0; i < wait_seconds * 10; i++)); do
    if [ -f "$dir/ready" ] && answers "$port" \
      && "$pg_bin/pg_isready" -q -h 127.0.0.1 -p "$pg_port" -t 5 >/dev/null 2>&1; then
      pid="$(cat "$dir/server.pid")"
      break
    fi
    if ! alive "$supervisor" || tail -c "+$((log_start + 1))" "$dir/supervisor.log" 2>/dev/null | grep -q "ended with"; then
      stop "$dir"
      die "parse-server exited while starting; see $dir/parse-server.log"
    fi
    if [ "$i" -gt 0 ] && [ $((i % 100)) -eq 0 ]; then
      step "still waiting for parse-server ($((i / 10)) s)"
    fi
    sleep 0.1
  done
  if [ -z "$pid" ]; then
    stop "$dir"
    die "parse-server did not start within ${wait_seconds}s; see $dir/parse-server.log"
  fi
  touch "$dir/.schema-ready"
  step "account backend ready after ${SECONDS}s"

  cat >"$dir/client.env" <<EOF
PINLORE_BACKEND_APPLICATION_ID=$app_id
PINLORE_BACKEND_CLIENT_KEY=$client_key
PINLORE_BACKEND_SERVER_URL=http://127.0.0.1:$port/parse
EOF
  chmod 0644 "$dir/client.env"
  echo "parse-server on http://127.0.0.1:$port/parse (process $pid), PostgreSQL on 127.0.0.1:$pg_port"
}

stop() {
  local dir="$1"
  [ -d "$dir" ] || return 0
  if [ -f "$dir/supervisor.pid" ]; then
    # First the supervisor, so that nothing starts the server again; it
    # stops the server on its way out.
    stop_pid "$(cat "$dir/supervisor.pid")" 15
    rm -f "$dir/supervisor.pid"
  fi
  if [ -f "$dir/server.pid" ]; then
    stop_pid "$(cat "$dir/server.pid")" 10
    rm -f "$dir/server.pid" "$dir/ready"
  fi
  if [ -f "$dir/postgres.pid" ]; then
    # SIGINT is PostgreSQL's fast shutdown: it ends open sessions and stops.
    stop_pid "$(cat "$dir/postgres.pid")" 30 INT
    rm -f "$dir/postgres.pid"
  fi
}

# Whether <dir> is a backend's folder (or empty but for the lock).
is_backend_dir() { # dir
  [ -f "$1/secrets.json" ] || [ -f "$1/config.json" ] || [ -z "$(ls -A "$1" | grep -vxF .lock)" ]
}

# Copies the logs of the server, its supervisor and the database to
# $PINLORE_BACKEND_KEEP_LOGS (when set), replacing those of an earlier copy:
# what a failed run saw outlives the backend's folder.
keep_logs() { # dir
  local keep="${PINLORE_BACKEND_KEEP_LOGS:-}" log
  [ -n "$keep" ] || return 0
  mkdir -p "$keep" || return 0
  for log in "$1/parse-server.log" "$1/supervisor.log" "$1/psql.log" "$1/pg/postgres.log"; do
    [ -f "$log" ] && cp -f "$log" "$keep/" 2>/dev/null || true
  done
}

destroy() {
  local dir="$1"
  [ -e "$dir" ] || return 0
  is_backend_dir "$dir" || die "$dir does not look like a backend folder; not removing it"
  stop "$dir"
  keep_logs "$dir"
  rm -rf "$dir"
}

# Stops the backend and removes its state, keeping the folder and its lock.
empty() { # dir
  local dir="$1"
  is_backend_dir "$dir" || die "$dir does not look like a backend folder; not removing it"
  stop "$dir"
  find "$dir" -mindepth 1 -maxdepth 1 ! -name .lock -exec rm -rf {} +
}

status() {
  local dir="$1" port
  port="$(server_port "$dir")" && [ -n "$port" ] || return 1
  [ -f "$dir/server.pid" ] && alive "$(cat "$dir/server.pid")" \
    && [ -f "$dir/postgres.pid" ] && alive "$(cat "$dir/postgres.pid")" && answers "$port"
}

case "${1:-}" in
  start) [ $# -eq 3 ] || usage; lock_dir "$2"; start "$2" "$3" ;;
  stop) [ $# -eq 2 ] || usage; [ ! -d "$2" ] || lock_dir "$2"; stop "$2" ;;
  fresh) [ $# -eq 3 ] || usage; lock_dir "$2"; empty "$2"; start "$2" "$3" ;;
  destroy) [ $# -eq 2 ] || usage; [ ! -d "$2" ] || lock_dir "$2"; destroy "$2" ;;
  status) [ $# -eq 2 ] || usage; status "$2" ;;
  *) usage ;;
esac
