#!/usr/bin/env bash
# Builds Pinlore and starts it; without a display it runs on the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi
# The outside services come from the loopback program (scripts/services.sh).
source scripts/services.sh
services_start
./build/Classes/pinlore "$@"
