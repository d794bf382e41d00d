#!/usr/bin/env bash
# A fresh clone at a new path, built with the compiler cache warm from a clone at another path; goal: the second clone compiles at least 90% of its objects from the cache.
#
# As CI builds: the checkout's last commit (uncommitted changes are not in
# it) is cloned into a folder of its own and configured and built as the
# test command builds it (warnings as errors). The first clone fills an
# empty compiler cache of this script's own, so that other builds on the
# machine neither help nor disturb the figures; the second clone, at a path
# of another length, builds with that cache. Prints both build times, the
# second build's cache hits among its compiled objects, and the objects it
# compiled anew. A timing on a loaded machine is no test, so this is a
# benchmark:
#   bench/clone_build_cache.sh [jobs] [build target...]
# jobs defaults to PINLORE_JOBS, else the processors; the default target
# builds everything. PINLORE_BENCH_KEEP=1 keeps the clones and the cache
# (the folder is printed).
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${1:-${PINLORE_JOBS:-$(nproc)}}"
shift || true
targets=("$@")
commit="$(git -C "$source_dir" rev-parse HEAD)"
work="$(mktemp -d "${TMPDIR:-/tmp}/pinlore-clone-cache.XXXXXX")"
if [ "${PINLORE_BENCH_KEEP:-0}" = 1 ]; then
  echo "clone_build_cache: keeping $work" >&2
else
  trap 'rm -rf "$work"' EXIT
fi

export CCACHE_DIR="$work/ccache"
# Room for every object of both clones: nothing is evicted before its hit.
export CCACHE_MAXSIZE=40G
ccache --zero-stats >/dev/null

# Clones the commit to $1 and gives it what the set-up would install for
# the build (the map library, copied rather than fetched again).
clone() {
  git clone --quiet --no-checkout "$source_dir" "$1"
  git -C "$1" checkout --quiet "$commit"
  if [ -d "$source_dir/tools/leaflet/node_modules" ]; then
    cp -a "$source_dir/tools/leaflet/node_modules" "$1/tools/leaflet/"
  fi
}

# Configures and builds the clone at $1 as the test command does under CI;
# prints the seconds it took.
build() {
  local begin end
  begin="${EPOCHREALTIME/./}"
  cmake -S "$1" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPINLORE_WERROR=ON >"$1.log" 2>&1
  ninja -C "$1/build" -j "$jobs" "${targets[@]}" >>"$1.log" 2>&1 \
    || { echo "clone_build_cache: the build in $1 failed; its last lines:" >&2; tail -n 20 "$1.log" >&2; exit 1; }
  end="${EPOCHREALTIME/./}"
  echo $(((end - begin) / 1000000))
}

stat() { ccache --print-stats | awk -v key="$1" '$1 == key { print $2 }'; }

first="$work/first/pinlore"
second="$work/a/clone/at/another/path/pinlore"
mkdir -p "$(dirname "$first")" "$(dirname "$second")"
clone "$first"
clone "$second"

echo "== first clone: $first (empty cache, $jobs jobs)" >&2
first_seconds="$(build "$first")"
first_misses="$(stat cache_miss)"
ccache --zero-stats >/dev/null

echo "== second clone: $second (the cache of the first)" >&2
export CCACHE_LOGFILE="$work/second-ccache.log"
second_seconds="$(build "$second")"
unset CCACHE_LOGFILE
hits=$(($(stat direct_cache_hit) + $(stat preprocessed_cache_hit)))
misses="$(stat cache_miss)"
# Objects ccache compiled without looking in the cache count as misses.
uncached=$(($(stat could_not_use_precompiled_header) + $(stat unsupported_compiler_option) \
  + $(stat unsupported_source_language) + $(stat bad_compiler_arguments)))
compiled=$((hits + misses + uncached))
rate=0
[ "$compiled" -eq 0 ] || rate=$((1000 * hits / compiled))

printf 'first clone:  %5d s, %d objects compiled (empty cache)\n' "$first_seconds" "$first_misses"
printf 'second clone: %5d s, %d of %d objects from the cache (%d.%d %%), %d not cacheable\n' \
  "$second_seconds" "$hits" "$compiled" $((rate / 10)) $((rate % 10)) "$uncached"
# What the second clone compiled anew, by object file.
# (Compilations run side by side, so the log's lines go by process id.)
missed="$(awk '/Object file:/ { object[$2] = $NF }
  /Result: (cache_miss|could_not_use_precompiled_header|unsupported_)/ { print object[$2] }' \
  "$work/second-ccache.log" | sort -u)"
if [ -n "$missed" ]; then
  echo "compiled anew in the second clone:"
  printf '  %s\n' $missed
fi
met=no
[ "$rate" -lt 900 ] || met=yes
echo "goal: at least 90 % from the cache; met: $met"
[ "$met" = yes ]
