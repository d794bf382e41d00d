#!/usr/bin/env bash
# Makes a German locale available, so that the tests can show that files and
# wire formats never take a decimal comma from the environment. Needs root
# (or sudo) only when the locale is missing: it installs the "locales"
# package and runs locale-gen, which writes /etc/locale.gen and
# /usr/lib/locale. Exits non-zero, with a message, when that is not possible.
set -euo pipefail
if locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  exit 0
fi
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null || ! sudo -n true 2>/dev/null; then
    echo "test-locale.sh: de_DE.UTF-8 is missing and generating it needs root (locale-gen)" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
if ! dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q "install ok installed"; then
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends locales
fi
"${sudo_cmd[@]}" sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
"${sudo_cmd[@]}" locale-gen
