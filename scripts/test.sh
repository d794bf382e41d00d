#!/usr/bin/env bash
# Builds Pinlore with its tests and benchmarks and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bash scripts/test-locale.sh
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox
# Under a German locale a number written through the C library would get a
# decimal comma; running every test there shows that none does.
export LC_ALL=de_DE.UTF-8
ctest --test-dir build --output-on-failure --parallel "${PINLORE_JOBS:-$(nproc)}" --timeout 300
