#!/usr/bin/env bash
# Builds only the app (and the package content it reads) and starts it;
# without a display it runs on the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/pinlore-ccache}"
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# The app, the package content it reads (rule books and their pictures) and
# the certificate the loopback services present; no tests, no benchmarks.
cmake --build build --parallel "${PINLORE_JOBS:-$(nproc)}" \
  --target pinlore pinlore_rules_content pinlore_rule_pictures pinlore_loopback_tls
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi
# The outside services come from the loopback program (scripts/services.sh).
source scripts/services.sh
services_start
# The account backend (parse-server on PostgreSQL, loopback only); it keeps
# running after the app ends, so accounts survive. PINLORE_BACKEND=0 skips it
# (the app then uses the [backend] settings of pinlore.conf).
if [ "${PINLORE_BACKEND:-1}" != "0" ]; then
  eval "$(bash scripts/backend.sh start)"
fi
./build/Classes/pinlore "$@"
