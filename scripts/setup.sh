#!/usr/bin/env bash
# Installs the Debian 12 (bookworm) packages Pinlore needs to build, run and
# test. Skips everything already installed; runs apt-get update only when
# something is missing. Root (or sudo) is needed only for that apt-get
# install; with every package present this needs no root at all. (The German
# locale for the locale tests is scripts/test-locale.sh's business.)
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config python3
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  libplist-dev libsqlite3-dev libminizip-dev zlib1g-dev libpng-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libssl-dev openssl
  qt6-webengine-dev qt6-multimedia-dev qt6-positioning-dev qt6-svg-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  fonts-liberation fonts-dejavu-core fonts-dejavu-extra poppler-utils
  clang libclang-rt-14-dev
  postgresql-15
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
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

if [ ${#missing[@]} -eq 0 ]; then
  install_parse_server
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
