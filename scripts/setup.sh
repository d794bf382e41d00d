#!/usr/bin/env bash
# Installs the Debian 12 (bookworm) packages Pinlore needs to build, run and
# test. Skips everything already installed; runs apt-get update only when
# something is missing. Root (or sudo) is needed only for that apt-get
# install; with every package present this needs no root at all. (The German
# locale for the locale tests is scripts/test-locale.sh's business.)
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config python3
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-translations-l10n
  libplist-dev libsqlite3-dev libminizip-dev zlib1g-dev libpng-dev libcurl4-openssl-dev libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libssl-dev openssl
  qt6-webengine-dev qt6-multimedia-dev qt6-positioning-dev qt6-svg-dev qt6-pdf-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  fonts-liberation fonts-dejavu-core fonts-dejavu-extra poppler-utils ripmime mpack
  clang libclang-rt-14-dev gcovr
  postgresql-15 postgresql-15-postgis-3 strace valgrind dbus-daemon xvfb xdotool
  qtkeychain-qt6-dev gnome-keyring
)

# A later run with nothing changed costs a few milliseconds: the stamp is
# newer than this script, the package database and the backend's lock file,
# and parse-server is in place.
# The check below starts no program (each costs tens of milliseconds on a
# busy machine, and the run command makes it at every start).
source_path="${BASH_SOURCE[0]}"
[[ "$source_path" == */* ]] || source_path="./$source_path"
here="$(cd "${source_path%/*}/.." && pwd)"
stamp="${XDG_CACHE_HOME:-$HOME/.cache}/pinlore/setup-${here//[^A-Za-z0-9]/_}.stamp"
if [ -f "$stamp" ] && [ "$stamp" -nt "${BASH_SOURCE[0]}" ] && [ "$stamp" -nt /var/lib/dpkg/status ] \
  && [ "$stamp" -nt "$here/tools/parse-server/package-lock.json" ] \
  && [ "$stamp" -nt "$here/tools/leaflet/package-lock.json" ] \
  && [ -d "$here/tools/parse-server/node_modules/parse-server" ] \
  && [ -f "$here/tools/leaflet/node_modules/leaflet/dist/leaflet.js" ]; then
  exit 0
fi

# One dpkg-query for all packages; those it does not list as installed are missing.
installed="$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null | awk '$4 == "installed" { print $1 }' || true)"
missing=()
for p in "${packages[@]}"; do
  if ! grep -qx -- "$p" <<<"$installed"; then
    missing+=("$p")
  fi
done

install_parse_server() {
  # The account backend (parse-server, pinned by its lock file) for tests and the run command.
  local dir
  dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tools/parse-server"
  if [ -d "$dir/node_modules/parse-server" ]; then
    return 0
  fi
  if ! command -v npm >/dev/null 2>&1; then
    echo "npm is missing: install Node.js 20 with npm, then run scripts/setup.sh again (the account backend needs it)." >&2
    return 1
  fi
  echo "Installing the account backend (parse-server) into tools/parse-server/node_modules with npm ci"
  (cd "$dir" && npm ci --no-audit --no-fund)
}

install_map_library() {
  # The club map's library (Leaflet, pinned by its lock file); the build
  # copies it into the package, so the app never fetches it.
  local dir="$here/tools/leaflet"
  if [ -f "$dir/node_modules/leaflet/dist/leaflet.js" ] \
    && [ "$dir/node_modules/.package-lock.json" -nt "$dir/package-lock.json" ]; then
    return 0
  fi
  if ! command -v npm >/dev/null 2>&1; then
    echo "npm is missing: install Node.js 20 with npm, then run scripts/setup.sh again (the club map needs it)." >&2
    return 1
  fi
  echo "Installing the map library (Leaflet) into tools/leaflet/node_modules with npm ci"
  (cd "$dir" && npm ci --no-audit --no-fund)
}

write_stamp() {
  mkdir -p "$(dirname "$stamp")" && touch "$stamp"
}

if [ ${#missing[@]} -eq 0 ]; then
  install_parse_server
  install_map_library
  write_stamp
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "setup.sh: installing ${missing[*]} needs root (apt-get); run it as root or install sudo" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi

echo "Installing (apt-get, as root): ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
install_parse_server
install_map_library
write_stamp
