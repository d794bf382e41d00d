# The PostgreSQL cluster of a backend folder, for backend.sh and supervise.sh
# (sourced, never run). <dir>/postgres.env holds what starting it takes, and
# no secret: its programs, its folder, its port and the account it runs as.

# Reads <dir>/postgres.env into pg_bin, pg_root, pg_port and pg_user.
pg_read_settings() { # dir
  local key value
  pg_bin="" pg_root="" pg_port="" pg_user=""
  [ -f "$1/postgres.env" ] || return 1
  while IFS='=' read -r key value; do
    case "$key" in
      pg_bin) pg_bin="$value" ;;
      pg_root) pg_root="$value" ;;
      pg_port) pg_port="$value" ;;
      pg_user) pg_user="$value" ;;
    esac
  done <"$1/postgres.env"
  [ -n "$pg_bin" ] && [ -n "$pg_root" ] && [[ "$pg_port" =~ ^[0-9]+$ ]]
}

pg_write_settings() { # dir
  printf 'pg_bin=%s\npg_root=%s\npg_port=%s\npg_user=%s\n' "$pg_bin" "$pg_root" "$pg_port" "$pg_user" \
    >"$1/postgres.env"
}

# Runs a command as the cluster's account (PostgreSQL refuses to run as root).
as_pg() {
  if [ -n "$pg_user" ]; then
    runuser -u "$pg_user" -- "$@"
  else
    "$@"
  fi
}

# Starts the cluster on 127.0.0.1 only, its socket in its own 0700 folder;
# with a time-out, waits until it accepts connections. The lock descriptor of
# backend.sh (9) stays behind: the database outlives the script.
pg_start() { # [seconds to wait]
  local wait=(-W)
  [ -z "${1:-}" ] || wait=(-w -t "$1")
  pg_clear_stale_lock "${1:-10}"
  as_pg "$pg_bin/pg_ctl" -D "$pg_root/data" -l "$pg_root/postgres.log" "${wait[@]}" \
    -o "-c listen_addresses=127.0.0.1 -c port=$pg_port -c unix_socket_directories='$pg_root'" start \
    >/dev/null 9>&-
}

# Whether process <pid> runs. One that ended but was never reaped (a
# zombie) does not: the backend's processes are orphans once their starter
# exits, and nothing may ever reap them, so `kill -0` alone would take a
# killed server or supervisor for a running one.
process_runs() { # pid
  local stat
  [ -n "$1" ] && kill -0 "$1" 2>/dev/null || return 1
  IFS= read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  stat="${stat##*) }"
  [ "${stat%% *}" != Z ]
}

# PostgreSQL refuses to start while its lock file names a process that
# exists, and a killed server nothing has reaped yet still exists. Such a
# lock goes once no process of the old server is attached to its shared
# memory any more (its sessions end soon after it); while one is, it stays
# and PostgreSQL says why it cannot start.
pg_clear_stale_lock() { # seconds to wait for the old sessions
  local lock="$pg_root/data/postmaster.pid" pid line shm_key shm_id i
  read -r pid 2>/dev/null <"$lock" || return 0
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && ! process_runs "$pid" || return 0
  line="$(sed -n 7p "$lock")"
  read -r shm_key shm_id <<<"$line"
  for ((i = 0; i < $1 * 10; i++)); do
    shm_attached "${shm_id:-}" || { rm -f "$lock"; return 0; }
    sleep 0.1
  done
}

# Whether a process is attached to System V shared memory segment <id>.
shm_attached() { # id
  local key id perms size cpid lpid attached rest
  [ -n "$1" ] || return 1
  while read -r key id perms size cpid lpid attached rest; do
    [ "$id" = "$1" ] && [ "$attached" -gt 0 ] 2>/dev/null && return 0
  done </proc/sysvipc/shm
  return 1
}

# The process id of the cluster's running server, or nothing (status 1).
pg_running_pid() {
  local pid
  read -r pid <"$pg_root/data/postmaster.pid" 2>/dev/null && process_runs "$pid" && echo "$pid"
}
